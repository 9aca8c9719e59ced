#pragma once

#include "device/NConnectDev.h"
#include "device/NSerialPort.h"
#include "nControls/threads/NSearchDevice.h"
#include "simulator/harness/SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

// The moments of a prober's stop, on the monotonic clock of its probe records.
struct StopTimes {
    qint64 askedMs = -1;
    qint64 endedMs = -1;
};

inline qint64 monotonicMs()
{
    return QDeadlineTimer::current().deadline();
}

// Closing discovery stops its prober, timed where the station does it: the link
// ends just before the stop request, and the discovery object ends once the
// prober's thread has.
inline std::shared_ptr<const StopTimes> timeTheStop(NConnectDev *dev)
{
    auto times = std::make_shared<StopTimes>();
    QObject::connect(dev->serialPort(), &QObject::destroyed,
                     [times] { times->askedMs = monotonicMs(); });
    QObject::connect(dev, &QObject::destroyed, [times] { times->endedMs = monotonicMs(); });
    return times;
}

// A prober's own thread asked to stop now, ending in that thread.
inline std::shared_ptr<const StopTimes> timeTheStop(QThread *thread)
{
    auto times = std::make_shared<StopTimes>();
    QObject::connect(thread, &QThread::finished, thread,
                     [times] { times->endedMs = monotonicMs(); }, Qt::DirectConnection);
    times->askedMs = monotonicMs();
    return times;
}

inline QString readEndName(NSearchDevice::ReadEnd end)
{
    switch (end) {
    case NSearchDevice::ReadEnd::Replied:
        return QStringLiteral("replied");
    case NSearchDevice::ReadEnd::WindowRanOut:
        return QStringLiteral("window ran out");
    case NSearchDevice::ReadEnd::StopRequested:
        return QStringLiteral("stop requested");
    case NSearchDevice::ReadEnd::PortLost:
        return QStringLiteral("port lost");
    }
    return QString();
}

// The probe as the prober went through it, and the stop around it (times in
// ms from the request).
inline QString describeStop(const NSearchDevice::ProbeRecord &probe, const StopTimes &stop)
{
    QStringList reads, waits;
    for (NSearchDevice::ReadEnd end : probe.reads)
        reads << readEndName(end);
    for (const NSearchDevice::Wait &wait : probe.waits) {
        waits << QStringLiteral("%1 ms ended at %2%3")
                     .arg(wait.deadlineMs)
                     .arg(wait.endedAtMs - stop.askedMs)
                     .arg(wait.endedAfterStop ? QStringLiteral(" after the stop") : QString());
    }
    return QStringLiteral("%1 attempt(s); readings ended: %2; waits given: %3; ended at %4")
        .arg(probe.attempts)
        .arg(reads.join(QStringLiteral(", ")), waits.join(QStringLiteral(", ")))
        .arg(stop.askedMs >= 0 && stop.endedMs >= 0 ? stop.endedMs - stop.askedMs : -1);
}

// A stop during a silent audiometer's first attempt, judged by what the prober
// did (its probe records, kept since the test began):
// - its one probe of the port began one attempt, and the device, its input all
//   read, saw that one poll;
// - that attempt's reading ended because the stop was requested, not because
//   its 3000 ms window ran out: a reading deaf to the stop sits its window out
//   and is stopped between attempts at best;
// - the prober looked at the stop after each wait: beyond the wait the
//   request found under way (a busy machine can still be writing the poll
//   then), at most one more began, given at most the 500 ms NConnectDev's
//   close counts on. How long a wait lasts is the machine's: five times
//   slower it took about 2 s;
// - the work after that wait (the port closed, the result handed over, the
//   thread ended) fits in what is left of the 2 s a worker's stop is given. It
//   takes a few milliseconds; five times slower, halted 240 ms at a time, it
//   took at most 300 ms.
inline void verifyProbeCutShort(SimulatorProcess *device, const QString &port,
                                const StopTimes &stop)
{
    constexpr int lookAtStopMs = 500;
    constexpr int workerStopMs = 2000;

    QList<NSearchDevice::ProbeRecord> probes;
    for (const NSearchDevice::ProbeRecord &probe : NSearchDevice::takeProbeRecords()) {
        if (probe.comName == port)
            probes << probe;
    }
    QCOMPARE(probes.size(), 1);
    const NSearchDevice::ProbeRecord &probe = probes.first();
    const QByteArray what = describeStop(probe, stop).toUtf8();

    QVERIFY2(probe.attempts == 1, what);
    QVERIFY(device->command({}));
    QCOMPARE(device->lines(QStringLiteral("poll")).size(), 1);
    QVERIFY2(probe.reads == QVector<NSearchDevice::ReadEnd>{NSearchDevice::ReadEnd::StopRequested},
             what);

    // Waits are one after another: every wait after the first to end after
    // the request began after it.
    int waitsBegunAfterStop = 0;
    int waitedAfterStopMs = 0;
    bool underWay = true;
    for (const NSearchDevice::Wait &wait : probe.waits) {
        if (!wait.endedAfterStop)
            continue;
        if (underWay) {
            underWay = false;
            continue;
        }
        ++waitsBegunAfterStop;
        waitedAfterStopMs += wait.deadlineMs;
    }
    QVERIFY2(waitsBegunAfterStop <= 1 && waitedAfterStopMs <= lookAtStopMs, what);

    QVERIFY2(stop.askedMs >= 0 && stop.endedMs >= 0 && !probe.waits.isEmpty(), what);
    const qint64 workMs = stop.endedMs - std::max(stop.askedMs, probe.waits.last().endedAtMs);
    QVERIFY2(workMs < workerStopMs - lookAtStopMs, what);
}
