#pragma once

#include <QRect>
#include <QSize>
#include <QTransform>

// Placement rules of the shared dialogs, kept apart from the widgets so they
// can be checked with plain numbers.

// A page under its title bar, centred over a cover of the given size. The
// page is shrunk to the cover less 80 x (40 + title height), or stretched to
// that size by the fill flags; otherwise it keeps its size.
struct OverlayPlacement {
    QRect title;
    QSize page;
};
OverlayPlacement overlayPlacement(const QSize &cover, const QSize &page, int titleHeight,
                                  bool fullWidth, bool fullHeight);

// The window of a dialog without main window: the page plus the title bar
// plus a 10-pixel shadow margin, centred in the available screen area
// (relative to that area's origin; may be negative for a large page).
QRect windowModeGeometry(const QSize &available, const QSize &page, int titleHeight);

// Where the preview paints its image: scaled into the dialog less the margin
// on every side, keeping the aspect ratio, unless keepSize is set and the
// image fits as it is; centred.
QRect previewImageRect(const QSize &dialog, const QSize &image, int margin, bool keepSize);

// How the picture box maps picture coordinates into the frame for a
// placement mode; false for a mode that draws no picture.
bool pictureTransform(int mode, const QSize &frame, const QSize &picture, double scale,
                      QTransform *transform);
