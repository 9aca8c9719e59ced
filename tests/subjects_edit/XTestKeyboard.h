#pragma once

#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <thread>

// Real key events through the X server, played from a thread of its own on
// a connection of its own while the program's event loop runs, as a
// keyboard or scanner types into a live station. Events are queued first
// and then played in order: XTest events wait their delay in the server
// after the event before, so the time stamps the widgets get carry the gaps
// written here however slow the machine; the server can be held up in the
// middle, and key events can be sent with a time stamp of the test's own.
class XTestKeyboard {
public:
    XTestKeyboard();
    // Waits for the player and puts back the repeat delay and interval.
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    // False when there is no X server or it has no XTest extension.
    bool isOpen() const;
    // How the server repeats a key held down: the first repeat delayMs after
    // the press, then one every intervalMs.
    bool setRepeat(int delayMs, int intervalMs);

    // A press or release of the key named by its X key symbol ("0", "S",
    // "Return", "Shift_L"), afterMs after the event before.
    bool press(const QString &keySymbol, int afterMs);
    bool release(const QString &keySymbol, int afterMs);
    // Once the events before are handled, lets ms pass on the player's
    // clock: a key down meanwhile repeats at the server's rate. With until
    // given, waits on until it holds, atMostMs longer. In a hold-up, the
    // server first goes on when its time is up and handles what it kept.
    void wait(int ms, std::function<bool()> until = {}, int atMostMs = 0);
    // Once the events before are handled, stops the X server's process
    // server for ms: every event queued after this reaches the server while
    // it is stopped, and it handles them all together when it goes on.
    // Starved, the server is then kept short of processor time as a loaded
    // machine keeps it: right after it goes on, kStarvedTimes times 100 us
    // running and 30 ms stopped. With handOverMs, it hands what it kept over
    // in slivers instead: each key press handOverMs after the event before.
    // A process of its own session lets the server go on when its time is
    // up, however slowly this program runs meanwhile.
    void holdUpServer(pid_t server, int ms, bool starved = false, int handOverMs = 0);
    static constexpr int kStarvedTimes = 8;
    // A key event the player makes itself and sends to the focused window,
    // stamped atMs after (before, when negative) the server's time when the
    // play began, or with no stamp (0); shifted adds Shift to its state.
    bool sendStamped(const QString &keySymbol, bool down, bool shifted, int atMs);
    bool sendUnstamped(const QString &keySymbol, bool down, bool shifted);

    // Plays every event queued so far and returns at once.
    void play();
    // True once the play has ended and the server has handled every event.
    bool played() const;

private:
    enum class Kind { Key, Wait, HoldUp, Stamped, Unstamped };
    struct Step {
        Kind kind = Kind::Key;
        unsigned int keyCode = 0;
        bool down = false;
        bool shifted = false;
        int ms = 0;
        pid_t server = 0;
        bool starved = false;
        int handOverMs = 0;
        std::function<bool()> until;
        int atMostMs = 0;
    };
    struct Connection;

    bool queueKey(Kind kind, const QString &keySymbol, bool down, bool shifted, int ms);
    void playSteps(QVector<Step> steps);
    void join();

    std::unique_ptr<Connection> x;
    QVector<Step> queued;
    std::thread player;
    std::atomic<bool> done{true};
};
