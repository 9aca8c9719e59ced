#include "FtpTestServer.h"

#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>

bool FtpTestServer::start(const QString &root, const QString &user, const QString &password,
                          int port, bool stall)
{
    stop();
    const QString script = testSourceFile(QStringLiteral("tests/transfer_workers/ftp_server.py"));
    QStringList arguments = {script, root, user, password, QString::number(port)};
    if (stall)
        arguments.append(QStringLiteral("--stall"));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    while (clock.elapsed() < 10000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        output += process.readAllStandardOutput();
        const int at = output.indexOf("PORT ");
        if (at >= 0 && output.indexOf('\n', at) > at) {
            listenPort = output.mid(at + 5, output.indexOf('\n', at) - at - 5).trimmed().toInt();
            return listenPort > 0;
        }
    }
    return false;
}

void FtpTestServer::stop()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}
