/*
 * Turns mouse and wheel input into strokes on a canvas item or into moves and zooms of one
 * picture. newCanvas and showPicture each drop what the scene held and switch on one mode, so the
 * two modes are never on together. The event handlers test the item pointer as well as the mode,
 * since removeCanvas and removePicture can be called on their own and leave the mode set.
 */
#include "users/NGraphicsScene.h"

#include "users/WbCanvasItem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPixmapCache>

namespace {

const int penWidth = 3;
// The only pointer the designer has is the mouse.
const int mousePointer = 1;
// Added to the scale, not multiplied: two steps up from 1.0 give 1.2.
const qreal zoomStep = 0.1;
// Keeps the stroke items' device caches from being evicted while drawing.
const int pixmapCacheKb = 204800;

} // namespace

NGraphicsScene::NGraphicsScene(const QSizeF &size, QObject *parent)
    : QGraphicsScene(QRectF(QPointF(0, 0), size), parent)
{
    // One unit of room on each side so strokes at the very edge stay inside.
    setSceneRect(-1, -1, size.width() + 1, size.height() + 1);
    // The limit applies to the whole application's pixmap cache, not just to this scene.
    QPixmapCache::setCacheLimit(pixmapCacheKb);
}

NGraphicsScene::~NGraphicsScene()
{
    canvasMode = pictureMode = false;
    removeCanvas();
    removePicture();
}

void NGraphicsScene::newCanvas()
{
    canvasMode = pictureMode = false;
    removeCanvas();
    removePicture();
    canvasMode = true;
    canvas = new WbCanvasItem(sceneRect().size());
    canvas->setPenWidth(penWidth);
    addItem(canvas);
    canvas->setPos(0, 0);
}

void NGraphicsScene::showPicture(const QPixmap &picture)
{
    canvasMode = pictureMode = false;
    removeCanvas();
    removePicture();
    pictureMode = true;
    // At the canvas origin, so a picture edited without moving it comes out
    // exactly as it went in.
    pictureItem = addPixmap(picture);
    pictureItem->setPos(0, 0);
}

void NGraphicsScene::removeCanvas()
{
    // Deleting an item also takes it out of its scene; the pointer is cleared so that later calls
    // see no canvas.
    delete canvas;
    canvas = nullptr;
}

void NGraphicsScene::removePicture()
{
    delete pictureItem;
    pictureItem = nullptr;
}

void NGraphicsScene::setPenTool()
{
    // Without a canvas the choice is dropped, not remembered for the next one.
    if (canvas)
        canvas->setToolMode(WbCanvasItem::Pen);
}

void NGraphicsScene::setRubberTool()
{
    if (canvas)
        canvas->setToolMode(WbCanvasItem::Rubber);
}

void NGraphicsScene::clearCanvas()
{
    if (canvas)
        canvas->clear();
}

void NGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
    pressed = true;
    if (canvasMode && canvas)
        canvas->drawPress(mousePointer, event->scenePos());
}

void NGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseMoveEvent(event);
    if (!pressed)
        return;
    // Only the distance since the last event is applied: a drag from (100, 40) to (103, 38) moves
    // the picture by 3 and -2, so it never jumps to the pointer.
    if (pictureMode && pictureItem)
        pictureItem->moveBy(event->scenePos().x() - event->lastScenePos().x(),
                            event->scenePos().y() - event->lastScenePos().y());
    else if (canvasMode && canvas)
        canvas->drawMove(mousePointer, event->lastScenePos(), event->scenePos());
}

void NGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    pressed = false;
    if (canvasMode && canvas)
        canvas->drawRelease(mousePointer, event->scenePos());
}

void NGraphicsScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    QGraphicsScene::wheelEvent(event);
    if (!pictureMode || !pictureItem)
        return;
    // One event gives one step, however large its delta.
    pictureItem->setScale(pictureItem->scale() + (event->delta() > 0 ? zoomStep : -zoomStep));
}
