#include "subjects/HeldKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <xcb/xcb.h>

namespace {

// Key events Qt never hands to a window (a shortcut took them, a window a
// dialog blocks) leave their record behind: the oldest give way.
constexpr std::size_t kComingKept = 256;

// The bit the X server sets in an event's type when another client sent it.
constexpr quint8 kSentByClient = 0x80;

} // namespace

HeldKeys::HeldKeys(QObject *parent) : QObject(parent)
{
    granted = KeyboardRepeat::makeDetectable();
    if (!granted)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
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
    if (type == XCB_FOCUS_IN)
        forgetKeysLetGo();
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    Sent sent;
    sent.press = type == XCB_KEY_PRESS;
    sent.keyCode = key->detail;
    sent.stamp = key->time;
    if (!(event->response_type & kSentByClient)) {
        if (sent.press)
            sent.kind = down.test(key->detail) ? KeyPressKind::Repeated : KeyPressKind::Pressed;
        down.set(key->detail, sent.press);
    }
    if (coming.size() >= kComingKept)
        coming.pop_front();
    coming.push_back(sent);
    return false;
}

// A key let go while the keyboard was with another window (a dialog closed
// by the press, another program) sent its release there: once a window of
// the station has it again, a key the server no longer has down is up. A
// key still down stays so: its repeats may follow.
void HeldKeys::forgetKeysLetGo()
{
    std::bitset<256> now;
    if (down.any() && KeyboardRepeat::keysDown(now))
        down &= now;
}

// A key event from the windowing system comes to its window first, then to
// the widgets: the window's is the moment Qt hands out the next key event.
bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && event->spontaneous() && watched->isWindowType())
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
