#pragma once

#include "device/NConnectDev.h"
#include "device/NSerialPort.h"
#include "simulator/harness/SimulatorProcess.h"

#include <QElapsedTimer>
#include <QString>
#include <QtTest>

#include <memory>

// Closing discovery stops its prober, timed where the station does it: the link
// ends just before the stop request, and the discovery object ends once the
// prober's thread has. A busy machine delays what comes around the close (the
// page's widgets, the test), not the prober's wait in between.
struct StopTimes {
    QElapsedTimer clock;
    qint64 askedMs = -1;
    qint64 endedMs = -1;

    qint64 stopMs() const { return askedMs >= 0 && endedMs >= 0 ? endedMs - askedMs : -1; }
    QString toString() const
    {
        return QStringLiteral("asked at %1 ms, ended at %2 ms").arg(askedMs).arg(endedMs);
    }
};

inline std::shared_ptr<const StopTimes> timeTheStop(NConnectDev *dev)
{
    auto times = std::make_shared<StopTimes>();
    times->clock.start();
    QObject::connect(dev->serialPort(), &QObject::destroyed,
                     [times] { times->askedMs = times->clock.elapsed(); });
    QObject::connect(dev, &QObject::destroyed, [times] { times->endedMs = times->clock.elapsed(); });
    return times;
}

// A close during a silent device's first attempt cut the probe short: the
// device, its input all read, never saw the poll of the second attempt that a
// probe deaf to the close sends after its 3000 ms window; and the probe ended
// at its next look, after one 500 ms wait, which a machine five times slower
// stretches to about 2.5 s, well short of the window and attempt still ahead.
inline void verifyProbeCutShort(SimulatorProcess *device, const StopTimes &stop)
{
    QVERIFY(device->command({}));
    QCOMPARE(device->lines(QStringLiteral("poll")).size(), 1);
    QVERIFY2(stop.stopMs() >= 0 && stop.stopMs() < 4000, qPrintable(stop.toString()));
}
