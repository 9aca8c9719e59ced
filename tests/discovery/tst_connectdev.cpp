// Device discovery: the first search, arrivals and removals, the probe queue
// and the link's port, with simulated devices on registered pseudo-terminals.
#include "SimulatedPort.h"
#include "StopTimes.h"

#include "device/NConnectDev.h"
#include "device/NSerialPort.h"
#include "device/PollingPortMonitor.h"
#include "device/UdevPortMonitor.h"
#include "nControls/threads/NSearchDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Long enough for a silent audiometer's two reading windows and a queue
// ahead of it.
constexpr int resultTimeoutMs = 30000;

// The results of a spy on signal_onSearchDevResult for one port.
QList<QVariantList> resultsFor(const QSignalSpy &spy, const QString &port)
{
    QList<QVariantList> found;
    for (const QVariantList &args : spy) {
        if (args.at(1).toString() == port)
            found.append(args);
    }
    return found;
}

// Writes a synthetic device event for a port into sysfs; the kernel sends it
// to every listener as if the device had been plugged or unplugged.
bool triggerKernelEvent(const QString &portName, const QByteArray &action)
{
    QFile uevent(QStringLiteral("/sys/class/tty/%1/uevent").arg(portName));
    if (!uevent.open(QIODevice::WriteOnly))
        return false;
    return uevent.write(action + '\n') > 0;
}

} // namespace

class TestConnectDev : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstSearchProbesPortsOfTheCategory();
    void arrivingPortIsProbed_data();
    void arrivingPortIsProbed();
    void portRemovedDuringProbeIsNotReported();
    void resultForAnotherPortIsIgnored();
    void linkPortIsNeverQueued();
    void failingLinkIsStoppedAndProbedAgain();
    void closingDuringProbeEndsQuickly();
    void deviceEventReachesDiscovery();

private:
    NConnectDev *newDiscovery();

    NConnectDev *discovery = nullptr;
};

void TestConnectDev::init()
{
    discovery = nullptr;
    NSearchDevice::recordProbes(true);
}

void TestConnectDev::cleanup()
{
    delete discovery;
    discovery = nullptr;
    NSearchDevice::recordProbes(false);
}

NConnectDev *TestConnectDev::newDiscovery()
{
    // The system's own ports do not change during a test; the registered
    // ones arrive and go through the seam.
    discovery = new NConnectDev(nullptr, new PollingPortMonitor(600000));
    return discovery;
}

void TestConnectDev::firstSearchProbesPortsOfTheCategory()
{
    SimulatedPort first, second, screener, adapter;
    QVERIFY(first.start('A', "AB4C1234"));
    QVERIFY(second.start('A', "AB4C5678"));
    QVERIFY(screener.start('C', "C2ABC1234"));
    QVERIFY(adapter.start('0', "AB4C9999"));
    for (SimulatedPort *p : {&first, &second, &screener, &adapter})
        p->plugIn();

    NConnectDev *dev = newDiscovery();
    QSignalSpy results(dev, &NConnectDev::signal_onSearchDevResult);
    QSignalSpy finished(dev, &NConnectDev::signal_firstSearchFinish);
    dev->startSearch('A', true);
    QCOMPARE(dev->presentPortList().size(), 2);

    QVERIFY(finished.wait(resultTimeoutMs));
    const QList<QVariantList> a = resultsFor(results, first.port());
    const QList<QVariantList> b = resultsFor(results, second.port());
    QCOMPARE(a.size(), 1);
    QCOMPARE(b.size(), 1);
    QCOMPARE(a.first().at(0).value<char>(), 'A');
    QCOMPARE(a.first().at(2).toBool(), true);
    QCOMPARE(a.first().at(3).toString(), QStringLiteral("通信正常"));
    QCOMPARE(a.first().at(4).toString(), QStringLiteral("AB4C1234"));
    QCOMPARE(b.first().at(4).toString(), QStringLiteral("AB4C5678"));
    QVERIFY(resultsFor(results, screener.port()).isEmpty());
    QVERIFY(resultsFor(results, adapter.port()).isEmpty());

    // The re-probe timer keeps the known ports cycling; the first round ends
    // once only.
    QTRY_VERIFY_WITH_TIMEOUT(resultsFor(results, first.port()).size() >= 2, resultTimeoutMs);
    QCOMPARE(finished.count(), 1);
}

void TestConnectDev::arrivingPortIsProbed_data()
{
    QTest::addColumn<char>("identity");
    QTest::addColumn<char>("category");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("audiometer") << 'A' << 'A' << true << QStringLiteral("通信正常");
    QTest::newRow("unrelated adapter") << '0' << '0' << false << QStringLiteral("无法识别该串口");
}

void TestConnectDev::arrivingPortIsProbed()
{
    QFETCH(char, identity);
    QFETCH(char, category);
    QFETCH(bool, ok);
    QFETCH(QString, text);

    NConnectDev *dev = newDiscovery();
    QSignalSpy results(dev, &NConnectDev::signal_onSearchDevResult);
    QSignalSpy finished(dev, &NConnectDev::signal_firstSearchFinish);
    // Nothing of the category is attached: the first search probes nothing.
    dev->startSearch('A', true);
    QTest::qWait(200);
    QCOMPARE(results.count(), 0);

    SimulatedPort port;
    QVERIFY(port.start(identity, "AB4C1234"));
    port.plugIn();
    QVERIFY(dev->presentPortList().contains(port.port()));
    QVERIFY(results.wait(resultTimeoutMs));
    const QVariantList args = results.first();
    QCOMPARE(args.at(0).value<char>(), category);
    QCOMPARE(args.at(1).toString(), port.port());
    QCOMPARE(args.at(2).toBool(), ok);
    QCOMPARE(args.at(3).toString(), text);
    // The round that found nothing ends with the first result that comes.
    QCOMPARE(finished.count(), 1);
}

void TestConnectDev::portRemovedDuringProbeIsNotReported()
{
    SimulatedPort silent, next;
    QVERIFY(silent.start('A', "AB4C1234", {"silent 100"}));
    QVERIFY(next.start('A', "AB4C5678"));
    silent.plugIn();

    NConnectDev *dev = newDiscovery();
    QSignalSpy results(dev, &NConnectDev::signal_onSearchDevResult);
    QSignalSpy removed(dev, &NConnectDev::signal_comNameDisConnect);
    dev->startSearch('A', true);
    QVERIFY(silent.device()->waitForLines(QStringLiteral("poll"), 1, 10000));
    next.plugIn();
    QCOMPARE(dev->probeQueue(), QStringList({silent.port(), next.port()}));

    const QString gone = silent.port();
    silent.unplug();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), gone);

    // The queue moves on to the next port; the removed one is never reported.
    QTRY_VERIFY_WITH_TIMEOUT(!resultsFor(results, next.port()).isEmpty(), resultTimeoutMs);
    QVERIFY(resultsFor(results, gone).isEmpty());
    QVERIFY(!dev->presentPortList().contains(gone));
}

void TestConnectDev::resultForAnotherPortIsIgnored()
{
    NConnectDev *dev = newDiscovery();
    QSignalSpy results(dev, &NConnectDev::signal_onSearchDevResult);
    dev->onSearchResult(QStringLiteral("/dev/pts/nothing"), true, QStringLiteral("通信正常"),
                        QStringLiteral("AB4C1234"));
    QCOMPARE(results.count(), 0);
    QVERIFY(dev->probeQueue().isEmpty());
}

void TestConnectDev::linkPortIsNeverQueued()
{
    SimulatedPort port;
    QVERIFY(port.start('A', "AB4C1234"));
    port.plugIn();
    NConnectDev *dev = newDiscovery();
    QSignalSpy states(dev, &NConnectDev::signal_serialConnectStateChange);
    dev->connectDevice('A', port.port(), QStringLiteral("AB4C1234"));
    QCOMPARE(dev->currentComName(), port.port());
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(0).toBool(), 10000);

    dev->queuePorts({port.port()});
    dev->onTimeout();
    QVERIFY(!dev->probeQueue().contains(port.port()));

    // Once the port goes away the link ends with it.
    port.unplug();
    QVERIFY(dev->currentComName().isEmpty());
    dev->onTimeout();
    QVERIFY(!dev->probeQueue().contains(port.port()));
}

void TestConnectDev::failingLinkIsStoppedAndProbedAgain()
{
    // The device answers once, then falls silent: every five and a half
    // seconds the link times out and reopens, one failure state each time.
    SimulatedPort port;
    QVERIFY(port.start('A', "AB4C1234", {"reply", "silent 1000"}));
    port.plugIn();
    NConnectDev *dev = newDiscovery();
    dev->startSearch('A', false);
    QSignalSpy results(dev, &NConnectDev::signal_onSearchDevResult);
    QSignalSpy stops(dev, &NConnectDev::signal_StopConnect);
    QTRY_VERIFY_WITH_TIMEOUT(!resultsFor(results, port.port()).isEmpty(), resultTimeoutMs);
    results.clear();

    dev->connectDevice('A', port.port(), QStringLiteral("AB4C1234"));
    QVERIFY(stops.wait(90000));
    QCOMPARE(stops.count(), 1);
    QVERIFY(dev->currentComName().isEmpty());
    // Its port is probed again, and a silent device says so.
    QTRY_VERIFY_WITH_TIMEOUT(!resultsFor(results, port.port()).isEmpty(), resultTimeoutMs);
    QCOMPARE(resultsFor(results, port.port()).first().at(3).toString(),
             QStringLiteral("设备响应超时"));
}

void TestConnectDev::closingDuringProbeEndsQuickly()
{
    ReferenceWaits reference;
    QVERIFY2(reference.take(referenceWaitsEachSide), qPrintable(reference.failure()));
    SimulatedPort silent;
    QVERIFY(silent.start('A', "AB4C1234", {"silent 100"}));
    silent.plugIn();
    NConnectDev *dev = newDiscovery();
    dev->startSearch('A', true);
    QVERIFY(silent.device()->waitForLines(QStringLiteral("poll"), 1, 10000));
    QCOMPARE(silent.device()->lines(QStringLiteral("poll")).size(), 1);

    const auto stop = timeTheStop(dev);
    delete dev;
    discovery = nullptr;
    QVERIFY2(reference.take(referenceWaitsEachSide), qPrintable(reference.failure()));
    verifyProbeCutShort(silent.device(), silent.port(), *stop, reference);
}

void TestConnectDev::deviceEventReachesDiscovery()
{
    const auto system = QSerialPortInfo::availablePorts();
    if (system.isEmpty())
        QSKIP("this machine lists no serial port");
    const QString name = system.first().portName();
    // A running udev daemon would act on a synthetic removal (it deletes the
    // device node), so the removal is only sent where none runs.
    const bool udevDaemon = QFileInfo::exists(QStringLiteral("/run/udev/control"));
    auto *monitor = new UdevPortMonitor(udevDaemon ? UdevPortMonitor::Source::Udev
                                                   : UdevPortMonitor::Source::Kernel);
    QVERIFY(monitor->isValid());
    discovery = new NConnectDev(nullptr, monitor);
    QSignalSpy results(discovery, &NConnectDev::signal_onSearchDevResult);
    QSignalSpy removed(discovery, &NConnectDev::signal_comNameDisConnect);
    discovery->startSearch('A', true);

    if (!triggerKernelEvent(name, "add"))
        QSKIP("sysfs does not take synthetic device events here");
    // The port is no device port of the maker: probed as such, not opened.
    QTRY_VERIFY_WITH_TIMEOUT(!resultsFor(results, name).isEmpty(), resultTimeoutMs);
    const QVariantList result = resultsFor(results, name).first();
    QCOMPARE(result.at(0).value<char>(), '0');
    QCOMPARE(result.at(3).toString(), QStringLiteral("无法识别该串口"));
    QVERIFY(discovery->presentPortList().contains(name));

    if (udevDaemon)
        return;
    QVERIFY(triggerKernelEvent(name, "remove"));
    QVERIFY(removed.wait(10000));
    QCOMPARE(removed.first().at(0).toString(), name);
    QVERIFY(!discovery->presentPortList().contains(name));
    // Leave the port announced again for anything that watches it.
    triggerKernelEvent(name, "add");
}

QTEST_MAIN(TestConnectDev)
#include "tst_connectdev.moc"
