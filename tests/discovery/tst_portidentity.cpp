// Port identification by USB identity, the test seam for ports without one,
// and the two port monitors.
#include "device/PollingPortMonitor.h"
#include "device/PortCategory.h"
#include "device/PortIdentities.h"
#include "device/UdevPortMonitor.h"

#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sets both identifier flags, so that an identity built here counts as having a vendor and a
// product identifier, and the test rows differ only in the four values passed in.
PortIdentity usbPort(const QString &name, quint16 vid, quint16 pid, const QString &description,
                     const QString &manufacturer)
{
    PortIdentity id;
    id.portName = name;
    id.hasVendorIdentifier = id.hasProductIdentifier = true;
    id.vendorIdentifier = vid;
    id.productIdentifier = pid;
    id.description = description;
    id.manufacturer = manufacturer;
    return id;
}

} // namespace

class TestPortIdentity : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void categoryByIdentity_data();
    void categoryByIdentity();
    void unregisteredPseudoTerminalIsNoDevicePort();
    void portsOfCategoryListsRegisteredPorts();
    void seamChangesReachEveryMonitor();
    void udevEventsAreFiltered();
};

// Qt Test runs this after each test function and after each data row. The registrations are static
// state shared by the whole process, so a port left behind would show up in the next test's lists.
void TestPortIdentity::cleanup()
{
    for (const PortIdentity &port : PortIdentities::registeredPorts())
        PortIdentities::unregisterPort(port.portName);
}

void TestPortIdentity::categoryByIdentity_data()
{
    QTest::addColumn<quint16>("vid");
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<char>("category");

    // The casts are needed because Qt Test checks each value against the type of its column, and a
    // plain int would not match quint16.
    QTest::newRow("audiometer") << quint16(0x0403) << quint16(0x79D8) << "Tonvela Audiometer"
                                << "Tonvela" << 'A';
    QTest::newRow("screener") << quint16(0x0403) << quint16(0x79D9) << "Tonvela OAE"
                              << "Tonvela" << 'C';
    // Differs from the first row in the manufacturer alone: matching identifiers and description
    // are not enough.
    QTest::newRow("audiometer text, other maker")
        << quint16(0x0403) << quint16(0x79D8) << "Tonvela Audiometer"
        << "FTDI" << '0';
    // Product 0x79D9 goes with the description "Tonvela OAE". Combined with the audiometer's text
    // it is neither 'A' nor 'C'.
    QTest::newRow("screener ids, audiometer text")
        << quint16(0x0403) << quint16(0x79D9) << "Tonvela Audiometer"
        << "Tonvela" << '0';
    // The description is compared with regard to case.
    QTest::newRow("case differs") << quint16(0x0403) << quint16(0x79D8) << "tonvela audiometer"
                                  << "Tonvela" << '0';
    // The vendor 0x0403 is the same as in the device rows, so the vendor identifier alone must not
    // make a device port.
    QTest::newRow("plain FTDI cable") << quint16(0x0403) << quint16(0x6001) << "FT232R USB UART"
                                      << "FTDI" << '0';
}

void TestPortIdentity::categoryByIdentity()
{
    QFETCH(quint16, vid);
    QFETCH(quint16, pid);
    QFETCH(QString, description);
    QFETCH(QString, manufacturer);
    QFETCH(char, category);

    const QString name = QStringLiteral("/tmp/tonvela-test-port");
    // Each row registers the same name, which works because cleanup() takes it away in between.
    // The test creates no such file: the category comes from the registered identity.
    PortIdentities::registerPort(usbPort(name, vid, pid, description, manufacturer));
    QCOMPARE(portCategory(name), category);
}

void TestPortIdentity::unregisteredPseudoTerminalIsNoDevicePort()
{
    // A pseudo-terminal has no USB identity; nothing makes it a device port
    // unless a test registers it.
    QCOMPARE(portCategory(QStringLiteral("/dev/ptmx")), '0');
    QCOMPARE(portCategory(QStringLiteral("/tmp/no-such-port")), '0');
    QVERIFY(!portsOfCategory('A').contains(QStringLiteral("/tmp/no-such-port")));
}

void TestPortIdentity::portsOfCategoryListsRegisteredPorts()
{
    PortIdentities::registerPort(
        usbPort("/tmp/a1", 0x0403, 0x79D8, "Tonvela Audiometer", "Tonvela"));
    PortIdentities::registerPort(usbPort("/tmp/c1", 0x0403, 0x79D9, "Tonvela OAE", "Tonvela"));
    // Registered, but of no known category; the last two checks below rest on it.
    PortIdentities::registerPort(usbPort("/tmp/x1", 0x0403, 0x6001, "FT232R", "FTDI"));

    QVERIFY(portsOfCategory('A').contains(QStringLiteral("/tmp/a1")));
    QVERIFY(!portsOfCategory('A').contains(QStringLiteral("/tmp/c1")));
    QVERIFY(portsOfCategory('C').contains(QStringLiteral("/tmp/c1")));
    // '0' is the answer for an unrecognised port, not a category to list: /tmp/x1 is registered
    // and still does not appear.
    QVERIFY(portsOfCategory('0').isEmpty());
    QVERIFY(PortIdentities::availablePortNames().contains(QStringLiteral("/tmp/x1")));
}

void TestPortIdentity::seamChangesReachEveryMonitor()
{
    PollingPortMonitor polling(60000);
    UdevPortMonitor udev(UdevPortMonitor::Source::Kernel);
    // The spies record only what is emitted after they are made, so they come before the first
    // registration. No event loop runs before the counts are read, so the signals must be emitted
    // within the register and unregister calls.
    QSignalSpy pollingArrived(&polling, &PortMonitor::portArrived);
    QSignalSpy pollingRemoved(&polling, &PortMonitor::portRemoved);
    QSignalSpy udevArrived(&udev, &PortMonitor::portArrived);
    QSignalSpy udevRemoved(&udev, &PortMonitor::portRemoved);

    PortIdentities::registerPort(
        usbPort("/tmp/a2", 0x0403, 0x79D8, "Tonvela Audiometer", "Tonvela"));
    PortIdentities::unregisterPort(QStringLiteral("/tmp/a2"));
    // Removing a name that was never registered must stay silent; otherwise the removal spies
    // would count 2.
    PortIdentities::unregisterPort(QStringLiteral("/tmp/never-registered"));

    for (QSignalSpy *spy : {&pollingArrived, &pollingRemoved, &udevArrived, &udevRemoved}) {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->at(0).at(0).toString(), QStringLiteral("/tmp/a2"));
    }
    // Comparing the system list while nothing changed reports nothing.
    polling.poll();
    QCOMPARE(pollingArrived.count(), 1);
    QCOMPARE(pollingRemoved.count(), 1);
}

void TestPortIdentity::udevEventsAreFiltered()
{
    UdevPortMonitor monitor(UdevPortMonitor::Source::Kernel);
    QSignalSpy arrived(&monitor, &PortMonitor::portArrived);
    QSignalSpy removed(&monitor, &PortMonitor::portRemoved);

    // Consoles and pseudo-terminals are ttys too, but no serial ports.
    monitor.handleEvent(QStringLiteral("add"), QStringLiteral("tty7"));
    monitor.handleEvent(QStringLiteral("remove"), QStringLiteral("tty7"));
    // The name is that of a serial port, but the action is neither an arrival nor a removal.
    monitor.handleEvent(QStringLiteral("change"), QStringLiteral("ttyUSB0"));
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(removed.count(), 0);

    // The rest needs a port the system really lists. Without one the test is skipped here, after
    // the filter checks above have already run.
    const auto system = QSerialPortInfo::availablePorts();
    if (system.isEmpty())
        QSKIP("this machine lists no serial port");
    const QString name = system.first().portName();
    // Three events, two signals: the second removal names a port already reported as gone and must
    // not be reported again.
    monitor.handleEvent(QStringLiteral("add"), name);
    monitor.handleEvent(QStringLiteral("remove"), name);
    monitor.handleEvent(QStringLiteral("remove"), name);
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), name);
}

QTEST_MAIN(TestPortIdentity)
#include "tst_portidentity.moc"
