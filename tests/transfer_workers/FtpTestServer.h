#pragma once

#include <QProcess>
#include <QString>

// A pyftpdlib server on loopback for one test, on a port the system picks
// (or a given one, to restart a server where it was).
class FtpTestServer {
public:
    ~FtpTestServer() { stop(); }

    bool start(const QString &root, const QString &user, const QString &password, int port = 0,
               bool stall = false);
    void stop();
    int port() const { return listenPort; }

private:
    QProcess process;
    int listenPort = 0;
};
