#pragma once

#include <QGraphicsScene>

class QGraphicsPixmapItem;
class WbCanvasItem;

// The surface of the signature designer, in one of two modes: drawing (pen
// and rubber on a canvas) or picture (an existing signature dragged with any
// mouse button and zoomed with the wheel).
class NGraphicsScene : public QGraphicsScene {
    Q_OBJECT

public:
    NGraphicsScene(const QSizeF &size, QObject *parent = nullptr);
    ~NGraphicsScene() override;

    void newCanvas();
    void showPicture(const QPixmap &picture);
    void removeCanvas();
    void removePicture();

    void setPenTool();
    void setRubberTool();
    void clearCanvas();

    WbCanvasItem *drawingCanvas() const { return canvas; }
    QGraphicsPixmapItem *picture() const { return pictureItem; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    WbCanvasItem *canvas = nullptr;
    QGraphicsPixmapItem *pictureItem = nullptr;
    bool canvasMode = false;
    bool pictureMode = false;
    bool pressed = false;
};
