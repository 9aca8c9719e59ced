#include "oae/NOAEGraph.h"

#include "device/OAEDataInfo.h"
#include "oae/OAEGraphLayout.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

int NOAEGraph::tableRowHeight = 20;

namespace {

const QColor GridColor(QStringLiteral("#D0D4DA"));
const QColor TableFill(QStringLiteral("#FBFBFB"));
const QColor TextColor(QStringLiteral("#333333"));
const QColor ColumnLine(QStringLiteral("#4c7d7d7d"));
const QColor PassAreaColor(QStringLiteral("#B5F0E7"));
const QColor PassGridColor(QStringLiteral("#99ffffff"));
const QColor LeftEarColor(QStringLiteral("#1A4DCF"));
const QColor RightEarColor(QStringLiteral("#CF1A1A"));

template <int K>
void takeSection(const OAESection<K> &s, bool &untested, QString &time, bool &pass,
                 QStringList &levels, QStringList &noise, QStringList &snr)
{
    if (s.notTested)
        return;
    untested = false;
    time = s.time;
    pass = s.pass;
    for (int band = 0; band < K; ++band) {
        levels << QString::number(s.values[0][band]);
        noise << QString::number(s.values[1][band]);
        snr << QString::number(s.values[2][band]);
    }
}

} // namespace

NOAEGraph::NOAEGraph(QWidget *parent) : QFrame(parent)
{
    regularFont.setFamily(QStringLiteral("Source Han Sans Regular"));
    regularFont.setPixelSize(14);
    boldFont.setFamily(QStringLiteral("Source Han Sans Bold"));
    boldFont.setPixelSize(14);
    boldFont.setWeight(75);
    setFont(regularFont);
    tableRowHeight = 20;
}

int NOAEGraph::itemHeight()
{
    return tableHeight() + 40;
}

int NOAEGraph::tableHeight()
{
    return OAETableRows * tableRowHeight;
}

void NOAEGraph::setStyle(int target, bool showChart, bool showTable)
{
    this->target = target;
    this->showChart = showChart;
    this->showTable = showTable;
}

void NOAEGraph::setDisplayOptions(int chartMode, bool numberDisp, bool throughAreaDisp)
{
    this->chartMode = chartMode;
    this->numberDisp = numberDisp;
    this->throughAreaDisp = throughAreaDisp;
    update();
}

void NOAEGraph::setData(bool isLeft, bool isTEOAE, const OAEDataInfo &info)
{
    this->isLeft = isLeft;
    this->isTEOAE = isTEOAE;
    levels.clear();
    noise.clear();
    snr.clear();
    untested = true;
    time.clear();
    bandLabels = oaeBandLabels(isTEOAE);
    if (isTEOAE)
        takeSection(isLeft ? info.teoaeLeft : info.teoaeRight, untested, time, pass, levels,
                    noise, snr);
    else
        takeSection(isLeft ? info.dpoaeLeft : info.dpoaeRight, untested, time, pass, levels,
                    noise, snr);
    updateCaption();
}

QString NOAEGraph::resultWord() const
{
    if (untested)
        return tr("未测试");
    return pass ? QCoreApplication::translate("QObject", "通过")
                : QCoreApplication::translate("QObject", "转诊");
}

void NOAEGraph::updateCaption()
{
    const QString kind = isTEOAE ? QStringLiteral("TEOAE") : QStringLiteral("DPOAE");
    const QString ear = isLeft ? QStringLiteral("L") : QStringLiteral("R");
    switch (target) {
    case int(OAEGraphTarget::ListItem):
        caption = QStringLiteral("%1_%2:%3 %4").arg(kind, ear, time, resultWord());
        break;
    case int(OAEGraphTarget::Screen):
        caption = QStringLiteral("%1_%2 [%3]").arg(kind, ear, resultWord());
        break;
    case int(OAEGraphTarget::Report):
        caption = QStringLiteral("%1_%2").arg(kind, ear);
        break;
    default:
        break;
    }
}

void NOAEGraph::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

void NOAEGraph::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        int y = drawHeader(painter);
        if (showChart)
            y += drawChart(painter, y);
        if (showTable)
            drawTable(painter, y + 5);
    }
    QFrame::paintEvent(event);
}

int NOAEGraph::drawHeader(QPainter &painter)
{
    const int w = width();
    switch (target) {
    case int(OAEGraphTarget::ListItem):
        painter.drawText(QRect(10, 0, w - 20, 24), Qt::AlignLeft | Qt::AlignBottom, caption);
        break;
    case int(OAEGraphTarget::Screen):
        painter.save();
        painter.setFont(boldFont);
        // The rectangle reaches 10 px past the right edge on purpose: the
        // caption stands over the chart frame, not over the whole widget.
        painter.drawText(QRect(30, 0, w - 20, 35), Qt::AlignCenter, caption);
        painter.restore();
        break;
    case int(OAEGraphTarget::Report): {
        painter.save();
        QFont big = boldFont;
        big.setPixelSize(18);
        painter.setFont(big);
        painter.drawText(QRect(40, 10, w - 60, 35), Qt::AlignLeft | Qt::AlignTop, caption);
        painter.setFont(boldFont);
        painter.drawText(QRect(40, 40, w - 60, 60), Qt::AlignLeft,
                         tr("测试结果:") + resultWord() + QLatin1Char('\n') + tr("测试日期:") +
                             time);
        painter.restore();
        break;
    }
    default:
        break;
    }
    return oaeHeaderHeight(target);
}

int NOAEGraph::drawChart(QPainter &painter, int top)
{
    painter.save();
    const OAEChartLayout c =
        oaeChartLayout(width(), height(), top, isTEOAE, showTable, tableRowHeight);
    const int bands = oaeBandCount(isTEOAE);

    painter.setPen(GridColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(c.frame);
    if (throughAreaDisp) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PassAreaColor);
        painter.drawRect(c.passArea);
        painter.setBrush(Qt::NoBrush);
    }
    painter.setPen(TextColor);
    painter.drawText(QPoint(20, top - 10), tr("信噪比(dB)"));
    painter.drawText(QPoint(20, top + 5), QStringLiteral("30"));
    for (int i = 0; i < c.gridLines.size(); ++i) {
        const int y = c.gridLines.at(i);
        painter.setPen(throughAreaDisp && i < 4 ? PassGridColor : GridColor);
        painter.drawLine(40, y, width() - 20, y);
        if (i % 2 == 1) {
            painter.setPen(TextColor);
            painter.drawText(QPoint(20, y + 5), QString::number(25 - 5 * i));
        }
    }
    painter.setPen(TextColor);
    painter.drawText(QPoint(20, c.bottom + 5), QStringLiteral(" 0"));

    const QColor earColor = isLeft ? LeftEarColor : RightEarColor;
    const QFontMetrics labelMetrics(regularFont);
    QPolygon line;
    for (int i = 0; i < bands; ++i) {
        const int x = c.ticks.at(i);
        if (!untested) {
            const int v = snr.value(i).toInt();
            const int yv = c.bottom - v * c.unit;
            painter.setPen(Qt::NoPen);
            painter.setBrush(earColor);
            if (chartMode == 0) {
                painter.drawRect(oaeBarRect(c, i, v));
            } else if (chartMode == 1) {
                painter.drawEllipse(QRect(QPoint(x - 4, yv - 4), QPoint(x + 3, yv + 3)));
                line << QPoint(x, yv);
            }
            painter.setBrush(Qt::NoBrush);
            if (numberDisp) {
                painter.setPen(TextColor);
                painter.drawText(QRect(QPoint(x - c.quarter, yv - 20),
                                       QPoint(x + c.quarter - 1, yv - 6)),
                                 Qt::AlignCenter, snr.value(i));
            }
        }
        painter.setPen(TextColor);
        const int w = labelMetrics.horizontalAdvance(bandLabels.value(i));
        painter.drawText(QRect(x - (w + 1) / 2, c.bottom, w + 1, 15), Qt::AlignCenter,
                         bandLabels.value(i));
    }
    if (chartMode == 1 && !untested) {
        painter.save();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::Qt4CompatiblePainting);
        painter.setPen(QPen(earColor, 2));
        painter.drawPolyline(line);
        painter.restore();
    }
    painter.setPen(TextColor);
    painter.drawText(QPoint(c.ticks.value(bands - 1) + c.quarter + 10, c.bottom + 15),
                     tr("频率(Hz)"));
    painter.restore();
    return c.avail;
}

void NOAEGraph::drawTable(QPainter &painter, int top)
{
    painter.save();
    const int R = tableRowHeight;
    const OAETableLayout t = oaeTableLayout(width(), isTEOAE, showChart);
    painter.setPen(GridColor);
    painter.setBrush(TableFill);
    painter.drawRect(t.left, top, t.width, OAETableRows * R);
    for (int k = 1; k < OAETableRows; ++k)
        painter.drawLine(t.left, top + k * R, t.left + t.width, top + k * R);

    painter.setFont(boldFont);
    painter.setPen(TextColor);
    const QStringList heads = {tr("频率"), isTEOAE ? QStringLiteral("TEOAE") : QStringLiteral("DPOAE"),
                               tr("噪声"), tr("信噪比")};
    for (int k = 0; k < OAETableRows; ++k)
        painter.drawText(QRect(t.left, top + k * R, t.headWidth, R), Qt::AlignCenter,
                         heads.at(k));

    painter.setFont(font());
    for (int i = 0; i < t.columnLefts.size(); ++i) {
        const int xi = t.columnLefts.at(i);
        painter.setPen(ColumnLine);
        painter.drawLine(xi, top, xi, top + OAETableRows * R);
        painter.setPen(TextColor);
        painter.drawText(QRect(xi, top, t.columnWidth, R), Qt::AlignCenter, bandLabels.value(i));
        if (untested)
            continue;
        const QStringList *rows[] = {&levels, &noise, &snr};
        for (int k = 1; k < OAETableRows; ++k)
            painter.drawText(QRect(xi, top + k * R, t.columnWidth, R), Qt::AlignCenter,
                             rows[k - 1]->value(i));
    }
    painter.restore();
}
