/*
 * Plays key presses and focus changes through a second X connection from a script thread, while
 * the GUI thread keeps running or is deliberately blocked. play starts playScript, whose script
 * calls the step methods; each step sends its requests under the connection's mutex and then
 * syncs. Blocking the GUI thread is a handshake over the shared HoldUp: a queued call parks that
 * thread on a condition variable until the script lets it go or a time limit passes. The repeat
 * rate must be set before play, and the destructor joins the script before it closes the
 * connection.
 */
#include "KeyboardMoves.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QX11Info>

#include <chrono>
#include <condition_variable>

// Xlib's macros (None, Bool, KeyPress) clash with Qt's names: included last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "RepeatRate.h"

namespace {

using Clock = std::chrono::steady_clock;

// No script holds the GUI thread this long: past it the thread goes on by
// itself, so that a script that failed never leaves the program hanging.
constexpr auto kLongestHoldUp = std::chrono::seconds(120);
// How long a script waits for the GUI thread to take up a hold-up.
constexpr auto kHoldUpTaken = std::chrono::seconds(60);

} // namespace

struct KeyboardMoves::Connection {
    Display *display = nullptr;
    // Key codes are asked from both threads.
    std::mutex lock;
    RepeatRate repeat;
};

// Shared with the call the GUI thread runs: it may run after the script's
// end.
struct KeyboardMoves::HoldUp {
    // A normal round goes Idle, Asked (script), Held (GUI thread), LetGo (script), Idle (GUI
    // thread). A request that times out goes from Asked straight to LetGo, and the late call
    // resets it to Idle.
    enum State { Idle, Asked, Held, LetGo };
    std::mutex lock;
    std::condition_variable changed;
    State state = Idle;
    std::atomic<int> ended{0};
    std::atomic<bool> overran{false};
};

QByteArray KeyboardMoves::programsDisplay()
{
    // Null when Qt does not run on X11; the empty name then makes the constructor open the display
    // named by the DISPLAY variable.
    Display *display = QX11Info::display();
    return display ? QByteArray(DisplayString(display)) : QByteArray();
}

KeyboardMoves::KeyboardMoves(const QByteArray &display)
    : x(new Connection), holdUp(std::make_shared<HoldUp>())
{
    x->display = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    int event = 0, error = 0, major = 0, minor = 0;
    // A server without XTest ends up like no server at all, so one null check covers both
    // failures.
    if (x->display && !XTestQueryExtension(x->display, &event, &error, &major, &minor)) {
        XCloseDisplay(x->display);
        x->display = nullptr;
    }
}

KeyboardMoves::~KeyboardMoves()
{
    if (player.joinable())
        player.join();
    letProgramGoOn();
    if (!x->display)
        return;
    x->repeat.restore(x->display);
    XSync(x->display, False);
    XCloseDisplay(x->display);
}

bool KeyboardMoves::isOpen() const
{
    return x->display != nullptr;
}

bool KeyboardMoves::setRepeat(int delayMs, int intervalMs)
{
    if (!x->display)
        return false;
    const std::lock_guard<std::mutex> locked(x->lock);
    return x->repeat.set(x->display, delayMs, intervalMs);
}

unsigned int KeyboardMoves::keyCode(const QString &symbol) const
{
    if (!x->display)
        return 0;
    const KeySym sym = XStringToKeysym(symbol.toLatin1().constData());
    if (sym == NoSymbol)
        return 0;
    const std::lock_guard<std::mutex> locked(x->lock);
    return XKeysymToKeycode(x->display, sym);
}

void KeyboardMoves::play(std::function<void(KeyboardMoves &)> script)
{
    // Assigning to a thread that is still joinable would terminate the program.
    if (player.joinable())
        player.join();
    // Cleared before the thread starts, so played() cannot report the previous script's end.
    done = false;
    player = std::thread(&KeyboardMoves::playScript, this, std::move(script));
}

void KeyboardMoves::playScript(std::function<void(KeyboardMoves &)> script)
{
    if (x->display)
        script(*this);
    else
        notPlayed(QStringLiteral("no connection to the X server"));
    // Comes before done is set: whoever sees played() return true finds the GUI thread no longer
    // held.
    letProgramGoOn();
    done = true;
}

void KeyboardMoves::sync()
{
    const std::lock_guard<std::mutex> locked(x->lock);
    XSync(x->display, False);
}

void KeyboardMoves::press(const QString &symbol)
{
    // Looked up before the lock is taken, because keyCode locks the same non-recursive mutex; sync
    // likewise runs after the block has released it.
    const unsigned int code = keyCode(symbol);
    {
        const std::lock_guard<std::mutex> locked(x->lock);
        XTestFakeKeyEvent(x->display, code, True, 0);
    }
    sync();
}

void KeyboardMoves::release(const QString &symbol)
{
    const unsigned int code = keyCode(symbol);
    {
        const std::lock_guard<std::mutex> locked(x->lock);
        XTestFakeKeyEvent(x->display, code, False, 0);
    }
    sync();
}

void KeyboardMoves::focus(unsigned long window)
{
    {
        const std::lock_guard<std::mutex> locked(x->lock);
        XSetInputFocus(x->display, Window(window), RevertToParent, CurrentTime);
    }
    sync();
}

void KeyboardMoves::focusAndPress(unsigned long window, const QString &symbol)
{
    const unsigned int code = keyCode(symbol);
    {
        // One lock spans both requests, so no request from the other thread gets between them on
        // this connection.
        const std::lock_guard<std::mutex> locked(x->lock);
        XSetInputFocus(x->display, Window(window), RevertToParent, CurrentTime);
        XTestFakeKeyEvent(x->display, code, True, 0);
    }
    sync();
}

void KeyboardMoves::hold(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool KeyboardMoves::waitUntil(const std::function<bool()> &until, int atMostMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(atMostMs);
    // The condition is tested before the clock, so one that already holds succeeds even with
    // atMostMs 0. It runs on the calling thread, about every 2 ms.
    while (!until()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool KeyboardMoves::holdUpProgram()
{
    const std::shared_ptr<HoldUp> h = holdUp;
    std::unique_lock<std::mutex> locked(h->lock);
    if (h->state != HoldUp::Idle)
        return false;
    h->state = HoldUp::Asked;
    QMetaObject::invokeMethod(
        qApp,
        [h] {
            // Blocks until the script's wait below releases the mutex, so Held cannot be set
            // before the script is waiting for it.
            std::unique_lock<std::mutex> held(h->lock);
            if (h->state != HoldUp::Asked) {
                h->state = HoldUp::Idle;
                return;
            }
            h->state = HoldUp::Held;
            h->changed.notify_all();
            if (!h->changed.wait_for(held, kLongestHoldUp,
                                     [&h] { return h->state == HoldUp::LetGo; }))
                h->overran = true;
            h->state = HoldUp::Idle;
            // Counts a hold-up that overran too, but not a call that came too late to hold
            // anything.
            ++h->ended;
            h->changed.notify_all();
        },
        Qt::QueuedConnection);
    if (h->changed.wait_for(locked, kHoldUpTaken, [&h] { return h->state == HoldUp::Held; }))
        return true;
    // Not taken up in time: the call, when it comes, returns at once.
    h->state = HoldUp::LetGo;
    return false;
}

void KeyboardMoves::letProgramGoOn()
{
    const std::shared_ptr<HoldUp> h = holdUp;
    std::unique_lock<std::mutex> locked(h->lock);
    // Also returns here after an overrun, when the GUI thread has already set Idle.
    if (h->state != HoldUp::Held)
        return;
    h->state = HoldUp::LetGo;
    h->changed.notify_all();
    // Back from the hold-up before the script goes on: what it sends next
    // comes to a program that runs.
    h->changed.wait(locked, [&h] { return h->state == HoldUp::Idle; });
}

int KeyboardMoves::holdUpsEnded() const
{
    return holdUp->ended;
}

bool KeyboardMoves::holdUpOverran() const
{
    return holdUp->overran;
}

void KeyboardMoves::notPlayed(const QString &why)
{
    const std::lock_guard<std::mutex> locked(reasonLock);
    if (reason.isEmpty())
        reason = why;
}

QString KeyboardMoves::whyNotPlayed() const
{
    const std::lock_guard<std::mutex> locked(reasonLock);
    return reason;
}
