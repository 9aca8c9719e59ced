// The configuration page of the main window with the audiometer and OAE
// overviews: titles, sub-pages, back and save, summaries and the preview.
#include "nControls/NControlsTestSupport.h"
#include "common/SettingsFile.h"
#include "settings/CfgSummaries.h"
#include "settings/NAudiometerCfg.h"
#include "settings/NAudiometerTestCfg.h"
#include "settings/NConfigMsg.h"
#include "settings/NOAECfg.h"
#include "users/TestStation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Builds the real configuration window against ini files in a fresh station directory, then clicks
// through it and checks labels, icon properties and the shared AppGlobals values. A page test sets
// AppGlobals::deviceCategory and any ini values first and constructs NConfigMsg afterwards,
// because the category decides which overview appears and the stored values must be there to load.
// Some tests need no window: they call the static CfgSummaries functions or paint plain widgets
// with the station's style sheet. Widgets are looked up by object name, so those names are part of
// what the tests depend on. init() and cleanup() renew the station and the language around every
// test row.
class TestConfigPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

    // The SettingsFile lives just for this call, so it is gone before the page under test opens
    // the same file. Keys carry their group, as in "Test/ONIDEnable".
    static void write(const QString &file, const QVariantMap &values)
    {
        SettingsFile s(AppGlobals::configDir + file);
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(it.key(), it.value());
    }
    // Searches all levels below root, so root may be the window or one overview. A QLabel of that
    // name must exist there.
    static QString text(QWidget *root, const char *name)
    {
        return root->findChild<QLabel *>(name)->text();
    }

private slots:
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }
    void init()
    {
        station = std::make_unique<TestStation>();
        // The overview title starts with the category's name, so the names are fixed here for the
        // title comparisons to hold. A test that wants another name overwrites the entry after
        // init() has run.
        AppGlobals::categoryNames = {{'A', QStringLiteral("纯音听力计")},
                                     {'C', QStringLiteral("OAE耳声发射")}};
    }
    // Qt Test calls this even when a failed check has left the test early. A test that switches to
    // English can therefore leave the switching back to this place.
    void cleanup()
    {
        station.reset();
        useStationLanguage(QStringLiteral("zh"));
    }

    // A selection has 18 characters, one for each frequency position, with '1' marking a chosen
    // one. The rows fix positions 0 to 3 as 125, 250, 500 and 750 Hz, and 4, 6 and 8 as 1, 2 and 4
    // kHz. So "001010100..." sets positions 2, 4 and 6 and reads 500Hz, 1KHz, 2KHz, which is the
    // ANSI set.
    void summaryTexts_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("pta");
        QTest::addColumn<QString>("test");
        QTest::newRow("who") << "001010101000000000" << "WHO-500Hz 1KHz,2KHz,4KHz"
                             << "500Hz,1KHz,2KHz,4KHz";
        QTest::newRow("ansi") << "001010100000000000" << "ANSI-500Hz 1KHz 2KHz"
                              << "500Hz,1KHz,2KHz";
        QTest::newRow("custom") << "001000001000000000" << "500Hz 4KHz" << "500Hz,4KHz";
        // Four frequencies are chosen, as many as in the WHO row, yet no standard is named: the
        // prefix depends on the exact set and not on its size.
        QTest::newRow("first four") << "111100000000000000" << "125Hz 250Hz 500Hz 750Hz"
                                    << "125Hz,250Hz,500Hz,750Hz";
        QTest::newRow("empty") << "" << "" << "";
    }
    void summaryTexts()
    {
        QFETCH(QString, selection);
        QFETCH(QString, pta);
        QFETCH(QString, test);
        QCOMPARE(CfgSummaries::ptaText(selection), pta);
        QCOMPARE(CfgSummaries::testFrequencyText(selection), test);
    }

    void displayModeText()
    {
        QCOMPARE(CfgSummaries::displayModeText(false, false, false, false, false, false),
                 QStringLiteral("全部关闭"));
        // The first and the last of the six flags are on, which shows that the names keep the
        // order of the arguments and are joined by a comma with no space.
        QCOMPARE(CfgSummaries::displayModeText(true, false, false, false, false, true),
                 QStringLiteral("受损级别,表格表头"));
        QCOMPARE(CfgSummaries::paperName(0), QStringLiteral("A4"));
        // A number far outside the paper sizes falls back to A4. The A5 case below shows that a
        // known size keeps its own name.
        QCOMPARE(CfgSummaries::paperName(100000), QStringLiteral("A4"));
        // Qt's custom size names no paper.
        QCOMPARE(CfgSummaries::paperName(int(QPageSize::Custom)), QStringLiteral("A4"));
        QCOMPARE(CfgSummaries::paperName(int(QPageSize::A5)), QStringLiteral("A5"));
    }

    // The two frames make different sides the limit. At the report's ratio, 600 x 300 is limited
    // by its height and leaves room for a width of about 212, while 200 x 700 is limited by its
    // width and leaves room for a height of about 283.
    void previewKeepsTheReportRatio_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::newRow("wide") << QSize(600, 300);
        QTest::newRow("tall") << QSize(200, 700);
    }
    void previewKeepsTheReportRatio()
    {
        QFETCH(QSize, frame);
        AppGlobals::deviceCategory = 'A';
        const QImage image = CfgSummaries::reportPreview('A', 0, frame);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() <= frame.width() && image.height() <= frame.height());
        // Scales the image to a height of 1485 and expects a width of 1050, the A4 portrait ratio.
        // Rounding to whole pixels needs the tolerance: at a height of 300, one pixel of width
        // moves the result by 4.95, so 10 allows for about two pixels.
        QVERIFY(qAbs(image.width() * 1485.0 / image.height() - 1050.0) < 10.0);
    }

    void audiometerOverviewTitleBackAndSave()
    {
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/ONIDEnable", 1}, {"Test/DamageLevel", 1},
                                 {"DataExchange/LastExportDir", "/exports"},
                                 {"DataExchange/LastExportType", "PDF (*.pdf)"}});
        NConfigMsg page;
        page.resize(1300, 700);
        page.show();
        QCOMPARE(AppGlobals::lastExportDir, QStringLiteral("/exports"));
        QCOMPARE(AppGlobals::lastExportType, QStringLiteral("PDF (*.pdf)"));
        QVERIFY(AppGlobals::onidEnabled);
        QVERIFY(page.audiometerPage);
        QCOMPARE(text(&page, "labelTitle"), QStringLiteral("纯音听力计 配置概况"));
        // isHidden() asks whether the widget itself was hidden. isVisible() would also be false
        // when just a parent is not shown, and so would prove less.
        QVERIFY(page.findChild<QWidget *>("btnBack")->isHidden());
        QVERIFY(page.findChild<QWidget *>("NReportCfg")->isHidden());
        QCOMPARE(page.audiometerPage->size(), page.findChild<QWidget *>("frame")->size());

        // Display options: clicks without Save, then back: nothing changes.
        page.findChild<QAbstractButton *>("btnModifyDisp")->click();
        QCOMPARE(text(&page, "labelTitle"), QStringLiteral("显示配置"));
        QVERIFY(page.findChild<QWidget *>("btnBack")->isVisible());
        page.findChild<QAbstractButton *>("btnBanana")->click();
        page.findChild<QAbstractButton *>("btnBack")->click();
        QVERIFY(page.findChild<QWidget *>("frameOverview")->isVisible());
        // The banana line was on before the click, so its name would be missing from this text if
        // the unsaved click had reached the settings.
        QCOMPARE(text(page.audiometerPage, "labelDispMode"), QStringLiteral("受损级别,香蕉线,数据表格"));

        // Test options: switching the evaluation off and saving refreshes the
        // overview and hides the report selector.
        page.findChild<QAbstractButton *>("btnModifyONID")->click();
        QCOMPARE(text(&page, "labelTitle"), QStringLiteral("测试配置"));
        auto *testPage = page.findChild<NAudiometerTestCfg *>();
        QVERIFY(testPage);
        // The display page has a btnSave too, so both clicks are aimed through the test page and
        // not through the window. The evaluation was stored as 1, which makes this one click
        // switch it off.
        testPage->findChild<QAbstractButton *>("btnONID")->click();
        testPage->findChild<QAbstractButton *>("btnSave")->click();
        // No click on btnBack comes before this: saving by itself leads back to the overview.
        QCOMPARE(text(&page, "labelTitle"), QStringLiteral("纯音听力计 配置概况"));
        QVERIFY(!AppGlobals::onidEnabled);
        QVERIFY(page.findChild<QComboBox *>("comboReportSelect")->isHidden());
        QVERIFY(page.findChild<QWidget *>("labelONIDTmplCount")->isHidden());

        // The preview keeps the page ratio.
        const QImage preview = page.audiometerPage->preview();
        QVERIFY(!preview.isNull());
        QVERIFY(qAbs(preview.width() * 1485.0 / preview.height() - 1050.0) < 10.0);
        saveTestPicture(&page, "settings-config-audiometer-zh");
    }

    // The titles are kept in a global list that outlives a visit to the template page. Coming back
    // must leave it at the same length, where loading that appended to the old entries would
    // double it.
    void templateCountsAreNotDoubled()
    {
        AppGlobals::deviceCategory = 'A';
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("insert into TDiagnosticTmpl (TestDevCategroy,SubType,Seq,"
                                       "TmplTitle,TmplContant,Remark) values('A',0,900,'t','c','r')")));
        NConfigMsg page;
        const int titles = AppGlobals::pureToneTmplTitles.size();
        // At least one title is needed for the test to mean anything, because an empty list is
        // still empty when doubled. The row inserted above provides it.
        QVERIFY(titles >= 1);
        page.findChild<QAbstractButton *>("btnModifyTemplate")->click();
        page.findChild<QAbstractButton *>("btnBack")->click();
        QCOMPARE(AppGlobals::pureToneTmplTitles.size(), titles);
        QCOMPARE(text(page.audiometerPage, "labelPureToneTmplCount"), QString::number(titles));
    }

    // The style classes the overviews use are drawn by the station's sheet:
    // the panels' outline over a background that shows through, the chart
    // mode pictures and the tool button's picture, lit when hovered.
    void overviewStyleClassesAreDrawn()
    {
        QWidget page;
        // The page is filled with a plain green, so a pixel of exactly that colour inside a child
        // shows that the child paints no background there.
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, QColor(0, 128, 0));
        page.setPalette(palette);
        page.resize(300, 200);
        auto *panel = new QFrame(&page);
        panel->setProperty("BG", QStringLiteral("grayborderRounded"));
        panel->setGeometry(10, 10, 120, 80);
        auto *labels = new QWidget(&page);
        labels->setGeometry(150, 10, 100, 30);
        QLabel *icons[3];
        // The third label is the baseline: the two chart pictures must differ from it as well as
        // from each other.
        const char *const classes[] = {"histogram", "lineChart", ""};
        for (int k = 0; k < 3; ++k) {
            icons[k] = new QLabel(labels);
            icons[k]->setProperty("Icon", QLatin1String(classes[k]));
            icons[k]->setGeometry(30 * k, 0, 20, 20);
        }
        auto *tool = new QToolButton(&page);
        tool->setProperty("Btn", QStringLiteral("config"));
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        tool->setMenu(new QMenu(tool));
        tool->setGeometry(150, 60, 40, 28);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QImage shot = page.grab().toImage();
        // The panel covers 120 x 80 from (10, 10), so (70, 10) is the middle of its top edge, (10,
        // 50) the middle of its left edge and (70, 50) its centre. Edge middles are used because
        // the corners are rounded and may show the page.
        QCOMPARE(QColor(shot.pixel(70, 10)), QColor(QStringLiteral("#EEF1F6")));
        QCOMPARE(QColor(shot.pixel(10, 50)), QColor(QStringLiteral("#EEF1F6")));
        QCOMPARE(QColor(shot.pixel(70, 50)), QColor(0, 128, 0));
        const QImage histogram = icons[0]->grab().toImage();
        const QImage lineChart = icons[1]->grab().toImage();
        const QImage none = icons[2]->grab().toImage();
        // A grab of a 20 x 20 label has this size just when one widget unit is one image pixel.
        // The pixel positions read in this test rest on the same condition.
        QCOMPARE(histogram.size(), QSize(20, 20));
        QVERIFY(histogram != none);
        QVERIFY(lineChart != none);
        QVERIFY(histogram != lineChart);

        const QImage plain = tool->grab().toImage();
        // Sets the state that Qt's styles read as hovering, without moving a real pointer. It is
        // taken back after the grab, so the page picture saved at the end shows the button unlit.
        tool->setAttribute(Qt::WA_UnderMouse, true);
        tool->update();
        const QImage hovered = tool->grab().toImage();
        tool->setAttribute(Qt::WA_UnderMouse, false);
        // An image of the button's size holding nothing but the page's green. A button that drew
        // nothing would be equal to it.
        QImage bare(plain.size(), plain.format());
        bare.fill(QColor(0, 128, 0));
        QVERIFY(plain != bare);
        QVERIFY(hovered != plain);
        // Hovered, the button is filled with the station's blue.
        QCOMPARE(QColor(hovered.pixel(3, 14)), QColor(QStringLiteral("#178FBD")));
        saveTestPicture(&page, QStringLiteral("settings-style-classes"));
        saveTestPicture(hovered, QStringLiteral("settings-style-config-hovered"));
    }

    void oaeOverview()
    {
        AppGlobals::deviceCategory = 'C';
        // Two of the values are unusable on purpose. Chart mode 7 must show the histogram, and the
        // custom paper size must be named A4, as in displayModeText(). The number display is a
        // valid 1 and gives the "yes" icon.
        write("oae.ini", {{"Display/ChartMode", 7}, {"Display/NumberDisp", 1},
                          {"Print/PaperId", int(QPageSize::Custom)}});
        NConfigMsg page;
        page.resize(1200, 650);
        page.show();
        QVERIFY(page.oaePage);
        QCOMPARE(text(&page, "labelTitle"), QStringLiteral("OAE耳声发射 配置概况"));
        QCOMPARE(page.findChild<QLabel *>("labelDispMode")->property("Icon").toString(),
                 QStringLiteral("histogram"));
        QCOMPARE(page.findChild<QLabel *>("labelNumberDisp")->property("Icon").toString(),
                 QStringLiteral("yes"));
        QCOMPARE(text(&page, "labelPaperName"), QStringLiteral("A4"));
        page.findChild<QAbstractButton *>("btnModifyDisp")->click();
        page.findChild<QAbstractButton *>("radioLineChart")->click();
        page.findChild<QAbstractButton *>("btnSave")->click();
        // The changed icon shows that saving refreshed the overview. The hidden back button below
        // confirms that the sub-page was left.
        QCOMPARE(page.findChild<QLabel *>("labelDispMode")->property("Icon").toString(),
                 QStringLiteral("lineChart"));
        QVERIFY(page.findChild<QWidget *>("btnBack")->isHidden());
        saveTestPicture(&page, "settings-config-oae-zh");
    }

    // Sub-pages opened and left with the mouse take the keys with them: the
    // hidden pencil never keeps them, and after the head area's editor
    // (closed with Escape) and 返回 Return opens no other sub-page.
    void subPagesTakeTheKeys()
    {
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/ONIDEnable", 1}});
        StandInMainDialog window(QSize(1300, 700));
        auto *page = new NConfigMsg(&window);
        page->resize(window.size());
        // Qt reports a focus widget just while one of the application's windows is active, so the
        // key checks below need this to succeed first.
        QVERIFY(window.showActive());
        const QString overview = text(page, "labelTitle");
        // True if the widget holding the keys is visible and is either the given page or inside
        // it. With no focus widget at all the result is false.
        auto keysOn = [](QWidget *shown) {
            QWidget *keys = QApplication::focusWidget();
            return keys && keys->isVisible() && (keys == shown || shown->isAncestorOf(keys));
        };

        auto *report = page->findChild<QWidget *>("NReportCfg");
        // A simulated mouse press can move the focus to the button, as a user's does. Calling
        // click() would leave the focus where it was and miss the case under test.
        QTest::mouseClick(page->findChild<QPushButton *>("btnModifyReport"), Qt::LeftButton);
        QCOMPARE(text(page, "labelTitle"), QStringLiteral("报告打印配置"));
        QVERIFY(keysOn(report));

        bool edited = false;
        // Must be arranged before the click below: the visible editor has to be seen and closed
        // while it is open, and edited is read right after that click.
        whenRunning([&edited, &window] {
            for (QWidget *editor : window.findChildren<QWidget *>(QStringLiteral("NReportHeadEdit")))
                edited = edited || editor->isVisible();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QTest::mouseClick(report->findChild<QPushButton *>("btnHeadEdit"), Qt::LeftButton);
        QVERIFY(edited);
        QTest::mouseClick(page->findChild<QPushButton *>("btnBack"), Qt::LeftButton);
        QCOMPARE(text(page, "labelTitle"), overview);
        QVERIFY(keysOn(page->findChild<QWidget *>("frameOverview")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(text(page, "labelTitle"), overview);
    }

    void englishTitleJoinsWithoutSpace()
    {
        // The language is set before the page is built, so its texts are created in English.
        useStationLanguage(QStringLiteral("en"));
        AppGlobals::deviceCategory = 'A';
        AppGlobals::categoryNames['A'] = QStringLiteral("Pure Tone Audiometer");
        write("audiometer.ini", {{"Test/ONIDEnable", 1}});
        NConfigMsg page;
        page.resize(1300, 700);
        page.show();
        QCOMPARE(text(&page, "labelTitle"), QStringLiteral("Pure Tone AudiometerConfiguration Overview"));
        // The ini stores 1 for the evaluation, yet it must be off here: in English the stored
        // value does not count, and the report selector is hidden with it.
        QVERIFY(!AppGlobals::onidEnabled);
        QVERIFY(page.findChild<QComboBox *>("comboReportSelect")->isHidden());
        saveTestPicture(&page, "settings-config-audiometer-en");
        // The category has to change before the second window is constructed. The first one still
        // exists at this point and keeps its audiometer overview.
        AppGlobals::deviceCategory = 'C';
        NConfigMsg oae;
        oae.resize(1200, 650);
        oae.show();
        saveTestPicture(&oae, "settings-config-oae-en");
    }
};

QTEST_MAIN(TestConfigPages)
#include "tst_configpages.moc"
