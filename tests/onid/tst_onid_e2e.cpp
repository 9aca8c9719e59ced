// The operator's road from the audiometer to a stored noise-deafness
// evaluation: the device simulator plays an audiometer on a pseudo-terminal,
// the real link polls it, three pure-tone tests a week apart are taken and
// stored on the audiometer test page, and the three are evaluated and stored
// as one noise-deafness test.

#include "../puretone/PureToneHostPages.h"
#include "OnidPageSupport.h"
#include "audiometry/NAudiometerTest.h"
#include "audiometry/NONIDTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NPureToneTestChart.h"
#include "audiometry/ONIDRecordText.h"
#include "device/NSerialPort.h"
#include "device/OAEProtocol.h"
#include "device/NUseDevice.h"
#include "nControls/NItemTestToONID.h"
#include "simulator/harness/PtyPair.h"
#include "simulator/harness/SimulatorProcess.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

using namespace OnidPage;

namespace {

const QString DeviceSN = QStringLiteral("AB4C1234"); // a ZR774
// The three arrays run in parallel: one index gives a frequency and its air and bone thresholds.
// Both ears are given the same levels, and the graded sentence checked further down rests on them,
// so a changed level may change that text too.
const int Frequencies[] = {500, 1000, 2000, 3000, 4000, 6000};
const int AirLevels[] = {40, 40, 40, 60, 55, 60};
const int BoneLevels[] = {35, 35, 35, 50, 45, 50};

// Both ears, air then bone, each threshold heard and stored on the device.
QStringList deviceSession()
{
    // Two lines for each threshold: the first sets the whole state with the tone answered, as in
    // "state ear=L mode=0 freq=500 level=40 mask=-20 action=0 resp=1", the second changes only the
    // action to 1. The action=0 of the following threshold takes it back before the next store. In
    // all 2 ears x 2 modes x 6 frequencies give 24 thresholds, or 48 lines.
    QStringList lines;
    for (const char *ear : {"L", "R"}) {
        for (int mode = 0; mode < 2; ++mode) {
            for (int f = 0; f < 6; ++f) {
                const int level = mode == 0 ? AirLevels[f] : BoneLevels[f];
                lines << QStringLiteral("state ear=%1 mode=%2 freq=%3 level=%4 mask=-20 "
                                        "action=0 resp=1")
                             .arg(QLatin1String(ear))
                             .arg(mode)
                             .arg(Frequencies[f])
                             .arg(level);
                lines << QStringLiteral("state action=1");
            }
        }
    }
    return lines;
}

int pointCount(const QString &earText)
{
    // Splitting an empty string gives a list of one empty part, so an ear without points would
    // count as 1 without this check.
    return earText.isEmpty() ? 0 : earText.split(QLatin1Char('|')).size();
}

} // namespace

// One long test whose steps build on each other: the evaluation needs the three rows stored by the
// loop before it. The station, terminal pair and simulator are members because a failed check
// returns from the test at once, and cleanupTestCase still has to take them down in order.
class TestOnidEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<Station> station;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SimulatorProcess> sim;

private slots:
    void initTestCase()
    {
        pinChartFonts();
        // The analysis is later compared with a Chinese sentence, so the language must be set
        // before a page is built.
        useStationLanguage(QStringLiteral("zh"));
        station = std::make_unique<Station>();
        QVERIFY(station->ok);
        // Only the tests taken here.
        QVERIFY(station->db.run("delete from TTestDataInfo"));
        station->setTestKey(QStringLiteral("GradingSuggestion"), 1);
        // The login name is also the key of its entry in the user table, so the two must be
        // changed together.
        AppGlobals::loginName = QStringLiteral("doc");
        AppGlobals::users = {{QStringLiteral("doc"), QStringLiteral("李医生")}};
        AppGlobals::onidEnabled = true;
    }

    void threeTestsFromTheDeviceBecomeOneEvaluation()
    {
        NUseDevice host;
        auto *select = new SubjectSelectStandIn;
        auto *testPage = new NAudiometerTest;
        QVERIFY(host.setAudiometerPages(select, testPage, nullptr));
        NSerialPort link;
        // Readings and connection changes go from the link to the host, and the host's frequency
        // step goes back to the link. All three are joined before startLink, so that not even the
        // first signal is missed.
        connect(&link, &NSerialPort::signal_audiometerReturnInfo, &host,
                &NUseDevice::signal_audiometerReturnInfo);
        connect(&host, &NUseDevice::signal_audiometerNextFreqColSpan, &link,
                &NSerialPort::onNextFreqColSpanChange);
        connect(&link, &NSerialPort::signal_connectStateChanged, &host,
                &NUseDevice::setConnectState);
        host.resize(1400, 900);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        pty = std::make_unique<PtyPair>();
        // The pair must be up first: the simulator opens its device end and the link its station
        // end.
        QVERIFY2(pty->start(), qPrintable(pty->errorText()));
        sim = std::make_unique<SimulatorProcess>();
        QVERIFY2(sim->start(pty->deviceEnd(), QStringLiteral("audiometer"), DeviceSN),
                 qPrintable(sim->errorText()));
        link.startLink('A', pty->stationEnd(), DeviceSN);
        AppGlobals::deviceSN = DeviceSN;
        AppGlobals::deviceModelDigit = '4';

        // The spy lives through all three weeks, so its count adds up and is compared with week +
        // 1.
        QSignalSpy finished(testPage, &NAudiometerTest::signal_testFinish);
        auto *chart = testPage->pureTonePage()->findChild<NPureToneTestChart *>(
            QStringLiteral("framePureToneChart"));
        for (int week = 0; week < 3; ++week) {
            // The clock is set before the test starts: 1, 8 and 15 March, at 09:00:00, 09:00:01
            // and 09:00:02. Date and time go into the test number, so each test gets its own.
            AppGlobals::currentDate = QDate(2022, 3, 1).addDays(7 * week);
            AppGlobals::currentTime = QTime(9, 0, week);
            select->startTest(subject());
            QVERIFY(!testPage->isHidden());
            QVERIFY(testPage->isLive());
            QVERIFY(sim->command(deviceSession()));
            // The points arrive through the polled link, so the event loop has to run while
            // waiting. An ear is complete at 12 points, 6 frequencies by air and 6 by bone; on a
            // timeout the message shows what did arrive.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return pointCount(chart->leftDataText()) == 12 &&
                                    pointCount(chart->rightDataText()) == 12;
                         },
                         60000),
                     qPrintable(chart->leftDataText() + "}{" + chart->rightDataText()));
            if (week == 0)
                saveShot(&host, QStringLiteral("e2e-1-live-test.png"));
            testPage->findChild<QPushButton *>(QStringLiteral("btnFinish"))->click();
            // click() runs the connected slots before it returns, so the signal can be counted
            // without waiting.
            QCOMPARE(finished.count(), week + 1);
            if (week == 0)
                saveShot(&host, QStringLiteral("e2e-2-stored-test.png"));
            testPage->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
            QVERIFY(testPage->isHidden());
        }
        link.stop();

        const QList<QStringList> stored = station->db.rows(
            "select TestNumber,TestDateTime,TestDevSN,SubType from TTestDataInfo "
            "order by TestDateTime");
        QCOMPARE(stored.size(), 3);
        // The number is the device code followed by yyMMddHHmmss: 2022-03-01 09:00:00 gives
        // 220301090000. The stored date and time stops at the minute.
        QCOMPARE(stored.at(0).at(0), deviceCodeFromSN(DeviceSN) + "220301090000");
        QCOMPARE(stored.at(2).at(1), QStringLiteral("2022-03-15 09:00"));
        QCOMPARE(stored.at(1).at(2), DeviceSN);

        // The evaluation, a few days after the last test.
        AppGlobals::currentDate = QDate(2022, 3, 20);
        AppGlobals::currentTime = QTime(14, 30, 0);
        // The last "btnBack" left the page hidden, and the boxes below need to be on screen for
        // real mouse clicks.
        testPage->show();
        testPage->startONIDTest(subject());
        const QList<NItemTestToONID *> rows = testPage->onidPage()->testRows();
        QCOMPARE(rows.size(), 3);
        for (NItemTestToONID *row : rows) {
            QVERIFY(row->isUsable());
            auto *box = row->findChild<QCheckBox *>(QStringLiteral("checkBox"));
            // A check box answers only on its indicator and label, so the click goes to the left
            // end, not to the centre, which may be empty.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
        const QString analysis =
            testPage->findChild<QTextEdit *>(QStringLiteral("editAuxiliaryDiagnosis"))
                ->toPlainText();
        QVERIFY2(analysis.startsWith(QStringLiteral(
                     "较好耳(左耳)的单耳听阈加权值为 35 dB,建议诊断分级为轻度噪声聋。")),
                 qPrintable(analysis));
        saveShot(&host, QStringLiteral("e2e-3-onid-evaluation.png"));
        testPage->findChild<QPushButton *>(QStringLiteral("btnFinish"))->click();

        // Nine zeros stand where a measured test has its device code, then 2022-03-20 14:30:00 as
        // 220320143000.
        const QString number = QStringLiteral("000000000220320143000");
        QCOMPARE(testPage->test().testNumber, number);
        const QString data = station->db.value(
            "select TestData from TTestDataInfo where SubType=1 and TestNumber='" + number + "'");
        const QStringList records = splitOnidDataText(data, true);
        QCOMPARE(records.size(), 3);
        // The records run newest first, the reverse of the query above: record 0 is the test of 15
        // March, stored.at(2).
        QCOMPARE(parseOnidRecordText(records.at(0)).testNumber, stored.at(2).at(0));
        QCOMPARE(parseOnidRecordText(records.at(0)).modelDigit, '4');
        QCOMPARE(parseOnidRecordText(records.at(0)).age, 59);

        // Viewed again from the store.
        TestInfo test;
        // fromRow takes the columns by position, so their order in the select must stay as it is.
        test.fromRow(station->db.rows("select SubjectId,TestNumber,TestDateTime,TestDoctor,"
                                      "TestDoctorName,TestDevSN,TestDevCategroy,SubType,TestData,"
                                      "DataDesc,Diagnosis,Additional from TTestDataInfo where "
                                      "TestNumber='" +
                                      number + "'")
                         .value(0));
        testPage->viewTest(subject(), test);
        QCOMPARE(testPage->onidPage()->testRows().size(), 3);
        QVERIFY(testPage->onidPage()->evaluation().hasTotal());
        saveShot(&host, QStringLiteral("e2e-4-onid-viewed.png"));
    }

    void cleanupTestCase()
    {
        // The simulator goes before the terminal it is attached to.
        sim.reset();
        pty.reset();
        station.reset();
        AppGlobals::deviceSN.clear();
        AppGlobals::deviceModelDigit = 0;
    }
};

QTEST_MAIN(TestOnidEndToEnd)
#include "tst_onid_e2e.moc"
