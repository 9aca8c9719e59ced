#include "XTestKeyboard.h"

#include <QFile>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "RepeatRate.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

struct XTestKeyboard::Connection {
    Display *display = nullptr;
    RepeatRate repeat;
};

namespace {

// The server's clock now: the time of a property change on a window of
// this connection.
Time serverTime(Display *display)
{
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom name = XInternAtom(display, "TONVELA_TEST_TIME", False);
    XChangeProperty(display, window, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    XDestroyWindow(display, window);
    return event.xproperty.time;
}

// Waits until the process has stopped, so that nothing sent after this is
// handled before the hold-up.
void waitUntilStopped(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    for (int i = 0; i < 2000; ++i) {
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            stat.close();
            const int afterName = line.lastIndexOf(')');
            if (afterName > 0 && line.mid(afterName + 2, 1) == "T")
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Lets the stopped server go on; starved, it then runs in slices of 100 us
// between stops of 30 ms.
void resume(pid_t server, bool starved)
{
    kill(server, SIGCONT);
    for (int i = 0; starved && i < XTestKeyboard::kStarvedTimes; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        kill(server, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        kill(server, SIGCONT);
    }
}

void sleepFor(long ns)
{
    timespec left{ns / 1000000000L, ns % 1000000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The monotonic clock ms from now.
timespec monotonicIn(int ms)
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += ms / 1000;
    at.tv_nsec += long(ms % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        ++at.tv_sec;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

// Lets the stopped server go on at goesOnAt, starved as resume() does, from
// a process of its own session: a tool that stops this program's process
// group to make it run slowly stops it too. Returns the process, or 0 when
// none could start (the player then lets the server go on itself). The
// child calls only what is safe after a fork in a program with threads.
pid_t resumeLater(pid_t server, const timespec &goesOnAt, bool starved)
{
    const pid_t child = fork();
    if (child > 0) {
        // A stop meant for this program's process group may reach the child
        // before it leaves the group and stop it once it has left: it is let
        // go on once it has left.
        while (getpgid(child) >= 0 && getpgid(child) != child)
            sleepFor(100000L);
        kill(child, SIGCONT);
    }
    if (child != 0)
        return child > 0 ? child : 0;
    setsid();
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &goesOnAt, nullptr) == EINTR) {
    }
    kill(server, SIGCONT);
    for (int i = 0; starved && i < XTestKeyboard::kStarvedTimes; ++i) {
        sleepFor(100000L);
        kill(server, SIGSTOP);
        sleepFor(30000000L);
        kill(server, SIGCONT);
    }
    _exit(0);
}

void sendKey(Display *display, Window focus, unsigned int keyCode, bool down, bool shifted,
             Time stamp)
{
    XEvent event{};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = focus;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = stamp;
    event.xkey.same_screen = True;
    event.xkey.keycode = keyCode;
    event.xkey.state = shifted ? ShiftMask : 0;
    XSendEvent(display, focus, True, down ? KeyPressMask : KeyReleaseMask, &event);
}

} // namespace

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
    join();
    if (!x->display)
        return;
    x->repeat.restore(x->display);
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
    return x->repeat.set(x->display, delayMs, intervalMs);
}

bool XTestKeyboard::queueKey(Kind kind, const QString &keySymbol, bool down, bool shifted, int ms)
{
    if (!x->display)
        return false;
    const KeySym symbol = XStringToKeysym(keySymbol.toLatin1().constData());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(x->display, symbol);
    if (code == 0)
        return false;
    Step step;
    step.kind = kind;
    step.keyCode = code;
    step.down = down;
    step.shifted = shifted;
    step.ms = ms;
    queued << step;
    return true;
}

bool XTestKeyboard::press(const QString &keySymbol, int afterMs)
{
    return queueKey(Kind::Key, keySymbol, true, false, afterMs);
}

bool XTestKeyboard::release(const QString &keySymbol, int afterMs)
{
    return queueKey(Kind::Key, keySymbol, false, false, afterMs);
}

bool XTestKeyboard::sendStamped(const QString &keySymbol, bool down, bool shifted, int atMs)
{
    return queueKey(Kind::Stamped, keySymbol, down, shifted, atMs);
}

bool XTestKeyboard::sendUnstamped(const QString &keySymbol, bool down, bool shifted)
{
    return queueKey(Kind::Unstamped, keySymbol, down, shifted, 0);
}

void XTestKeyboard::wait(int ms, std::function<bool()> until, int atMostMs)
{
    Step step;
    step.kind = Kind::Wait;
    step.ms = ms;
    step.until = std::move(until);
    step.atMostMs = atMostMs;
    queued << step;
}

void XTestKeyboard::holdUpServer(pid_t server, int ms, bool starved, int handOverMs)
{
    Step step;
    step.kind = Kind::HoldUp;
    step.server = server;
    step.ms = ms;
    step.starved = starved;
    step.handOverMs = handOverMs;
    queued << step;
}

void XTestKeyboard::play()
{
    join();
    done = false;
    player = std::thread(&XTestKeyboard::playSteps, this, queued);
    queued.clear();
}

bool XTestKeyboard::played() const
{
    return done;
}

void XTestKeyboard::join()
{
    if (player.joinable())
        player.join();
}

// The player's thread, on a connection of its own: the program's own
// connection and event loop are left to the widgets.
void XTestKeyboard::playSteps(QVector<Step> steps)
{
    using Clock = std::chrono::steady_clock;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        done = true;
        return;
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Time startedAt = serverTime(display);
    pid_t heldUp = 0;
    bool starved = false;
    int handOverMs = 0;
    pid_t resumer = 0;
    Clock::time_point goesOnAt;
    // The server goes on when it is due.
    auto goOn = [&] {
        if (resumer > 0) {
            while (waitpid(resumer, nullptr, 0) < 0 && errno == EINTR) {
            }
        } else {
            std::this_thread::sleep_until(goesOnAt);
            resume(heldUp, starved);
        }
        heldUp = 0;
        resumer = 0;
    };
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        switch (step.kind) {
        case Kind::Key:
            // Held up, the server stamps what it kept when it goes on, or
            // in slivers as asked.
            XTestFakeKeyEvent(display, step.keyCode, step.down ? True : False,
                              heldUp ? (step.down ? (unsigned long)handOverMs : 0)
                                     : (unsigned long)step.ms);
            break;
        case Kind::Wait:
            // A wait in a hold-up lets the server go on when it is due.
            if (heldUp)
                goOn();
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            if (step.until) {
                const Clock::time_point end =
                    Clock::now() + std::chrono::milliseconds(step.atMostMs);
                while (!step.until() && Clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            break;
        case Kind::HoldUp:
            XSync(display, False);
            if (kill(step.server, SIGSTOP) == 0) {
                heldUp = step.server;
                starved = step.starved;
                handOverMs = step.handOverMs;
                goesOnAt = Clock::now() + std::chrono::milliseconds(step.ms);
                const timespec due = monotonicIn(step.ms);
                waitUntilStopped(heldUp);
                resumer = resumeLater(heldUp, due, starved);
            }
            break;
        case Kind::Stamped:
            sendKey(display, focus, step.keyCode, step.down, step.shifted,
                    Time(qint64(startedAt) + step.ms));
            break;
        case Kind::Unstamped:
            sendKey(display, focus, step.keyCode, step.down, step.shifted, 0);
            break;
        }
        // Keys in a row leave together: the server paces them by their
        // delays, and this thread held up between two of them (a loaded
        // machine stops the test's process) never makes a pause the row
        // did not ask for.
        const bool keyNext = i + 1 < steps.size() && steps.at(i + 1).kind == Kind::Key;
        if (step.kind != Kind::Key || !keyNext)
            XFlush(display);
    }
    if (heldUp)
        goOn();
    XSync(display, False);
    XCloseDisplay(display);
    done = true;
}
