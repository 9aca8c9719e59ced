/*
 * Turns one Qt message into one line of text and appends it to a log file. The handler formats
 * through debugMessageLine() and opens and closes the file for each message, so no handle is held
 * between messages and the text is handed to the system before a fatal message aborts.
 */
#include "DebugMessageHandler.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QTextStream>

#include <cstdlib>

namespace {

const char *typeWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtInfoMsg:
        return "Info";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    }
    return nullptr;
}

} // namespace

QString debugMessageLine(QtMsgType type, const QMessageLogContext &context,
                         const QString &message, const QString &timeStamp)
{
    const char *word = typeWord(type);
    if (!word)
        return QString();
    // The arg() overload with several strings fills all places in one pass, so a "%1" inside the
    // message text stays as it is. Chained calls would substitute into it.
    return QStringLiteral("%1: %2:\t%3 (file:%4, line:%5, func: %6)")
        .arg(timeStamp, QLatin1String(word), message, QString::fromUtf8(context.file),
             QString::number(context.line), QString::fromUtf8(context.function));
}

void debugMessageHandler(QtMsgType type, const QMessageLogContext &context,
                         const QString &message)
{
    // Messages may come from any thread; whole lines are written one at a time.
    static QMutex mutex;
    {
        QMutexLocker lock(&mutex);
        // The time is read under the lock, so the lines stand in the file in the order of their
        // stamps unless the clock is set back.
        const QString stamp = QDateTime::currentDateTime().toString(
            QStringLiteral("[ yyyy-MM-dd HH:mm:ss:zzz ]"));
        QFile file(QStringLiteral("debug.txt"));
        if (file.open(QIODevice::ReadWrite | QIODevice::Append)) {
            QTextStream out(&file);
            out.setCodec("UTF-8");
            out << debugMessageLine(type, context, message, stamp) << "\r\n";
            out.flush();
            file.close();
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}
