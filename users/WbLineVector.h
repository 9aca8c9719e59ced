#pragma once

#include <QGraphicsObject>
#include <QPainterPath>

// One finished stroke: its filled outline, in canvas coordinates. The rubber
// cuts areas out of it.
class WbLineVector : public QGraphicsObject {
    Q_OBJECT

public:
    // The canvas finds its stroke items by this type.
    enum { Type = UserType + 10 };

    explicit WbLineVector(QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

    void setPenWidth(int width);
    void setPath(const QPainterPath &outline);
    const QPainterPath &outline() const { return path; }
    // Removes the area from the stroke; area is in scene coordinates unless
    // alreadyLocal.
    void subtractPath(const QPainterPath &area, bool alreadyLocal);
    void eraseSegment(const QPointF &p1, const QPointF &p2, int width);

private:
    QPainterPath path;
    int penWidth = 0;
};
