/*
 * Keeps a stroke as a filled outline, so painting needs a brush but no pen, and erasing is path
 * subtraction in item coordinates.
 */
#include "users/WbLineVector.h"

#include "users/WbCanvasItem.h"

#include <QPainter>

WbLineVector::WbLineVector(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    setFlag(ItemIsSelectable);
    setCacheMode(DeviceCoordinateCache);
}

QRectF WbLineVector::boundingRect() const
{
    return path.boundingRect();
}

void WbLineVector::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPath(path);
}

void WbLineVector::setPenWidth(int width)
{
    penWidth = width;
}

void WbLineVector::setPath(const QPainterPath &outline)
{
    // Has to come before path changes: boundingRect is computed from path, and the scene would
    // otherwise keep the old bounds.
    prepareGeometryChange();
    path = outline;
    update();
}

void WbLineVector::subtractPath(const QPainterPath &area, bool alreadyLocal)
{
    prepareGeometryChange();
    path = path.subtracted(alreadyLocal ? area : mapFromScene(area));
    update();
}

void WbLineVector::eraseSegment(const QPointF &p1, const QPointF &p2, int width)
{
    // The points are in scene coordinates, hence false; width 30 clears 15 units either side of
    // the line.
    subtractPath(WbCanvasItem::segmentStroke(p1, p2, width), false);
}
