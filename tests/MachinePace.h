#pragma once

// How much slower than itself the machine runs, for the rows that bound a
// wait or an ending by the time it took.

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QVector>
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

// How much of a stretch of time the process was kept from running: a
// thread that sleeps a few milliseconds at a time notes how much later than
// asked it woke (its process stopped, or the processors busy). A stopped
// process resumes a relative wait (a poll) with the time that was left when
// it stopped, so this is what such a wait is stretched by. A thread woken
// from sleep runs before busy ones, so it sees little of a contention
// that slows work: WorkPace measures that.
class LostTimeWatch {
public:
    LostTimeWatch()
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
    ~LostTimeWatch()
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

private:
    static constexpr int TickMs = 2;
    std::atomic<bool> done {false};
    QMutex mutex;
    QList<QPair<qint64, qint64>> late;
    std::thread thread;
};

// The pace of CPU work over a stretch of time, from reference work of the
// same kind: a thread that only computes notes its CPU time against the
// clock every millisecond. Busy processors share their time with it as
// with any program's work, and a stopped process stops it too. It keeps a
// processor busy while it lives: start it just before the stretch.
class WorkPace {
public:
    WorkPace()
        : thread([this] {
              qint64 lastNs = 0;
              while (!done.load(std::memory_order_relaxed)) {
                  const qint64 now = monotonicNs();
                  if (now - lastNs < 1000000)
                      continue;
                  timespec used {};
                  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
                  QMutexLocker lock(&mutex);
                  samples.append({now, qint64(used.tv_sec) * 1000000000 + used.tv_nsec});
                  lastNs = now;
              }
          })
    {
    }
    ~WorkPace()
    {
        done.store(true);
        thread.join();
    }

    // The clock's time over the work's CPU time between two readings of
    // monotonicNs(), over the part of it this watched; 1 where it watched
    // too little of it to tell.
    double pace(qint64 fromNs, qint64 toNs)
    {
        QMutexLocker lock(&mutex);
        const Sample *first = nullptr;
        const Sample *last = nullptr;
        for (const Sample &sample : qAsConst(samples)) {
            if (sample.wallNs < fromNs || sample.wallNs > toNs)
                continue;
            if (!first)
                first = &sample;
            last = &sample;
        }
        if (!first || last->wallNs - first->wallNs < MinimumNs || last->cpuNs <= first->cpuNs)
            return 1;
        return qMax(1.0, double(last->wallNs - first->wallNs) / double(last->cpuNs - first->cpuNs));
    }

private:
    struct Sample {
        qint64 wallNs;
        qint64 cpuNs;
    };
    static constexpr qint64 MinimumNs = 20000000;
    std::atomic<bool> done {false};
    QMutex mutex;
    QVector<Sample> samples;
    std::thread thread;
};
