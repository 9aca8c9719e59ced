/*
 * Scales a report image to fit the printable area: 400x200 in 200x200 becomes 200x100, and an
 * empty size or area gives a null rectangle.
 */
#include "transfer/PrintPlacement.h"

QRect printPlacement(const QSize &imageSize, const QRect &printableArea)
{
    if (imageSize.isEmpty() || printableArea.isEmpty())
        return QRect();
    const QSize scaled = imageSize.scaled(printableArea.size(), Qt::KeepAspectRatio);
    return QRect(printableArea.topLeft(), scaled);
}
