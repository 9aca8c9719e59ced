#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Real keys sent through the X server (XTest) and the keyboard moved from
// window to window, as a person switching programs moves it, played by a
// script on a thread of its own over a connection of its own to the X
// server the program's windows are on, while the program's event loop runs.
// The script can hold up the program's GUI thread, so that the server
// delivers focus changes and keys while the program handles none of them, as
// on a loaded station. Every step waits until the server has handled it.
class KeyboardMoves {
public:
    // The X server Qt took the program's windows to, by the name it opened.
    static QByteArray programsDisplay();

    explicit KeyboardMoves(const QByteArray &display);
    // Waits for the script, lets the GUI thread go on and puts back the
    // repeat delay and interval.
    ~KeyboardMoves();
    KeyboardMoves(const KeyboardMoves &) = delete;
    KeyboardMoves &operator=(const KeyboardMoves &) = delete;

    // False when there is no such X server or it has no XTest extension.
    bool isOpen() const;
    // How the server repeats a key held down: the first repeat delayMs
    // after the press, then one every intervalMs. Before the play.
    bool setRepeat(int delayMs, int intervalMs);
    // The X key code of the key named by its X key symbol ("5", "space",
    // "Return"), 0 when there is none.
    unsigned int keyCode(const QString &symbol) const;

    // Plays the script on its thread and returns at once.
    void play(std::function<void(KeyboardMoves &)> script);
    // True once the script has ended (or there was none).
    bool played() const { return done; }

    // The script's steps, on its thread.
    void press(const QString &symbol);
    void release(const QString &symbol);
    // Gives the keyboard to the window.
    void focus(unsigned long window);
    // Gives the keyboard to the window and presses the key with it, in one
    // go: the press reaches the server right after the focus change.
    void focusAndPress(unsigned long window, const QString &symbol);
    // Lets ms pass: a key down meanwhile repeats at the server's rate.
    void hold(int ms);
    // Waits until until holds, at most atMostMs; false if it never did.
    bool waitUntil(const std::function<bool()> &until, int atMostMs = 20000);
    // Holds up the program's GUI thread: it handles no event until
    // letProgramGoOn or the script's end. True once the thread is held.
    bool holdUpProgram();
    void letProgramGoOn();
    // How many hold-ups the GUI thread has come out of.
    int holdUpsEnded() const;
    // Why the script could not play its row's case; the first reason stays.
    void notPlayed(const QString &why);
    QString whyNotPlayed() const;
    // True when the GUI thread was held up for the script longer than any
    // script holds it: it was let go by itself.
    bool holdUpOverran() const;

private:
    struct Connection;
    struct HoldUp;

    void playScript(std::function<void(KeyboardMoves &)> script);
    void sync();

    std::unique_ptr<Connection> x;
    std::shared_ptr<HoldUp> holdUp;
    std::thread player;
    std::atomic<bool> done{true};
    mutable std::mutex reasonLock;
    QString reason;
};
