#pragma once

// The X server's key repeat as a test sets it on its own connection, put
// back as it was before the connection closes: the server outlives the
// test's keyboard, and the next one expects the rate it found.
// Include after Xlib's headers (XKBlib.h).
class RepeatRate {
public:
    bool set(Display *display, int delayMs, int intervalMs)
    {
        if (!changed && !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &oldDelay, &oldInterval))
            return false;
        changed = true;
        const bool done =
            XkbSetAutoRepeatRate(display, XkbUseCoreKbd, unsigned(delayMs), unsigned(intervalMs));
        XSync(display, False);
        return done;
    }

    void restore(Display *display)
    {
        if (changed)
            XkbSetAutoRepeatRate(display, XkbUseCoreKbd, oldDelay, oldInterval);
        changed = false;
    }

private:
    bool changed = false;
    unsigned int oldDelay = 0;
    unsigned int oldInterval = 0;
};
