#pragma once

#include "device/NConnectDev.h"
#include "device/NSerialPort.h"
#include "nControls/threads/NSearchDevice.h"
#include "simulator/harness/PtyPair.h"
#include "simulator/harness/SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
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

// Waits of the prober's own kind, timed by the test in the run whose stop they
// judge: QSerialPort::waitForReadyRead given the prober's 500 ms, in a thread
// of its own, on a pseudo-terminal that nothing answers on. A busy or slowed
// machine stretches these as it stretches the prober's.
class ReferenceWaits {
public:
    static constexpr int deadlineMs = 500;

    // Times `count` more waits. False, with the reason in failure(), when the
    // reference could not be played: no pseudo-terminal, a port that would not
    // open, a wait that ended other than by running out.
    bool take(int count)
    {
        if (!failed.isEmpty())
            return false;
        if (pty.stationEnd().isEmpty() && !pty.start()) {
            failed = QStringLiteral("no pseudo-terminal for the reference waits: ") + pty.errorText();
            return false;
        }
        const QString portName = pty.stationEnd();
        QVector<qint64> taken;
        QString problem;
        std::unique_ptr<QThread> waiter(QThread::create([&] {
            QSerialPort port;
            port.setPortName(portName);
            NSerialPort::configurePort(port, 'A');
            if (!port.open(QIODevice::ReadWrite)) {
                problem = QStringLiteral("the reference port did not open: ") + port.errorString();
                return;
            }
            for (int i = 0; i < count; ++i) {
                const qint64 beganAtMs = monotonicMs();
                const bool ready = port.waitForReadyRead(deadlineMs);
                const qint64 endedAtMs = monotonicMs();
                if (ready || port.error() != QSerialPort::TimeoutError) {
                    problem = QStringLiteral("a reference wait did not run out: ") + port.errorString();
                    return;
                }
                port.clearError();
                taken << endedAtMs - beganAtMs;
            }
        }));
        waiter->start();
        waiter->wait();
        tookMs << taken;
        failed = problem;
        return failed.isEmpty();
    }

    qint64 longestMs() const
    {
        return tookMs.isEmpty() ? -1 : *std::max_element(tookMs.cbegin(), tookMs.cend());
    }

    QString failure() const { return failed; }

    QString describe() const
    {
        QStringList took;
        for (qint64 ms : tookMs)
            took << QString::number(ms);
        return QStringLiteral("reference waits of %1 ms took %2 ms")
            .arg(deadlineMs)
            .arg(took.join(QStringLiteral(", ")));
    }

private:
    PtyPair pty;
    QVector<qint64> tookMs;
    QString failed;
};

// A stop row times this many reference waits before its probe begins and as
// many again after the stop.
constexpr int referenceWaitsEachSide = 3;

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

inline QString waitKindName(NSearchDevice::Wait::Kind kind)
{
    switch (kind) {
    case NSearchDevice::Wait::Kind::Output:
        return QStringLiteral("write");
    case NSearchDevice::Wait::Kind::Input:
        return QStringLiteral("read");
    case NSearchDevice::Wait::Kind::Pause:
        return QStringLiteral("pause");
    }
    return QString();
}

inline qint64 waitTookMs(const NSearchDevice::Wait &wait)
{
    return wait.endedAtMs - wait.beganAtMs;
}

// The prober's time spent outside its waits from the request to its end.
inline qint64 outsideWaitsMs(const NSearchDevice::ProbeRecord &probe, const StopTimes &stop)
{
    qint64 inWaitsMs = 0;
    for (const NSearchDevice::Wait &wait : probe.waits) {
        const qint64 from = std::max(wait.beganAtMs, stop.askedMs);
        const qint64 to = std::min(wait.endedAtMs, stop.endedMs);
        inWaitsMs += std::max<qint64>(0, to - from);
    }
    return stop.endedMs - stop.askedMs - inWaitsMs;
}

// The probe as the prober went through it, and the stop around it (times in
// ms from the request).
inline QString describeStop(const NSearchDevice::ProbeRecord &probe, const StopTimes &stop,
                            const ReferenceWaits &reference)
{
    QStringList reads, waits;
    for (NSearchDevice::ReadEnd end : probe.reads)
        reads << readEndName(end);
    for (const NSearchDevice::Wait &wait : probe.waits) {
        waits << QStringLiteral("%1 given %2 ms from %3 to %4%5")
                     .arg(waitKindName(wait.kind))
                     .arg(wait.deadlineMs)
                     .arg(wait.beganAtMs - stop.askedMs)
                     .arg(wait.endedAtMs - stop.askedMs)
                     .arg(wait.begunAfterStop ? QStringLiteral(" (begun after the stop)") : QString());
    }
    const bool timed = stop.askedMs >= 0 && stop.endedMs >= 0;
    return QStringLiteral("%1 attempt(s); readings ended: %2; waits: %3; ended at %4, %5 ms of it "
                          "outside the waits; %6")
        .arg(probe.attempts)
        .arg(reads.join(QStringLiteral(", ")), waits.join(QStringLiteral("; ")))
        .arg(timed ? stop.endedMs - stop.askedMs : -1)
        .arg(timed ? outsideWaitsMs(probe, stop) : -1)
        .arg(reference.describe());
}

// What is wrong with a stop during a silent audiometer's first attempt, judged
// by what the prober did (its probe record) beside the reference waits of the
// same run, the longest of which took R; empty when nothing is:
// - the probe began one attempt;
// - that attempt's reading ended because the stop was requested, not because
//   its 3000 ms window ran out: a reading deaf to the stop sits its window out
//   and is stopped between attempts at best;
// - the prober looks at the stop after each wait, and every wait is given at
//   most the 500 ms NConnectDev's close counts on and really lasts no more than
//   twice R for that deadline. The machine stretches both alike: a stopped
//   process resumes its wait with the time it had left, so five times slower
//   the reference waits and the prober's took 1.3 to 2.2 s each;
// - beyond the wait the request finds under way (a busy machine can still be
//   writing the poll then), at most one more begins;
// - the prober's own work from the request to its end, outside its waits (the
//   port closed, the result handed over, the thread ended) takes less than R:
//   a few milliseconds, at most 46 ms seen beside busy loops and 8 ms five
//   times slower;
// - so the whole stop, at most two waits and that work, takes less than 3 R:
//   about 1.5 s here; a stop that sleeps 2 s, or sits out its reading window,
//   does not.
inline QString stopFault(const NSearchDevice::ProbeRecord &probe, const StopTimes &stop,
                         qint64 referenceMs)
{
    constexpr int lookAtStopMs = 500;

    if (probe.attempts != 1)
        return QStringLiteral("the probe began another attempt");
    if (probe.reads != QVector<NSearchDevice::ReadEnd>{NSearchDevice::ReadEnd::StopRequested})
        return QStringLiteral("the reading did not end because of the stop");
    if (referenceMs < ReferenceWaits::deadlineMs)
        return QStringLiteral("no reference wait was timed");
    if (stop.askedMs < 0 || stop.endedMs < stop.askedMs || probe.waits.isEmpty())
        return QStringLiteral("the stop was not timed");

    int waitsBegunAfterStop = 0;
    for (const NSearchDevice::Wait &wait : probe.waits) {
        if (wait.deadlineMs > lookAtStopMs)
            return QStringLiteral("a wait was given more than 500 ms");
        if (waitTookMs(wait) * ReferenceWaits::deadlineMs > 2 * referenceMs * wait.deadlineMs)
            return QStringLiteral("a wait took more than twice a reference wait of its deadline");
        if (wait.begunAfterStop)
            ++waitsBegunAfterStop;
    }
    if (waitsBegunAfterStop > 1)
        return QStringLiteral("more than one wait began after the stop");
    if (outsideWaitsMs(probe, stop) >= referenceMs)
        return QStringLiteral("the prober's work outside its waits took a reference wait");
    if (stop.endedMs - stop.askedMs >= 3 * referenceMs)
        return QStringLiteral("the stop took three reference waits");
    return QString();
}

// The stop judged as above, and the device, its input all read, saw the one
// poll of the one attempt.
inline void verifyProbeCutShort(SimulatorProcess *device, const QString &port,
                                const StopTimes &stop, const ReferenceWaits &reference)
{
    QList<NSearchDevice::ProbeRecord> probes;
    for (const NSearchDevice::ProbeRecord &probe : NSearchDevice::takeProbeRecords()) {
        if (probe.comName == port)
            probes << probe;
    }
    QCOMPARE(probes.size(), 1);
    const NSearchDevice::ProbeRecord &probe = probes.first();
    const QString what = describeStop(probe, stop, reference);
    qInfo("the stop: %s", qPrintable(what));

    QVERIFY(device->command({}));
    QCOMPARE(device->lines(QStringLiteral("poll")).size(), 1);
    const QString fault = stopFault(probe, stop, reference.longestMs());
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(": ") + what));
}
