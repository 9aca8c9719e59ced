// The receive page end to end: the device simulator plays an OAE screener on
// a pseudo-terminal, the real link fetches its records and clock, and the
// test host page carries them to the receive page as the main window wires
// them. Records are stored, matched and unmatched, duplicates cost only
// themselves, cached records are deleted, and the clock is set.

#include "OAEPageSupport.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "oae/OAERecordStore.h"
#include "simulator/harness/SimulatedDevice.h"
#include "users/TestStation.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString ScreenerSN = QStringLiteral("C2ABC1234");
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");

// Simulator records: id, record time, TEOAE left, TEOAE right, DPOAE left, DPOAE right.
const QString TE = QStringLiteral("/1/12,3,9;11,2,9;10,-1,11;9,0,9;8,1,7;7,2,5");
const QString DP = QStringLiteral("/0/2,-8,10;3,-7,-10;4,-6,10;5,-5,10");
QString record(const QString &id, const QString &time)
{
    return QStringLiteral("record %1 %2 %2%3 %2%3 %2%4 %2%4").arg(id, time, TE, DP);
}

// Test numbers: device code 22ABC1234, yyMMddHHmm, last two digits of the id.
const QString First = QStringLiteral("22ABC1234210615103007");
const QString Second = QStringLiteral("22ABC1234210615110008");
const QString Third = QStringLiteral("22ABC1234210615120009");

} // namespace

class TestOAEEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;
    std::unique_ptr<SimulatedDevice> screener;
    std::unique_ptr<NSerialPort> link;
    std::unique_ptr<NUseDevice> host;
    ScriptedRecvPage *page = nullptr;

    int stored(const QString &subjectId = OAERecordStore::UnassignedId)
    {
        return station->value("select count(*) from TTestDataInfo where SubjectId=?", {subjectId})
            .toInt();
    }
    bool receiveOnce()
    {
        const int notices = page->notices.size();
        page->findChild<QPushButton *>(QStringLiteral("btnRecv"))->click();
        return QTest::qWaitFor([&] { return page->notices.size() > notices; }, 15000);
    }

private slots:
    void initTestCase()
    {
        station = std::make_unique<TestStation>();
        useStationLanguage(QStringLiteral("zh"));
        AppGlobals::deviceCategory = 'C';
        AppGlobals::loginName = QStringLiteral("doc1");
        AppGlobals::users = {{QStringLiteral("doc1"), QStringLiteral("李医生")}};
        AppGlobals::currentDate = QDate::currentDate();
        QVERIFY(execSql("sqlite3",
                        "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex) "
                        "values(?,?,?,?,1)",
                        {SubjectId, QStringLiteral("N1"), QStringLiteral("王"), QStringLiteral("芳")}));

        // The screener holds two good records and one without a time; its
        // clock is a year behind.
        screener = std::make_unique<SimulatedDevice>();
        QVERIFY2(screener->start(QStringLiteral("oae"), ScreenerSN,
                                 {"clock 201901011200", record("7", "202106151030"),
                                  record("8", "202106151100"), "record 12_34 0 - - - -"}),
                 qPrintable(screener->errorText()));

        // The host page, the receive page and the link, wired as for an OAE login.
        link = std::make_unique<NSerialPort>();
        host = std::make_unique<NUseDevice>();
        page = new ScriptedRecvPage;
        QVERIFY(host->setOAEPage(page, nullptr));
        connect(host.get(), &NUseDevice::signal_getOAETestData, link.get(),
                &NSerialPort::onGetOAETestData);
        connect(host.get(), &NUseDevice::signal_OAESyncTime, link.get(),
                &NSerialPort::onOAESyncTime);
        connect(link.get(), &NSerialPort::signal_oaeReturnInfo, host.get(),
                &NUseDevice::signal_OAEReturnInfo);
        connect(link.get(), &NSerialPort::signal_oaeUpdateTime, host.get(),
                &NUseDevice::signal_OAETimeUpdate);
        connect(link.get(), &NSerialPort::signal_connectStateChanged, host.get(),
                &NUseDevice::setConnectState);
        host->resize(1225, 700);
        host->show();
        AppGlobals::deviceSN = ScreenerSN;
        link->startLink('C', screener->stationPort(), ScreenerSN);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QPushButton *>("btnRecv")->isEnabled(), 15000);
    }

    void clockOfAnotherDateIsRed()
    {
        auto *clock = page->findChild<QLabel *>(QStringLiteral("labelOAECurDT"));
        QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("2019-01-01 12:00"), 10000);
        QCOMPARE(clock->property("Text").toString(), QStringLiteral("red"));
    }

    void recordsAreStoredAndListed()
    {
        QVERIFY(receiveOnce());
        QCOMPARE(page->notices.last(), QStringLiteral("接收完成"));
        QCOMPARE(page->rows().size(), 2);
        QVERIFY(page->rowOf(First) && page->rowOf(Second));
        QCOMPARE(stored(), 2);
        // The record without a time is refused, and said so.
        QCOMPARE(page->warnings.size(), 1);
        QVERIFY(page->warnings.first().contains(QStringLiteral("1234")));
        QCOMPARE(station->value("select TestDevSN||Additional from TTestDataInfo where "
                                "TestNumber=?",
                                {First}),
                 ScreenerSN + "7");
        const QString picture = savePicture(host.get(), QStringLiteral("oae_e2e_received"));
        QVERIFY(QFile::exists(picture));
    }

    void matchedAndUnmatched()
    {
        page->subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        page->onItemSelectSubject(page->rowOf(First));
        QCOMPARE(stored(SubjectId), 1);
        QCOMPARE(station->value("select TestCount from TSubjectTestInfo where SubjectId=?",
                                {SubjectId}),
                 QStringLiteral("1"));
        // Received again: the matched record comes back matched, nothing stored twice.
        QVERIFY(receiveOnce());
        QVERIFY(page->rowOf(First)->isMatched());
        QCOMPARE(station->value("select count(*) from TTestDataInfo"), QStringLiteral("2"));

        page->onItemDisassociate(page->rowOf(First));
        QCOMPARE(stored(SubjectId), 0);
        QCOMPARE(stored(), 2);
        QCOMPARE(station->value("select TestCount from TSubjectTestInfo where SubjectId=?",
                                {SubjectId}),
                 QStringLiteral("0"));
    }

    void duplicateRecordCostsOnlyItself()
    {
        page->warnings.clear();
        // Record 107 shares the number of record 7 (same minute, same last
        // two digits); record 9 is new.
        QVERIFY(screener->simulator().command(
            {record("107", "202106151030"), record("9", "202106151200")}));
        QVERIFY(receiveOnce());
        QCOMPARE(stored(), 3);
        QVERIFY(page->rowOf(Third));
        QCOMPARE(page->rowOf(First)->recordId(), QStringLiteral("7"));
        // One warning names the record without a time and the duplicate.
        QCOMPARE(page->warnings.size(), 1);
        QVERIFY(page->warnings.last().contains(First));
        QVERIFY(page->warnings.last().contains(QStringLiteral("1234")));
    }

    void cachedRecordsAreDeleted()
    {
        page->rowOf(Second)->setChecked(true);
        page->rowOf(Third)->setChecked(true);
        page->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(page->questions.last(), QStringLiteral("是否删除 2 条缓存记录?"));
        QCOMPARE(page->notices.last(), QStringLiteral("删除成功"));
        QCOMPARE(stored(), 1);
        QCOMPARE(page->rows().size(), 1);
    }

    void clockIsSynchronised()
    {
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm"));
        page->syncClock = now;
        page->findChild<QPushButton *>(QStringLiteral("btnSyncTime"))->click();
        QVERIFY(page->isSyncing());
        QTRY_COMPARE_WITH_TIMEOUT(page->notices.last(), QStringLiteral("时间同步完成"), 20000);
        auto *clock = page->findChild<QLabel *>(QStringLiteral("labelOAECurDT"));
        QCOMPARE(clock->property("Text").toString(), QString());
        QVERIFY(QFile::exists(savePicture(host.get(), QStringLiteral("oae_e2e_synchronised"))));
    }

    // The screener answers after the page stopped waiting: the records
    // are stored and listed once, and only the time-out was announced.
    void lateReplyIsStoredOnce()
    {
        const QString late = QStringLiteral("22ABC1234210615130010");
        QVERIFY(screener->simulator().command(
            {record("10", "202106151300"), "split 0 2500 type=2"}));
        page->setWaitTimes(1000, 20000);
        const int notices = page->notices.size();
        page->findChild<QPushButton *>(QStringLiteral("btnRecv"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->notices.size() > notices, 30000);
        QCOMPARE(page->notices.mid(notices), QStringList{QStringLiteral("接收超时")});
        QTRY_VERIFY_WITH_TIMEOUT(page->rowOf(late), 15000);
        QTest::qWait(300);
        QCOMPARE(station->value("select count(*) from TTestDataInfo where TestNumber=?", {late}),
                 QStringLiteral("1"));
        // Every listed record stored once (8 and 9 come back after their
        // deletion from the cache).
        QCOMPARE(stored(), page->rows().size());
        QCOMPARE(page->notices.mid(notices), QStringList{QStringLiteral("接收超时")});
        page->setWaitTimes(10000, 20000);
    }

    // The screener goes away while the page waits for its records: the wait
    // ends saying so, and once it is back a receive works again.
    void disconnectDuringAReceive()
    {
        QVERIFY(screener->simulator().command({"silent type=2"}));
        page->findChild<QPushButton *>(QStringLiteral("btnRecv"))->click();
        QVERIFY(page->isReceiving());
        QTest::qWait(300);
        // As the device page does when the port goes: the link stops and no
        // device is in use.
        AppGlobals::deviceSN.clear();
        link->stop();
        host->setConnectState(false, QString());
        QCOMPARE(page->notices.last(), QStringLiteral("设备已断开，未接收到数据"));
        QVERIFY(!page->isReceiving());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("btnRecv"))->isEnabled());

        AppGlobals::deviceSN = ScreenerSN;
        link->startLink('C', screener->stationPort(), ScreenerSN);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QPushButton *>("btnRecv")->isEnabled(), 15000);
        QVERIFY(receiveOnce());
        QCOMPARE(page->notices.last(), QStringLiteral("接收完成"));
    }

    void cleanupTestCase()
    {
        link->stop();
        host.reset();
        link.reset();
        screener.reset();
        station.reset();
    }
};

QTEST_MAIN(TestOAEEndToEnd)
#include "tst_oae_e2e.moc"
