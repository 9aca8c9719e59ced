#pragma once

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVector>

// Where one OAE band graph puts its parts, computed without a widget so the
// numbers can be checked directly. Lengths in pixels; the chart spans 30 dB.

enum class OAEGraphTarget { ListItem = 0, Screen = 1, Report = 2 };

constexpr int OAEChartSpanDb = 30;
constexpr int OAETableRows = 4;

int oaeBandCount(bool teoae);
QStringList oaeBandLabels(bool teoae);

// Height of the caption band above the chart for a drawing target (0 list
// item, 1 screen, 2 report, anything else no header).
int oaeHeaderHeight(int target);

struct OAEChartLayout {
    int avail = 0;  // height the chart takes, returned to the caller
    int columnWidth = 0;
    int unit = 0;   // pixels per dB
    int quarter = 0; // a quarter column: half a bar's width
    QRect frame;    // the 30 dB frame
    QRect passArea; // 30 dB down to 4 (TEOAE) or 6 (DPOAE) dB
    int bottom = 0; // the 0 dB line
    QVector<int> gridLines; // 25, 20, 15, 10 and 5 dB
    QVector<int> ticks;     // x of each band
};

// The chart of a graph width x height whose chart starts at top.
OAEChartLayout oaeChartLayout(int width, int height, int top, bool teoae, bool showTable,
                              int rowHeight);

// The bar of one band for a signal-to-noise value, corners inclusive as the
// painter fills them; negative values reach below the 0 dB line.
QRect oaeBarRect(const OAEChartLayout &chart, int band, int snr);
// The centre of a point-mode mark.
QPoint oaePointAt(const OAEChartLayout &chart, int band, int snr);

struct OAETableLayout {
    int left = 0;
    int width = 0;
    int columnWidth = 0;
    int headWidth = 0; // the heading column takes what the bands leave
    QVector<int> columnLefts;
};

OAETableLayout oaeTableLayout(int width, bool teoae, bool showChart);
