/*
 * Turns the stored text of a noise-deafness evaluation into a column of tables. setData splits the
 * text, gives each record its own table, hands the records parsed by those tables to the
 * calculation and, when a grade is reached, adds a combined table. layoutTables places what fits;
 * it runs again on resize and when the settings or the combined table's visibility change, and
 * leaves hiddenCount and placedBottom for paintEvent, which writes the hidden count into the free
 * strip.
 */
#include "audiometry/NONIDReportChart.h"

#include "audiometry/NONIDTable.h"
#include "audiometry/ONIDRecordText.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"

#include <QPainter>

namespace {

constexpr int SideMargin = 40;
constexpr int TotalBottomGap = 5;
// The combined table takes its height plus 35 pixels of the tables' space.
constexpr int TotalReserve = 35;
// Room for the line saying how many records are hidden.
constexpr int HiddenLineHeight = 20;

} // namespace

NONIDReportChart::NONIDReportChart(QWidget *parent) : QFrame(parent)
{
    loadSettings();
}

NONIDReportChart::~NONIDReportChart() = default;

QString NONIDReportChart::sampleRecord()
{
    return QStringLiteral(
        "101803446201029215757|2020-10-29 21:57|0|61|0|纯音听力测试:气导,骨导)(0,2,65,1|0,4,65,"
        "1|0,5,70,1|0,6,80,1|0,7,80,1|0,8,70,1|0,9,80,1|1,2,50,1|1,4,35,1|1,6,50,1|1,7,70,1|1,"
        "8,35,1|1,9,70,1)(0,2,60,1|0,3,70,1|0,4,75,1|0,5,65,1|0,6,60,1|0,7,70,1|0,8,70,1|0,9,"
        "65,1|1,2,35,1|1,3,45,1|1,4,45,1|1,6,35,1|1,7,35,1|1,8,40,1|1,9,45,1");
}

void NONIDReportChart::loadSettings()
{
    SettingsFile ini(categoryIniPath('A'));
    totalTableShow = ini.flag(QStringLiteral("Report_ONID/TotalTable"));
    totalTableRemarkShow = ini.flag(QStringLiteral("Report_ONID/TotalTableRemark"));
    // Still null when the constructor loads the settings, and it stays null if setData reaches no
    // grade.
    if (totalTable)
        totalTable->setVisible(totalTableShow);
}

void NONIDReportChart::reloadSettings()
{
    loadSettings();
    layoutTables();
}

void NONIDReportChart::addTable(int number, const QString &recordText)
{
    auto *table = new NONIDTable(this);
    table->setRecordText(NONIDTable::ReportHeader, number, recordText);
    // An explicit hide keeps the table from appearing along with the chart before layoutTables has
    // placed it.
    table->hide();
    tables << table;
}

void NONIDReportChart::setData(const QString &testData)
{
    const QStringList records = splitOnidDataText(testData, true);
    QList<ONIDTestRecord> evaluated;
    for (int i = 0; i < records.size(); ++i) {
        addTable(i + 1, records.at(i));
        // The table has just parsed this text, so its record is reused for the calculation.
        evaluated << tables.last()->record();
    }
    calculation.clear();
    calculation.setTests(evaluated);
    if (calculation.calculate() && calculation.hasTotal()) {
        totalTable = new NONIDTable(this);
        totalTable->setTotal(calculation.totalTitle(!totalTableRemarkShow),
                             calculation.totalRecord());
        totalTable->setVisible(totalTableShow);
    }
    layoutTables();
}

void NONIDReportChart::setDemoData()
{
    const QString sample = sampleRecord();
    QString text = sample;
    // Six more copies make seven records, joined with the separator that NONIDTest::saveTest
    // writes.
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("}{") + sample;
    setData(text);
}

void NONIDReportChart::setTotalTableShow(bool show)
{
    totalTableShow = show;
    if (totalTable)
        totalTable->setVisible(show);
    layoutTables();
}

void NONIDReportChart::setTotalTableRemarkShow(bool show)
{
    totalTableRemarkShow = show;
    // totalTitle asks whether to suppress the remark, hence the negation.
    if (totalTable)
        totalTable->setHeaderText(calculation.totalTitle(!show));
}

// Lower limit for record tables. At height 700 with a combined table it is 700 - 100 - 35 = 565,
// so five tables fit (500) and a sixth, ending at 600, does not.
int NONIDReportChart::tableSpaceEnd() const
{
    const int h = NONIDTable::fixedHeight();
    return totalTable && totalTableShow ? height() - h - TotalReserve : height();
}

void NONIDReportChart::layoutTables()
{
    const int w = width();
    const int h = NONIDTable::fixedHeight();
    if (totalTable)
        totalTable->setGeometry(SideMargin, height() - h - TotalBottomGap, w - 2 * SideMargin, h);
    const int spaceEnd = tableSpaceEnd();
    hiddenCount = tables.size();
    placedBottom = 0;
    int y = 0;
    bool full = false;
    for (NONIDTable *table : qAsConst(tables)) {
        if (!full && y + h <= spaceEnd) {
            table->setGeometry(SideMargin, y, w - 2 * SideMargin, h);
            table->show();
            --hiddenCount;
            y += h;
            placedBottom = y;
        } else {
            full = true;
            table->hide();
        }
    }
    // The hidden count is painted by the chart itself, so moving the child tables is not enough.
    update();
}

// Mirrors layoutTables and must change with it. Three of seven records plus the combined table
// need 300 + 20 + 135 = 455; at that height tableSpaceEnd gives 320, which holds three tables and
// the line.
int NONIDReportChart::heightFor(int records) const
{
    const int h = NONIDTable::fixedHeight();
    records = qBound(0, records, tables.size());
    int height = records * h;
    if (records < tables.size())
        height += HiddenLineHeight;
    if (totalTable && totalTableShow)
        height += h + TotalReserve;
    return height;
}

QString NONIDReportChart::hiddenText() const
{
    return hiddenCount > 0 ? QString::number(hiddenCount) + QStringLiteral("条记录被隐藏")
                           : QString();
}

void NONIDReportChart::paintEvent(QPaintEvent *event)
{
    if (hiddenCount > 0) {
        // This painter ends with the block, before QFrame::paintEvent opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no table placed the line stands at the top of the space.
        const QRect area(10, placedBottom, width() - 20, tableSpaceEnd() - placedBottom);
        painter.drawText(area, Qt::AlignCenter, hiddenText());
    }
    QFrame::paintEvent(event);
}

void NONIDReportChart::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutTables();
}
