/*
 * Works out where dialogs, preview images and pictures go, from sizes alone and without touching a
 * widget. Each function settles the size first and then centres it by halving the room left over.
 */
#include "nControls/DialogGeometry.h"

#include <algorithm>

namespace {
const int overlaySideRoom = 80; // 40 pixels left and right of the page
const int overlayBottomRoom = 40;
const int shadowMargin = 10;
} // namespace

OverlayPlacement overlayPlacement(const QSize &cover, const QSize &page, int titleHeight,
                                  bool fullWidth, bool fullHeight)
{
    // A 1000 x 700 cover with a 40-pixel title leaves 920 x 620 for the page. A 600 x 400 page
    // fits, so it keeps its size, and its title starts at left 200, top (700 - 400 - 40) / 2 =
    // 130.
    const int availableWidth = cover.width() - overlaySideRoom;
    const int availableHeight = cover.height() - overlayBottomRoom - titleHeight;
    int w = page.width();
    int h = page.height();
    if (w > availableWidth || fullWidth)
        w = availableWidth;
    if (h > availableHeight || fullHeight)
        h = availableHeight;
    const int left = (cover.width() - w) / 2;
    const int top = (cover.height() - h - titleHeight) / 2;
    return {QRect(left, top, w, titleHeight), QSize(w, h)};
}

QRect windowModeGeometry(const QSize &available, const QSize &page, int titleHeight)
{
    const int margins = 2 * shadowMargin;
    const int left = (available.width() - page.width() - margins) / 2;
    const int top = (available.height() - page.height() - titleHeight - margins) / 2;
    return QRect(left, top, page.width() + margins, page.height() + titleHeight + margins);
}

QRect previewImageRect(const QSize &dialog, const QSize &image, int margin, bool keepSize)
{
    const QSize room(dialog.width() - 2 * margin, dialog.height() - 2 * margin);
    // An empty image has no ratio to scale by, so it gets an empty rectangle at the dialog's
    // middle.
    if (image.isEmpty())
        return QRect(QPoint(dialog.width() / 2, dialog.height() / 2), QSize(0, 0));
    QSize shown = image;
    const bool fits = image.width() <= room.width() && image.height() <= room.height();
    // Without keepSize a small image is enlarged as well. In an 800 x 600 dialog with margin 50
    // the room is 700 x 500, so a 1400 x 500 image becomes 700 x 250 at (50, 175).
    if (!(keepSize && fits))
        shown = image.scaled(room, Qt::KeepAspectRatio);
    return QRect(
        QPoint((dialog.width() - shown.width()) / 2, (dialog.height() - shown.height()) / 2),
        shown);
}

bool pictureTransform(int mode, const QSize &frame, const QSize &picture, double scale,
                      QTransform *transform)
{
    QTransform t;
    switch (mode) {
    case 0: // fixed size
    case 3: // size to picture: the frame was sized to fit it
        t.scale(scale, scale);
        break;
    case 1: // fixed size, centred
        // The translation is set before the scale, so that the offset counts in frame pixels and
        // is not scaled itself.
        t.translate((frame.width() - picture.width() * scale) / 2,
                    (frame.height() - picture.height() * scale) / 2);
        t.scale(scale, scale);
        break;
    case 2: { // zoom to fit, centred
        // Prevents a division by zero below. On false the caller's transform is left untouched.
        if (picture.isEmpty())
            return false;
        // The smaller ratio lets both sides fit; the other side keeps equal gaps.
        const double fit = std::min(double(frame.width()) / picture.width(),
                                    double(frame.height()) / picture.height());
        t.translate((frame.width() - picture.width() * fit) / 2,
                    (frame.height() - picture.height() * fit) / 2);
        t.scale(fit, fit);
        break;
    }
    default:
        return false;
    }
    *transform = t;
    return true;
}
