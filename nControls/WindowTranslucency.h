#pragma once

class QRect;
class QRegion;

// Whether windows with a translucent background are composed by the display.
// An X server without a compositing manager draws their transparent pixels
// black, so frameless windows then clip themselves to their panel instead.
bool translucentWindowsSupported();

// The region of a rectangle with rounded corners, for window masks.
QRegion roundedRegion(const QRect &rect, int radius);
