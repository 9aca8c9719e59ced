#pragma once

#include <QPointF>

class QFont;
class QPainterPath;
class QSizeF;

// Adds the mark of one audiogram point (by row, ear, masking and response,
// with the no-response arrow) to the path. Size and centre are rounded to
// whole pixels first, so marks look the same wherever they are drawn.
void audiogramSymbolPath(QPainterPath *path, double size, double x, double y, int row, bool isLeft,
                         bool masked, bool response);

// Adds the legend table of one ear (the key of every mark) to the three
// paths and returns its size. compact leaves out the no-response row.
void audiogramLegendPath(QSizeF *size, bool isLeft, bool compact, QPainterPath *gridPath,
                         QPainterPath *textPath, QPainterPath *markPath, QPointF origin, int width,
                         const QFont &font);
