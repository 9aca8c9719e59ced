#include "subjects/KeyboardRepeat.h"

#include <QGuiApplication>
#include <QX11Info>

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

// The flag belongs to the connection that asks: it must be Qt's own, the one
// its key events come on. The server answers whether it supports the flag
// and what the flag now is.
bool KeyboardRepeat::makeDetectable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // The display Qt's platform plugin opened, whose connection brings the
    // key events.
    Display *display = QX11Info::display();
    if (!display)
        return false;
    Bool supported = False;
    const Bool detectable = XkbSetDetectableAutoRepeat(display, True, &supported);
    return supported && detectable;
}

bool KeyboardRepeat::keysDown(std::bitset<256> &down)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    Display *display = repeatDisplay();
    if (!display)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    down.reset();
    for (std::size_t code = 0; code < down.size(); ++code)
        down.set(code, keys[code / 8] & (1 << (code % 8)));
    return true;
}
