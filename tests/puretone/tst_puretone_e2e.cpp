// A pure-tone test end to end: the device simulator plays an audiometer on a
// pseudo-terminal, the real link polls it, the test host page hands its
// statuses to the pure-tone page, and the stored test holds exactly the
// thresholds the operator set on the device.

#include "../storage_schema/DatabaseFixture.h"
#include "PureToneHostPages.h"
#include "PureToneTestSupport.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/TestInfo.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "simulator/harness/PtyPair.h"
#include "simulator/harness/SimulatorProcess.h"
#include "storage/DatabaseSchema.h"

#include <QtTest>

#include <memory>

namespace {

const QString DeviceSN = QStringLiteral("AB4C1234");
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");

// What the operator does on the audiometer, one status per poll. Fields a
// line leaves out keep their last value.
const QStringList OperatorSession = {
    // Left ear, air: 1000 Hz heard at 30 dB, then 2000 Hz at 35 dB.
    "state ear=L mode=0 freq=1000 level=30 mask=-20 action=0 resp=0",
    "state resp=1",
    "state action=1",
    "state freq=2000 level=35 action=0 resp=0",
    "state action=1",
    // 500 Hz stored by mistake and deleted again.
    "state freq=500 level=25 action=0",
    "state action=1",
    "state action=3",
    // Left ear, bone at 1000 Hz with masking noise of 50 dB in the right ear.
    "state mode=1 freq=1000 level=20 mask=50 action=0",
    "state action=1",
    // Right ear, air: 1000 Hz masked at 60 dB, no response at 4000 Hz, 90 dB.
    "state ear=R mode=0 freq=1000 level=60 mask=40 action=0",
    "state action=1",
    "state freq=4000 level=90 mask=-20 action=0",
    "state action=2",
    // A frequency the chart has no place for changes nothing; levels beyond
    // the chart's range are kept as the device stored them (the last one wins).
    "state freq=1234 level=40 action=1",
    "state freq=2000 level=125 action=1",
    "state freq=2000 level=-15 action=2",
    "state freq=2000 level=50 action=0",
};

const QString ExpectedLeft = QStringLiteral("0,4,30,1|0,6,35,1|1,4,20,3");
const QString ExpectedRight = QStringLiteral("0,4,60,3|0,6,-15,0|0,8,90,0");
const QString ExpectedTestData = ExpectedLeft + "}{" + ExpectedRight;
const QString ExpectedDataDesc = QStringLiteral("纯音听力测试:气导,骨导");
// 1000 -> 2000 Hz, 2000 -> 3000 Hz, 500 -> 1000 Hz, bone 1000 -> 2000 Hz,
// 1000 -> 2000 Hz, 4000 -> 6000 Hz.
// The two levels beyond the chart's range are stored and step on like any other.
const QList<int> ExpectedSteps = {2, 1, 2, 2, 2, 1, 1, 1};

} // namespace

class TestPureToneEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> db;
    std::unique_ptr<PureToneHome> home;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SimulatorProcess> sim;

    QList<int> stepsCarriedByPolls() const
    {
        QList<int> steps;
        for (const QString &line : sim->lines(QStringLiteral("poll ")))
            if (const int step = line.section(' ', 2).toInt())
                steps << step;
        return steps;
    }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        useStationLanguage(QStringLiteral("zh"));
        AppGlobals::deviceCategory = 'A';
        db = std::make_unique<DatabaseFixture>();
        QVERIFY(db->open());
        checkDbVersion();
        QVERIFY(createTables());
        QVERIFY(db->run("insert into TSubjectInfo (SubjectId, SubjectNum) values (?, ?)",
                        {SubjectId, QStringLiteral("N1")}));
        home = std::make_unique<PureToneHome>();
    }

    void sessionOnTheDeviceBecomesTheStoredTest()
    {
        // The test host page with the pages it adopts, wired to the link as
        // the main window wires them.
        NUseDevice host;
        auto *select = new SubjectSelectStandIn;
        auto *testPage = new AudiometryPageStandIn;
        QVERIFY(host.setAudiometerPages(select, testPage, nullptr));
        NSerialPort link;
        connect(&link, &NSerialPort::signal_audiometerReturnInfo, &host,
                &NUseDevice::signal_audiometerReturnInfo);
        connect(&host, &NUseDevice::signal_audiometerNextFreqColSpan, &link,
                &NSerialPort::onNextFreqColSpanChange);
        connect(&link, &NSerialPort::signal_connectStateChanged, &host,
                &NUseDevice::setConnectState);
        host.resize(1200, 900);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        SubjectInfo subject;
        subject.subjectId = SubjectId;
        subject.birthday = QStringLiteral("19800101");
        select->startTest(subject);
        QVERIFY(!testPage->isHidden());

        pty = std::make_unique<PtyPair>();
        QVERIFY2(pty->start(), qPrintable(pty->errorText()));
        sim = std::make_unique<SimulatorProcess>();
        QVERIFY2(
            sim->start(pty->deviceEnd(), QStringLiteral("audiometer"), DeviceSN, OperatorSession),
            qPrintable(sim->errorText()));
        link.startLink('A', pty->stationEnd(), DeviceSN);

        // Every status of the session is answered to one poll; then the
        // device repeats the last one.
        QVERIFY(sim->waitForLines(QStringLiteral("poll "), OperatorSession.size() + 4, 60000));
        QVERIFY(QTest::qWaitFor([&] { return stepsCarriedByPolls().size() >= ExpectedSteps.size(); }, 10000));
        auto *chart =
            testPage->findChild<NPureToneTestChart *>(QStringLiteral("framePureToneChart"));
        QCOMPARE(chart->leftDataText(), ExpectedLeft);
        QCOMPARE(chart->rightDataText(), ExpectedRight);
        // Each step after a stored point travels back to the device once.
        QCOMPARE(stepsCarriedByPolls(), ExpectedSteps);
        QCOMPARE(testPage->findChild<QLabel *>(QStringLiteral("labelFreq"))->text(),
                 QStringLiteral("2000Hz"));

        const QString picture = saveTestPicture(&host, QStringLiteral("puretone_e2e"));
        QVERIFY(QFile::exists(picture));

        TestInfo test;
        test.testNumber = QStringLiteral("AB4C1234201214093000");
        test.testDateTime = QStringLiteral("2020-12-14 09:30");
        test.testDevSN = DeviceSN;
        QVERIFY(testPage->pureTone->saveTest(SubjectId, test));
        QCOMPARE(db->rows(QStringLiteral("select TestData, DataDesc, TestDevCategroy, SubType "
                                         "from TTestDataInfo where TestNumber = '") +
                          test.testNumber + "'"),
                 (QList<QStringList>{{ExpectedTestData, ExpectedDataDesc, "A", "0"}}));
        link.stop();
    }

    void cleanupTestCase()
    {
        sim.reset();
        pty.reset();
        home.reset();
        db.reset();
    }
};

QTEST_MAIN(TestPureToneEndToEnd)
#include "tst_puretone_e2e.moc"
