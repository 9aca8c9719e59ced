#include "oae/NOAEViewChart.h"
#include "ui_NOAEViewChart.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "device/OAEDataInfo.h"
#include "oae/NOAEGraph.h"
#include "oae/OAEGraphLayout.h"

namespace {

// Pixels per dB below which the scale's labels run into each other.
constexpr int LeastUnit = 3;

} // namespace

NOAEViewChart::NOAEViewChart(QWidget *parent) : QFrame(parent), ui(new Ui::NOAEViewChart)
{
    ui->setupUi(this);
    ui->frameEmptyLeft->hide();
    ui->frameEmptyRight->hide();
    loadSettings();
}

NOAEViewChart::~NOAEViewChart()
{
    delete ui;
}

const QString &NOAEViewChart::sampleRecordText()
{
    static const QString text = QStringLiteral(
        "2020-01-02 14:00,1|12,20,8|11,18,7|10,17,7|14,18,4|16,22,6|17,23,6}{"
        "2020-01-02 14:05,1|10,16,6|15,20,5|12,18,6|13,19,6|17,24,7|19,24,5}{"
        "2020-01-02 14:10,1|2,8,6|2,7,9|0,8,8|1,9,10}{"
        "2020-01-02 14:15,1|4,9,5|0,9,9|0,7,7|1,8,9}{0000000000001");
    return text;
}

QList<NOAEGraph *> NOAEViewChart::graphs() const
{
    return {ui->frameTEOAELeftChart, ui->frameTEOAERightChart, ui->frameDPOAELeftChart,
            ui->frameDPOAERightChart};
}

void NOAEViewChart::setStyleAll(int target, bool showChart, bool showTable)
{
    for (NOAEGraph *graph : graphs())
        graph->setStyle(target, showChart, showTable);
}

void NOAEViewChart::setItemStyle(bool showChart, bool showTable)
{
    setStyleAll(0, showChart, showTable);
}

void NOAEViewChart::setScreenStyle(bool showChart, bool showTable)
{
    setStyleAll(1, showChart, showTable);
}

void NOAEViewChart::setReportStyle(bool showChart, bool showTable)
{
    setStyleAll(2, showChart, showTable);
}

// Two rows of graphs, whichever kinds were tested: a single row shares the
// height with the empty frames. Each graph: caption, chart with its 20 px
// under the scale, 10 px and the table.
int NOAEViewChart::leastReportHeight()
{
    const int graph = oaeHeaderHeight(int(OAEGraphTarget::Report)) + OAEChartSpanDb * LeastUnit
                      + 20 + 10 + NOAEGraph::tableHeight();
    return 2 * graph;
}

void NOAEViewChart::setData(const OAEDataInfo &info, bool fixHeight)
{
    ui->frameTEOAELeftChart->setData(true, true, info);
    ui->frameTEOAERightChart->setData(false, true, info);
    ui->frameDPOAELeftChart->setData(true, false, info);
    ui->frameDPOAERightChart->setData(false, false, info);

    // A row is shown as soon as one ear of its kind was tested.
    const bool teoaeShown = !info.teoaeLeft.notTested || !info.teoaeRight.notTested;
    const bool dpoaeShown = !info.dpoaeLeft.notTested || !info.dpoaeRight.notTested;
    ui->frameTEOAELeftChart->setVisible(teoaeShown);
    ui->frameTEOAERightChart->setVisible(teoaeShown);
    ui->frameDPOAELeftChart->setVisible(dpoaeShown);
    ui->frameDPOAERightChart->setVisible(dpoaeShown);
    const int rows = int(teoaeShown) + int(dpoaeShown);

    if (fixHeight) {
        setFixedHeight(rows * NOAEGraph::itemHeight());
    } else {
        // A single row shares the height with the empty frames instead of
        // stretching to the whole page.
        ui->frameEmptyLeft->setVisible(rows < 2);
        ui->frameEmptyRight->setVisible(rows < 2);
    }
}

void NOAEViewChart::setDisplayOptions(int chartMode, bool numberDisp, bool throughAreaDisp)
{
    for (NOAEGraph *graph : graphs())
        graph->setDisplayOptions(chartMode, numberDisp, throughAreaDisp);
}

void NOAEViewChart::setDemoData()
{
    setData(OAEDataInfo(sampleRecordText()), false);
}

void NOAEViewChart::loadSettings()
{
    // No defaults here: a missing key reads as 0, and a missing flag as off.
    SettingsFile ini(categoryIniPath('C'));
    const int chartMode = ini.value(QStringLiteral("/Display/ChartMode")).toInt();
    const bool numberDisp = ini.flag(QStringLiteral("/Display/NumberDisp"));
    const bool throughArea = ini.flag(QStringLiteral("/Display/ThroughAreaDisp"));
    setDisplayOptions(chartMode, numberDisp, throughArea);
}

void NOAEViewChart::reloadSettings()
{
    loadSettings();
}
