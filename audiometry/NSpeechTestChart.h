#pragma once

#include <QFont>
#include <QFrame>
#include <QPainterPath>
#include <QRectF>

// The grid of a speech test: intensity 0 to 120 dB SPL across, the share of
// words understood 0 to 100 % upwards. Its paths are built on resize.
class NSpeechTestChart : public QFrame {
    Q_OBJECT

public:
    explicit NSpeechTestChart(QWidget *parent = nullptr);

    double cellWidth() const { return m_cellWidth; }
    double cellHeight() const { return m_cellHeight; }
    QRectF plotRect() const { return m_plotRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildChartPaths();

    QPainterPath m_curvePath; // the speech curve; no test draws one yet
    QPainterPath m_gridPath;
    QPainterPath m_textPath;
    QFont m_font;
    double m_cellWidth = 0;
    double m_cellHeight = 0;
    QRectF m_plotRect;
};
