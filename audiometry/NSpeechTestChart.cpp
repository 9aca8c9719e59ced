/*
 * Draws the empty grid of a speech chart with its scales and axis titles. A resize turns the
 * widget's size into cell sizes and rebuilds the painter paths; painting only replays those paths,
 * so it does no layout of its own. Anything that changes the layout without a resize must
 * therefore call buildChartPaths() and request a repaint.
 */
#include "audiometry/NSpeechTestChart.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const int Columns = 16;    // 14 in the plot, one either side for the scale
const int Rows = 14;       // 12 in the plot, one above and one below
const int LevelLines = 11; // 100 % down to 0 %
const int MaxIntensity = 120;

} // namespace

NSpeechTestChart::NSpeechTestChart(QWidget *parent)
    : QFrame(parent), m_font(QStringLiteral("Arial"), 9)
{
}

void NSpeechTestChart::resizeEvent(QResizeEvent *event)
{
    // width() and height() already give the new size when the resize event arrives.
    buildChartPaths();
    QFrame::resizeEvent(event);
}

void NSpeechTestChart::buildChartPaths()
{
    // Start from empty paths, or each resize would add another grid on top of the last.
    m_curvePath = QPainterPath();
    m_gridPath = QPainterPath();
    m_textPath = QPainterPath();

    // The double divisor keeps fractions of a pixel. At 800 by 420 a cell is 50 by 30 and the plot
    // starts at (50, 30), 700 wide and 360 high.
    m_cellWidth = width() / double(Columns);
    m_cellHeight = height() / double(Rows);
    m_plotRect =
        QRectF(m_cellWidth, m_cellHeight, (Columns - 2) * m_cellWidth, (Rows - 2) * m_cellHeight);
    m_gridPath.addRect(m_plotRect);

    const QFontMetricsF metrics(m_font);
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("100"));
    const double lineHeight = metrics.height();
    const double right = m_plotRect.x() + m_plotRect.width();
    const double bottom = m_plotRect.y() + m_plotRect.height();
    const double labelX = m_plotRect.x() - labelWidth - 2;

    for (int i = 1; i <= LevelLines; ++i) {
        const double y = m_plotRect.y() + i * m_cellHeight;
        m_gridPath.moveTo(m_plotRect.x(), y);
        m_gridPath.lineTo(right, y);
        const int percent = 110 - 10 * i;
        // Two blanks keep the shorter numbers right under "100".
        const QString label = percent == 100 ? QStringLiteral("100")
                                             : QStringLiteral("  ") + QString::number(percent);
        // addText() takes the baseline, so a third of the line height moves the digits down to sit
        // about centred on their line.
        m_textPath.addText(labelX, y + lineHeight / 3, m_font, label);
    }
    for (int j = 0; j <= MaxIntensity; j += 10) {
        // 0 dB stands one cell inside the left edge: 40 dB gives 40 / 10 + 1 = 5 cells, and 120 dB
        // gives 13 of the 14.
        const double x = m_plotRect.x() + (j / 10 + 1) * m_cellWidth;
        m_gridPath.moveTo(x, m_plotRect.y());
        m_gridPath.lineTo(x, bottom);
        const QString label = QString::number(j);
        m_textPath.addText(x - metrics.horizontalAdvance(label) / 2, bottom + 3 + lineHeight,
                           m_font, label);
    }
    m_textPath.addText(right - metrics.horizontalAdvance(QStringLiteral("听力级 dB")) / 2,
                       bottom + 3 + lineHeight, m_font, tr("强度(dB SPL)"));

    // The y-axis title stands upright, one character a line.
    const QString title = tr("正确率");
    const double x = labelX - metrics.horizontalAdvance(QStringLiteral("正"));
    // y moves on with each character, so the percent sign lands below the title whatever its
    // translated length.
    double y = m_plotRect.y() + 4 * m_cellHeight;
    for (const QChar c : title) {
        m_textPath.addText(x, y, m_font, QString(c));
        y += lineHeight;
    }
    m_textPath.addText(x + 1, y, m_font, QStringLiteral("%"));
}

void NSpeechTestChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::Qt4CompatiblePainting);
    painter.save();
    painter.setPen(Qt::black);
    // The paths stay empty until the first resize lays them out.
    painter.drawPath(m_curvePath);
    painter.drawPath(m_gridPath);
    // Glyph outlines are filled, since stroking them like the grid would leave hollow letters.
    painter.fillPath(m_textPath, QBrush(Qt::black, Qt::SolidPattern));
    painter.restore();
    // The painter has to end first, because QFrame may open its own on the same widget and only
    // one can be active.
    painter.end();
    QFrame::paintEvent(event);
}
