/*
 * Gathers pointer samples into strokes and turns them into line items on the canvas, or rubs parts
 * of those lines out. Each pointer id goes through drawPress, drawMove and drawRelease; strokes
 * owns the unfinished stroke of that id, and a move or release without a press is ignored. With
 * the pen, tempLayer shows the pieces as they arrive and finishStroke puts a WbLineVector child in
 * their place. With the rubber, moves and the release erase from the lines they touch.
 */
#include "users/WbCanvasItem.h"

#include "users/WbLineVector.h"
#include "users/WbStroke.h"
#include "users/WbTempCanvasLayer.h"

#include <QGraphicsScene>
#include <QPainterPathStroker>

namespace {

// The repaint margin around a new piece; generous, as the curve's control
// point may lie outside the rectangle of its two ends.
const QMarginsF repaintMargin(200, 200, 400, 400);

QPainterPath roundOutline(const QPainterPath &path, int width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Midpoint smoothing: each piece is a quadratic curve to the midpoint of the
// last two samples, with the last sample as control point.
void addPoint(WbStroke *stroke, const QPointF &last, const QPointF &pos)
{
    // With samples (0,0), (10,0) and (20,10), the first curve ends at (5,0) and the second runs
    // from there to (15,5) with (10,0) as control point, so the pieces join without a corner.
    // Equal points add no curve.
    if (pos != last)
        stroke->segment.quadTo(last, (last + pos) / 2);
    const QRectF ends = QRectF(last, pos).normalized();
    stroke->dirtyRect = ends.adjusted(-repaintMargin.left(), -repaintMargin.top(),
                                      repaintMargin.right(), repaintMargin.bottom());
    stroke->path.addPath(stroke->segment);
}

void eraseFromLine(WbLineVector *line, const QPointF &p1, const QPointF &p2, int width)
{
    if (line->outline().isEmpty()) {
        // The deletion is put off because eraseSegment is still walking a list that holds this
        // item. An emptied line can be hit again before it is gone, which the first test catches.
        line->deleteLater();
        return;
    }
    line->eraseSegment(p1, p2, width);
    if (line->outline().isEmpty())
        line->deleteLater();
}

} // namespace

WbCanvasItem::WbCanvasItem(const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsObject(parent), size(size), tempLayer(new WbTempCanvasLayer(size, this))
{
    tempLayer->setZValue(10);
}

WbCanvasItem::~WbCanvasItem()
{
    qDeleteAll(strokes);
}

QRectF WbCanvasItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), size);
}

// The canvas draws nothing itself; its child items do the painting.
void WbCanvasItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void WbCanvasItem::setPenWidth(int width)
{
    penWidth = width;
    // The layer needs the same width, or a stroke would change its thickness when it is finished.
    tempLayer->setPenWidth(width);
}

void WbCanvasItem::setToolMode(int mode)
{
    tool = mode;
}

QList<WbLineVector *> WbCanvasItem::strokeItems() const
{
    QList<WbLineVector *> items;
    for (QGraphicsItem *child : childItems())
        if (child->type() == WbLineVector::Type)
            items.append(static_cast<WbLineVector *>(child));
    return items;
}

void WbCanvasItem::clear()
{
    // strokeItems returns a separate list, so deleting the children does not disturb the loop.
    // Strokes still being drawn are in strokes and stay.
    qDeleteAll(strokeItems());
    update();
}

QPainterPath WbCanvasItem::segmentStroke(const QPointF &p1, const QPointF &p2, int width)
{
    if (p1 == p2) {
        // A line of no length has no outline: a round dot of the full width.
        // (Stroking a tiny circle instead leaves a hole in its middle.)
        QPainterPath dot;
        dot.addEllipse(p1, width / 2.0, width / 2.0);
        return dot;
    }
    QPainterPath path(p1);
    path.lineTo(p2);
    return roundOutline(path, width);
}

void WbCanvasItem::drawPress(int id, const QPointF &pos)
{
    auto *stroke = new WbStroke;
    stroke->segment.moveTo(pos);
    addPoint(stroke, pos, pos);
    // A second press with the same id replaces the unfinished stroke, which would leak if it were
    // not deleted here. For a new id take gives null, and deleting null does nothing.
    delete strokes.take(id);
    strokes.insert(id, stroke);
    tempLayer->drawStroke(stroke);
}

void WbCanvasItem::drawMove(int id, const QPointF &last, const QPointF &pos)
{
    WbStroke *stroke = strokes.value(id);
    if (!stroke)
        return;
    addPoint(stroke, last, pos);
    if (tool == Rubber) {
        eraseSegment(last, pos, rubberWidth);
        return;
    }
    tempLayer->drawStroke(stroke);
    const QPointF end = stroke->segment.currentPosition();
    // The next piece starts where this one ended. Without the reset, addPoint would add the curves
    // already in path once more.
    stroke->segment = QPainterPath(end);
}

void WbCanvasItem::drawRelease(int id, const QPointF &pos)
{
    WbStroke *stroke = strokes.take(id);
    if (!stroke)
        return;
    addPoint(stroke, pos, pos);
    if (tool == Rubber)
        eraseSegment(pos, pos, rubberWidth);
    else
        finishStroke(stroke);
    delete stroke;
}

void WbCanvasItem::eraseSegment(const QPointF &p1, const QPointF &p2, int width)
{
    QGraphicsScene *owner = scene();
    if (!owner)
        return;
    // The scene's selection serves as the hit test, so any earlier selection is replaced and only
    // items flagged as selectable are found. The type check below must come before the
    // static_cast.
    owner->setSelectionArea(segmentStroke(p1, p2, width), Qt::IntersectsItemShape, QTransform());
    for (QGraphicsItem *item : owner->selectedItems()) {
        if (item->type() != WbLineVector::Type)
            continue;
        auto *line = static_cast<WbLineVector *>(item);
        line->setPenWidth(penWidth);
        eraseFromLine(line, p1, p2, width);
    }
}

void WbCanvasItem::finishStroke(WbStroke *stroke)
{
    auto *line = new WbLineVector(this);
    line->setPenWidth(penWidth);
    // The line gets the outline of the stroke, not its centre line: with a pen width of 6 it
    // reaches 3 to each side.
    line->setPath(roundOutline(stroke->path, penWidth));
    tempLayer->clear();
}
