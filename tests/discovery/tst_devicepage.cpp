// The device page end to end: simulated devices on registered
// pseudo-terminals, a temporary database, the page's rows and the device in
// use.
#include "DialogDriver.h"
#include "PageLook.h"
#include "SimulatedPort.h"
#include "StopTimes.h"
#include "storage_schema/DatabaseFixture.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "device/NConnectDev.h"
#include "device/NDeviceMsg.h"
#include "device/PollingPortMonitor.h"
#include "nControls/NDialog.h"
#include "nControls/NItemDeviceInfo.h"
#include "nControls/NWidgetPaceItem.h"
#include "nControls/threads/NSearchDevice.h"
#include "storage/DatabaseSchema.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// Probes of a few ports one after the other, each up to seven seconds.
constexpr int discoveryTimeoutMs = 40000;

// The cast gives null for a widget of another type, and rowFor() uses the pointers unchecked, so
// the list must hold nothing but device rows.
QList<NItemDeviceInfo *> rowsOf(NDeviceMsg *page)
{
    QList<NItemDeviceInfo *> rows;
    const auto items = page->findChild<NWidgetPaceItem *>(QStringLiteral("widgetDevices"))->items();
    for (QWidget *item : items)
        rows.append(qobject_cast<NItemDeviceInfo *>(item));
    return rows;
}

// Gives null when no row matches, and the tests use that as a condition: they wait until a row
// appears or check that it is gone.
NItemDeviceInfo *rowFor(NDeviceMsg *page, const QString &snOrPort)
{
    for (NItemDeviceInfo *row : rowsOf(page)) {
        // An unknown port has no serial number to go by, so its row is matched by port name. The
        // mode is checked in both halves, so the port name of a stored or found device does not
        // match.
        if ((row->mode() != NItemDeviceInfo::UnknownPort && row->sn() == snOrPort) ||
            (row->mode() == NItemDeviceInfo::UnknownPort && row->comName() == snOrPort))
            return row;
    }
    return nullptr;
}

QString labelOf(QWidget *row, const char *name)
{
    return row->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

} // namespace

// The tests share one running order: store devices, plug in simulated ones, then create the page
// with newPage() and let the event loop run until the expected state shows.
class TestDevicePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsStoredDevicesByLastUse();
    void storedDeviceThatAnswersIsPutInUse();
    void firstRoundTakesTheMostRecentlyUsedDevice();
    void foundDeviceIsAddedAndPutInUse_data();
    void foundDeviceIsAddedAndPutInUse();
    void unpluggedDeviceIsLinkedAgainWhenItReturns();
    void unknownPortRowComesAndGoes();
    void emptyListSaysWhatToCheck();
    void deletingTheDeviceInUseEndsItsLink();
    void closingDuringProbeEndsQuickly();
    void renderPage_data();
    void renderPage();

private:
    NDeviceMsg *newPage();
    // Leaving out the last argument stores NULL, which stands for a device that was never used.
    void storeDevice(const QString &sn, const QString &alias, const QVariant &lastUsed = {});

    DatabaseFixture *db = nullptr;
    // The page under test, owned by the class. newPage() replaces it and cleanup() deletes it, so
    // a test that deletes it earlier must set the pointer to null.
    NDeviceMsg *page = nullptr;
};

void TestDevicePage::init()
{
    db = new DatabaseFixture;
    QVERIFY(db->open());
    QVERIFY(db->run(createTableSql(QStringLiteral("TDeviceInfo"))));
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::deviceCategory = 'A';
    AppGlobals::devices.clear();
    // These globals name the device in use. Cleared here, they let a test wait for the serial
    // number to appear without being misled by the previous test.
    AppGlobals::deviceSN.clear();
    AppGlobals::deviceModelDigit = 0;
    // A switch for the whole process, so it is turned off again in cleanup().
    NSearchDevice::recordProbes(true);
}

void TestDevicePage::cleanup()
{
    // The page goes before the database, so that nothing in it can still reach for the fixture
    // while it is being destroyed.
    delete page;
    page = nullptr;
    delete db;
    db = nullptr;
    NSearchDevice::recordProbes(false);
}

NDeviceMsg *TestDevicePage::newPage()
{
    // Deleting the old page first means two pages never search the same ports at once. A second
    // call within a test therefore acts like a restart of the program.
    delete page;
    page = new NDeviceMsg(nullptr, new PollingPortMonitor(600000));
    page->resize(900, 417);
    return page;
}

void TestDevicePage::storeDevice(const QString &sn, const QString &alias, const QVariant &lastUsed)
{
    // The values are bound and not pasted into the statement, so any serial number can be stored.
    // The category is taken from the serial number, just as the page needs it for its selection.
    QVERIFY(
        db->run(QStringLiteral("insert into TDeviceInfo(SN,Alias,Category,LastUsed) "
                               "values(?,?,?,?)"),
                QVariantList{sn, alias, QString(QChar::fromLatin1(categoryFromSN(sn))), lastUsed}));
}

void TestDevicePage::listsStoredDevicesByLastUse()
{
    storeDevice("AB4C0001", "ZR774", "2024-01-01 10:00:00");
    storeDevice("AB4C0002", "ZR774(2)", "2025-01-01 10:00:00");
    storeDevice("AB4C0003", "ZR774(3)");
    // The most recent use of all, but of category C. With deviceCategory set to 'A' it must not be
    // listed, so neither the rows nor the map contain it.
    storeDevice("C2ABC0001", "KQ52", "2026-01-01 10:00:00");

    newPage();
    QStringList order;
    for (NItemDeviceInfo *row : rowsOf(page))
        order << row->sn();
    // Newest use first: 2025, then 2024, and the device without a date at the end.
    QCOMPARE(order, QStringList({"AB4C0002", "AB4C0001", "AB4C0003"}));
    QCOMPARE(AppGlobals::devices.size(), 3);
    QCOMPARE(AppGlobals::devices.value("AB4C0002"), QStringLiteral("ZR774(2)"));
    QCOMPARE(labelOf(rowsOf(page).first(), "labelProDate"), QStringLiteral("2001-02"));
    // No device is plugged in, so listing the stored ones must not put any of them in use.
    QVERIFY(!page->isDeviceConnected());
    QVERIFY(AppGlobals::deviceSN.isEmpty());
}

void TestDevicePage::storedDeviceThatAnswersIsPutInUse()
{
    storeDevice("AB4C1234", "ZR774");
    SimulatedPort device;
    QVERIFY(device.start('A', "AB4C1234"));
    device.plugIn();

    // The page sits in the open device-selection dialog.
    NDialog dialog(nullptr);
    newPage();
    // The spy is connected before the dialog opens, so no state sent during the search is missed.
    QSignalSpy states(page, &NDeviceMsg::signal_deviceConnectState);
    dialog.setContent(page, QStringLiteral("设备选择"), false, false);
    // open() returns at once, unlike exec(), so the test can go on and watch the search while the
    // dialog is up.
    dialog.open();

    QTRY_COMPARE_WITH_TIMEOUT(AppGlobals::deviceSN, QStringLiteral("AB4C1234"), discoveryTimeoutMs);
    // The model digit is the third character of AB4C1234, kept as a character and not as the
    // number 4.
    QCOMPARE(AppGlobals::deviceModelDigit, '4');
    // Nobody clicks here: once the device is in use, the dialog has to close by itself and report
    // acceptance.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(rowFor(page, "AB4C1234")->isSelected());
    // The device was stored without a date, so any value here was written when it was put in use.
    QVERIFY(!db->value("select LastUsed from TDeviceInfo where SN='AB4C1234'").isEmpty());

    const QString connected =
        QStringLiteral("ZR774[%1]:").arg(device.port()) + QStringLiteral("已连接设备");
    // The search sets the device in use before the link is up, so the final state arrives later
    // and is waited for. The list may still be empty, hence the check before last().
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(2).toString() == connected,
                             10000);
    QCOMPARE(states.last().at(0).toBool(), true);
    QCOMPARE(states.last().at(1).toBool(), true);
    QVERIFY(page->isDeviceConnected());
    // Takes the page out of the dialog, which is destroyed at the end of this function. As its
    // child the page would be deleted with it, and cleanup() would then delete it a second time.
    page->setParent(nullptr);
}

void TestDevicePage::firstRoundTakesTheMostRecentlyUsedDevice()
{
    storeDevice("AB4C0001", "ZR774", "2024-01-01 10:00:00");
    storeDevice("AB4C0002", "ZR774(2)", "2025-01-01 10:00:00");
    SimulatedPort older, newer;
    QVERIFY(older.start('A', "AB4C0001"));
    QVERIFY(newer.start('A', "AB4C0002"));
    // The older device is plugged in first, so a search that simply took the first port to answer
    // would be likely to pick the wrong one.
    older.plugIn();
    newer.plugIn();

    newPage();
    // Connected right after the page is made; the probes need the event loop, which does not run
    // until wait().
    QSignalSpy finished(page->connectDevice(), &NConnectDev::signal_firstSearchFinish);
    QVERIFY(finished.wait(discoveryTimeoutMs));
    QCOMPARE(AppGlobals::deviceSN, QStringLiteral("AB4C0002"));
    QCOMPARE(page->connectDevice()->currentComName(), newer.port());
    QVERIFY(rowFor(page, "AB4C0002")->isSelected());
    QVERIFY(!rowFor(page, "AB4C0001")->isSelected());
    // The other stored device that answers offers its connect button.
    QTRY_VERIFY_WITH_TIMEOUT(rowFor(page, "AB4C0001")->isConnected(), discoveryTimeoutMs);
    QVERIFY(!rowFor(page, "AB4C0001")->findChild<QPushButton *>("btnConnect")->isHidden());
}

void TestDevicePage::foundDeviceIsAddedAndPutInUse_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "AB4C5678"
                           << "ZR774";
    // The same awkward serial numbers as in the test of the add page, this time sent by a device
    // and carried through the whole page.
    QTest::newRow("quote and SQL") << "A'B;--1x"
                                   << "ZR77B";
    QTest::newRow("markup") << "<b>1</b>"
                            << "ZR77>";
}

void TestDevicePage::foundDeviceIsAddedAndPutInUse()
{
    QFETCH(QString, sn);
    QFETCH(QString, name);
    SimulatedPort device;
    QVERIFY(device.start('A', sn));
    device.plugIn();

    newPage();
    QTRY_VERIFY_WITH_TIMEOUT(rowFor(page, sn), discoveryTimeoutMs);
    NItemDeviceInfo *row = rowFor(page, sn);
    QCOMPARE(row->mode(), int(NItemDeviceInfo::FoundDevice));
    QCOMPARE(labelOf(row, "labelSn"), sn);
    // A device that is not stored has no name yet, so its serial number in brackets takes the
    // place of one.
    QCOMPARE(labelOf(row, "labelAlias"), QLatin1Char('[') + sn + QLatin1Char(']'));
    // A found device is offered but not used: this stays empty until the user has added it.
    QVERIFY(AppGlobals::deviceSN.isEmpty());

    // Must come before the click on the row's button, which opens the add dialog and returns only
    // after it is closed.
    whenDialogShows([](QDialog *dialog) { findIn<QPushButton>(dialog, "btnAdd")->click(); });
    QTest::mouseClick(row->findChild<QPushButton *>("btnAddDevice"), Qt::LeftButton);

    // The existing row changes from found to stored, so the pointer taken before the click is
    // still good.
    QCOMPARE(row->mode(), int(NItemDeviceInfo::StoredDevice));
    QVERIFY(row->isSelected());
    QCOMPARE(labelOf(row, "labelAlias"), name);
    QCOMPARE(AppGlobals::deviceSN, sn);
    QCOMPARE(AppGlobals::devices.value(sn), name);
    QCOMPARE(db->rows("select SN,Alias,Category from TDeviceInfo"),
             QList<QStringList>({{sn, name, "A"}}));
    // Being chosen and being linked are separate steps: the serial number is set at once, while
    // the link needs the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(page->isDeviceConnected() && row->isConnected(), 10000);

    // The next start lists it exactly as the device reported it.
    AppGlobals::devices.clear();
    // This deletes the first page and its rows, so the row pointer from above must not be used any
    // more.
    newPage();
    // Checked before the event loop runs again, so the row comes from the database and not from a
    // new search.
    QCOMPARE(rowsOf(page).size(), 1);
    QCOMPARE(labelOf(rowsOf(page).first(), "labelSn"), sn);
    QCOMPARE(AppGlobals::devices.value(sn), name);
}

void TestDevicePage::unpluggedDeviceIsLinkedAgainWhenItReturns()
{
    storeDevice("AB4C1234", "ZR774");
    // Held by pointer so that the first simulated device can be replaced by a second one later on.
    auto device = std::make_unique<SimulatedPort>();
    QVERIFY(device->start('A', "AB4C1234"));
    device->plugIn();
    newPage();
    QSignalSpy states(page, &NDeviceMsg::signal_deviceConnectState);
    QSignalSpy stops(page->connectDevice(), &NConnectDev::signal_StopConnect);
    QTRY_VERIFY_WITH_TIMEOUT(page->isDeviceConnected(), discoveryTimeoutMs);

    device->unplug();
    // There is no waiting after unplug(): the page must have dropped the device by the time the
    // call returns.
    QVERIFY(AppGlobals::deviceSN.isEmpty());
    QVERIFY(!page->isDeviceConnected());
    QCOMPARE(states.last(), QVariantList({false, false, QString()}));
    // The device is stored, so its row stays in the list with an empty state, whereas the row of
    // an unknown port disappears.
    NItemDeviceInfo *row = rowFor(page, "AB4C1234");
    QVERIFY(row);
    QCOMPARE(labelOf(row, "labelState"), QString());
    QVERIFY(!row->isSelected());

    // Plugged in again (the system may give it another port name).
    device = std::make_unique<SimulatedPort>();
    QVERIFY(device->start('A', "AB4C1234"));
    device->plugIn();
    QTRY_COMPARE_WITH_TIMEOUT(AppGlobals::deviceSN, QStringLiteral("AB4C1234"), discoveryTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(1).toBool(), 10000);

    // Linked once and staying linked: no stop, no reconnect cycle.
    const int statesWhenLinked = states.count();
    // Long enough for a wrongly repeated stop or reconnect to show up in the counts compared
    // below.
    QTest::qWait(6000);
    // The spy has been counting since before the first link, so this also covers the time of the
    // unplugging.
    QCOMPARE(stops.count(), 0);
    QCOMPARE(states.count(), statesWhenLinked);
    QCOMPARE(page->connectDevice()->currentComName(), device->port());
    QVERIFY(states.last().at(1).toBool());
}

void TestDevicePage::unknownPortRowComesAndGoes()
{
    SimulatedPort adapter;
    QVERIFY(adapter.start('0', QString(), {}, true));
    newPage();
    // Plugged in after the page was made, so the port must be noticed while the page is already
    // open.
    adapter.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(rowFor(page, adapter.port()), discoveryTimeoutMs);
    NItemDeviceInfo *row = rowFor(page, adapter.port());
    QCOMPARE(row->mode(), int(NItemDeviceInfo::UnknownPort));
    QCOMPARE(labelOf(row, "labelAlias"), QStringLiteral("未知"));
    QCOMPARE(labelOf(row, "labelState"), adapter.port() + QStringLiteral(":无法识别该串口"));

    // The name is copied because it is still needed to look for the row after the adapter is
    // unplugged.
    const QString port = adapter.port();
    adapter.unplug();
    QVERIFY(!rowFor(page, port));
    QVERIFY(rowsOf(page).isEmpty());
}

void TestDevicePage::emptyListSaysWhatToCheck()
{
    newPage();
    // isVisible() is true only if the parents are visible too, so the hint cannot be tested on a
    // hidden page.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    auto *hint = page->findChild<QLabel *>(QStringLiteral("labelNoDevice"));
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    // The hint is visible from the start, but its text says that nothing was found only after the
    // search has ended, so the text is what the test waits for.
    QTRY_VERIFY_WITH_TIMEOUT(hint->text().startsWith(QStringLiteral("未找到设备")),
                             discoveryTimeoutMs);
    QVERIFY(rowsOf(page).isEmpty());
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(QStringLiteral("USB")));
    QVERIFY(hint->text().contains(QStringLiteral("查看串口")));

    SimulatedPort adapter;
    QVERIFY(adapter.start('0', QString(), {}, true));
    adapter.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(rowFor(page, adapter.port()), discoveryTimeoutMs);
    // The hint gives way to any row, even that of an unknown port, and is back as soon as the list
    // is empty again.
    QVERIFY(!hint->isVisible());
    adapter.unplug();
    QVERIFY(hint->isVisible());
}

void TestDevicePage::deletingTheDeviceInUseEndsItsLink()
{
    storeDevice("AB4C1234", "ZR774");
    SimulatedPort device;
    QVERIFY(device.start('A', "AB4C1234"));
    device.plugIn();
    newPage();
    QTRY_VERIFY_WITH_TIMEOUT(page->isDeviceConnected(), discoveryTimeoutMs);

    // Called directly, which skips the question that the row asks before it sends its signal.
    page->onItemRemove(QStringLiteral("AB4C1234"));
    // These checks run before the event loop does, so the search has had no chance to list the
    // device again.
    QVERIFY(!rowFor(page, "AB4C1234"));
    QVERIFY(!AppGlobals::devices.contains("AB4C1234"));
    QVERIFY(AppGlobals::deviceSN.isEmpty());
    QVERIFY(page->connectDevice()->currentComName().isEmpty());
    QCOMPARE(db->value("select count(*) from TDeviceInfo"), QStringLiteral("0"));

    // The device is still attached: it comes back as a device to add.
    QTRY_VERIFY_WITH_TIMEOUT(rowFor(page, "AB4C1234"), discoveryTimeoutMs);
    QCOMPARE(rowFor(page, "AB4C1234")->mode(), int(NItemDeviceInfo::FoundDevice));
    // A deleted device that is found again must wait for the user to add it and is not put back in
    // use by itself.
    QVERIFY(AppGlobals::deviceSN.isEmpty());
}

void TestDevicePage::closingDuringProbeEndsQuickly()
{
    // Reference waits are taken both before and after the stop, so the measured time is judged
    // against the speed of this machine under its present load.
    ReferenceWaits reference;
    QVERIFY2(reference.take(referenceWaitsEachSide), qPrintable(reference.failure()));
    SimulatedPort silent;
    QVERIFY(silent.start('A', "AB4C1234", {"silent 100"}));
    silent.plugIn();
    newPage();
    // The page must be closed in the middle of a probe, so the test first waits until the device
    // has seen a poll. Exactly one line shows that the probe has not moved on.
    QVERIFY(silent.device()->waitForLines(QStringLiteral("poll"), 1, 10000));
    QCOMPARE(silent.device()->lines(QStringLiteral("poll")).size(), 1);
    // The timing is set up on the page's connection object while it still exists; the result is
    // read after the page is gone.
    const auto stop = timeTheStop(page->connectDevice());
    delete page;
    // Without this, cleanup() would delete the page a second time.
    page = nullptr;
    QVERIFY2(reference.take(referenceWaitsEachSide), qPrintable(reference.failure()));
    verifyProbeCutShort(silent.device(), silent.port(), *stop, reference);
}

void TestDevicePage::renderPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestDevicePage::renderPage()
{
    QFETCH(QString, language);
    PageLook look(language);
    QVERIFY(look.isLoaded());

    storeDevice("AB4C1234", "ZR774", "2025-01-01 10:00:00");
    storeDevice("AB4C5678", "ZR774(2)");
    SimulatedPort device, adapter;
    QVERIFY(device.start('A', "AB4C1234"));
    QVERIFY(adapter.start('0', QString(), {}, true));
    device.plugIn();
    newPage();
    QSignalSpy states(page, &NDeviceMsg::signal_deviceConnectState);
    page->show();
    // The adapter arrives after the page is shown, so the picture has the device in use, a stored
    // device that is absent and an unknown port together.
    adapter.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(page->isDeviceConnected() && rowFor(page, adapter.port()),
                             discoveryTimeoutMs);
    // The row of the device in use shows the link's state.
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(1).toBool(), 10000);
    // The language is part of the file name, so the two runs do not overwrite each other's
    // picture.
    QVERIFY(page->grab().save(
        PageLook::outputPath(QStringLiteral("device_page_%1.png").arg(language))));
}

QTEST_MAIN(TestDevicePage)
#include "tst_devicepage.moc"
