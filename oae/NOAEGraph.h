#pragma once

#include <QFont>
#include <QFrame>
#include <QStringList>

class OAEDataInfo;
class QPainter;

// One section of an OAE screening record (one ear of one test kind): a
// caption or report header, a signal-to-noise chart over the bands with an
// optional pass area, and a table of emission level, noise floor and SNR.
// A passive painted widget; the chart container creates and feeds it.
class NOAEGraph : public QFrame {
    Q_OBJECT

public:
    explicit NOAEGraph(QWidget *parent = nullptr);

    // target: 0 list item, 1 screen page, 2 report page.
    void setStyle(int target, bool showChart, bool showTable);
    // chartMode: 0 bars, 1 points joined by a line, anything else no marks.
    void setDisplayOptions(int chartMode, bool numberDisp, bool throughAreaDisp);
    void setData(bool isLeft, bool isTEOAE, const OAEDataInfo &info);

    // Height of one graph in list-item style (table only).
    static int itemHeight();
    // Height of the number table under a graph.
    static int tableHeight();

    bool isUntested() const { return untested; }
    QString captionText() const { return caption; }
    int drawingTarget() const { return target; }
    int chartModeValue() const { return chartMode; }
    bool numbersShown() const { return numberDisp; }
    bool passAreaShown() const { return throughAreaDisp; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCaption();
    QString resultWord() const;
    int drawHeader(QPainter &painter);
    int drawChart(QPainter &painter, int top);
    void drawTable(QPainter &painter, int top);

    static int tableRowHeight;

    bool untested = true;
    bool isLeft = true;
    bool isTEOAE = true;
    bool showChart = false;
    bool showTable = false;
    int target = 0;
    int chartMode = 0;
    bool numberDisp = false;
    bool throughAreaDisp = false;
    QString time;
    bool pass = false;
    QStringList bandLabels;
    QStringList levels;
    QStringList noise;
    QStringList snr;
    QString caption;
    QFont regularFont;
    QFont boldFont;
};
