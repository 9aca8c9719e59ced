#include "subjects/HeldKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>

#include <xcb/xcb.h>

namespace {

// Key events Qt never hands to a window (a shortcut took them, a window a
// dialog blocks) leave their record behind: the oldest give way.
constexpr std::size_t kComingKept = 256;

// The bit the X server sets in an event's type when another client sent it.
constexpr quint8 kSentByClient = 0x80;

// The server tells the keys down from key code 8 on, the first 8 being none.
constexpr std::size_t kFirstKeyCode = 8;

// Asks the X server, on Qt's connection, to tell the window the keys down
// each time the keyboard comes to it, beside what Qt asked for the window.
// A request on Qt's connection reaches the server before any later one of
// Qt's, such as the map that shows the window.
void askForKeysDown(xcb_window_t window)
{
    xcb_connection_t *connection = QX11Info::connection();
    if (!connection || window == XCB_NONE)
        return;
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    if (!attributes)
        return;
    const quint32 asked = attributes->your_event_mask;
    std::free(attributes);
    if (asked & XCB_EVENT_MASK_KEYMAP_STATE)
        return;
    const quint32 mask = asked | XCB_EVENT_MASK_KEYMAP_STATE;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

// The desktop stands for the screen's root window, which is not the
// program's.
void askForKeysDown(QWindow *window)
{
    if (window->handle() && window->type() != Qt::Desktop)
        askForKeysDown(xcb_window_t(window->winId()));
}

} // namespace

HeldKeys::HeldKeys(QObject *parent) : QObject(parent)
{
    granted = KeyboardRepeat::makeDetectable();
    if (!granted)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
    // Windows shown before; the others ask when they are shown.
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows)
        askForKeysDown(window);
}

// The application owns it: a later application makes its own.
HeldKeys *HeldKeys::instance()
{
    static QPointer<HeldKeys> held;
    if (!held && qGuiApp)
        held = new HeldKeys(qGuiApp);
    return held;
}

KeyPressKind HeldKeys::kindOf(const QKeyEvent *event)
{
    const HeldKeys *held = instance();
    if (!held || !held->haveCurrent || !held->matches(held->current, event))
        return KeyPressKind::Unknown;
    return held->current.kind;
}

bool HeldKeys::isRepeat(const QKeyEvent *event)
{
    const KeyPressKind kind = kindOf(event);
    return kind == KeyPressKind::Unknown ? event->isAutoRepeat() : kind == KeyPressKind::Repeated;
}

// Every event of the X server passes here before Qt handles it, in the
// server's order; Qt hands the key events out later, after the rest of what
// it read.
bool HeldKeys::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & ~kSentByClient;
    const bool sentByClient = event->response_type & kSentByClient;
    // An error is no event of the server's stream.
    if (type == 0)
        return false;
    // The keys down come right after the focus change they belong to.
    if (focusedUntold && (type != XCB_KEYMAP_NOTIFY || sentByClient))
        keysDownUntold();
    focusedUntold = 0;
    switch (type) {
    case XCB_FOCUS_IN:
        if (!sentByClient)
            focusedUntold = reinterpret_cast<const xcb_focus_in_event_t *>(event)->event;
        break;
    case XCB_KEYMAP_NOTIFY:
        if (!sentByClient)
            keysDownTold(reinterpret_cast<const xcb_keymap_notify_event_t *>(event));
        break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        keyEvent(reinterpret_cast<const xcb_key_press_event_t *>(event), type == XCB_KEY_PRESS,
                 sentByClient);
        break;
    default:
        break;
    }
    return false;
}

void HeldKeys::keyEvent(const xcb_key_press_event_t *key, bool press, bool sentByClient)
{
    Sent sent;
    sent.press = press;
    sent.keyCode = key->detail;
    sent.stamp = key->time;
    if (!sentByClient) {
        if (press)
            sent.kind = down.test(key->detail) ? KeyPressKind::Repeated : KeyPressKind::Pressed;
        down.set(key->detail, press);
    }
    if (coming.size() >= kComingKept)
        coming.pop_front();
    coming.push_back(sent);
}

// The keys down as the keyboard came to a window of the program are exactly
// the server's: a key let go in another program's window is up, and one
// still down sends only repeats, wherever it was pressed.
void HeldKeys::keysDownTold(const xcb_keymap_notify_event_t *keymap)
{
    down.reset();
    for (std::size_t code = kFirstKeyCode; code < down.size(); ++code)
        down.set(code, keymap->keys[code / 8 - 1] & (1u << (code % 8)));
}

// The keyboard came to a window without the keys down: its request was
// lost. Which keys are down is unknown, and a held key's repeat taken for a
// press would type a character more or press a button: every key counts as
// held until its release. The window asks again for the next time.
void HeldKeys::keysDownUntold()
{
    down.set();
    askForKeysDown(xcb_window_t(focusedUntold));
}

// A key event from the windowing system comes to its window first, then to
// the widgets: the window's is the moment Qt hands out the next key event.
// A window is shown before it is mapped, and Qt may have rewritten what it
// asked the server for since (setting its flags): it asks for the keys down
// then.
bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::Show)
        askForKeysDown(static_cast<QWindow *>(watched));
    else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
             && event->spontaneous())
        delivered(static_cast<const QKeyEvent *>(event));
    return false;
}

bool HeldKeys::matches(const Sent &sent, const QKeyEvent *event) const
{
    return sent.press == (event->type() == QEvent::KeyPress)
           && sent.keyCode == event->nativeScanCode()
           && sent.stamp == quint32(event->timestamp());
}

// The first record that matches is the event's: those before it never
// reached a window. A key event no record matches (made by the program or
// a test) leaves the records for the events to come.
void HeldKeys::delivered(const QKeyEvent *event)
{
    haveCurrent = false;
    for (auto it = coming.begin(); it != coming.end(); ++it) {
        if (matches(*it, event)) {
            current = *it;
            haveCurrent = true;
            coming.erase(coming.begin(), it + 1);
            return;
        }
    }
}
