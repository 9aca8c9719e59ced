#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QPainter>

struct WbStroke;

// The stroke in progress, painted piece by piece into a transparent image so
// that each mouse move costs the same however long the stroke is.
class WbTempCanvasLayer : public QGraphicsObject {
    Q_OBJECT

public:
    WbTempCanvasLayer(const QSizeF &size, QGraphicsItem *parent = nullptr);
    ~WbTempCanvasLayer() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

    void setPenWidth(int width);
    // Paints the stroke's newest piece.
    void drawStroke(const WbStroke *stroke);
    void clear();
    const QImage &picture() const { return image; }

private:
    QSizeF size;
    int penWidth = 0;
    QImage image;
    QPainter imagePainter;
};
