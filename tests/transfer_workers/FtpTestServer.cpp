/*
 * Runs ftp_server.py as a child process and reads everything from its standard output: start()
 * finds the listening port there, storedPaths() the received STOR commands.
 */
#include "FtpTestServer.h"

#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>

bool FtpTestServer::start(const QString &root, const QString &user, const QString &password,
                          int port, const QStringList &options)
{
    stop();
    // Lines left from an earlier run would otherwise give start() the old port and storedPaths()
    // the old paths.
    output.clear();
    const QString script = testSourceFile(QStringLiteral("tests/transfer_workers/ftp_server.py"));
    const QStringList arguments =
        QStringList{script, root, user, password, QString::number(port)} + options;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        output += process.readAllStandardOutput();
        const int at = output.indexOf("PORT ");
        // The line must be complete before it is parsed: a read ending in "PORT 21" of "PORT
        // 2121\n" would otherwise give port 21.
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

QStringList FtpTestServer::storedPaths()
{
    // Output gathered since start() is kept, so each call lists the paths from the beginning
    // again.
    output += process.readAllStandardOutput();
    QStringList paths;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("STOR "))
            paths << QString::fromUtf8(line.mid(5));
    return paths;
}
