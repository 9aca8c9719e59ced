// The pure-tone page: device statuses into indicators, chart and column
// steps; manual input; storing and viewing a test.

#include "../storage_schema/DatabaseFixture.h"
#include "PureToneTestSupport.h"
#include "nControls/PictureChecks.h"
#include "audiometry/NAudiogram.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "storage/DatabaseSchema.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Drives a pure-tone page the way a session does: device statuses, mouse clicks or a stored text
// go in, and the tests read back labels, chart text, emitted signals and database rows. Every test
// and data row gets a fresh database, home and page, built in that order and taken down in
// reverse, so no points carry over. Live tests begin with startLive, while viewing tests hand the
// page a TestInfo. The station language outlives a test, so tests that switch it go back to
// Chinese before their last comparisons.
class TestPureTonePage : public QObject {
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> db;
    // Declared in building order: members are destroyed in reverse, so the page still goes before
    // the home and the database if cleanup has not run.
    std::unique_ptr<PureToneHome> home;
    std::unique_ptr<NPureToneTest> page;

    // Looked up by object name on each call instead of being kept, since init and some tests
    // replace the page and a kept pointer would dangle.
    NPureToneTestChart *chart() const
    {
        return page->findChild<NPureToneTestChart *>(QStringLiteral("framePureToneChart"));
    }
    QLabel *label(const char *name) const { return page->findChild<QLabel *>(QLatin1String(name)); }
    template <class T> T *widget(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // Both ears in the form a stored test has: left points, then }{, then right points, joined by
    // |. A point reads type, frequency column, level, mark. The mark adds 1 for a response and 2
    // for masking: 0,4,40,3 is air at 1000 Hz and 40 dB, heard with masking; 1,9,50,0 is bone at
    // 6000 Hz and 50 dB, with neither. An empty chart gives just }{.
    QString chartText() const
    {
        return chart()->leftDataText() + QStringLiteral("}{") + chart()->rightDataText();
    }
    // The id has to equal the one init puts into TSubjectInfo, which is why init takes it from
    // here too.
    SubjectInfo subject() const
    {
        SubjectInfo s;
        s.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
        s.birthday = QStringLiteral("19800101");
        s.setSex(true);
        return s;
    }
    void startLive()
    {
        page->startTest(subject());
        page->setConnectState(true);
    }
    // Sends a mouse click to the middle of the tab, so the tab bar's own click handling is tested,
    // which setCurrentIndex would bypass. The tab must be present: indexOf gives -1 for a removed
    // one.
    void clickTab(const QWidget *tab)
    {
        auto *tabs = widget<QTabWidget>("tabWidget");
        const int index = tabs->indexOf(const_cast<QWidget *>(tab));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(index).center());
    }

private slots:
    // Runs once, before the first init. Expected texts below are Chinese literals, so the language
    // has to be set before any page is built.
    void initTestCase()
    {
        pinChartFonts();
        useStationLanguage(QStringLiteral("zh"));
    }
    // Runs before every test function and every data row. A failed QVERIFY here keeps the test
    // itself from running, so tests may rely on the tables and the subject being there.
    void init()
    {
        db = std::make_unique<DatabaseFixture>();
        QVERIFY(db->open());
        checkDbVersion();
        QVERIFY(createTables());
        QVERIFY(db->run("insert into TSubjectInfo (SubjectId, SubjectNum) values (?, ?)",
                        {subject().subjectId, QStringLiteral("N1")}));
        home = std::make_unique<PureToneHome>();
        page = shownPage<NPureToneTest>(QSize(1200, 900));
    }
    // Qt Test also calls this after a failed test, so the tests need no tidying of their own for
    // the page, the settings or the database.
    void cleanup()
    {
        page.reset();
        home.reset();
        db.reset();
    }

    // Takes the page through no link, a link in the wrong mode, a pure-tone status and a lost
    // link. isHidden() reads the widget's own flag, so the result does not depend on whether its
    // parents are on screen.
    void linkStateShowsOrHidesTheIndicators()
    {
        QVERIFY(!label("labelPureToneStateErr")->isHidden());
        QCOMPARE(label("labelPureToneStateErr")->text(),
                 QStringLiteral("无法获取设备状态，请检查设备连接"));
        startLive();
        QVERIFY(label("labelPureToneStateErr")->isHidden());
        QVERIFY(!widget<QFrame>("framePureToneState")->isHidden());
        // Type 2 is no pure-tone type here: the label that reported the missing link now asks for
        // a mode change, and the state frame gives way to it.
        page->onDeviceData(status(true, false, 2, 1000, 40, -20, 0));
        QCOMPARE(label("labelPureToneStateErr")->text(),
                 QStringLiteral("设备状态不在纯音测试模式，请切换"));
        QVERIFY(widget<QFrame>("framePureToneState")->isHidden());
        page->onDeviceData(status(true, false, 0, 1000, 40, -20, 0));
        QVERIFY(label("labelPureToneStateErr")->isHidden());
        page->setConnectState(false);
        QVERIFY(!label("labelPureToneStateErr")->isHidden());
    }

    void statusesBecomePointsIndicatorsAndSteps()
    {
        startLive();
        QSignalSpy steps(page.get(), &NPureToneTest::signal_NextFreqColSpan);
        QSignalSpy diagnoses(page.get(), &NPureToneTest::signal_updateAuxiliaryDiagnosis);
        // The left ear's tone lands in the R-side labels and the noise, meant for the other ear,
        // in the L-side ones. A last argument of 0 only presents: the indicators change, but no
        // step is asked for.
        page->onDeviceData(status(true, false, 0, 1000, 40, 30, 0));
        QCOMPARE(label("labelRSideType")->text(), QStringLiteral("Air L"));
        QCOMPARE(label("labelRSideDB")->text(), QStringLiteral("40dB"));
        QCOMPARE(label("labelLSideType")->text(), QStringLiteral("NBN"));
        QCOMPARE(label("labelLSideDB")->text(), QStringLiteral("30dB"));
        QCOMPARE(label("labelLSideRing")->property("Icon").toString(),
                 QStringLiteral("leftRingRed"));
        QVERIFY(label("labelLSideRing")->isEnabled());
        QCOMPARE(label("labelRSideRing")->property("Icon").toString(),
                 QStringLiteral("rightRingBlue"));
        QCOMPARE(label("labelFreq")->text(), QStringLiteral("1000Hz"));
        QCOMPARE(steps.count(), 0);

        page->onDeviceData(status(true, false, 0, 1000, 40, 30, 1));   // stored, masked
        page->onDeviceData(status(true, false, 0, 1000, 40, 30, 1));   // repeated: nothing
        page->onDeviceData(status(false, false, 1, 6000, 50, -20, 2)); // bone, no response
        // Three statuses make two points, because the second equals the first and is dropped.
        // Noise at 30 dB gives the air point mark 3 (1 + 2); the bone point, with -20 in the
        // masking place and no response, gets 0.
        QCOMPARE(chartText(), QStringLiteral("0,4,40,3}{1,9,50,0"));
        QCOMPARE(steps.count(), 2);
        // The signal carries a span of columns, not a frequency: 1000 Hz is column 4 and 2000 Hz
        // column 6, hence 2. From 6000 Hz, column 9, bone wraps to column 1, hence -8.
        QCOMPARE(steps.at(0).at(0).toInt(), 2);  // 1000 Hz on to 2000 Hz
        QCOMPARE(steps.at(1).at(0).toInt(), -8); // bone skips 8000 and 125 Hz
        QCOMPARE(diagnoses.count(), 2);
        // The right ear is drawn on the left-hand side; no masking opposite.
        QCOMPARE(label("labelLSideType")->text(), QStringLiteral("Bone R"));
        QVERIFY(label("labelRSideType")->text().isEmpty());
        QVERIFY(!label("labelRSideRing")->isEnabled());

        // A deletion changes the diagnosis but does not move the device on, so diagnoses goes to 3
        // while steps stays at 2.
        page->onDeviceData(status(true, false, 0, 1000, 40, 30, 3)); // delete
        QCOMPARE(chartText(), QStringLiteral("}{1,9,50,0"));
        QCOMPARE(steps.count(), 2);
        QCOMPARE(diagnoses.count(), 3);
        // Action 4 empties one ear whatever the type in the status: the right ear's bone point
        // goes with the next line, although that status names type 0, air.
        page->onDeviceData(status(true, false, 0, 1000, 40, 30, 4));  // clear this ear
        page->onDeviceData(status(false, false, 0, 1000, 40, 30, 4)); // and that one
        QVERIFY(page->isEmpty());
    }

    void maskingHintFollowsTheOtherEarsBone()
    {
        startLive();
        page->onDeviceData(status(true, false, 1, 1000, 10, -20, 1));  // left bone 10 dB
        // Right air at 60 dB lies 50 dB above the left ear's bone level of 10 dB and has no
        // masking, so the hint appears on the right chart at column 4, 1000 Hz.
        page->onDeviceData(status(false, false, 0, 1000, 60, -20, 1)); // right air, unmasked
        QVERIFY(chart()->rightChart()->maskHint(4));
        QVERIFY(chart()->isBlinking());
        // Level and masking differ from the stored 60 and -20 on purpose: a point is deleted by
        // ear, type and frequency, and the hint goes with it.
        page->onDeviceData(status(false, false, 0, 1000, 65, 50, 3)); // deleted
        QVERIFY(!chart()->rightChart()->maskHint(4));
        QVERIFY(!chart()->isBlinking());
    }

    // The device's own level is kept, also beyond the audiogram's -10..120.
    void levelsBeyondTheScaleAreStored_data()
    {
        QTest::addColumn<AudiometerDataInfo>("report");
        QTest::addColumn<QString>("text");
        QTest::newRow("below the scale") << status(true, false, 0, 1000, 125, -20, 1)
                                         << "0,4,125,1|0,6,35,1}{";
        QTest::newRow("above the scale") << status(false, false, 1, 1000, -15, -20, 2)
                                         << "0,6,35,1}{1,4,-15,0";
    }
    void levelsBeyondTheScaleAreStored()
    {
        QFETCH(AudiometerDataInfo, report);
        QFETCH(QString, text);
        startLive();
        // This earlier point shows the ordering: a left-ear report at 1000 Hz comes out in front
        // of it, by column and not by time of storing. The spies are made afterwards, so they
        // count the report alone.
        page->onDeviceData(status(true, false, 0, 2000, 35, -20, 1));
        QSignalSpy steps(page.get(), &NPureToneTest::signal_NextFreqColSpan);
        QSignalSpy diagnoses(page.get(), &NPureToneTest::signal_updateAuxiliaryDiagnosis);
        page->onDeviceData(report);
        QCOMPARE(chartText(), text);
        QCOMPARE(steps.count(), 1);
        QCOMPARE(diagnoses.count(), 1);
        QCOMPARE(label("labelFreq")->text(), QStringLiteral("1000Hz"));
    }

    // A point the audiogram has no cell for is not stored, and the operator
    // is told so; the device is not sent on from it.
    void unplaceablePointIsTold_data()
    {
        QTest::addColumn<AudiometerDataInfo>("report");
        QTest::newRow("unknown frequency") << status(true, false, 0, 1234, 40, -20, 1);
        QTest::newRow("no frequency") << status(true, false, 0, 0, 40, -20, 2);
        QTest::newRow("no audiogram row") << status(false, false, 7, 1000, 40, -20, 1);
    }
    // Each row's report would store a point if its frequency and type had a place on the chart.
    // One good point is stored first, to show that the refusal leaves existing data alone.
    void unplaceablePointIsTold()
    {
        QFETCH(AudiometerDataInfo, report);
        startLive();
        page->onDeviceData(status(true, false, 0, 2000, 35, -20, 1));
        const QString before = chartText();
        QSignalSpy steps(page.get(), &NPureToneTest::signal_NextFreqColSpan);
        QSignalSpy diagnoses(page.get(), &NPureToneTest::signal_updateAuxiliaryDiagnosis);
        QStringList shown;
        // Has to be set up before the report is sent, so that something is waiting to answer the
        // box when it opens.
        answerNextModal(&shown);
        page->onDeviceData(report);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
        // The box may break the text into lines; compare without spacing.
        const QString told = QString(shown.first()).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(told.contains(QStringLiteral("%1Hz，40dB").arg(report.freqHz)), qPrintable(told));
        QCOMPARE(chartText(), before);
        QCOMPARE(steps.count(), 0);
        QCOMPARE(diagnoses.count(), 0);
        // The next good status is taken as usual.
        page->onDeviceData(status(true, false, 0, 4000, 50, -20, 1));
        QCOMPARE(chartText(), QStringLiteral("0,6,35,1|0,8,50,1}{"));
    }

    // The counterpart of unplaceablePointIsTold: the same unknown frequency brings up no box when
    // the action has no point to store.
    void statusesWithoutAPointAreNotTold()
    {
        startLive();
        page->onDeviceData(status(true, false, 0, 2000, 35, -20, 1));
        ModalCounter modals;
        // Presenting and deleting at an unknown frequency store nothing.
        page->onDeviceData(status(true, false, 0, 1234, 40, -20, 0));
        page->onDeviceData(status(true, false, 0, 1234, 40, -20, 3));
        // Lets the event loop run, so a box opened with a delay would still be counted.
        QTest::qWait(200);
        QCOMPARE(modals.count, 0);
        QCOMPARE(chartText(), QStringLiteral("0,6,35,1}{"));
        // Clearing everything needs no frequency.
        page->onDeviceData(status(true, false, 0, -5, 40, -20, 4));
        QCOMPARE(chartText(), QStringLiteral("}{"));
    }

    void manualInputWithTheMouse()
    {
        startLive();
        clickTab(widget<QWidget>("tabManual"));
        // 147 parts the unfolded panel from the folded one: clicking the tab unfolds it, and
        // btnHide below brings the maximum height under this value.
        QVERIFY(widget<QTabWidget>("tabWidget")->maximumHeight() >= 147);
        QVERIFY(widget<QRadioButton>("radioManualAir")->isChecked());
        widget<QRadioButton>("radioManualBone")->click();
        widget<QPushButton>("btnNBN")->click();
        widget<QPushButton>("btnManualNone")->click();
        QCOMPARE(widget<QFrame>("frameNone")->property("BG").toString(),
                 QStringLiteral("manualChecked"));
        NAudiogram *left = chart()->leftChart();
        // The clicked chart gives the ear and the position gives column 6 and 45 dB; the buttons
        // supply the rest. Bone is type 1, and noise without a response makes mark 2, so the point
        // is 1,6,45,2.
        QTest::mouseClick(left, Qt::LeftButton, {}, left->pointPos(6, 45).toPoint());
        QCOMPARE(chartText(), QStringLiteral("1,6,45,2}{"));

        // Collapsed, the chart takes no more clicks unless the box says so.
        widget<QPushButton>("btnHide")->click();
        QVERIFY(widget<QTabWidget>("tabWidget")->maximumHeight() < 147);
        QTest::mouseClick(left, Qt::LeftButton, {}, left->pointPos(8, 60).toPoint());
        QCOMPARE(chartText(), QStringLiteral("1,6,45,2}{"));
    }

    // At the size a 1366 x 768 screen leaves the page, the folded panel
    // shows its whole tab bar above the lower edge, and the unfolded one
    // the whole legend.
    void panelKeepsItsTabsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void panelKeepsItsTabsWhole()
    {
        QFETCH(QString, language);
        useStationLanguage(language);
        // The page from init was built in Chinese, so a new one is made after the language is set,
        // at the size to be examined.
        page = shownPage<NPureToneTest>(QSize(1077, 582));
        auto *tabs = widget<QTabWidget>("tabWidget");
        // Folded, the tabs' pages are out of sight on purpose.
        const QString folded = PictureChecks::lookProblems(
            page.get(), {QStringLiteral("qt_tabwidget_stackedwidget")});
        // The space left between the tab bar's lower edge and the page's. A negative value would
        // mean that the bar is cut off; at least 4 pixels are required.
        const int belowTabs = page->height() - tabs->tabBar()->mapTo(page.get(), QPoint()).y() -
                              tabs->tabBar()->height();
        clickTab(widget<QWidget>("tabLegend"));
        QVERIFY(PictureChecks::shownAndLaidOut(page.get()));
        QVERIFY(page->grab().save(testOutputDir() + "/puretone_legend_" + language + ".png"));
        const QString unfolded = PictureChecks::lookProblems(page.get());
        // A failed comparison leaves the function at once, so the results are gathered first and
        // the language is put back before they are compared.
        useStationLanguage(QStringLiteral("zh"));
        QCOMPARE(folded, QString());
        QVERIFY2(belowTabs >= 4, qPrintable(QString::number(belowTabs)));
        QCOMPARE(unfolded, QString());
    }

    void storedTestKeepsTextAndDescription_data()
    {
        QTest::addColumn<QString>("onidEnable");
        QTest::addColumn<bool>("onidShown");
        QTest::newRow("ONID off") << "0" << false;
        QTest::newRow("ONID on") << "1" << true;
    }
    void storedTestKeepsTextAndDescription()
    {
        QFETCH(QString, onidEnable);
        QFETCH(bool, onidShown);
        // The page reads the key in loadTestSettings, so it has to be written before that call.
        home->setTestKey(QStringLiteral("ONIDEnable"), onidEnable);
        page->loadTestSettings();
        startLive();
        page->onDeviceData(status(true, false, 0, 1000, 30, -20, 1));
        page->onDeviceData(status(false, false, 3, 2000, 70, -20, 1));
        TestInfo test;
        test.testNumber = QStringLiteral("000000000201214100000");
        test.testDateTime = QStringLiteral("2020-12-14 10:00");
        // saveTest also fills in the TestInfo it is given: testData and dataDesc are empty before
        // this call and are then compared with the row in the table.
        QVERIFY(page->saveTest(subject().subjectId, test));
        QCOMPARE(test.testData, QStringLiteral("0,4,30,1}{3,6,70,1"));
        QCOMPARE(test.dataDesc, QStringLiteral("纯音听力测试:气导,舒适阈"));
        const QList<QStringList> rows =
            db->rows("select TestData, DataDesc, SubType from TTestDataInfo");
        QCOMPARE(rows, (QList<QStringList>{{test.testData, test.dataDesc, "0"}}));
        // Stored: no entry tab, no state bar, the ONID way when switched on.
        QCOMPARE(widget<QTabWidget>("tabWidget")->indexOf(widget<QWidget>("tabManual")), -1);
        QVERIFY(widget<QFrame>("frameState")->isHidden());
        QCOMPARE(!widget<QPushButton>("btnONID")->isHidden(), onidShown);
    }

    void failedStoreLeavesTheTestLive()
    {
        startLive();
        page->onDeviceData(status(true, false, 0, 1000, 30, -20, 1));
        // With its table gone the insert must fail, which is how the error path is reached. The
        // page then has to stay open for entry with its points intact, so that nothing measured is
        // lost.
        QVERIFY(db->run(QStringLiteral("drop table TTestDataInfo")));
        TestInfo test;
        test.testNumber = QStringLiteral("000000000201214100002");
        QVERIFY(!page->saveTest(subject().subjectId, test));
        QCOMPARE(db->shownTitles.size(), 1); // the operator was told
        QCOMPARE(widget<QTabWidget>("tabWidget")->indexOf(widget<QWidget>("tabManual")), 0);
        QVERIFY(!widget<QFrame>("frameState")->isHidden());
        QCOMPARE(chartText(), QStringLiteral("0,4,30,1}{"));
    }

    // A test without points may be stored: its text is the bare ear separator }{, not an empty
    // string, while the description is empty.
    void emptyChartStoresEmptyDescription()
    {
        startLive();
        TestInfo test;
        test.testNumber = QStringLiteral("000000000201214100001");
        QVERIFY(page->saveTest(subject().subjectId, test));
        QCOMPARE(test.testData, QStringLiteral("}{"));
        QVERIFY(test.dataDesc.isEmpty());
    }

    void viewedTestIsShownReadOnly()
    {
        TestInfo test;
        test.testData = QStringLiteral("0,2,25,1|1,2,10,1}{0,2,60,3|0,8,90,0");
        page->viewTest(subject(), test);
        // Reading the text back unchanged shows that loading and writing agree for both ears, for
        // several types and for marks 0, 1 and 3.
        QCOMPARE(chartText(), test.testData);
        QCOMPARE(widget<QTabWidget>("tabWidget")->indexOf(widget<QWidget>("tabManual")), -1);
        QVERIFY(widget<QFrame>("frameOtherTest")->isHidden());
        // A live test brings the entry tab back, first.
        page->startTest(subject());
        QCOMPARE(widget<QTabWidget>("tabWidget")->indexOf(widget<QWidget>("tabManual")), 0);
        QVERIFY(page->isEmpty());
    }

    void onidCheckUsesTheChart()
    {
        TestInfo test;
        QStringList left;
        QStringList right;
        // Six columns per ear, the left at 20 dB and the right at 15, all within the limit of 25
        // passed below. Raising only the left ear's column 7 to 45 is then enough to fail the
        // check.
        for (int i : {2, 4, 6, 7, 8, 9}) {
            left << QStringLiteral("0,%1,20,1").arg(i);
            right << QStringLiteral("0,%1,15,1").arg(i);
        }
        test.testData = left.join('|') + "}{" + right.join('|');
        page->viewTest(subject(), test);
        QVERIFY(page->checkONIDData(25, true));
        test.testData.replace(QStringLiteral("0,7,20,1"), QStringLiteral("0,7,45,1"));
        page->viewTest(subject(), test);
        QVERIFY(!page->checkONIDData(25, true));
    }

    void tableEntryButtonOnlyNotifies()
    {
        QStringList shown;
        answerNextModal(&shown);
        widget<QPushButton>("btnFormEntry")->click();
        // Compared right after click() without waiting, so the box has to open and be answered
        // within the click itself.
        QCOMPARE(shown, QStringList{QStringLiteral("该功能暂不可用")});
    }

    void pictureOfTheLivePage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void pictureOfTheLivePage()
    {
        QFETCH(QString, language);
        useStationLanguage(language);
        page = shownPage<NPureToneTest>(QSize(1200, 900));
        startLive();
        // Mixes both ears, air and bone, masked and unmasked, heard and not heard, to get varied
        // symbols into one picture. The last status has action 0: it adds no point but fills the
        // indicators.
        for (const AudiometerDataInfo &s :
             {status(true, false, 0, 500, 25, -20, 1), status(true, false, 0, 1000, 30, -20, 1),
              status(true, false, 1, 1000, 20, 50, 1), status(false, false, 0, 1000, 60, 40, 1),
              status(false, false, 0, 4000, 90, -20, 2), status(false, true, 0, 2000, 55, 35, 0)})
            page->onDeviceData(s);
        clickTab(widget<QWidget>("tabLegend"));
        QVERIFY(PictureChecks::shownAndLaidOut(page.get()));
        const QString path = saveTestPicture(page.get(), "puretone_page_" + language);
        const QString problems = PictureChecks::lookProblems(page.get());
        const QList<bool> marks = earMarksDrawn(page.get());
        useStationLanguage(QStringLiteral("zh"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(problems, QString());
        QCOMPARE(marks, (QList<bool>{true, true}));
    }
};

// Supplies main with an application object. The class with Q_OBJECT is declared in this .cpp, so
// its moc output has to be included after it.
QTEST_MAIN(TestPureTonePage)
#include "tst_puretonepage.moc"
