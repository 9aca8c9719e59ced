#pragma once

#include <QAtomicInt>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

// A server on loopback that accepts connections and never answers them;
// each is closed after silentMs. It runs in a thread of its own, so its
// silence ends on time while the test's thread is blocked waiting for a
// worker to stop: a worker that waited for the server would wait that long,
// not for ever.
class SilentServer : public QThread {
public:
    explicit SilentServer(int silentMs) : silentMs(silentMs)
    {
        start();
        ready.acquire();
    }
    ~SilentServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return listeningPort; }
    // Connections accepted so far.
    int accepted() const { return acceptedCount.loadAcquire(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listeningPort = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                acceptedCount.fetchAndAddRelease(1);
                QTimer::singleShot(silentMs, socket, &QTcpSocket::abort);
            }
        });
        ready.release();
        exec();
    }

private:
    const int silentMs;
    quint16 listeningPort = 0;
    QAtomicInt acceptedCount;
    QSemaphore ready;
};
