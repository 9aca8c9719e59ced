#pragma once

#include <QString>

class QFont;
class QPainterPath;
class QRectF;

// Texts placed as glyph outlines in painter paths, so a report block or a
// chart can be scaled, filled and printed as one shape. The point given to
// the path is the start of the baseline, put at the bottom of the font's full
// height (ascent plus descent).
void addPathTextTopLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                        const QString &text);
void addPathTextLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                     const QString &text);
void addPathTextCenter(QPainterPath &path, const QRectF &rect, const QFont &font,
                       const QString &text);
void addPathTextRight(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text);
// 3 units above addPathTextCenter; used by the audiogram and its legend.
void addPathTextCenterRaised(QPainterPath &path, const QRectF &rect, const QFont &font,
                             const QString &text);
// One line per line feed, each 1/n of the rectangle's height below the last.
void addPathTextLines(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text);

// Breaks every line so that it fits the width, between characters. Below the
// width of one character plus the ellipsis each piece takes one character, so
// the function always ends.
QString wrapTextToWidth(const QString &text, const QFont &font, int width);
