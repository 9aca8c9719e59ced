#pragma once

#include <QGraphicsObject>
#include <QMap>

class WbLineVector;
class WbTempCanvasLayer;
struct WbStroke;

// The drawing canvas of the signature designer: the parent and coordinate
// frame of the finished strokes and of the layer that holds the stroke in
// progress. Pen strokes become vector items on release; the rubber cuts its
// outline out of them.
class WbCanvasItem : public QGraphicsObject {
    Q_OBJECT

public:
    enum ToolMode { Pen = 0, Rubber = 1 };
    static constexpr int rubberWidth = 30;

    WbCanvasItem(const QSizeF &size, QGraphicsItem *parent = nullptr);
    ~WbCanvasItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

    void setPenWidth(int width);
    void setToolMode(int mode);
    int toolMode() const { return tool; }
    // Deletes every finished stroke.
    void clear();

    void drawPress(int id, const QPointF &pos);
    void drawMove(int id, const QPointF &last, const QPointF &pos);
    void drawRelease(int id, const QPointF &pos);

    QList<WbLineVector *> strokeItems() const;
    WbTempCanvasLayer *layer() const { return tempLayer; }

    // The round-capped outline of the straight piece from p1 to p2; a dot
    // where the two coincide.
    static QPainterPath segmentStroke(const QPointF &p1, const QPointF &p2, int width);

private:
    void eraseSegment(const QPointF &p1, const QPointF &p2, int width);
    void finishStroke(WbStroke *stroke);

    QSizeF size;
    int penWidth = 0;
    int tool = Pen;
    WbTempCanvasLayer *tempLayer;
    QMap<int, WbStroke *> strokes;
};
