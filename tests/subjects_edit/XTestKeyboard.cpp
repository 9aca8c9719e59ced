#include "XTestKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct XTestKeyboard::Connection {
    Display *display = nullptr;
    bool repeatChanged = false;
    unsigned int oldDelay = 0;
    unsigned int oldInterval = 0;
};

XTestKeyboard::XTestKeyboard() : x(new Connection)
{
    x->display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (x->display && !XTestQueryExtension(x->display, &event, &error, &major, &minor)) {
        XCloseDisplay(x->display);
        x->display = nullptr;
    }
}

XTestKeyboard::~XTestKeyboard()
{
    if (!x->display)
        return;
    if (x->repeatChanged)
        XkbSetAutoRepeatRate(x->display, XkbUseCoreKbd, x->oldDelay, x->oldInterval);
    XSync(x->display, False);
    XCloseDisplay(x->display);
}

bool XTestKeyboard::isOpen() const
{
    return x->display != nullptr;
}

bool XTestKeyboard::setRepeat(int delayMs, int intervalMs)
{
    if (!x->display)
        return false;
    if (!x->repeatChanged
        && !XkbGetAutoRepeatRate(x->display, XkbUseCoreKbd, &x->oldDelay, &x->oldInterval))
        return false;
    x->repeatChanged = true;
    const bool set = XkbSetAutoRepeatRate(x->display, XkbUseCoreKbd, unsigned(delayMs),
                                          unsigned(intervalMs));
    XSync(x->display, False);
    return set;
}

static bool fakeKey(Display *display, const QString &keySymbol, bool down, int afterMs)
{
    if (!display)
        return false;
    const KeySym symbol = XStringToKeysym(keySymbol.toLatin1().constData());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    return code != 0
           && XTestFakeKeyEvent(display, code, down ? True : False, (unsigned long)afterMs);
}

bool XTestKeyboard::press(const QString &keySymbol, int afterMs)
{
    return fakeKey(x->display, keySymbol, true, afterMs);
}

bool XTestKeyboard::release(const QString &keySymbol, int afterMs)
{
    return fakeKey(x->display, keySymbol, false, afterMs);
}

void XTestKeyboard::sendAll()
{
    if (x->display)
        XSync(x->display, False);
}
