#pragma once

#include <QRect>
#include <QSize>

// Where a report image lands on a printed page: the largest size with the
// image's aspect ratio that fits the printable area, at its top-left corner.
// The spare room lies to the right of it or below it.
QRect printPlacement(const QSize &imageSize, const QRect &printableArea);
