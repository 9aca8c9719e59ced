/*
 * Opens a second X connection with its own window and tallies the events the server sends there.
 * The constructor maps the window and waits for word of it, takeKeyboard() asks for the focus and
 * waits for a new focus event, and the two counters report key events. All of them learn the
 * server's answers through readEvents(), which fills the shared Connection, so events lie unread
 * until one of these calls drains them.
 */
#include "OtherClient.h"

#include <QHash>

#include <chrono>
#include <thread>

// Xlib's macros (None, Bool, KeyPress) clash with Qt's names: included last.
#include <X11/Xlib.h>

namespace {

// How long the server may take to map the window or hand it the keyboard.
constexpr auto kServerAnswers = std::chrono::seconds(20);

} // namespace

struct OtherClient::Connection {
    Display *display = nullptr;
    Window window = 0;
    bool mapped = false;
    int focusIns = 0;
    QHash<unsigned int, int> presses;
    QHash<unsigned int, int> releases;
};

OtherClient::OtherClient(const QByteArray &display) : x(new Connection)
{
    // A null name makes Xlib read DISPLAY, so an empty argument means the display this process
    // already uses.
    x->display = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    if (!x->display)
        return;
    // Away from the program's windows, which sit at the screen's top left.
    x->window = XCreateSimpleWindow(x->display, DefaultRootWindow(x->display), 1000, 800, 200, 150,
                                    0, 0, 0);
    // Selected before mapping: otherwise the MapNotify would not be reported and the wait below
    // would run its full time.
    XSelectInput(x->display, x->window,
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapWindow(x->display, x->window);
    XSync(x->display, False);
    const auto end = std::chrono::steady_clock::now() + kServerAnswers;
    while (!x->mapped && std::chrono::steady_clock::now() < end) {
        readEvents();
        if (!x->mapped)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

OtherClient::~OtherClient()
{
    if (!x->display)
        return;
    XDestroyWindow(x->display, x->window);
    XSync(x->display, False);
    XCloseDisplay(x->display);
}

bool OtherClient::isOpen() const
{
    return x->display && x->mapped;
}

bool OtherClient::takeKeyboard()
{
    // Setting the focus to a window that is not viewable is an X error, which by default ends the
    // program.
    if (!isOpen())
        return false;
    // The count only grows, so success needs a FocusIn read from here on: with 2 counted before,
    // the third one ends the wait.
    const int before = x->focusIns;
    XSetInputFocus(x->display, x->window, RevertToParent, CurrentTime);
    XSync(x->display, False);
    const auto end = std::chrono::steady_clock::now() + kServerAnswers;
    for (;;) {
        readEvents();
        if (x->focusIns > before)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int OtherClient::pressesOf(unsigned int keyCode)
{
    readEvents();
    // A key code not seen yet gives 0.
    return x->presses.value(keyCode);
}

int OtherClient::releasesOf(unsigned int keyCode)
{
    readEvents();
    return x->releases.value(keyCode);
}

void OtherClient::readEvents()
{
    if (!x->display)
        return;
    // The round trip sends buffered requests and brings in what the server produced before
    // answering, so the counts are current.
    XSync(x->display, False);
    while (XPending(x->display) > 0) {
        XEvent event;
        XNextEvent(x->display, &event);
        switch (event.type) {
        case MapNotify:
            x->mapped = true;
            break;
        case FocusIn:
            // The keyboard itself, not the pointer's window while it is
            // elsewhere.
            if (event.xfocus.detail != NotifyPointer)
                ++x->focusIns;
            break;
        case KeyPress:
            ++x->presses[event.xkey.keycode];
            break;
        case KeyRelease:
            ++x->releases[event.xkey.keycode];
            break;
        default:
            break;
        }
    }
}
