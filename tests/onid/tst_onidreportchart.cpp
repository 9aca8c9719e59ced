/*
 * Builds report charts of chosen heights and checks how many record tables fit, what the
 * hidden-records text says, and when the combined result table exists and shows. The chart()
 * helper writes the two settings, then creates, sizes and fills the chart, and the tests ask it
 * for its tables. init() gives each test a new settings home, so switches set in one do not reach
 * the next. Sizes are in pixels, and several expected counts follow from the height alone.
 */
#include "OnidWidgetSupport.h"
#include "audiometry/NONIDReportChart.h"
#include "audiometry/NONIDTable.h"

#include <QtTest>

#include <memory>

namespace {

// One test that the evaluation grades (the built-in sample is not graded:
// its speech frequencies are worse than its high ones).
const QString GradedEar = QStringLiteral(
    "0,2,40,1|0,4,40,1|0,6,40,1|0,7,60,1|0,8,55,1|0,9,60,1|1,2,35,1|1,4,35,1|1,6,35,1|1,7,55,1|"
    "1,8,50,1|1,9,55,1");
// Model digit 0, age 25, male, with the same points for both ears. Below 30 no age correction is
// applied, so the levels count as written.
const QString GradedRecord =
    QStringLiteral("100000000240322093000|2024-03-22 09:30|0|25|1|纯音听力测试:气导,骨导)(") +
    GradedEar + QStringLiteral(")(") + GradedEar;

// Records are joined by "}{", while the ears inside a record are parted by ")(".
QString sevenGraded()
{
    QStringList records;
    for (int i = 0; i < 7; ++i)
        records << GradedRecord;
    return records.join(QStringLiteral("}{"));
}

} // namespace

class TestOnidReportChart : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OnidHome> home;

    std::unique_ptr<NONIDReportChart> demoChart(int height, bool total, bool remark)
    {
        return chart(height, total, remark, QString());
    }
    std::unique_ptr<NONIDReportChart> gradedChart(int height, bool total, bool remark)
    {
        return chart(height, total, remark, sevenGraded());
    }
    // Empty data stands for the built-in sample. The settings are written before the chart is
    // created, so that it starts with them.
    std::unique_ptr<NONIDReportChart> chart(int height, bool total, bool remark,
                                            const QString &data)
    {
        home->setKey(QStringLiteral("Report_ONID/TotalTable"), total ? 1 : 0);
        home->setKey(QStringLiteral("Report_ONID/TotalTableRemark"), remark ? 1 : 0);
        auto chart = std::make_unique<NONIDReportChart>();
        chart->resize(1000, height);
        if (data.isEmpty())
            chart->setDemoData();
        else
            chart->setData(data);
        return chart;
    }

    // isVisibleTo() tells whether a table would show if the chart did. The tests do not call
    // show() on the chart, so isVisible() would be false for every table.
    static int shownTables(const NONIDReportChart &chart)
    {
        int shown = 0;
        for (NONIDTable *table : chart.recordTables())
            shown += table->isVisibleTo(&chart);
        return shown;
    }

private slots:
    // Qt Test calls this before each test function and each data row.
    void init()
    {
        pinChartFonts();
        home = std::make_unique<OnidHome>();
    }

    void demoShowsThreeOfSeven()
    {
        auto chart = demoChart(350, false, false);
        QCOMPARE(chart->recordTables().size(), 7);
        QCOMPARE(shownTables(*chart), 3);
        QCOMPARE(chart->hiddenTableCount(), 4);
        QCOMPARE(chart->hiddenText(), QStringLiteral("4条记录被隐藏"));
        // The sample's evaluation stops before a grade: no combined table.
        QVERIFY(!chart->totalResultTable());
        const QList<NONIDTable *> tables = chart->recordTables();
        // A width of 1000 less 40 on either side gives 920. The third table ends at 300, and the
        // 50 left of 350 cannot hold a fourth of height 100.
        QCOMPARE(tables.at(2)->geometry(), QRect(40, 200, 920, 100));
        QCOMPARE(tables.at(0)->headerText().left(5), QStringLiteral("001  "));
        QCOMPARE(tables.at(0)->headerMode(), int(NONIDTable::ReportHeader));
        saveShot(chart.get(), QStringLiteral("onid-report-chart-demo.png"));
    }

    void demoWithCombinedTable()
    {
        auto chart = gradedChart(600, true, true);
        NONIDTable *total = chart->totalResultTable();
        QVERIFY(total);
        QVERIFY(total->isVisibleTo(chart.get()));
        // The combined table stands at the bottom: top at 495, height 100, so 5 remain below it.
        QCOMPARE(total->geometry(), QRect(40, 600 - 105, 920, 100));
        // 600 - 135 leaves room for four tables.
        QCOMPARE(shownTables(*chart), 4);
        QCOMPARE(chart->hiddenTableCount(), 3);
        QVERIFY(total->headerText().startsWith(QStringLiteral("综合7次测试结果：")));
        QCOMPARE(total->headerText(), QStringLiteral("综合7次测试结果：【使用气导数值进行计算】"));
        saveShot(chart.get(), QStringLiteral("onid-report-chart-demo-total.png"));
    }

    // With the switch off the table exists but is hidden, and four record tables fit. Switched on,
    // it reserves 135, and the remaining 315 holds three.
    void turningTheCombinedTableOnTakesSpace()
    {
        auto chart = gradedChart(450, false, false);
        QCOMPARE(shownTables(*chart), 4);
        QVERIFY(chart->totalResultTable());
        QVERIFY(!chart->totalResultTable()->isVisibleTo(chart.get()));
        chart->setTotalTableShow(true);
        QCOMPARE(shownTables(*chart), 3);
        QCOMPARE(chart->hiddenTableCount(), 4);
        chart->setTotalTableShow(false);
        QCOMPARE(shownTables(*chart), 4);
    }

    // The same table pointer is used throughout, so the switch has to change the title of the
    // existing table, not replace the table.
    void remarkSwitchRebuildsTheTitle()
    {
        auto chart = gradedChart(600, true, false);
        NONIDTable *total = chart->totalResultTable();
        QVERIFY(total);
        QCOMPARE(total->headerText(), QStringLiteral("综合7次测试结果："));
        chart->setTotalTableRemarkShow(true);
        QCOMPARE(total->headerText(), QStringLiteral("综合7次测试结果：【使用气导数值进行计算】"));
        chart->setTotalTableRemarkShow(false);
        QCOMPARE(total->headerText(), QStringLiteral("综合7次测试结果："));
    }

    void everyTableFits()
    {
        auto chart = demoChart(800, false, false);
        QCOMPARE(shownTables(*chart), 7);
        QCOMPARE(chart->hiddenTableCount(), 0);
        QVERIFY(chart->hiddenText().isEmpty());
    }

    // The key changes after the chart was built, so the new value has to arrive through
    // reloadSettings().
    void reloadSettingsReadsTheSwitches()
    {
        auto chart = gradedChart(450, false, false);
        home->setKey(QStringLiteral("Report_ONID/TotalTable"), 1);
        chart->reloadSettings();
        QVERIFY(chart->totalResultTable()->isVisibleTo(chart.get()));
        QCOMPARE(shownTables(*chart), 3);
    }

    // A height of 80 is less than one table, so all seven records count as hidden.
    void tooSmallForAnyTable()
    {
        auto chart = demoChart(80, false, false);
        QCOMPARE(shownTables(*chart), 0);
        QCOMPARE(chart->hiddenText(), QStringLiteral("7条记录被隐藏"));
        saveShot(chart.get(), QStringLiteral("onid-report-chart-too-small.png"));
    }

    // The number of tables follows from the "}{" separators alone: two of them give three records,
    // even if all are empty. Text without one is a single record, however broken.
    void damagedDataText_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("tables");
        QTest::newRow("empty: one empty record") << "" << 1;
        QTest::newRow("separators only") << "}{}{" << 3;
        QTest::newRow("garbage") << "%$#)(|||,,,)(" << 1;
        QTest::newRow("head only") << "N|2024-01-01 08:00|4|70|1|d" << 1;
        QTest::newRow("points that are no numbers")
            << "N|t|0|40|1|d)(0,a,b,c|x)(,,,,|1,2" << 1;
    }
    void damagedDataText()
    {
        QFETCH(QString, data);
        NONIDReportChart chart;
        chart.resize(1000, 500);
        chart.setData(data);
        QTEST(chart.recordTables().size(), "tables");
        QVERIFY(!chart.totalResultTable());
        // Rendering into a pixmap runs the painting code on the damaged records too.
        chart.grab();
    }

    void failedEvaluationHasNoCombinedTable()
    {
        // The switch is on, so a missing combined table can only come from the evaluation, which
        // has just one frequency per ear here. The record's own table must still show.
        home->setKey(QStringLiteral("Report_ONID/TotalTable"), 1);
        NONIDReportChart chart;
        chart.resize(1000, 500);
        chart.setData(QStringLiteral("1|2024-01-01 08:00|0|40|1|d)(0,2,20,1)(0,2,20,1"));
        QCOMPARE(chart.recordTables().size(), 1);
        QVERIFY(!chart.totalResultTable());
        QCOMPARE(shownTables(chart), 1);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestOnidReportChart)
#include "tst_onidreportchart.moc"
