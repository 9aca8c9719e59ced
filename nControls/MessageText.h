#pragma once

#include <QString>

class QFont;
class QSize;

// Lays a message out in an area: lines break at word boundaries, or inside a
// word that alone is wider than the area (paths, SQL). When the lines do not
// all fit, the last line that fits ends with an ellipsis and *elided is set,
// so the caller can offer the whole text elsewhere. Lines are joined with
// line feeds.
QString fitMessageText(const QString &text, const QFont &font, const QSize &area,
                       bool *elided = nullptr);

// The height the whole message needs when laid out by fitMessageText in the
// given width.
int messageTextHeight(const QString &text, const QFont &font, int width);
