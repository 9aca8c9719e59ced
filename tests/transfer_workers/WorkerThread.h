#pragma once

#include <QObject>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

// A channel worker in a thread of its own, as the transfer page runs it.
// stop() asks the thread to end (what the page does at shutdown) and waits.
template <class Worker> class WorkerThread {
public:
    explicit WorkerThread(Worker *worker) : worker(worker)
    {
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        QMetaObject::invokeMethod(worker, "onThreadStart", Qt::QueuedConnection);
    }
    ~WorkerThread() { stop(); }

    template <class... Args> void invoke(const char *slot, Args... args)
    {
        QMetaObject::invokeMethod(worker, slot, Qt::QueuedConnection, args...);
    }

    // Milliseconds it took the thread to end.
    qint64 stop()
    {
        if (thread.isFinished() || !thread.isRunning())
            return 0;
        QElapsedTimer clock;
        clock.start();
        thread.requestInterruption();
        QMetaObject::invokeMethod(worker, "onThreadStop", Qt::QueuedConnection);
        thread.quit();
        thread.wait();
        return clock.elapsed();
    }

    Worker *const worker;
    QThread thread;
};
