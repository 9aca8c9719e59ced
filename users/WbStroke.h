#pragma once

#include <QPainterPath>
#include <QRectF>

// The stroke in progress of one pointer: the newest piece, every piece so
// far, and the area to repaint after the newest one.
struct WbStroke {
    QPainterPath segment;
    QPainterPath path;
    QRectF dirtyRect;
};
