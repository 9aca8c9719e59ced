#include "subjects/KeyboardRepeat.h"

#include <QGuiApplication>
#include <QX11Info>

// Xlib's macros (None, Bool, KeyPress) clash with Qt's names: included last.
#include <X11/XKBlib.h>

namespace {

// The display Qt's platform plugin opened: the one the station's windows
// are on, whether DISPLAY or -display named it.
Display *stationDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return QX11Info::display();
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
    Display *display = stationDisplay();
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
    Display *display = stationDisplay();
    unsigned int delay = 0;
    unsigned int interval = 0;
    if (!display || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval))
        return kUnknown;
    return int(interval);
}

// The flag belongs to the connection that asks: it must be Qt's own, the one
// its key events come on. The server answers whether it supports the flag
// and what the flag now is.
bool KeyboardRepeat::makeDetectable()
{
    Display *display = stationDisplay();
    if (!display)
        return false;
    Bool supported = False;
    const Bool detectable = XkbSetDetectableAutoRepeat(display, True, &supported);
    return supported && detectable;
}
