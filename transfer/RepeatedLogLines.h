#pragma once

#include <QDebug>
#include <QHash>
#include <QString>

// Counts log lines of one kind instead of repeating them: of the lines of a
// kind, the first is written, then the 10th, the 100th, the 1000th and so
// on, each with its count. A peer that answers thousands of times with
// replies nobody asked for leaves a handful of lines, not one per reply.
class RepeatedLogLines {
public:
    // The count of this line of the kind when it is to be written, else 0.
    qint64 note(const QString &kind);

    // Streams "(N so far)" into a log line; nothing for a kind's first line.
    struct Count {
        qint64 n;
    };

private:
    QHash<QString, qint64> counts;
};

inline QDebug operator<<(QDebug line, RepeatedLogLines::Count count)
{
    if (count.n > 1) {
        const QDebugStateSaver saver(line);
        line.noquote() << QStringLiteral("(%1 so far)").arg(count.n);
    }
    return line;
}
