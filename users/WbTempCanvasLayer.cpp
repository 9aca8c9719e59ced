/*
 * Collects the stroke in progress in an image through one painter, open from constructor to
 * destructor; drawStroke adds to it, paint shows it and clear empties it.
 */
#include "users/WbTempCanvasLayer.h"

#include "users/WbStroke.h"

#include <QPainterPathStroker>

WbTempCanvasLayer::WbTempCanvasLayer(const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsObject(parent), size(size),
      image(size.toSize(), QImage::Format_ARGB32_Premultiplied)
{
    setCacheMode(DeviceCoordinateCache);
    // A new QImage has uninitialised pixels.
    image.fill(Qt::transparent);
    imagePainter.begin(&image);
}

WbTempCanvasLayer::~WbTempCanvasLayer()
{
    imagePainter.end();
}

QRectF WbTempCanvasLayer::boundingRect() const
{
    return QRectF(QPointF(0, 0), size);
}

void WbTempCanvasLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->drawImage(QPointF(0, 0), image);
}

void WbTempCanvasLayer::setPenWidth(int width)
{
    penWidth = width;
}

void WbTempCanvasLayer::drawStroke(const WbStroke *stroke)
{
    QPainterPathStroker stroker;
    stroker.setWidth(penWidth);
    // Segments are stroked separately, so round caps cover the joints; at width 6 they reach 3
    // units past each end.
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    imagePainter.setRenderHint(QPainter::Antialiasing);
    imagePainter.setCompositionMode(QPainter::CompositionMode_Source);
    imagePainter.setPen(Qt::NoPen);
    imagePainter.setBrush(Qt::black);
    imagePainter.drawPath(stroker.createStroke(stroke->segment));
    // dirtyRect must include the outline's half pen width, or the segment's edges stay unpainted
    // on screen.
    update(stroke->dirtyRect);
}

void WbTempCanvasLayer::clear()
{
    image.fill(Qt::transparent);
    update();
}
