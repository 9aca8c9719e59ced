#pragma once

#include <QList>
#include <QTcpServer>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A listening socket on loopback with a backlog of 0 that never accepts,
// whose queue is filled by connections of its own: the kernel then drops
// every further handshake, as a host that drops packets would. Once told to
// answer, a plain listener takes the port over, and a client still
// retrying its handshake gets through.
class FullBacklogListener {
public:
    FullBacklogListener()
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listenFd, reinterpret_cast<sockaddr *>(&addr), len) != 0
            || ::listen(listenFd, 0) != 0
            || ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        port = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            fillers.append(fd);
        }
        QThread::msleep(200);
    }
    ~FullBacklogListener() { closeSilentSockets(); }

    // False when the port could not be taken over.
    bool startAnswering()
    {
        closeSilentSockets();
        return answering.listen(QHostAddress::LocalHost, port);
    }

    int port = 0;
    QTcpServer answering;

private:
    void closeSilentSockets()
    {
        for (int fd : fillers)
            ::close(fd);
        fillers.clear();
        if (listenFd >= 0)
            ::close(listenFd);
        listenFd = -1;
    }

    int listenFd = -1;
    QList<int> fillers;
};
