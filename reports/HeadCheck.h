#pragma once

#include <QFont>
#include <QString>
#include <QVector>

// A report head's text judged by measuring what Qt does with it: the
// checking program parses it, lays it out at the given widths and paints
// it, in a process of its own under kernel limits of CPU time and memory.
// A text checked within them is rich and used as it is; any other (over a
// limit, crashed, cut short, or no check possible) is kept as words. Each
// verdict is remembered by a hash of what was checked (HeadVerdicts), so a
// text is checked once. The caller waits at most the wall-clock limit.
class HeadCheck {
public:
    enum class Verdict { Rich, Words };

    static Verdict verdictOf(const QString &html, const QFont &font, const QVector<int> &widths);

    // The checking program: beside the station's program (for a program of
    // the build tree, where the build puts it). A test may name another.
    static QString program();
    static void setProgram(const QString &path);
    // Checks started in this run, for tests and benchmarks.
    static int checksStarted();

private:
    struct Outcome {
        Verdict verdict = Verdict::Words;
        bool lasting = false; // the program's own answer
    };
    static QByteArray keyOf(const QString &html, const QFont &font, const QVector<int> &widths);
    static Outcome run(const QString &html, const QFont &font, const QVector<int> &widths);
    static void tellCannotRun(const QString &why);
};
