#pragma once

#include <QString>

#include <memory>

// Real key events through the X server's XTest extension, on a connection of
// their own to the server the program shows its windows on. Each event
// waits its delay in the server after the event before, so the time stamps
// the widgets get carry the gaps written here however slow the machine.
class XTestKeyboard {
public:
    XTestKeyboard();
    // Puts back the repeat delay and interval it changed.
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    // False when there is no X server or it has no XTest extension.
    bool isOpen() const;
    // How the server repeats a key held down: the first repeat delayMs after
    // the press, then one every intervalMs.
    bool setRepeat(int delayMs, int intervalMs);
    // A press or release of the key named by its X key symbol ("0", "S",
    // "Return", "Shift_L"), afterMs after the event before; only queued.
    bool press(const QString &keySymbol, int afterMs);
    bool release(const QString &keySymbol, int afterMs);
    // Sends every queued event and waits until the server has handled the
    // last. The calling thread (Qt's GUI thread) is blocked meanwhile, so Qt
    // finds all the events queued at once, as on a busy station.
    void sendAll();

private:
    struct Connection;
    std::unique_ptr<Connection> x;
};
