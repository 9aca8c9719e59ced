#include "EditorTestSupport.h"
#include "KeyboardMoves.h"
#include "LookUpTestSupport.h"
#include "OtherClient.h"
#include "OwnXServer.h"

#include "common/XServerRun.h"
#include "nControls/NDialog.h"
#include "reportcfg/StationStyleSheet.h"
#include "subjects/HeldKeys.h"
#include "subjects/KeyboardRepeat.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSelectSubject.h"
#include "subjects/NSubjectMsg.h"
#include "users/TestStation.h"

#include <QAbstractNativeEventFilter>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QX11Info>
#include <QtTest>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

namespace {

// How long a row waits for what it played: a loaded machine is slow.
constexpr int kPlayedMs = 60000;
// A held key's first repeat comes this long after its press, then one every
// kRepeatIntervalMs; rows that hold a key hold it past several repeats.
constexpr int kRepeatDelayMs = 250;
constexpr int kRepeatIntervalMs = 30;
constexpr int kHeldPastRepeatsMs = kRepeatDelayMs + 6 * kRepeatIntervalMs;
// Set in the environment of the run of this program that a test starts with
// its X server given by -display: the display it was given, and what DISPLAY
// it was started with ("unset" for none).
constexpr char kGivenDisplay[] = "TONVELA_FOCUSKEYS_GIVEN_DISPLAY";
constexpr char kDisplayVariable[] = "TONVELA_FOCUSKEYS_DISPLAY_VARIABLE";
constexpr char kDisplayVariableUnset[] = "unset";

// The X events the program handled, in the order its GUI thread handled
// them: focus changes, the keys down the server told, and key presses and
// releases, each with the window it came to. Counts of presses and releases
// by key code are read by the script's thread.
class HandledEvents : public QAbstractNativeEventFilter {
public:
    struct Event {
        quint8 type = 0;
        quint32 window = 0;
        // A key event's key code, a focus change's detail.
        quint8 detail = 0;
        // The keys down a KeymapNotify told.
        std::bitset<256> keys;
    };

    HandledEvents()
    {
        for (auto &count : presses)
            count = 0;
        for (auto &count : releases)
            count = 0;
        qApp->installNativeEventFilter(this);
    }
    ~HandledEvents() override { qApp->removeNativeEventFilter(this); }

    std::array<std::atomic<int>, 256> presses;
    std::array<std::atomic<int>, 256> releases;

    // The last time the keyboard came to the window, from the event numbered
    // from on; -1 when it did not.
    int lastFocusIn(quint32 window, int from = 0) const
    {
        for (int i = events.size() - 1; i >= from; --i) {
            const Event &e = events.at(i);
            if (e.type == XCB_FOCUS_IN && e.window == window &&
                e.detail != XCB_NOTIFY_DETAIL_POINTER)
                return i;
        }
        return -1;
    }
    // Whether the event right after the one numbered at told the keys down.
    bool keysToldAfter(int at) const
    {
        return at >= 0 && at + 1 < events.size() && events.at(at + 1).type == XCB_KEYMAP_NOTIFY;
    }
    const std::bitset<256> &keysAfter(int at) const { return events.at(at + 1).keys; }
    // Presses of the key that came to the window after the event numbered
    // after.
    int pressesAfter(int after, quint32 window, unsigned int keyCode) const
    {
        int count = 0;
        for (int i = qMax(after + 1, 0); i < events.size(); ++i) {
            const Event &e = events.at(i);
            count += e.type == XCB_KEY_PRESS && e.window == window && e.detail == keyCode;
        }
        return count;
    }
    int size() const { return events.size(); }
    // Every event for a failure to name: "in"/"out" and the window, "keys"
    // and the key codes down, "+" or "-" and the key code at the window.
    QString seen() const
    {
        QStringList words;
        for (const Event &e : events) {
            switch (e.type) {
            case XCB_FOCUS_IN:
                words << QStringLiteral("in:%1/%2").arg(e.window).arg(e.detail);
                break;
            case XCB_FOCUS_OUT:
                words << QStringLiteral("out:%1/%2").arg(e.window).arg(e.detail);
                break;
            case XCB_KEYMAP_NOTIFY: {
                QStringList down;
                for (int code = 0; code < 256; ++code)
                    if (e.keys.test(std::size_t(code)))
                        down << QString::number(code);
                words << QStringLiteral("keys[%1]").arg(down.join(QLatin1Char(',')));
                break;
            }
            default:
                words << QStringLiteral("%1%2@%3")
                             .arg(e.type == XCB_KEY_PRESS ? QLatin1Char('+') : QLatin1Char('-'))
                             .arg(e.detail)
                             .arg(e.window);
                break;
            }
        }
        return words.join(QLatin1Char(' '));
    }

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Events another client sent tell nothing of the keyboard.
        if (event->response_type & 0x80)
            return false;
        Event e;
        e.type = event->response_type;
        switch (e.type) {
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            e.window = focus->event;
            e.detail = focus->detail;
            break;
        }
        case XCB_KEYMAP_NOTIFY: {
            const auto *keymap = reinterpret_cast<const xcb_keymap_notify_event_t *>(event);
            // The first byte of the server's map, keys 0 to 7, is left out.
            for (int code = 8; code < 256; ++code)
                e.keys.set(std::size_t(code), keymap->keys[code / 8 - 1] & (1 << (code % 8)));
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
            e.window = key->event;
            e.detail = key->detail;
            ++(e.type == XCB_KEY_PRESS ? presses : releases)[key->detail];
            break;
        }
        default:
            return false;
        }
        events << e;
        return false;
    }

private:
    QVector<Event> events;
};

// Counts the key releases a widget gets: once the last release of a row has
// come, every key before it has been handled.
class ReleasesAt : public QObject {
public:
    explicit ReleasesAt(QWidget *widget) { widget->installEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        releases += event->type() == QEvent::KeyRelease ? 1 : 0;
        return false;
    }
};

// Whether a window of the program has the keyboard by Qt's word, read by
// the script's thread: Qt lets the program's window go a moment after the
// keyboard went elsewhere.
class ProgramFocus : public QObject {
public:
    ProgramFocus() : has(QGuiApplication::focusWindow() != nullptr)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [this](QWindow *window) { has = window != nullptr; });
    }
    std::atomic<bool> has;
};

// Once this returns, the X server has handled every request the program
// made so far on Qt's connection.
void syncProgramsConnection()
{
    xcb_connection_t *connection = QX11Info::connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Waits until what a row waits for has happened, at most kPlayedMs: false
// when it did not. A wait that fails ends there, so a row that fails fails at
// its time-out.
template <typename Until> bool happens(Until until)
{
    return QTest::qWaitFor(until, kPlayedMs);
}

quint32 windowOf(QWidget *widget)
{
    return quint32(widget->window()->windowHandle()->winId());
}

// The window the X server gives the keyboard's keys to.
quint32 keyboardWindow()
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_get_input_focus_reply_t *focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const quint32 window = focus ? focus->focus : 0;
    free(focus);
    return window;
}

// The subject editor adding a subject, with the subject page that takes its
// remote look-ups.
struct EditorUnderTest {
    EditorUnderTest()
    {
        AppGlobals::subjectMsg = &subjects;
        page->setAddMode(QString());
        dialog.setContent(page, QStringLiteral("添加受试者"));
    }
    ~EditorUnderTest() { AppGlobals::subjectMsg = nullptr; }
    NSubjectMsg subjects;
    NDialog dialog;
    NEditSubjectPage *page = new NEditSubjectPage(&dialog, false);
    QLineEdit *field = part<QLineEdit>(page, "editNumber");
};

// The remote look-up's subject, with nothing in its allergy or remark.
SubjectInfo remoteSubject()
{
    SubjectInfo remote = sampleSubject(QStringLiteral("R-7"));
    remote.allergy.clear();
    remote.remark.clear();
    return remote;
}

// How the keyboard comes back to the program after a key was let go in
// another client's window.
enum class Comeback {
    // With the key pressed again at once; the program not held up.
    PressedAsItComesBack,
    // Once the program saw it go, the program held up while it comes back
    // and the key is pressed again.
    HeldUpAsItComesBack,
    // The program held up while it goes and comes back.
    HeldUpWhileAway,
};

const char *const kComebackNames[] = {
    "pressed again as the keyboard comes back",
    "the program held up while the keyboard comes back",
    "the program held up while the keyboard is away",
};

// Cancels the editor a look-up opened once the row is done with it,
// whatever the row found.
auto cancelWhenDone(NEditSubjectPage *editor)
{
    return qScopeGuard([editor] {
        if (editor->isVisible())
            click(editor, "btnCancel");
    });
}

} // namespace

// The keys down when the keyboard comes back to a window of the program, after
// it was with another client's window, are the X server's at that point of
// its events, however late the program gets round to them: a key let go
// elsewhere and pressed again types or clicks again, a key held while the
// keyboard was away types once, and a Return held into a dialog never
// presses its default button. Real keys through the program's own X server
// (XTest), a real second client that takes the keyboard and gives it back,
// and the program's GUI thread held up while the server delivers the focus
// changes and keys, as on a loaded station. The program's display may come
// from -display, with DISPLAY unset or naming another server.
class TestFocusKeys : public QObject {
    Q_OBJECT

public:
    explicit TestFocusKeys(bool ownServer) : ownServer(ownServer) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyLetGoElsewhereTypesAgain_data();
    void keyLetGoElsewhereTypesAgain();
    void heldKeyTypesOnce_data();
    void heldKeyTypesOnce();
    void returnHeldIntoADialogNeverConfirms_data();
    void returnHeldIntoADialogNeverConfirms();
    void focusChangeWithoutTheKeysIsSafe();
    void everyWindowIsToldTheKeysDown_data();
    void everyWindowIsToldTheKeysDown();
    void repeatIsReadOnTheProgramsDisplay();
    void displayGivenOnTheCommandLine_data();
    void displayGivenOnTheCommandLine();

private:
    // Shown, active, and the keyboard with it by the server's word too.
    bool activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window) &&
               happens([window] { return keyboardWindow() == windowOf(window); });
    }
    // Plays a row's case until it played: the other client had the keyboard
    // and the keys the case needs, the server sent what the case needs. A
    // machine may do otherwise on a run; a row whose case did not play in
    // five runs fails.
    template <typename Case> void playUntilPlayed(Case playCase)
    {
        for (int run = 1;; ++run) {
            QString notPlayed;
            playCase(notPlayed);
            if (QTest::currentTestFailed() || notPlayed.isEmpty())
                return;
            QVERIFY2(run < 5,
                     qPrintable(
                         QStringLiteral("In five runs %1: the row shows nothing").arg(notPlayed)));
            qInfo("%s: the case is played again.", qPrintable(notPlayed));
            cleanup();
            init();
        }
    }
    void letGoElsewhereAndPressAgain(QWidget *keysTo, const QString &key, Comeback comeback,
                                     QString &notPlayed);
    void typeIntoField(const QString &target, Comeback comeback, QString &notPlayed);
    void spaceOnConfirm(Comeback comeback, QString &notPlayed);
    void holdKeyIntoEditor(bool pressedElsewhere, bool heldUp, const QString &shown,
                           QString &notPlayed);
    void holdReturnIntoDialog(bool fromList, bool heldUp, QString &notPlayed);
    void returnIntoDialogUntold(QString &notPlayed);
    // Waits for the script; a script that did not play says why.
    bool scriptEnded(QString &notPlayed)
    {
        if (!happens([this] { return moves->played(); }))
            return false;
        notPlayed = moves->whyNotPlayed();
        return !moves->holdUpOverran();
    }

    const bool ownServer;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<KeyboardMoves> moves;
    // Shown before the program's watcher of held keys was made.
    std::unique_ptr<QWidget> shownEarly;
    // Made, not shown, before the watcher was made.
    std::unique_ptr<QWidget> madeEarly;
};

void TestFocusKeys::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP(xServerRun("Needs an X server: the keys at a focus change are not checked in "
                         "this run.",
                         "tst_focuskeys_xvfb")
                  .constData());
    QVERIFY(applyStationStyleSheet());
    // The run started with its display given by -display checks that it
    // has it, and the DISPLAY it was meant to have.
    const QByteArray given = qgetenv(kGivenDisplay);
    if (!given.isEmpty()) {
        QCOMPARE(KeyboardMoves::programsDisplay(), given);
        const QByteArray variable = qgetenv(kDisplayVariable);
        if (variable == kDisplayVariableUnset)
            QVERIFY(!qEnvironmentVariableIsSet("DISPLAY"));
        else
            QCOMPARE(qgetenv("DISPLAY"), variable);
    }
    shownEarly.reset(new QWidget);
    shownEarly->setGeometry(40, 40, 300, 200);
    QVERIFY(activate(shownEarly.get()));
    madeEarly.reset(new QWidget);
    madeEarly->setGeometry(60, 60, 300, 200);
    madeEarly->winId();
    QVERIFY(HeldKeys::instance());
    QVERIFY2(HeldKeys::instance()->detectable(),
             "the X server did not grant detectable auto-repeat");
}

void TestFocusKeys::init()
{
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'A');
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::subjectSource = 0;
    moves.reset(new KeyboardMoves(KeyboardMoves::programsDisplay()));
    QVERIFY2(moves->isOpen(), "the X server takes no XTest key events");
    QVERIFY(moves->setRepeat(kRepeatDelayMs, kRepeatIntervalMs));
}

void TestFocusKeys::cleanup()
{
    moves.reset();
    AppGlobals::subjectMsg = nullptr;
    AppGlobals::subjectSource = 0;
}

// A person presses a key in a field of the program (or Space on 确认 of a
// dialog a look-up opened), switches to another program, lets the key go
// there, and presses it again as the keyboard comes back: the second press
// types again (clicks 确认), also when the program was held up meanwhile.
void TestFocusKeys::keyLetGoElsewhereTypesAgain_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("comeback");
    const char *const targets[] = {"the subject list's search", "the chooser's search",
                                   "the editor's number field", "Space on OK"};
    for (const char *target : targets) {
        for (int comeback = 0; comeback < 3; ++comeback) {
            // A button pressed as the keyboard goes stays down until Qt sees
            // the window lose the keyboard, and its release then clicks it,
            // whatever the second press was taken for: the row would show
            // nothing.
            if (QLatin1String(target) == QLatin1String("Space on OK") &&
                Comeback(comeback) == Comeback::HeldUpWhileAway)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QLatin1String(target), QLatin1String(kComebackNames[comeback]))))
                << QString(QLatin1String(target)) << comeback;
        }
    }
}

void TestFocusKeys::keyLetGoElsewhereTypesAgain()
{
    QFETCH(QString, target);
    QFETCH(int, comeback);
    playUntilPlayed([&](QString &notPlayed) {
        if (target == QLatin1String("Space on OK"))
            spaceOnConfirm(Comeback(comeback), notPlayed);
        else
            typeIntoField(target, Comeback(comeback), notPlayed);
    });
}

void TestFocusKeys::typeIntoField(const QString &target, Comeback comeback, QString &notPlayed)
{
    std::unique_ptr<NSubjectMsg> list;
    std::unique_ptr<NSelectSubject> chooser;
    std::unique_ptr<EditorUnderTest> editor;
    QWidget *window = nullptr;
    QLineEdit *field = nullptr;
    if (target == QLatin1String("the subject list's search")) {
        list.reset(new NSubjectMsg);
        list->resize(1280, 720);
        window = list.get();
        field = part<QLineEdit>(window, "editSearch");
    } else if (target == QLatin1String("the chooser's search")) {
        chooser.reset(new NSelectSubject);
        chooser->resize(1000, 600);
        window = chooser.get();
        field = part<QLineEdit>(window, "editSearch");
    } else {
        editor.reset(new EditorUnderTest);
        window = editor->dialog.window();
        field = editor->field;
    }
    QVERIFY(activate(window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    letGoElsewhereAndPressAgain(field, QStringLiteral("5"), comeback, notPlayed);
    if (QTest::currentTestFailed() || !notPlayed.isEmpty())
        return;
    QCOMPARE(field->text(), QStringLiteral("55"));
}

void TestFocusKeys::spaceOnConfirm(Comeback comeback, QString &notPlayed)
{
    RemoteLookUp lookUp;
    bool clicked = false;
    bool open = true;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        const auto closeAnyway = cancelWhenDone(editor);
        QVERIFY(activate(editor->window()));
        auto *ok = part<QPushButton>(editor, "btnOk");
        QCOMPARE(ok->text(), QStringLiteral("确认"));
        ok->setFocus();
        QTRY_VERIFY(ok->hasFocus());
        QSignalSpy clicks(ok, &QPushButton::clicked);
        letGoElsewhereAndPressAgain(ok, QStringLiteral("space"), comeback, notPlayed);
        clicked = clicks.count() == 1;
        open = editor->isVisible();
    });
    lookUp.answer(QStringLiteral("list"), remoteSubject());
    if (QTest::currentTestFailed() || !notPlayed.isEmpty())
        return;
    QVERIFY2(clicked, "OK was not clicked");
    QVERIFY(!open);
    QCOMPARE(subjectsOnFile(), QStringLiteral("R-7||"));
}

// The key pressed with the keyboard at keysTo, the keyboard given to another
// client, the key let go there, the keyboard given back as comeback says
// and the key pressed again, then let go: returns once keysTo has had the
// last release.
void TestFocusKeys::letGoElsewhereAndPressAgain(QWidget *keysTo, const QString &key,
                                                Comeback comeback, QString &notPlayed)
{
    const quint32 window = windowOf(keysTo);
    const unsigned int code = moves->keyCode(key);
    QVERIFY(code != 0);
    HandledEvents handled;
    ReleasesAt released(keysTo);
    ProgramFocus focus;
    OtherClient other(KeyboardMoves::programsDisplay());
    QVERIFY2(other.isOpen(), "the other client has no window");
    const int before = handled.size();
    moves->play([&](KeyboardMoves &m) {
        m.press(key);
        if (!m.waitUntil([&] { return handled.presses[code] >= 1; }))
            return m.notPlayed(QStringLiteral("the program did not get the first press"));
        const bool whileAway = comeback == Comeback::HeldUpWhileAway;
        if (whileAway && !m.holdUpProgram())
            return m.notPlayed(QStringLiteral("the program was not held up"));
        if (!other.takeKeyboard())
            return m.notPlayed(QStringLiteral("the other client did not get the keyboard"));
        m.release(key);
        // A key held that long repeats there, each repeat a release and a
        // press for a client that did not ask otherwise.
        if (other.releasesOf(code) < 1)
            return m.notPlayed(QStringLiteral("the release did not come to the other client"));
        if (!whileAway && !m.waitUntil([&] { return !focus.has; }))
            return m.notPlayed(QStringLiteral("the program did not let its window go"));
        if (comeback == Comeback::HeldUpAsItComesBack && !m.holdUpProgram())
            return m.notPlayed(QStringLiteral("the program was not held up"));
        if (comeback == Comeback::PressedAsItComesBack) {
            m.focusAndPress(window, key);
        } else {
            m.focus(window);
            m.press(key);
        }
        m.letProgramGoOn();
        if (!m.waitUntil([&] { return handled.presses[code] >= 2; }))
            return m.notPlayed(QStringLiteral("the program did not get the second press"));
        m.release(key);
    });
    QVERIFY2(scriptEnded(notPlayed), "the program was held up for good");
    if (!notPlayed.isEmpty())
        return;
    QVERIFY2(happens([&] { return released.releases >= 1; }), "the last release never came");
    const int back = handled.lastFocusIn(window, before);
    QVERIFY2(back >= 0 && handled.pressesAfter(back, window, code) >= 1,
             qPrintable(handled.seen()));
}

// A person types 1 and 2 into the editor's number field and holds 7 while
// the keyboard goes to another client and comes back: the field has 127,
// also when the program was held up until after the release. A 7 pressed
// in the other client's window and held as the keyboard comes back sends the
// program only repeats: the field keeps 12.
void TestFocusKeys::heldKeyTypesOnce_data()
{
    QTest::addColumn<bool>("pressedElsewhere");
    QTest::addColumn<bool>("heldUp");
    QTest::addColumn<QString>("shown");
    QTest::newRow("7 held while the keyboard is away") << false << false << "127";
    QTest::newRow("7 held while the keyboard is away, the program held up")
        << false << true << "127";
    QTest::newRow("7 pressed in the other client's window, held as the keyboard comes back")
        << true << false << "12";
    QTest::newRow("7 pressed in the other client's window, held as the keyboard comes back, the "
                  "program held up")
        << true << true << "12";
}

void TestFocusKeys::heldKeyTypesOnce()
{
    QFETCH(bool, pressedElsewhere);
    QFETCH(bool, heldUp);
    QFETCH(QString, shown);
    playUntilPlayed(
        [&](QString &notPlayed) { holdKeyIntoEditor(pressedElsewhere, heldUp, shown, notPlayed); });
}

void TestFocusKeys::holdKeyIntoEditor(bool pressedElsewhere, bool heldUp, const QString &shown,
                                      QString &notPlayed)
{
    EditorUnderTest editor;
    QVERIFY(activate(editor.dialog.window()));
    editor.field->setFocus();
    QTRY_VERIFY(editor.field->hasFocus());
    const quint32 window = windowOf(editor.field);
    const unsigned int seven = moves->keyCode(QStringLiteral("7"));
    HandledEvents handled;
    ReleasesAt released(editor.field);
    OtherClient other(KeyboardMoves::programsDisplay());
    QVERIFY2(other.isOpen(), "the other client has no window");
    const int before = handled.size();
    moves->play([&](KeyboardMoves &m) {
        for (const char *typed : {"1", "2"}) {
            m.press(QLatin1String(typed));
            m.hold(60);
            m.release(QLatin1String(typed));
            m.hold(140);
        }
        if (!pressedElsewhere) {
            m.press(QStringLiteral("7"));
            if (!m.waitUntil([&] { return handled.presses[seven] >= 1; }))
                return m.notPlayed(QStringLiteral("the program did not get the press"));
        }
        if (heldUp && !m.holdUpProgram())
            return m.notPlayed(QStringLiteral("the program was not held up"));
        if (!other.takeKeyboard())
            return m.notPlayed(QStringLiteral("the other client did not get the keyboard"));
        if (pressedElsewhere) {
            m.press(QStringLiteral("7"));
            if (other.pressesOf(seven) < 1)
                return m.notPlayed(QStringLiteral("the press did not come to the other client"));
        }
        m.focus(window);
        m.hold(kHeldPastRepeatsMs);
        m.release(QStringLiteral("7"));
        m.letProgramGoOn();
    });
    QVERIFY2(scriptEnded(notPlayed), "the program was held up for good");
    if (!notPlayed.isEmpty())
        return;
    QVERIFY2(happens([&] { return handled.releases[seven] >= 1 && released.releases >= 3; }),
             "the releases never came to the field");
    const int back = handled.lastFocusIn(window, before);
    if (back < 0 || handled.pressesAfter(back, window, seven) < 1) {
        notPlayed = QStringLiteral("the X server sent the program no repeat after the keyboard "
                                   "came back");
        return;
    }
    QVERIFY2(editor.field->text() == shown,
             qPrintable(editor.field->text() + QStringLiteral(": ") + handled.seen()));
}

// A Return held down while the keyboard moves to a dialog that a look-up
// opened (its default button 确认, the guard against a scan's repeated keys
// on), from the subject list behind it or from another client's window,
// with the program held up until after the release: the server's repeats
// in the dialog are repeats, and the default button is never pressed.
void TestFocusKeys::returnHeldIntoADialogNeverConfirms_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<bool>("heldUp");
    QTest::newRow("pressed on the subject list behind the dialog, the program held up")
        << true << true;
    QTest::newRow("pressed in another client's window") << false << false;
    QTest::newRow("pressed in another client's window, the program held up") << false << true;
}

void TestFocusKeys::returnHeldIntoADialogNeverConfirms()
{
    QFETCH(bool, fromList);
    QFETCH(bool, heldUp);
    playUntilPlayed([&](QString &notPlayed) { holdReturnIntoDialog(fromList, heldUp, notPlayed); });
}

void TestFocusKeys::holdReturnIntoDialog(bool fromList, bool heldUp, QString &notPlayed)
{
    RemoteLookUp lookUp;
    lookUp.subjects.resize(1280, 720);
    if (fromList)
        QVERIFY(activate(&lookUp.subjects));
    const unsigned int code = moves->keyCode(QStringLiteral("Return"));
    int confirms = -1;
    bool open = false;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        const auto closeAnyway = cancelWhenDone(editor);
        QVERIFY(activate(editor->window()));
        auto *allergy = part<QLineEdit>(editor, "editAllergy");
        allergy->setFocus();
        QTRY_VERIFY(allergy->hasFocus());
        QSignalSpy okClicks(part<QPushButton>(editor, "btnOk"), &QPushButton::clicked);
        const quint32 dialog = windowOf(editor);
        const quint32 list = fromList ? windowOf(&lookUp.subjects) : 0;
        HandledEvents handled;
        ReleasesAt released(allergy);
        OtherClient other(KeyboardMoves::programsDisplay());
        QVERIFY2(other.isOpen(), "the other client has no window");
        const int before = handled.size();
        moves->play([&](KeyboardMoves &m) {
            if (heldUp && !m.holdUpProgram())
                return m.notPlayed(QStringLiteral("the program was not held up"));
            if (fromList) {
                m.focus(list);
                m.press(QStringLiteral("Return"));
            } else {
                if (!other.takeKeyboard())
                    return m.notPlayed(QStringLiteral("the other client did not get the keyboard"));
                m.press(QStringLiteral("Return"));
                if (other.pressesOf(code) < 1)
                    return m.notPlayed(
                        QStringLiteral("the press did not come to the other client"));
            }
            m.focus(dialog);
            m.hold(kHeldPastRepeatsMs);
            m.release(QStringLiteral("Return"));
            m.letProgramGoOn();
        });
        QVERIFY2(scriptEnded(notPlayed), "the program was held up for good");
        if (!notPlayed.isEmpty())
            return;
        // The last key the dialog gets, unless a Return closed it.
        QVERIFY2(happens([&] { return released.releases >= 1 || !editor->isVisible(); }),
                 "the release never came to the dialog");
        const int back = handled.lastFocusIn(dialog, before);
        if (back < 0 || handled.pressesAfter(back, dialog, code) < 1) {
            notPlayed = QStringLiteral("the X server sent the dialog no repeat of the Return");
            return;
        }
        if (fromList && handled.pressesAfter(before, list, code) != 1) {
            notPlayed = QStringLiteral("the Return was not pressed on the subject list");
            return;
        }
        confirms = okClicks.count();
        open = editor->isVisible();
        if (confirms != 0)
            qInfo("The program handled: %s", qPrintable(handled.seen()));
    });
    lookUp.answer(QStringLiteral("list"), remoteSubject());
    if (QTest::currentTestFailed() || !notPlayed.isEmpty())
        return;
    QCOMPARE(confirms, 0);
    QVERIFY(open);
    QVERIFY(subjectsOnFile().isEmpty());
}

// A window of the program whose request for the keys down was lost (Qt
// rewrites a shown window's event mask when its flags are set): the keyboard
// comes back to it with a Return held down in another client's window, and
// no word of the keys down. Every key then counts as held until it is let
// go: the Return's repeats press nothing. The window asks again at once, so
// the next time the keyboard comes back the server tells the keys down, and
// the operator's Space on 确认 confirms.
void TestFocusKeys::focusChangeWithoutTheKeysIsSafe()
{
    playUntilPlayed([&](QString &notPlayed) { returnIntoDialogUntold(notPlayed); });
}

void TestFocusKeys::returnIntoDialogUntold(QString &notPlayed)
{
    RemoteLookUp lookUp;
    const unsigned int returnCode = moves->keyCode(QStringLiteral("Return"));
    const unsigned int spaceCode = moves->keyCode(QStringLiteral("space"));
    int confirmsOnReturn = -1;
    bool confirmedOnSpace = false;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        const auto closeAnyway = cancelWhenDone(editor);
        QVERIFY(activate(editor->window()));
        auto *allergy = part<QLineEdit>(editor, "editAllergy");
        auto *ok = part<QPushButton>(editor, "btnOk");
        allergy->setFocus();
        QTRY_VERIFY(allergy->hasFocus());
        QSignalSpy okClicks(ok, &QPushButton::clicked);
        QWindow *shown = editor->window()->windowHandle();
        shown->setFlags(shown->flags() ^ Qt::WindowContextHelpButtonHint);
        syncProgramsConnection();
        const quint32 dialog = windowOf(editor);
        HandledEvents handled;
        ReleasesAt releasedAtAllergy(allergy);
        OtherClient other(KeyboardMoves::programsDisplay());
        QVERIFY2(other.isOpen(), "the other client has no window");
        const int before = handled.size();
        moves->play([&](KeyboardMoves &m) {
            if (!other.takeKeyboard())
                return m.notPlayed(QStringLiteral("the other client did not get the keyboard"));
            m.press(QStringLiteral("Return"));
            if (other.pressesOf(returnCode) < 1)
                return m.notPlayed(QStringLiteral("the press did not come to the other client"));
            m.focus(dialog);
            m.hold(kHeldPastRepeatsMs);
            m.release(QStringLiteral("Return"));
        });
        QVERIFY2(scriptEnded(notPlayed), "the program was held up for good");
        if (!notPlayed.isEmpty())
            return;
        // The last key the dialog gets, unless a Return closed it.
        QVERIFY2(happens([&] { return releasedAtAllergy.releases >= 1 || !editor->isVisible(); }),
                 "the release never came to the dialog");
        const int back = handled.lastFocusIn(dialog, before);
        if (back < 0 || handled.keysToldAfter(back)) {
            notPlayed = QStringLiteral("the server told the keys down after all");
            return;
        }
        if (handled.pressesAfter(back, dialog, returnCode) < 1) {
            notPlayed = QStringLiteral("the X server sent the dialog no repeat of the Return");
            return;
        }
        confirmsOnReturn = okClicks.count();
        QCOMPARE(confirmsOnReturn, 0);

        ok->setFocus();
        QTRY_VERIFY(ok->hasFocus());
        ReleasesAt releasedAtOk(ok);
        const int second = handled.size();
        moves->play([&](KeyboardMoves &m) {
            if (!other.takeKeyboard())
                return m.notPlayed(QStringLiteral("the other client did not get the keyboard"));
            m.focus(dialog);
            m.press(QStringLiteral("space"));
            m.hold(60);
            m.release(QStringLiteral("space"));
        });
        QVERIFY2(scriptEnded(notPlayed), "the program was held up for good");
        if (!notPlayed.isEmpty())
            return;
        QVERIFY2(happens([&] {
                     return handled.releases[spaceCode] >= 1 &&
                            (releasedAtOk.releases >= 1 || !editor->isVisible());
                 }),
                 "the release of Space never came to OK");
        const int again = handled.lastFocusIn(dialog, second);
        QVERIFY2(handled.keysToldAfter(again), qPrintable(handled.seen()));
        confirmedOnSpace = okClicks.count() == 1 && !editor->isVisible();
    });
    lookUp.answer(QStringLiteral("list"), remoteSubject());
    if (QTest::currentTestFailed() || !notPlayed.isEmpty())
        return;
    QCOMPARE(confirmsOnReturn, 0);
    QVERIFY2(confirmedOnSpace, "OK was not clicked");
    QCOMPARE(subjectsOnFile(), QStringLiteral("R-7||"));
}

// Every window of the program is told the keys down right after the keyboard
// comes to it, in the order of the events, whenever it was made or shown and
// after Qt rewrote its requests: a 9 held down elsewhere is among them.
void TestFocusKeys::everyWindowIsToldTheKeysDown_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("shown before the watcher of held keys was made") << "shown early";
    QTest::newRow("made before the watcher, shown after") << "made early";
    QTest::newRow("made and shown after the watcher") << "made late";
    QTest::newRow("its flags set after it was shown, shown again") << "flags set";
    QTest::newRow("hidden and shown again") << "shown again";
    QTest::newRow("a station dialog") << "dialog";
}

void TestFocusKeys::everyWindowIsToldTheKeysDown()
{
    QFETCH(QString, window);
    std::unique_ptr<QWidget> made;
    QWidget *shown = nullptr;
    if (window == QLatin1String("shown early")) {
        shown = shownEarly.get();
    } else if (window == QLatin1String("made early")) {
        shown = madeEarly.get();
    } else if (window == QLatin1String("dialog")) {
        made.reset(new NDialog);
        static_cast<NDialog *>(made.get())->setContent(new QLineEdit, QStringLiteral("添加受试者"));
        shown = made.get();
    } else {
        made.reset(new QWidget);
        made->setGeometry(80, 80, 300, 200);
        shown = made.get();
    }
    QVERIFY(activate(shown));
    if (window == QLatin1String("flags set")) {
        shown->setWindowFlags(Qt::FramelessWindowHint);
        QVERIFY(activate(shown));
    } else if (window == QLatin1String("shown again")) {
        shown->hide();
        QVERIFY(activate(shown));
    }
    const quint32 target = windowOf(shown);
    const unsigned int nine = moves->keyCode(QStringLiteral("9"));
    HandledEvents handled;
    OtherClient other(KeyboardMoves::programsDisplay());
    QVERIFY2(other.isOpen(), "the other client has no window");
    const int before = handled.size();
    moves->play([&](KeyboardMoves &m) {
        if (!other.takeKeyboard())
            return m.notPlayed(QStringLiteral("the other client did not get the keyboard"));
        m.press(QStringLiteral("9"));
        m.focus(target);
        m.release(QStringLiteral("9"));
    });
    QString notPlayed;
    QVERIFY2(scriptEnded(notPlayed), "the program was held up for good");
    QVERIFY2(notPlayed.isEmpty(), qPrintable(notPlayed));
    QVERIFY2(happens([&] { return handled.releases[nine] >= 1; }), "the release of 9 never came");
    const int back = handled.lastFocusIn(target, before);
    QVERIFY2(back >= 0, qPrintable(handled.seen()));
    QVERIFY2(handled.keysToldAfter(back), qPrintable(handled.seen()));
    QVERIFY(handled.keysAfter(back).test(nine));
    shown->hide();
}

// The keyboard's repeat delay and rate the scanner rule reads are those of
// the X server the program's windows are on.
void TestFocusKeys::repeatIsReadOnTheProgramsDisplay()
{
    QVERIFY(moves->setRepeat(310, 37));
    QCOMPARE(KeyboardRepeat::delayMs(moves->keyCode(QStringLiteral("5"))), 310);
    QCOMPARE(KeyboardRepeat::intervalMs(), 37);
}

// This program once more, its X server given by -display, with DISPLAY unset
// or naming another X server, on which 5 and Space are held down and keys
// repeat at another rate: a key let go elsewhere types again (clicks OK), and
// the repeat delay and rate are the program's server's.
void TestFocusKeys::displayGivenOnTheCommandLine_data()
{
    QTest::addColumn<bool>("otherServer");
    QTest::newRow("DISPLAY unset") << false;
    QTest::newRow("DISPLAY naming another X server") << true;
}

void TestFocusKeys::displayGivenOnTheCommandLine()
{
    QFETCH(bool, otherServer);
    if (!ownServer)
        QSKIP("The X server is not this program's own (tst_focuskeys_xvfb starts one): no "
              "second server is started beside it.");
    const QByteArray display = KeyboardMoves::programsDisplay();
    const QByteArray programsAuthority = qgetenv("XAUTHORITY");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TONVELA_OWN_X_SERVER"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QLatin1String(kGivenDisplay), QString::fromLocal8Bit(display));
    environment.insert(QLatin1String(kDisplayVariable), QLatin1String(kDisplayVariableUnset));

    OwnXServer another;
    std::unique_ptr<KeyboardMoves> anothersKeys;
    if (otherServer) {
        // Starting a server points DISPLAY and XAUTHORITY at it: put back.
        const auto putBack = qScopeGuard([&] {
            qputenv("DISPLAY", display);
            qputenv("XAUTHORITY", programsAuthority);
        });
        const QString xvfb = qEnvironmentVariable("TONVELA_OWN_X_SERVER");
        QString error;
        QVERIFY2(another.start(xvfb, error), qPrintable(error));
        const QByteArray anotherDisplay = qgetenv("DISPLAY");
        // One authority file that lets a client into both servers: the
        // program's DISPLAY then reaches the other one.
        QFile mine(QString::fromLocal8Bit(programsAuthority));
        QFile theirs(qEnvironmentVariable("XAUTHORITY"));
        QVERIFY(mine.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
        QSaveFile both(folder.filePath(QStringLiteral("both.auth")));
        QVERIFY(both.open(QIODevice::WriteOnly));
        both.write(mine.readAll() + theirs.readAll());
        QVERIFY(both.commit());
        anothersKeys.reset(new KeyboardMoves(anotherDisplay));
        QVERIFY(anothersKeys->isOpen());
        QVERIFY(anothersKeys->setRepeat(520, 45));
        anothersKeys->play([](KeyboardMoves &m) {
            m.press(QStringLiteral("5"));
            m.press(QStringLiteral("space"));
        });
        QVERIFY(happens([&] { return anothersKeys->played(); }));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(anotherDisplay));
        environment.insert(QLatin1String(kDisplayVariable), QString::fromLocal8Bit(anotherDisplay));
        environment.insert(QStringLiteral("XAUTHORITY"), both.fileName());
    }
    const auto letGo = qScopeGuard([&] {
        if (!anothersKeys)
            return;
        anothersKeys->play([](KeyboardMoves &m) {
            m.release(QStringLiteral("5"));
            m.release(QStringLiteral("space"));
        });
        if (!happens([&] { return anothersKeys->played(); }))
            qWarning("the keys held on the other X server were not let go");
    });

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("-display"), QString::fromLocal8Bit(display),
               QStringLiteral("keyLetGoElsewhereTypesAgain"),
               QStringLiteral("repeatIsReadOnTheProgramsDisplay")});
    QVERIFY2(run.waitForStarted(kPlayedMs), qPrintable(run.errorString()));
    // The run reads its own rows' keys: its output is read as it comes.
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += run.readAll();
            return run.state() == QProcess::NotRunning;
        },
        240000));
    output += run.readAll();
    const bool passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                        output.contains("Totals: ") && !output.contains("FAIL!");
    if (!passed)
        qInfo("The run with -display printed:\n%s", output.constData());
    QVERIFY2(passed, "the run with -display failed");
}

// The X server run starts an X server of the program's own; the program
// asks for it with TONVELA_OWN_X_SERVER, naming Xvfb.
int main(int argc, char *argv[])
{
    OwnXServer server;
    const QString xvfb = qEnvironmentVariable("TONVELA_OWN_X_SERVER");
    if (!xvfb.isEmpty()) {
        QString error;
        if (!server.start(xvfb, error)) {
            qCritical("The X server did not start: %s", qPrintable(error));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFocusKeys test(server.pid() > 0);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_focuskeys.moc"
