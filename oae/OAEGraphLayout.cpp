/*
 * Turns a graph's size in pixels into the places of its chart, bars, marks and table, with integer
 * arithmetic alone and no state kept between calls. A chart is laid out first, because oaeBarRect
 * and oaePointAt work only from the ticks, quarter, unit and bottom that oaeChartLayout filled in.
 * The table has its own layout and shares just the band count and, beside a chart, the left edge.
 */
#include "oae/OAEGraphLayout.h"

namespace {

constexpr int ChartLeft = 40;
constexpr int ChartRightMargin = 20;
// A pass needs 4 dB SNR in a TEOAE band, 6 dB in a DPOAE band.
constexpr int TEOAEPassTopDb = 26;
constexpr int DPOAEPassTopDb = 24;

} // namespace

int oaeBandCount(bool teoae)
{
    return teoae ? 6 : 4;
}

QStringList oaeBandLabels(bool teoae)
{
    if (teoae)
        return {QStringLiteral("1.5K"), QStringLiteral("2K"), QStringLiteral("2.5K"),
                QStringLiteral("3K"),   QStringLiteral("3.5K"), QStringLiteral("4K")};
    return {QStringLiteral("2K"), QStringLiteral("3K"), QStringLiteral("4K"),
            QStringLiteral("5K")};
}

int oaeHeaderHeight(int target)
{
    switch (target) {
    case int(OAEGraphTarget::ListItem):
        return 24;
    case int(OAEGraphTarget::Screen):
        return 35;
    case int(OAEGraphTarget::Report):
        return 115;
    default:
        return 0;
    }
}

OAEChartLayout oaeChartLayout(int width, int height, int top, bool teoae, bool showTable,
                              int rowHeight)
{
    OAEChartLayout c;
    c.avail = height - top;
    if (showTable)
        c.avail -= OAETableRows * rowHeight + 10;
    const int bands = oaeBandCount(teoae);
    c.columnWidth = (width - 60) / (bands + 1);
    // Whole pixels per dB, after 20 px are kept free under the scale: 200 px available give 180 /
    // 30 = 6. With less than 50 px the unit falls to 0 and the chart collapses.
    c.unit = (c.avail - 20) / OAEChartSpanDb;
    c.quarter = c.columnWidth / 4;
    c.frame = QRect(ChartLeft, top, width - 60, OAEChartSpanDb * c.unit);
    c.passArea = QRect(ChartLeft, top, width - 60,
                       (teoae ? TEOAEPassTopDb : DPOAEPassTopDb) * c.unit);
    c.bottom = top + OAEChartSpanDb * c.unit;
    for (int i = 0; i < 5; ++i)
        c.gridLines << top + 5 * c.unit * (i + 1);
    // With width 480 and six bands a column is 420 / 7 = 60 and a quarter 15, so the ticks stand
    // at 85, 145, 205 and so on.
    for (int i = 0; i < bands; ++i)
        c.ticks << ChartLeft + (i + 1) * c.columnWidth - c.quarter;
    return c;
}

QRect oaeBarRect(const OAEChartLayout &chart, int band, int snr)
{
    const int x = chart.ticks.value(band);
    const int yv = chart.bottom - snr * chart.unit;
    // From the value to the 0 dB line, whichever lies higher.
    return QRect(QPoint(x - chart.quarter, yv), QPoint(x + chart.quarter - 1, chart.bottom - 1))
        .normalized();
}

QPoint oaePointAt(const OAEChartLayout &chart, int band, int snr)
{
    return QPoint(chart.ticks.value(band), chart.bottom - snr * chart.unit);
}

OAETableLayout oaeTableLayout(int width, bool teoae, bool showChart)
{
    OAETableLayout t;
    t.left = showChart ? ChartLeft : 10;
    t.width = showChart ? width - 60 : width - 15;
    const int bands = oaeBandCount(teoae);
    t.columnWidth = t.width / (bands + 1);
    // Takes the division's remainder, so the columns fill the width exactly: 421 px with six bands
    // give 60 each and 61 here.
    t.headWidth = t.width - bands * t.columnWidth;
    for (int i = 0; i < bands; ++i)
        t.columnLefts << t.left + t.headWidth + i * t.columnWidth;
    return t;
}
