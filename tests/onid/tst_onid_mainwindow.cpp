// The operator's road in the real main window: the device simulator is
// plugged in as a stored audiometer and taken into use by the device page,
// the subject chooser starts three tests a week apart whose thresholds come
// from the simulator, each is stored, and the three are evaluated and stored
// as a noise-deafness test whose report is previewed.

#include "../discovery/SimulatedPort.h"
#include "OnidWidgetSupport.h"
#include "NMainDialog.h"
#include "audiometry/NAudiometerTest.h"
#include "audiometry/NONIDTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/SettingsFile.h"
#include "device/NUseDevice.h"
#include "nControls/NItemTestToONID.h"
#include "nControls/NPreviewDialog.h"
#include "subjects/NSelectSubject.h"
#include "users/TestStation.h"

#include <QDate>

#include <QCheckBox>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <functional>

namespace {

const QString DeviceSN = QStringLiteral("AB4C1234"); // a ZR774
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
// 55 today: the age group of the corrections does not depend on the day the
// test runs (the main window's clock is the real one).
const QString Birthday =
    QDate::currentDate().addYears(-55).addDays(-30).toString(QStringLiteral("yyyyMMdd"));
// The three arrays run in parallel: index f picks one frequency and its air and bone level. Both
// ears get the same levels, so the better ear is a tie.
const int Frequencies[] = {500, 1000, 2000, 3000, 4000, 6000};
const int AirLevels[] = {40, 40, 40, 60, 55, 60};
const int BoneLevels[] = {35, 35, 35, 50, 45, 50};

// Builds the simulator's script for one complete test: 2 ears times 2 modes times 6 frequencies
// gives 24 points. Each point takes two lines, one that sets ear, mode, frequency and level with
// action=0 and one that switches to action=1, so the list has 48 lines. Mode 0 takes its level
// from AirLevels and mode 1 from BoneLevels.
QStringList deviceSession()
{
    QStringList lines;
    for (const char *ear : {"L", "R"})
        for (int mode = 0; mode < 2; ++mode)
            for (int f = 0; f < 6; ++f) {
                lines << QStringLiteral("state ear=%1 mode=%2 freq=%3 level=%4 mask=-20 "
                                        "action=0 resp=1")
                             .arg(QLatin1String(ear))
                             .arg(mode)
                             .arg(Frequencies[f])
                             .arg(mode == 0 ? AirLevels[f] : BoneLevels[f]);
                lines << QStringLiteral("state action=1");
            }
    return lines;
}

// Counts the points in one ear's text, which are separated by '|'. The empty text needs its own
// case because split() returns one empty part for it, and a chart without points would count as 1.
int points(const QString &earText)
{
    return earText.isEmpty() ? 0 : earText.split(QLatin1Char('|')).size();
}

} // namespace

class TestOnidMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pinChartFonts();
        AppGlobals::deviceCategory = 'A';
        AppGlobals::language = QStringLiteral("zh");
        AppGlobals::loginName = QStringLiteral("doc");
    }

    void fromTheDeviceToAStoredEvaluation()
    {
        // Declared before the window and the port, so it is destroyed last, after the objects that
        // work on its database.
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("doc"), QStringLiteral("pw"),
                                QStringLiteral("李医生")));
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("insert into TDeviceInfo (SN,Alias,Category,LastUsed) "
                                       "values (?,?,'A','2022-01-01 08:00:00')"),
                        {DeviceSN, QStringLiteral("诊室听力计")}));
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,"
                                       "Name,Sex,Birthday) values (?,'N1','张','三',1,?)"),
                        {SubjectId, Birthday}));
        {
            // The block ends the settings object's life before the main window is constructed, so
            // both keys are set by the time the window exists.
            SettingsFile ini(AppGlobals::configDir + QStringLiteral("audiometer.ini"));
            ini.setValue(QStringLiteral("Test/ONIDEnable"), 1);
            ini.setValue(QStringLiteral("Test/GradingSuggestion"), 1);
        }
        NMainDialog window;
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *useDevice = qobject_cast<NUseDevice *>(window.page(NMainDialog::TestPage));
        QVERIFY(useDevice);
        auto *select = useDevice->findChild<NSelectSubject *>();
        auto *testPage = useDevice->findChild<NAudiometerTest *>();
        QVERIFY(select && testPage);

        // The audiometer is plugged in; the device page takes it into use.
        SimulatedPort port;
        QVERIFY(port.start('A', DeviceSN));
        port.plugIn();
        // The wait keeps the event loop running, which the device page needs to notice the port.
        // It ends as soon as the global serial number matches and gives up after 60 seconds.
        QVERIFY2(QTest::qWaitFor([] { return AppGlobals::deviceSN == DeviceSN; }, 60000),
                 "the stored audiometer was not taken into use");
        saveShot(&window, QStringLiteral("road-0-device-in-use.png"));

        SubjectInfo subject;
        // The lambda is called on the spot so that the list can be const. The six columns are
        // selected in the order in which they are handed to SubjectInfo::fromRow, so the query and
        // that function have to change together.
        const QList<QStringList> rows = [] {
            QList<QStringList> r;
            selectRows(QStringLiteral("sqlite3"),
                       QStringLiteral("select SubjectId,SubjectNum,LastName,Name,Sex,Birthday "
                                      "from TSubjectInfo"),
                       6, r);
            return r;
        }();
        // Guards rows.first() below, which must not be called on an empty list.
        QCOMPARE(rows.size(), 1);
        subject = SubjectInfo::fromRow(rows.first());

        auto *chart = testPage->pureTonePage()->findChild<NPureToneTestChart *>(
            QStringLiteral("framePureToneChart"));
        // Three tests in a row (the real clock: all today).
        for (int week = 0; week < 3; ++week) {
            // The chooser's signal is emitted directly instead of picking the subject by mouse.
            // The test page has to be showing when the emit returns, because the next line checks
            // it without waiting.
            emit select->signal_startNewTest(subject);
            QVERIFY(!testPage->isHidden());
            QVERIFY(port.device()->command(deviceSession()));
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             // A full ear has 12 points, 6 by air and 6 by bone. Both ears are
                             // awaited before finishing, since the points arrive through the event
                             // loop and not during the command call.
                             return points(chart->leftDataText()) == 12 &&
                                    points(chart->rightDataText()) == 12;
                         },
                         60000),
                     qPrintable(chart->leftDataText() + "}{" + chart->rightDataText()));
            if (week == 0)
                saveShot(&window, QStringLiteral("road-1-thresholds-from-the-device.png"));
            testPage->findChild<QPushButton *>(QStringLiteral("btnFinish"))->click();
            // The hidden finish button is the sign that the test was stored. The back button then
            // has to bring the chooser up again, from which the next round starts.
            QVERIFY(testPage->findChild<QPushButton *>(QStringLiteral("btnFinish"))->isHidden());
            if (week == 0)
                saveShot(&window, QStringLiteral("road-2-test-stored.png"));
            testPage->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
            QVERIFY(!select->isHidden());
        }
        saveShot(&window, QStringLiteral("road-3-chooser-after-three-tests.png"));
        // SubType 0 is counted here for the pure-tone tests, while the evaluation further down is
        // looked up under SubType 1. Filtering by the serial number also proves that each test was
        // stored with the device it came from.
        QCOMPARE(station.value(QStringLiteral("select count(*) from TTestDataInfo where "
                                              "SubType=0 and TestDevSN=?"),
                               {DeviceSN}),
                 QStringLiteral("3"));
        QCOMPARE(station.value(QStringLiteral("select TestCount from TSubjectTestInfo where "
                                              "SubjectId=?"),
                               {SubjectId}),
                 QStringLiteral("3"));

        // The evaluation over the three stored tests; taken the same day,
        // they are noted as less than three days apart.
        testPage->startONIDTest(subject);
        // startONIDTest() is called directly here, not through the chooser, so the test page is
        // shown and the chooser hidden by hand.
        testPage->show();
        select->hide();
        const QList<NItemTestToONID *> testRows = testPage->onidPage()->testRows();
        QCOMPARE(testRows.size(), 3);
        for (NItemTestToONID *row : testRows) {
            // The click lands 5 pixels from the left edge, on the box itself, however wide the
            // check box is laid out.
            auto *box = row->findChild<QCheckBox *>(QStringLiteral("checkBox"));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
        const QString analysis =
            testPage->findChild<QTextEdit *>(QStringLiteral("editAuxiliaryDiagnosis"))
                ->toPlainText();
        // The notes stand in front of the diagnosis. With three tests selected there is no remark
        // about too few tests, so the text must begin with the interval between 001 and 002.
        QVERIFY2(analysis.startsWith(QStringLiteral("测试001 与 测试002的测试时间间隔少于3天\n")),
                 qPrintable(analysis));
        // Uncorrected, the levels would give 0.9 * 40 + 0.1 * 55 = 41.5, rounded to 42 and graded
        // moderate. The expected 35 dB and mild grade hold only if the age corrections for the
        // 55-year-old were applied.
        QVERIFY2(analysis.contains(QStringLiteral("\n\n较好耳(左耳)的单耳听阈加权值为 35 dB,建议诊断"
                                                 "分级为轻度噪声聋。")),
                 qPrintable(analysis));
        saveShot(&window, QStringLiteral("road-4-evaluation.png"));
        testPage->findChild<QPushButton *>(QStringLiteral("btnFinish"))->click();
        QCOMPARE(station.value(QStringLiteral("select DataDesc from TTestDataInfo where "
                                              "SubType=1")),
                 QStringLiteral("噪声聋报告:统计3次"));

        QImage previewed;
        // Looks for the preview every 20 ms, takes its picture and closes it with Escape.
        // triesLeft is captured by value because the parameter is gone when the timer fires, while
        // the function itself is captured by reference and has to outlive the timers.
        std::function<void(int)> closePreview = [&](int triesLeft) {
            auto *preview = window.findChild<NPreviewDialog *>();
            if (!preview || !preview->isVisible()) {
                if (triesLeft > 0)
                    QTimer::singleShot(20, [&, triesLeft] { closePreview(triesLeft - 1); });
                return;
            }
            previewed = saveShot(preview, QStringLiteral("road-5-report-preview.png"));
            QTest::keyClick(preview, Qt::Key_Escape);
        };
        // Has to be scheduled before the click: the preview holds up the click until it is closed,
        // so code after the click could not close it. 1000 tries of 20 ms allow about 20 seconds.
        QTimer::singleShot(20, [&] { closePreview(1000); });
        testPage->findChild<QPushButton *>(QStringLiteral("btnPrintPreview"))->click();
        // The picture stays null if the preview did not appear, so this also covers the case where
        // the tries ran out.
        QVERIFY(!previewed.isNull());
        port.unplug();
    }
};

QTEST_MAIN(TestOnidMainWindow)
#include "tst_onid_mainwindow.moc"
