#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A pyftpdlib server on loopback for one test, on a port the system picks
// (or a given one, to restart a server where it was). The options are those
// of ftp_server.py: "--stall", "--slow-stor=S", "--slow-reply=S",
// "--drop-reply", "--odd-stor", "--no-dele", "--first-only".
class FtpTestServer {
public:
    ~FtpTestServer() { stop(); }

    bool start(const QString &root, const QString &user, const QString &password, int port = 0,
               const QStringList &options = {});
    void stop();
    int port() const { return listenPort; }
    // The paths of the STOR commands received so far, in order.
    QStringList storedPaths();

private:
    QProcess process;
    QByteArray output;
    int listenPort = 0;
};
