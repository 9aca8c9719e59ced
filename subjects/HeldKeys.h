#pragma once

#include "subjects/KeyboardRepeat.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <bitset>
#include <deque>

class QKeyEvent;
struct xcb_key_press_event_t;
struct xcb_keymap_notify_event_t;

// Which key presses of the program are a held key's repeats, by the X
// server's word. Once the server sends repeats apart (detectable
// auto-repeat), a press of a key still down is its repeat and a press after
// the key's release never is, whatever the time stamps say. Qt then no
// longer flags repeats itself: it flags a repeat when it finds a key's
// release and its next press at one time stamp, which with the flag on only
// a real press handed over at its release's stamp shows. So every part of
// the station that asks whether a press is a repeat asks here.
// The server's key events are seen as they come from it, before Qt makes
// key events of them, and matched to the key events Qt hands each window,
// in order, by key code, kind and time stamp; a key event another program
// sent (XSendEvent) carries no word of the server.
// While the keyboard is with another program, keys go down and up there
// unseen. Every window of the program asks the server, on Qt's own
// connection, for the keys down whenever the keyboard comes to it: the
// server sends them right after the focus change, in order with the key
// events, so they are the keys down at that point however late the station
// gets round to them. A key still down then is held: by the server's word
// it sends only repeats from there on, also when it was pressed in another
// program's window. Should a focus change come without them (Qt rewrote a
// shown window's request), every key counts as held until its release: a
// press may be lost, but no repeat types or confirms as a press.
class HeldKeys : public QObject, public QAbstractNativeEventFilter {
public:
    // The program's one watcher, made on first use while a QGuiApplication
    // runs (nullptr otherwise): it asks the X server to send repeats apart
    // and watches keys only when the server granted it.
    static HeldKeys *instance();
    // What the X server told of the key press being delivered.
    static KeyPressKind kindOf(const QKeyEvent *event);
    // Whether the press is a held key's repeat: by the X server's word where
    // it gives one, by Qt's flag elsewhere.
    static bool isRepeat(const QKeyEvent *event);

    // Whether the X server sends repeats apart for this program.
    bool detectable() const { return granted; }

    HeldKeys(const HeldKeys &) = delete;
    HeldKeys &operator=(const HeldKeys &) = delete;

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One key event as the X server sent it.
    struct Sent {
        bool press = false;
        quint32 keyCode = 0;
        quint32 stamp = 0;
        KeyPressKind kind = KeyPressKind::Unknown;
    };

    explicit HeldKeys(QObject *parent);
    void keyEvent(const xcb_key_press_event_t *key, bool press, bool sentByClient);
    void keysDownTold(const xcb_keymap_notify_event_t *keymap);
    void keysDownUntold();
    bool matches(const Sent &sent, const QKeyEvent *event) const;
    void delivered(const QKeyEvent *event);

    bool granted = false;
    // X key codes are 8 bits.
    std::bitset<256> down;
    // The window the keyboard just came to, until the server has told the
    // keys down (0: none awaited).
    quint32 focusedUntold = 0;
    // Sent by the server, not yet handed to a window.
    std::deque<Sent> coming;
    // The key event Qt is handing out now.
    Sent current;
    bool haveCurrent = false;
};
