#pragma once

#include <QObject>
#include <QElapsedTimer>
#include <QThread>

#include <ctime>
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

    // CPU time the worker's thread has used, read in that thread once it has
    // done what it was asked before.
    qint64 cpuMs()
    {
        qint64 ms = -1;
        QMetaObject::invokeMethod(
            worker,
            [&ms] {
                timespec used {};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
                ms = qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
            },
            Qt::BlockingQueuedConnection);
        return ms;
    }

    // Runs work in the worker's thread after the slots asked before it, as
    // a slot of its own: the caller waits for it as it waits for a slot.
    template <class Work> void post(Work work)
    {
        QMetaObject::invokeMethod(worker, work, Qt::QueuedConnection);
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
