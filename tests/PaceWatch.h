#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

// The machine's monotonic clock in ns, the one a program started apart
// (the probe in the station) reads too.
inline qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The slowest pace a timed row gives room for: the machine five times
// slower every test passes on, and a step for the measure. A row whose case
// needed more room says it was not judged, and fails.
constexpr double PaceCeiling = 6.0;

// How much slower than itself the machine ran over a stretch of time: a
// thread that sleeps a few milliseconds at a time notes how much later than
// asked it woke (its process stopped, or the processors busy). The time it
// was kept waiting is lost to every thread of the process, and the
// stretch's time over the rest is the machine's pace.
class PaceWatch {
public:
    PaceWatch()
        : thread([this] {
              qint64 last = monotonicNs();
              while (!done.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(TickMs));
                  const qint64 now = monotonicNs();
                  const qint64 due = last + qint64(TickMs) * 1000000;
                  if (now > due) {
                      QMutexLocker lock(&mutex);
                      late.append({due, now});
                  }
                  last = now;
              }
          })
    {
    }
    ~PaceWatch()
    {
        done.store(true);
        thread.join();
    }

    // The time lost between two readings of monotonicNs().
    qint64 lostNs(qint64 fromNs, qint64 toNs)
    {
        QMutexLocker lock(&mutex);
        qint64 lost = 0;
        for (const auto &gap : qAsConst(late))
            lost += qMax<qint64>(0, qMin(gap.second, toNs) - qMax(gap.first, fromNs));
        return lost;
    }

    // The pace between two readings of monotonicNs(): 1 on an idle machine.
    double pace(qint64 fromNs, qint64 toNs)
    {
        const qint64 ranNs = qMax<qint64>(1, toNs - fromNs - lostNs(fromNs, toNs));
        return double(toNs - fromNs) / double(ranNs);
    }

private:
    static constexpr int TickMs = 2;
    std::atomic<bool> done {false};
    QMutex mutex;
    QList<QPair<qint64, qint64>> late;
    std::thread thread;
};
