#include "simulator/harness/PtyPair.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

PtyPair::~PtyPair()
{
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        if (!socat.waitForFinished(3000))
            socat.kill();
        socat.waitForFinished(3000);
    }
}

bool PtyPair::start(int timeoutMs)
{
    socat.setReadChannel(QProcess::StandardError);
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                 QStringLiteral("pty,raw,echo=0")});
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
    QStringList names;
    while (matches.hasNext())
        names << matches.next().captured(1);
    if (names.size() != 2) {
        error = QStringLiteral("socat output not understood: ") + QString::fromLocal8Bit(log);
        return false;
    }
    first = names[0];
    second = names[1];
    return true;
}
