// CPU use of the HL7 link's thread while its server does not answer, and the
// time it takes to stop. See README.md.
#include "nControls/threads/NHL7Communicate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <cstdio>

namespace {

// Reads the CPU time, user and system together, that the thread behind the clock has used so far.
// The caller may be another thread, but the measured thread must still be running.
double threadCpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Waits in an event loop rather than a sleep, so the servers living in the main thread go on
// accepting and replying meanwhile.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs a link against the address for the given time; prints its thread's
// CPU share and how long stopping it took.
void measure(const char *name, const QString &address, quint16 port, int seconds)
{
    QThread thread;
    auto *worker = new NHL7Communicate(address, port, QStringLiteral("Tonvela"),
                                       QStringLiteral("DataCenter"));
    worker->moveToThread(&thread);
    thread.start();
    clockid_t clock{};
    // The call blocks because pthread_self() must run in the worker's thread and the lambda fills
    // a local variable that is read below.
    QMetaObject::invokeMethod(
        worker, [&clock] { pthread_getcpuclockid(pthread_self(), &clock); },
        Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(worker, &NHL7Communicate::onThreadStart);
    QMetaObject::invokeMethod(worker, &NHL7Communicate::onHL7ConnectToServer);
    QMetaObject::invokeMethod(worker, [worker] {
        worker->onGetSubjectInfo(QStringLiteral("S1"));
    });

    // Leaves start-up and the first connection attempt out of the measured span.
    idle(500);
    const double cpuBefore = threadCpuSeconds(clock);
    QElapsedTimer wall;
    wall.start();
    idle(seconds * 1000);
    // Must be read before thread.quit(), since the clock goes away with its thread.
    const double cpu = threadCpuSeconds(clock) - cpuBefore;
    // For example, 0.05 s of CPU over 10,000 ms of wall time gives 0.5 %.
    const double share = 100.0 * cpu / (wall.elapsed() / 1000.0);

    QElapsedTimer stop;
    stop.start();
    thread.quit();
    // Returns only once the slot in progress has finished, so a blocking call in the worker shows
    // up in the stop time.
    thread.wait();
    const qint64 stopMs = stop.elapsed();
    delete worker;
    std::printf("%-28s cpu %6.3f %% of one core   stop %4lld ms   %s\n", name, share,
                static_cast<long long>(stopMs), share < 2.0 && stopMs < 2000 ? "ok" : "OVER AIM");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 and is raised to 1 second.
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 10;

    measure("unreachable (192.0.2.1)", QStringLiteral("192.0.2.1"), 9, seconds);

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    // Closing the probe leaves a port number that was just free, with no listener behind it.
    probe.close();
    measure("refusing (closed port)", QStringLiteral("127.0.0.1"), closedPort, seconds);

    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    measure("accepting, never answering", QStringLiteral("127.0.0.1"), silent.serverPort(), seconds);
    silent.close();

    QTcpServer closing;
    closing.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&closing, &QTcpServer::newConnection, [&closing] {
        while (QTcpSocket *client = closing.nextPendingConnection()) {
            // The frame's start byte is sent but no end bytes, so the client is left holding a
            // partial message.
            client->write("\x0BMSH|^~\\&|DC||Tonvela||20240101||RSP^K21^RSP_K21|1|P|2.4\rMSA|");
            client->flush();
            client->disconnectFromHost();
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    measure("closing mid-frame", QStringLiteral("127.0.0.1"), closing.serverPort(), seconds);
    return 0;
}
