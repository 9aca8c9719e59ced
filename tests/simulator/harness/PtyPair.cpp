#include "simulator/harness/PtyPair.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

PtyPair::~PtyPair()
{
    // The names go first: once socat has ended, the numbers behind them may
    // already belong to another pair.
    if (!first.isEmpty())
        QFile::remove(first);
    if (!second.isEmpty())
        QFile::remove(second);
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        if (!socat.waitForFinished(3000))
            socat.kill();
        socat.waitForFinished(3000);
    }
}

bool PtyPair::start(int timeoutMs)
{
    if (!names.isValid()) {
        error = QStringLiteral("no folder for the pair's names: ") + names.errorString();
        return false;
    }
    // socat runs in that folder and makes the links there by bare names, so
    // no character of the temporary folder's path reaches its addresses.
    socat.setWorkingDirectory(names.path());
    socat.setReadChannel(QProcess::StandardError);
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("-d"), QStringLiteral("-d"),
                 QStringLiteral("pty,raw,echo=0,link=station"),
                 QStringLiteral("pty,raw,echo=0,link=device")});
    if (!socat.waitForStarted(timeoutMs)) {
        error = QStringLiteral("socat did not start: ") + socat.errorString();
        return false;
    }
    // socat names both ends on stderr, then says it is ready.
    static const QRegularExpression ptyLine(QStringLiteral("PTY is (\\S+)"));
    QByteArray log;
    const QDeadlineTimer deadline(timeoutMs);
    while (!log.contains("starting data transfer loop")) {
        if (deadline.hasExpired() || !socat.waitForReadyRead(int(deadline.remainingTime()))) {
            error = QStringLiteral("socat did not get ready: ") + QString::fromLocal8Bit(log);
            return false;
        }
        log += socat.readAllStandardError();
    }
    auto matches = ptyLine.globalMatch(QString::fromLocal8Bit(log));
    QStringList ends;
    while (matches.hasNext())
        ends << matches.next().captured(1);
    const QString station = names.filePath(QStringLiteral("station"));
    const QString device = names.filePath(QStringLiteral("device"));
    if (ends.size() != 2 || QFileInfo(station).symLinkTarget() != ends[0]
        || QFileInfo(device).symLinkTarget() != ends[1]) {
        error = QStringLiteral("socat output not understood: ") + QString::fromLocal8Bit(log);
        return false;
    }
    first = station;
    second = device;
    return true;
}
