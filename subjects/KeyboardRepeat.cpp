#include "subjects/KeyboardRepeat.h"

#include <QGuiApplication>

// Xlib's macros (None, Bool, KeyPress) clash with Qt's names: included last.
#include <X11/XKBlib.h>

namespace {

// A connection of its own to the X server Qt uses. It is never closed: at
// exit the server may be gone, and Xlib ends the program on a dead link.
Display *repeatDisplay()
{
    static Display *const display = XOpenDisplay(nullptr);
    return display;
}

bool keyRepeats(const XkbControlsRec &controls, quint32 keyCode)
{
    if (keyCode == 0 || keyCode >= quint32(XkbPerKeyBitArraySize * 8))
        return true;
    return controls.per_key_repeat[keyCode / 8] & (1u << (keyCode % 8));
}

} // namespace

int KeyboardRepeat::delayMs(quint32 nativeScanCode)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return kUnknown;
    Display *display = repeatDisplay();
    if (!display)
        return kUnknown;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return kUnknown;
    int delay = kUnknown;
    // The setting may change while the station runs (xset r rate): asked
    // each time.
    if (XkbGetControls(display, XkbAllControlsMask, keyboard) == Success && keyboard->ctrls) {
        const XkbControlsRec &controls = *keyboard->ctrls;
        const bool repeating = controls.enabled_ctrls & XkbRepeatKeysMask;
        delay = repeating && keyRepeats(controls, nativeScanCode) ? int(controls.repeat_delay)
                                                                  : 0;
    }
    XkbFreeKeyboard(keyboard, XkbAllComponentsMask, True);
    return delay;
}

int KeyboardRepeat::intervalMs()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return kUnknown;
    Display *display = repeatDisplay();
    unsigned int delay = 0;
    unsigned int interval = 0;
    if (!display || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval))
        return kUnknown;
    return int(interval);
}
