// The speech page: words counted from the audiometer's statuses, the state
// display, and the chart's grid.

#include "PureToneTestSupport.h"
#include "audiometry/NSpeechTest.h"
#include "audiometry/NSpeechTestChart.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <memory>

// Feeds audiometer statuses to a speech page and reads the word counts, state display and progress
// back from its widgets; the chart's grid is measured on a chart of its own. Each test gets a new
// page, so counts start at zero, while one home with its settings serves the whole suite. Statuses
// are sent after setConnectState(true).
class TestSpeechTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PureToneHome> home;
    std::unique_ptr<NSpeechTest> page;

    QLabel *label(const char *name) const { return page->findChild<QLabel *>(QLatin1String(name)); }
    // Tells the frame's own hidden flag, independent of whether its parents are visible.
    bool stateShown() const
    {
        return !page->findChild<QWidget *>(QStringLiteral("frameSpeechState"))->isHidden();
    }
    bool messageShown() const { return !label("labelSpeechStateErr")->isHidden(); }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        useStationLanguage(QStringLiteral("zh"));
        home = std::make_unique<PureToneHome>();
    }
    void init() { page = shownPage<NSpeechTest>(QSize(910, 691)); }
    void cleanup() { page.reset(); }

    void wordsAreCounted()
    {
        page->setConnectState(true);
        page->onDeviceData(status(true, false, 2, 1000, 40, -20, 3));
        page->onDeviceData(status(true, false, 2, 1000, 40, -20, 3)); // repeated status
        // A word is new when the status differs from the one before: here the level changed, on
        // the next line only the action. That makes 2 passed and 1 failed, and 2 of 3 is 66.67
        // percent, cut to 66.
        page->onDeviceData(status(true, false, 2, 1000, 45, -20, 3)); // next word, passed
        page->onDeviceData(status(true, false, 2, 1000, 45, -20, 4)); // failed
        QCOMPARE(label("labelPassNum")->text(), QStringLiteral("通过:2"));
        QCOMPARE(label("labelFailNum")->text(), QStringLiteral("不通过:1"));
        QCOMPARE(label("labelCorrectRate")->text(), QStringLiteral("准确率66%"));
        // The word total starts at zero until the settings are read.
        QCOMPARE(label("labelCompletionNum")->text(), QStringLiteral("已完成：3/0"));
        QCOMPARE(label("labelSpeechDB")->text(), QStringLiteral("45"));
    }

    void levelOnlyAndOtherModes()
    {
        page->setConnectState(true);
        QVERIFY(messageShown()); // mode 0 at start: not speech mode
        QCOMPARE(label("labelSpeechStateErr")->text(),
                 QStringLiteral("设备状态不在言语测试模式，请切换"));
        page->onDeviceData(status(true, false, 2, 1000, 55, -20, 0));
        QVERIFY(stateShown());
        QVERIFY(!messageShown());
        QCOMPARE(label("labelSpeechDB")->text(), QStringLiteral("55"));
        QCOMPARE(label("labelPassNum")->text(), QStringLiteral("通过：0")); // form text stays
        // Action 3 would count as passed in mode 2. Together with the mode 3 status below, it
        // shows that the mode decides whether a word counts, so done() stays 0.
        page->onDeviceData(status(true, false, 0, 1000, 55, -20, 3));       // pure tone: no word
        QVERIFY(messageShown());
        page->onDeviceData(
            status(true, false, 3, 1000, 55, -20, 4)); // shown like speech, not counted
        QCOMPARE(page->tally().done(), 0);
        page->setConnectState(false);
        QCOMPARE(label("labelSpeechStateErr")->text(),
                 QStringLiteral("无法获取设备状态，请检查设备连接"));
        QVERIFY(!stateShown());
    }

    void settingsGiveTheWordTotal()
    {
        // Takes effect on the page only through loadSettings. The home is shared, so the key
        // remains set for later tests.
        home->setTestKey(QStringLiteral("SpeechTotalWords"), 25);
        page->loadSettings();
        page->setConnectState(true);
        page->onDeviceData(status(true, false, 2, 1000, 40, -20, 3));
        QCOMPARE(label("labelCompletionNum")->text(), QStringLiteral("已完成：1/25"));
        auto *bar = page->findChild<QProgressBar *>(QStringLiteral("progressBarCompletionRate"));
        QCOMPARE(bar->maximum(), 25);
        QCOMPARE(bar->value(), 1);
    }

    void chartGrid()
    {
        NSpeechTestChart chart;
        chart.resize(910, 560);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // The widget is split into 16 by 14 cells: 910 / 16 = 56.875 and 560 / 14 = 40. The plot
        // takes 14 by 12 of them, leaving a margin one cell wide on every side.
        QCOMPARE(chart.cellWidth(), 56.875);
        QCOMPARE(chart.cellHeight(), 40.0);
        QCOMPARE(chart.plotRect(), QRectF(56.875, 40, 14 * 56.875, 12 * 40));
    }

    void pictureOfTheSpeechPage()
    {
        page->setConnectState(true);
        // Levels run from 40 to 60 in steps of 5, so no status repeats the one before and all five
        // count: four passed, the third failed.
        for (int k = 0; k < 5; ++k)
            page->onDeviceData(status(true, false, 2, 1000, 40 + 5 * k, -20, k == 2 ? 4 : 3));
        QVERIFY(PictureChecks::shownAndLaidOut(page.get()));
        QVERIFY(!saveTestPicture(page.get(), QStringLiteral("speech_page")).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(page.get()), QString());
    }
};

QTEST_MAIN(TestSpeechTest)
#include "tst_speechtest.moc"
