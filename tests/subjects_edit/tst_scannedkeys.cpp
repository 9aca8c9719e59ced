#include "EditorTestSupport.h"
#include "LookUpTestSupport.h"
#include "OwnXServer.h"
#include "XTestKeyboard.h"

#include "common/XServerRun.h"
#include "nControls/NDialog.h"
#include "nControls/MainWindowWidget.h"
#include "nControls/NItemSubjectInfo.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSelectSubject.h"
#include "subjects/HeldKeys.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/ScannerField.h"
#include "subjects/SubjectStore.h"
#include "users/TestStation.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Counts the presses of characters and Return that reach a field, those Qt
// flagged as auto-repeated, those the X server said were a held key's
// repeats, those of the key before that Qt did not flag (a held key's
// repeats it took one by one), and the largest gap between their time
// stamps; installed after the page's own filter, it sees them first.
class PressCount : public QObject {
public:
    explicit PressCount(QWidget *field) { field->installEventFilter(this); }
    int presses = 0;
    int returns = 0;
    int flagged = 0;
    int serverRepeats = 0;
    // Read by the thread that plays the keys.
    std::atomic<int> unflaggedAgain{0};
    std::atomic<int> releases{0};
    quint32 largestGapMs = 0;

    // The unflagged presses of the key before that were a held key's
    // repeats: a person's own key typed twice is none.
    int unflaggedRepeatsOf(const QString &typed) const
    {
        int typedTwice = 0;
        for (int i = 1; i < typed.size(); ++i)
            typedTwice += typed.at(i) == typed.at(i - 1) ? 1 : 0;
        return unflaggedAgain - typedTwice;
    }

    // Whether two presses after the last pause of 50 ms or more came within
    // a millisecond, or a release with the first press after it, as an X
    // server held up hands over what it kept.
    bool handedOverAfterPause() const
    {
        int pause = -1;
        for (int i = 1; i < stamps.size(); ++i) {
            if (stamps.at(i) - stamps.at(i - 1) >= 50)
                pause = i;
        }
        if (pause <= 0)
            return false;
        for (int i = pause; i + 1 < stamps.size(); ++i) {
            if (stamps.at(i + 1) - stamps.at(i) <= 1)
                return true;
        }
        const quint32 first = stamps.at(pause);
        for (const quint32 released : releaseStamps) {
            if (released - stamps.at(pause - 1) >= 50 && first - released <= 1)
                return true;
        }
        return false;
    }

    // Every press and release the field had, for a failure to name: the
    // key, "^" for a release, "*" where Qt flagged it as auto-repeated, then
    // for a press "r" where the X server said it was a held key's repeat,
    // "p" where it said a press, "?" where it said nothing; "@" and the
    // time stamp.
    QString seenKeys() const { return seen.join(QLatin1Char(' ')); }

    // The X server plays the keys with the gaps asked for, but a server
    // starved of processor time stamps them late: then they are no scan.
    bool atScannerPace() const { return largestGapMs < 50; }

    // The longest gap between two presses of characters.
    quint32 longestCharacterGap() const
    {
        quint32 longest = 0;
        for (int i = 1; i < characterStamps.size(); ++i)
            longest = qMax(longest, characterStamps.at(i) - characterStamps.at(i - 1));
        return longest;
    }

    // Whether three characters in a row came within 50 ms of the one
    // before: a scanner's pace, which no person keeps.
    bool anyRunAtScannerPace() const
    {
        int inRow = 1;
        for (int i = 1; i < characterStamps.size() && inRow < 3; ++i)
            inRow = characterStamps.at(i) - characterStamps.at(i - 1) < 50 ? inRow + 1 : 1;
        return inRow >= 3;
    }

    // Why the keys did not play a row's case, or empty: Qt flagged no press
    // where the row needs it, a scan was stamped slower than a scanner's, a
    // hold-up handed nothing over together, or the X server repeated the key
    // it held down another number of times than the row's (repeats, where
    // not negative).
    QString caseNotPlayed(bool needsFlag, bool heldUp, int repeats = -1) const
    {
        if (needsFlag && flagged == 0)
            return QStringLiteral("Qt flagged no press as auto-repeated");
        if (!heldUp && !atScannerPace())
            return QStringLiteral("the X server stamped two keys %1 ms apart").arg(largestGapMs);
        if (heldUp && !handedOverAfterPause())
            return QStringLiteral("the X server handed the keys after the hold-up over one by one");
        return repeatsNotPlayed(repeats);
    }

    // Why the X server did not repeat the key it held down as often as a
    // row needs, or empty; by its own word on each press.
    QString repeatsNotPlayed(int repeats) const
    {
        if (repeats < 0 || serverRepeats == repeats)
            return QString();
        return QStringLiteral("the X server repeated the key it held down %1 times, the row "
                              "needs %2 (%3)")
            .arg(serverRepeats)
            .arg(repeats)
            .arg(seenKeys());
    }

    // The longest gap between two key events of the field, presses and
    // releases: a hold-up's.
    quint32 longestEventGap() const
    {
        quint32 longest = 0;
        for (int i = 1; i < eventStamps.size(); ++i)
            longest = qMax(longest, eventStamps.at(i) - eventStamps.at(i - 1));
        return longest;
    }

    // Whether two key events came fromMs to toMs apart (toMs not included),
    // after the longest gap when afterLongest: the slivers a hold-up hands
    // over, or a shorter hold-up.
    bool gapBetween(quint32 fromMs, quint32 toMs, bool afterLongest) const
    {
        int from = 1;
        if (afterLongest) {
            const quint32 longest = longestEventGap();
            while (from < eventStamps.size()
                   && eventStamps.at(from) - eventStamps.at(from - 1) != longest)
                ++from;
            ++from;
        }
        for (int i = from; i < eventStamps.size(); ++i) {
            const quint32 gap = eventStamps.at(i) - eventStamps.at(i - 1);
            if (gap >= fromMs && gap < toMs)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty())
            return false;
        static const char *const kWord[] = {"?", "p", "r"};
        const bool released = event->type() == QEvent::KeyRelease;
        const KeyPressKind kind = HeldKeys::kindOf(key);
        seen << QStringLiteral("%1%2%3%4@%5")
                    .arg(key->text() == QLatin1String("\r") ? QStringLiteral("Return")
                                                            : key->text(),
                         released ? QStringLiteral("^") : QString(),
                         key->isAutoRepeat() ? QStringLiteral("*") : QString(),
                         released ? QString() : QLatin1String(kWord[int(kind)]))
                    .arg(quint32(key->timestamp()));
        eventStamps << quint32(key->timestamp());
        if (event->type() == QEvent::KeyRelease) {
            ++releases;
            releaseStamps << quint32(key->timestamp());
            return false;
        }
        const quint32 at = quint32(key->timestamp());
        if (key->key() == Qt::Key_Return)
            ++returns;
        else
            characterStamps << at;
        stamps << at;
        if (presses++ > 0)
            largestGapMs = qMax(largestGapMs, at - lastAt);
        lastAt = at;
        if (kind == KeyPressKind::Repeated)
            ++serverRepeats;
        if (key->isAutoRepeat())
            ++flagged;
        else if (key->key() == lastKey)
            ++unflaggedAgain;
        lastKey = key->key();
        return false;
    }

private:
    quint32 lastAt = 0;
    int lastKey = 0;
    QVector<quint32> stamps;
    QVector<quint32> characterStamps;
    QStringList seen;
    QVector<quint32> releaseStamps;
    QVector<quint32> eventStamps;
};

// Every press of Return in the program, wherever it goes: a scanner's
// Return held down through a stalled X server comes back as repeats.
class ReturnPresses : public QObject {
public:
    ReturnPresses() { qApp->installEventFilter(this); }
    ~ReturnPresses() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !event->spontaneous())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return || (key == last && key->timestamp() == lastStamp))
            return false;
        last = key;
        lastStamp = key->timestamp();
        ++count;
        return false;
    }

private:
    // A press climbs from the focus to its parents: counted once.
    const QKeyEvent *last = nullptr;
    ulong lastStamp = 0;
};

// The presses of one key that reach the program's windows as the X server
// sends them, and the keys whose release reached one. Made once a dialog is
// open, after any filter that dialog put on the program, it is asked before
// that filter: it counts what the filter keeps back too.
class WindowPresses : public QObject {
public:
    explicit WindowPresses(Qt::Key key) : key(key) { qApp->installEventFilter(this); }
    ~WindowPresses() override { qApp->removeEventFilter(this); }
    int presses = 0;
    int flagged = 0;
    bool released(Qt::Key released) const { return releasedKeys.contains(released); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType()
            || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *got = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease) {
            releasedKeys.insert(got->key());
        } else if (got->key() == key) {
            ++presses;
            flagged += got->isAutoRepeat() ? 1 : 0;
        }
        return false;
    }

private:
    const Qt::Key key;
    QSet<int> releasedKeys;
};

// The subject editor adding a subject, with the subject page that takes its
// remote look-ups.
struct EditorUnderTest {
    EditorUnderTest()
    {
        AppGlobals::subjectMsg = &subjects;
        page->setAddMode(QString());
        dialog.setContent(page, QStringLiteral("添加受试者"));
    }
    NSubjectMsg subjects;
    QSignalSpy asks{&subjects, &NSubjectMsg::signal_getAClientSubject};
    NDialog dialog;
    NEditSubjectPage *page = new NEditSubjectPage(&dialog, false);
    QLineEdit *field = part<QLineEdit>(page, "editNumber");
    ScannerField *scanField = page->findChild<ScannerField *>();
};

// The subject list page, its search taking the keys, a remote source
// configured: a number that finds nothing asks it.
struct ListUnderTest {
    ListUnderTest()
    {
        AppGlobals::subjectSource = 1;
        page.resize(1280, 720);
    }
    NSubjectMsg page;
    QSignalSpy asks{&page, &NSubjectMsg::signal_getAClientSubject};
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    // A Return that reached the field: one the scanner rule let through.
    QSignalSpy returnsInField{search, &QLineEdit::returnPressed};
    ScannerField *scanField = page.findChild<ScannerField *>();
};

// The chooser, its search taking the keys; a confirmation that opens is
// confirmed at once, its number noted.
struct ChooserUnderTest {
    ChooserUnderTest()
    {
        page.resize(1000, 600);
        confirm.setInterval(10);
        QObject::connect(&confirm, &QTimer::timeout, [this] {
            if (NEditSubjectPage *editor = shownEditor()) {
                confirm.stop();
                confirmed = part<QLineEdit>(editor, "editNumber")->text();
                click(editor, "btnOk");
            }
        });
        confirm.start();
    }
    NSelectSubject page;
    QSignalSpy starts{&page, &NSelectSubject::signal_startNewTest};
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    QSignalSpy returnsInField{search, &QLineEdit::returnPressed};
    ScannerField *scanField = page.findChild<ScannerField *>();
    QString confirmed;
    QTimer confirm;
};

// How long a test waits for the keys it played: a loaded machine is slow.
constexpr int kPlayedMs = 30000;
// A key held down through a hold-up past the repeat delay repeats once
// before the presses the server kept, at the delay or as the server goes
// on, when the server's repeat interval is kLongIntervalMs: a slow machine
// may hold it up later than asked, never an interval longer. It repeats
// twice when the server runs kTwiceAfterMs after the hold-up (the second
// repeat an interval after the first) and is then held up again: the third
// is due after the server has gone on again.
constexpr int kLongIntervalMs = 1200;
constexpr int kTwiceAfterMs = 1350;

// The X server's repeat interval for a row whose held key repeats `repeats`
// times in a hold-up (negative: as it may).
int repeatIntervalFor(int repeats)
{
    return repeats > 0 ? kLongIntervalMs : 25;
}

constexpr char kNoServerToHoldUp[] =
    "The X server is not this program's own (tst_scannedkeys_xvfb starts one): it cannot be "
    "held up.";

// How the X server is held up in a scan: once the key numbered afterKey (1
// for the first, one past the code for the Return) is down, or with
// afterRelease once it is let go, for ms; the keys after it reach the server
// while it stands still. Starved, it is then kept short of processor time as
// it goes on. With sliverMs it hands what it kept over in slivers, each key
// sliverMs after the one before. With againAfterMs it first runs that long
// (a key down repeats meanwhile) and is held up 100 ms more while the rest
// of the scan comes. A pause only is a short hold-up whose keys come on at
// their pace: the next key reaches the server ms later.
struct ServerStop {
    int afterKey = 0;
    bool afterRelease = false;
    int ms = 200;
    bool starved = false;
    int sliverMs = 0;
    int againAfterMs = 0;
    bool pauseOnly = false;
};

// A scanner typing code and Return: a key every paceMs, each released
// releaseToPressMs before the next is pressed. Capitals come with Shift. The
// X server, process server, is held up at each of stops.
void queueScan(XTestKeyboard &keys, const QString &code, int paceMs, int releaseToPressMs,
               const QVector<ServerStop> &stops, pid_t server)
{
    bool heldUp = false;
    int after = 0;
    auto stopAt = [&](int key, bool released) {
        for (const ServerStop &stop : stops) {
            if (stop.afterKey != key || stop.afterRelease != released)
                continue;
            if (stop.pauseOnly) {
                after += stop.ms;
                continue;
            }
            // The hold-up before goes on first.
            if (heldUp)
                keys.wait(0);
            if (stop.againAfterMs > 0) {
                keys.holdUpServer(server, stop.ms);
                keys.wait(stop.againAfterMs);
                keys.holdUpServer(server, 100, stop.starved, stop.sliverMs);
            } else {
                keys.holdUpServer(server, stop.ms, stop.starved, stop.sliverMs);
            }
            heldUp = true;
        }
    };
    int typed = 0;
    for (const QChar c : QString(code + QLatin1Char('\r'))) {
        const QString symbol =
            c == QLatin1Char('\r') ? QStringLiteral("Return") : QString(c);
        const bool shifted = c.isUpper();
        ++typed;
        if (shifted) {
            QVERIFY(keys.press(QStringLiteral("Shift_L"), after));
            after = 0;
        }
        QVERIFY(keys.press(symbol, after));
        stopAt(typed, false);
        QVERIFY(keys.release(symbol, paceMs - releaseToPressMs));
        if (shifted)
            QVERIFY(keys.release(QStringLiteral("Shift_L"), 0));
        after = releaseToPressMs;
        stopAt(typed, true);
    }
}

// The same with the X server held up heldUpMs once the key numbered
// heldUpAfter is down (none for 0); starved, or with repeats 2 run until it
// repeated that key twice (at a repeat interval of kLongIntervalMs) and held
// up again.
void queueScan(XTestKeyboard &keys, const QString &code, int paceMs, int releaseToPressMs,
               int heldUpAfter = 0, pid_t server = 0, int heldUpMs = 200, bool starved = false,
               int repeats = 0)
{
    QVector<ServerStop> stops;
    if (heldUpAfter > 0)
        stops << ServerStop{heldUpAfter, false, heldUpMs, starved, 0,
                            repeats == 2 ? kTwiceAfterMs : 0};
    queueScan(keys, code, paceMs, releaseToPressMs, stops, server);
}

// The same scan as key events with time stamps of the test's own: the keys
// paceMs apart, but the key numbered outOfStep (1 for the first) stamped
// behindMs behind the key before it (ahead of its own place when negative),
// or with no stamp when behindMs is 0. Capitals come with a Shift press
// stamped alike, as a scanner's report gives them.
void queueStampedScan(XTestKeyboard &keys, const QString &code, int outOfStep, int behindMs,
                      int paceMs = 20)
{
    // In the server's past: Qt asks later things of the server at the time
    // of the last event it saw.
    int at = -2000;
    int typed = 0;
    for (const QChar c : QString(code + QLatin1Char('\r'))) {
        const QString symbol = c == QLatin1Char('\r') ? QStringLiteral("Return") : QString(c);
        const bool shifted = c.isUpper();
        ++typed;
        if (typed == outOfStep && behindMs == 0) {
            QVERIFY(keys.sendUnstamped(symbol, true, shifted));
            QVERIFY(keys.sendUnstamped(symbol, false, shifted));
        } else {
            int stamp = at;
            if (typed == outOfStep)
                stamp = behindMs > 0 ? at - paceMs - behindMs : at - behindMs;
            if (shifted)
                QVERIFY(keys.sendStamped(QStringLiteral("Shift_L"), true, false, stamp));
            QVERIFY(keys.sendStamped(symbol, true, shifted, stamp));
            QVERIFY(keys.sendStamped(symbol, false, shifted, stamp + 5));
            if (shifted)
                QVERIFY(keys.sendStamped(QStringLiteral("Shift_L"), false, true, stamp + 5));
        }
        at += paceMs;
    }
}

// A person's keys, one every gapMs, each down 60 ms; the key numbered
// heldKey (1 for the first) is held down holdMs instead, and the key after
// it comes gapMs after its release. A space and "\r" are Space and Return.
void queueTyping(XTestKeyboard &keys, const QString &text, int gapMs, int heldKey = 0,
                 int holdMs = 0)
{
    int typed = 0;
    int after = gapMs;
    for (const QChar c : text) {
        const bool shifted = c.isUpper();
        const QString symbol = c == QLatin1Char(' ')    ? QStringLiteral("space")
                               : c == QLatin1Char('\r') ? QStringLiteral("Return")
                                                        : QString(c);
        if (shifted)
            QVERIFY(keys.press(QStringLiteral("Shift_L"), qMax(after - 20, 0)));
        QVERIFY(keys.press(symbol, shifted ? 20 : after));
        if (++typed == heldKey) {
            keys.wait(holdMs);
            QVERIFY(keys.release(symbol, 0));
            after = gapMs;
        } else {
            QVERIFY(keys.release(symbol, 60));
            after = gapMs - 60;
        }
        if (shifted)
            QVERIFY(keys.release(QStringLiteral("Shift_L"), 0));
    }
}

// The same keys with time stamps of the test's own, the held key's repeats
// made by the test at a keyboard's pace: the first 250 ms after the press,
// then one every 25 ms, each a release and a press with one stamp. The
// first repeat, and every aloneEvery-th after it, has its press sent only
// once the field has had its release: Qt cannot have found the press queued
// and takes it without the flag, as it does a live keyboard's when the two
// do not reach it together. alone counts the repeats sent so.
void queueStampedTyping(XTestKeyboard &keys, const QString &text, int gapMs, int heldKey,
                        int holdMs, int aloneEvery, const std::atomic<int> &releases, int &alone)
{
    // In the server's past: Qt asks later things of the server at the time
    // of the last event it saw.
    int at = -3000 - holdMs;
    int typed = 0;
    int released = 0;
    alone = 0;
    for (const QChar c : text) {
        const QString symbol(c);
        const bool shifted = c.isUpper();
        QVERIFY2(keys.sendStamped(symbol, true, shifted, at), qPrintable(symbol));
        if (++typed == heldKey) {
            int repeat = 0;
            for (int t = 250; t <= holdMs; t += 25) {
                QVERIFY(keys.sendStamped(symbol, false, shifted, at + t));
                ++released;
                if (repeat++ % aloneEvery == 0) {
                    keys.wait(0, [&releases, released] { return releases >= released; }, 30000);
                    ++alone;
                }
                QVERIFY(keys.sendStamped(symbol, true, shifted, at + t));
            }
            QVERIFY(keys.sendStamped(symbol, false, shifted, at + holdMs + 10));
            at += holdMs + 10 + gapMs;
        } else {
            QVERIFY(keys.sendStamped(symbol, false, shifted, at + 60));
            at += gapMs;
        }
        ++released;
    }
    QVERIFY(keys.sendStamped(QStringLiteral("Return"), true, false, at + 400));
    QVERIFY(keys.sendStamped(QStringLiteral("Return"), false, false, at + 460));
}

// Key events by name, each stamped by what it adds after "+" to the stamp
// before it: "0" a press, "0^" a release. Capitals come with Shift, stamped
// alike.
void queueStampedEvents(XTestKeyboard &keys, const QStringList &events)
{
    // In the server's past: Qt asks later things of the server at the time
    // of the last event it saw.
    int at = -3000;
    for (const QString &event : events) {
        const int plus = event.indexOf(QLatin1Char('+'));
        at += plus < 0 ? 0 : event.mid(plus + 1).toInt();
        QString symbol = plus < 0 ? event : event.left(plus);
        const bool down = !symbol.endsWith(QLatin1Char('^'));
        if (!down)
            symbol.chop(1);
        const bool shifted = (symbol.size() == 1 && symbol.at(0).isUpper()) ||
                             (!down && symbol.startsWith(QLatin1String("Shift")));
        QVERIFY(keys.sendStamped(symbol, down, shifted, at));
    }
}

// Names every key the field saw once the row has failed.
QScopeGuard<std::function<void()>> keysSeenOnFailure(const PressCount &count)
{
    return qScopeGuard(std::function<void()>([&count] {
        if (QTest::currentTestFailed())
            qInfo("The field saw: %s", qPrintable(count.seenKeys()));
    }));
}

} // namespace

// Real key events sent through the X server into the subject pages' fields,
// with the gaps of a scanner and a person, and Qt's own auto-repeat flag: Qt
// flags a press when the release of the same key reached it together with
// the press at the same time stamp, as a held key's repeats do and a
// scanner's doubled character does when the station is busy. The keys are
// played from a thread of their own while the page's event loop runs; the
// program's own X server is held up in the middle of a scan, as a loaded
// station's is, and then hands the keys it kept over at once.
class TestScannedKeys : public QObject {
    Q_OBJECT

public:
    explicit TestScannedKeys(const OwnXServer &server) : server(server) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editorKeepsEveryScannedKey_data();
    void editorKeepsEveryScannedKey();
    void editorTakesAPersonsKeys_data();
    void editorTakesAPersonsKeys();
    void editorTakesAPersonsDoubledKeyHeldUp_data();
    void editorTakesAPersonsDoubledKeyHeldUp();
    void editorTakesAHeldKeyWhateverQtFlags_data();
    void editorTakesAHeldKeyWhateverQtFlags();
    void editorTakesKeysAStalledServerHandsOver_data();
    void editorTakesKeysAStalledServerHandsOver();
    void editorTakesAPersonsStampedKeys_data();
    void editorTakesAPersonsStampedKeys();
    void editorKeepsAScanStampedOutOfStep_data();
    void editorKeepsAScanStampedOutOfStep();
    void chooserOpensTheScannedSubject_data();
    void chooserOpensTheScannedSubject();
    void chooserConfirmationTakesOnlyTheOperatorsReturn_data();
    void chooserConfirmationTakesOnlyTheOperatorsReturn();
    void listSearchKeepsEveryScannedKey_data();
    void listSearchKeepsEveryScannedKey();
    void scanHeldUpAnywhereIsWholeOrLeft_data();
    void scanHeldUpAnywhereIsWholeOrLeft();
    void searchLeavesAScanItCannotVouchFor_data();
    void searchLeavesAScanItCannotVouchFor();
    void lookUpDialogTakesAHeldKeyWhereItGoes_data();
    void lookUpDialogTakesAHeldKeyWhereItGoes();

private:
    bool activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    // Shown and active, all but the number filled in, the number field
    // taking the keys.
    bool openEditor(EditorUnderTest &editor)
    {
        if (!activate(editor.dialog.window()))
            return false;
        fillAllButNumber(editor.page);
        editor.field->setFocus();
        return true;
    }
    // The name and birthday, as an input method gives them.
    void fillAllButNumber(NEditSubjectPage *page)
    {
        for (const auto &field : {std::make_pair("editLastName", QStringLiteral("孙")),
                                  std::make_pair("editName", QStringLiteral("八"))}) {
            QLineEdit *edit = part<QLineEdit>(page, field.first);
            edit->setFocus();
            edit->insert(field.second);
            emit edit->editingFinished();
        }
        part<QDateEdit>(page, "editBirthday")->setDate(QDate(2001, 7, 1));
    }
    void storeSubject(const QString &number, const QString &name)
    {
        SubjectInfo s = sampleSubject(number);
        s.name = name;
        QVERIFY(insertSubject(mainConnectionName(), s, QStringLiteral("2021-01-02 00:00:00")));
    }
    // S10000001 (甲) and, a key fewer, S1000001 (乙).
    void storeTwoSubjects()
    {
        storeSubject(QStringLiteral("S10000001"), QStringLiteral("甲"));
        storeSubject(QStringLiteral("S1000001"), QStringLiteral("乙"));
    }
    QString savedNumbers() const
    {
        return station->value(
            QStringLiteral("select group_concat(SubjectNum) from TSubjectInfo"));
    }
    // A held-up row needs the X server this program started.
    bool cannotHoldUp(int heldUpAfter) const { return heldUpAfter > 0 && server.pid() <= 0; }
    // Plays a row's scan until it played the case the row is for: Qt flagged
    // one of its presses where the row needs it, the X server kept a
    // scanner's pace, or handed the keys it held up over together. A machine
    // may do otherwise on a run; every run must come out right, and a row
    // whose case did not play in five runs fails.
    template <typename Scan>
    void playUntilPlayed(Scan scan)
    {
        for (int run = 1;; ++run) {
            QString notPlayed;
            scan(notPlayed);
            if (QTest::currentTestFailed() || notPlayed.isEmpty())
                return;
            QVERIFY2(run < 5, qPrintable(QStringLiteral("In five runs %1: the row shows nothing")
                                             .arg(notPlayed)));
            qInfo("%s: the scan is played again.", qPrintable(notPlayed));
            cleanup();
            init();
        }
    }
    void scanIntoEditor(const QString &number, int paceMs, int releaseToPressMs, int heldUpAfter,
                        int heldUpMs, int repeatDelayMs, bool qtFlags, bool starved, int repeats,
                        QString &notPlayed);
    void scanIntoChooser(const QString &code, int releaseToPressMs, int heldUpAfter,
                         int heldUpMs, bool qtFlags, bool starved, int repeats,
                         QString &notPlayed);
    void scanIntoListSearch(int heldUpAfter, int heldUpMs, bool starved, int repeats,
                            QString &notPlayed);
    void scanHeldUpIntoPage(const QString &asker, int key, bool afterRelease,
                            const QString &pattern, int repeatDelayMs, QString &notPlayed);
    void checkList(ListUnderTest &list, bool whole);
    void checkChooser(ChooserUnderTest &chooser, bool whole);
    void checkEditor(EditorUnderTest &editor, bool whole);
    void secondReturnSaves(EditorUnderTest &editor, const QString &number);
    void confirmScanWithOperatorsReturn(int returnHeldUpMs, bool reload, QString &notPlayed);
    void holdKeyInLookUp(const QString &asker, const HeldKeyCase &held, int delayMs,
                         int intervalMs, QString &notPlayed);

    const OwnXServer &server;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<XTestKeyboard> keys;
};

void TestScannedKeys::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP(xServerRun("Needs an X server: real key events are not checked in this run.",
                         "tst_scannedkeys_xvfb")
                  .constData());
    // Every row runs with the X server sending a held key's repeats apart.
    QVERIFY(HeldKeys::instance());
    QVERIFY2(HeldKeys::instance()->detectable(),
             "the X server did not grant detectable auto-repeat");
}

void TestScannedKeys::init()
{
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'A');
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::subjectSource = 0;
    keys.reset(new XTestKeyboard);
    QVERIFY2(keys->isOpen(), "the X server takes no XTest key events");
    // X's own repeat delay: a scanner's key down while the X server is held
    // up does not repeat.
    QVERIFY(keys->setRepeat(660, 25));
}

void TestScannedKeys::cleanup()
{
    keys.reset();
    AppGlobals::subjectMsg = nullptr;
    AppGlobals::subjectSource = 0;
}

// The number a scanner types into the editor's number field is the number
// shown, the one asked of the remote source and, after the operator's own
// Return, the one saved; capitals come with Shift. Held up in the middle, the
// X server hands the rest over with one time stamp: the keys are then no
// scan, the field keeps every one, and the scan's Return is left to the
// operator, whose own Return saves the number. Held up past the keyboard's
// repeat delay, the server repeats the key it holds down before the release
// it kept; the field takes none of it.
void TestScannedKeys::editorKeepsEveryScannedKey_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("paceMs");
    QTest::addColumn<int>("releaseToPressMs");
    QTest::addColumn<int>("heldUpAfter");
    QTest::addColumn<int>("heldUpMs");
    QTest::addColumn<bool>("qtFlags");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<bool>("starved");
    // How often the X server repeats the key it held down before the
    // presses it kept (negative: the release or a repeat, as it may).
    QTest::addColumn<int>("repeats");
    QTest::newRow("S10000001 at 25 ms, doubles back to back")
        << "S10000001" << 25 << 0 << 0 << 0 << true << 660 << false << 0;
    QTest::newRow("S1000000 at 25 ms, doubles back to back")
        << "S1000000" << 25 << 0 << 0 << 0 << true << 660 << false << 0;
    QTest::newRow("16 keys at 25 ms, doubles back to back")
        << "L202612010930001" << 25 << 0 << 0 << 0 << false << 660 << false << 0;
    QTest::newRow("16 keys at 25 ms, released 1 ms before the next")
        << "L202612010930001" << 25 << 1 << 0 << 0 << false << 660 << false << 0;
    QTest::newRow("S10000001 at 25 ms, released 5 ms before the next")
        << "S10000001" << 25 << 5 << 0 << 0 << false << 660 << false << 0;
    QTest::newRow("S1000000, the X server held up 200 ms after the first 0")
        << "S1000000" << 25 << 0 << 3 << 200 << true << 660 << false << 0;
    QTest::newRow("S10000001, the X server held up 200 ms after the first 0")
        << "S10000001" << 25 << 0 << 3 << 200 << true << 660 << false << 0;
    QTest::newRow("S10000001, the X server held up 330 ms after the first 0")
        << "S10000001" << 25 << 0 << 3 << 330 << true << 660 << false << 0;
    QTest::newRow("2026A0001 at 25 ms, Shift with the capital")
        << "2026A0001" << 25 << 0 << 0 << 0 << false << 660 << false << 0;
    QTest::newRow("AB12CD34 at 25 ms, Shift with each capital")
        << "AB12CD34" << 25 << 0 << 0 << 0 << false << 660 << false << 0;
    QTest::newRow("ZY2026A001 at 25 ms, Shift with each capital")
        << "ZY2026A001" << 25 << 0 << 0 << 0 << false << 660 << false << 0;
    QTest::newRow("S1000000, the X server held up 400 ms after the first 0, repeat delay 250")
        << "S1000000" << 25 << 0 << 3 << 400 << true << 250 << false << 1;
    QTest::newRow("S1000000, the X server held up 300 ms after the first 0, repeat delay 250")
        << "S1000000" << 25 << 0 << 3 << 300 << true << 250 << false << 1;
    QTest::newRow("S10000001, the X server held up 400 ms after the 1, repeat delay 250")
        << "S10000001" << 25 << 0 << 2 << 400 << false << 250 << false << 1;
    // The press the server kept may come just after the repeat it made, the
    // keys after it at its stamp.
    QTest::newRow("S10000001, the X server held up 300 ms after the first 0, repeat delay 250")
        << "S10000001" << 25 << 0 << 3 << 300 << true << 250 << false << 1;
    QTest::newRow("S10000001, the X server held up 350 ms after the first 0, repeat delay 250")
        << "S10000001" << 25 << 0 << 3 << 350 << true << 250 << false << 1;
    // Kept short of processor time after the hold-up, the server hands what
    // it kept over in slivers; it may repeat the 0 twice before the presses
    // it kept.
    QTest::newRow("S10000001, the X server held up 400 ms after the first 0, repeat delay 250, "
                  "then starved")
        << "S10000001" << 25 << 0 << 3 << 400 << true << 250 << true << 1;
    QTest::newRow("S10000001, the X server held up 400 ms after the first 0, repeat delay 250, "
                  "repeating it twice, then starved")
        << "S10000001" << 25 << 0 << 3 << 400 << true << 250 << true << 2;
    // Held up on the last key: its release, or its repeat, comes with the
    // Return.
    QTest::newRow("S2000000, the X server held up 330 ms on the last 0")
        << "S2000000" << 25 << 0 << 8 << 330 << false << 660 << false << 0;
    QTest::newRow("S2000000, the X server held up 200 ms on the last 0, repeat delay 250")
        << "S2000000" << 25 << 0 << 8 << 200 << false << 250 << false << -1;
    QTest::newRow("S2000000, the X server held up 700 ms on the last 0")
        << "S2000000" << 25 << 0 << 8 << 700 << false << 660 << false << 1;
}

void TestScannedKeys::editorKeepsEveryScannedKey()
{
    QFETCH(QString, number);
    QFETCH(int, paceMs);
    QFETCH(int, releaseToPressMs);
    QFETCH(int, heldUpAfter);
    QFETCH(int, heldUpMs);
    QFETCH(bool, qtFlags);
    QFETCH(int, repeatDelayMs);
    QFETCH(bool, starved);
    QFETCH(int, repeats);
    if (cannotHoldUp(heldUpAfter))
        QSKIP(kNoServerToHoldUp);
    playUntilPlayed([&](QString &notPlayed) {
        scanIntoEditor(number, paceMs, releaseToPressMs, heldUpAfter, heldUpMs, repeatDelayMs,
                       qtFlags, starved, repeats, notPlayed);
    });
}

void TestScannedKeys::scanIntoEditor(const QString &number, int paceMs, int releaseToPressMs,
                                     int heldUpAfter, int heldUpMs, int repeatDelayMs,
                                     bool qtFlags, bool starved, int repeats, QString &notPlayed)
{
    QVERIFY(keys->setRepeat(repeatDelayMs, repeatIntervalFor(repeats)));
    AppGlobals::subjectSource = 1;
    EditorUnderTest editor;
    QVERIFY(openEditor(editor));
    NDialog &dialog = editor.dialog;
    QSignalSpy &asks = editor.asks;
    QLineEdit *field = editor.field;
    PressCount count(field);
    const auto named = keysSeenOnFailure(count);

    queueScan(*keys, number, paceMs, releaseToPressMs, heldUpAfter, server.pid(), heldUpMs,
              starved, repeats);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    notPlayed = count.caseNotPlayed(qtFlags, heldUpAfter > 0, repeats);
    // Whatever the server made of the scan, its keys came at a scanner's
    // pace: every one is in the field, and its Return saved nothing.
    QVERIFY2(count.anyRunAtScannerPace(), "the X server stamped no three keys within 50 ms");
    QVERIFY(dialog.isVisible());
    QVERIFY(field->hasFocus());
    QCOMPARE(field->text(), number);
    QVERIFY(savedNumbers().isEmpty());
    if (heldUpAfter == 0 && notPlayed.isEmpty()) {
        QCOMPARE(asks.count(), 1);
        QCOMPARE(asks.first().first().toString(), number);
    } else if (notPlayed.isEmpty()) {
        QCOMPARE(asks.count(), 0);
        QVERIFY(!editor.scanField->vouchesForText());
    }
    // The operator's Return, well after the scan, saves the subject.
    QVERIFY(keys->press(QStringLiteral("Return"), 400));
    QVERIFY(keys->release(QStringLiteral("Return"), 60));
    keys->play();
    QTRY_VERIFY2_WITH_TIMEOUT(!dialog.isVisible(),
                              qPrintable(part<QLabel>(editor.page, "labelErrorText")->text()), kPlayedMs);
    QCOMPARE(field->text(), number);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(savedNumbers(), number);
}

// A person's keys reach the field as typed: a key held down past the repeat
// delay gives one character, its repeats (as fast as a scanner's keys)
// swallowed; a key pressed twice gives two. The operator's Return saves the
// number.
void TestScannedKeys::editorTakesAPersonsKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("heldKey");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("S1234, the 3 held 2 s") << "S1234" << 200 << 4 << 2000 << "S1234";
    QTest::newRow("S11 at 120 ms") << "S11" << 120 << 0 << 0 << "S11";
    QTest::newRow("S11, the first 1 held 1 s and the second 120 ms after")
        << "S11" << 120 << 2 << 1000 << "S11";
}

void TestScannedKeys::editorTakesAPersonsKeys()
{
    QFETCH(QString, typed);
    QFETCH(int, gapMs);
    QFETCH(int, heldKey);
    QFETCH(int, holdMs);
    QFETCH(QString, shown);
    EditorUnderTest editor;
    QVERIFY(openEditor(editor));
    NDialog &dialog = editor.dialog;
    QLineEdit *field = editor.field;
    PressCount count(field);
    // The shortest repeat delay keyboards are set to and a fast rate: a held
    // key's later repeats come as fast as a scanner's keys.
    QVERIFY(keys->setRepeat(250, 25));

    queueTyping(*keys, typed, gapMs, heldKey, holdMs);
    QVERIFY(keys->press(QStringLiteral("Return"), 400));
    QVERIFY(keys->release(QStringLiteral("Return"), 60));
    keys->play();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kPlayedMs);
    const int repeats = count.presses - typed.size() - 1;
    const int unflaggedRepeats = count.unflaggedRepeatsOf(typed);
    qInfo("%d repeats, %d of them unflagged", repeats, unflaggedRepeats);
    if (heldKey > 0) {
        QVERIFY2(repeats >= 10, qPrintable(QStringLiteral("%1 repeats").arg(repeats)));
        // The X server sends the repeats apart: it names each of them, and
        // Qt, which finds no release before them, flags none.
        QCOMPARE(count.serverRepeats, repeats);
        QCOMPARE(count.flagged, 0);
    }
    QCOMPARE(field->text(), shown);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(savedNumbers(), shown);
}

// A person's doubled key with the X server held up after its first press:
// the release and the second press come at one stamp, the next key at the
// person's pace. Each key gives its character, also when the server made a
// repeat of the key it held down.
void TestScannedKeys::editorTakesAPersonsDoubledKeyHeldUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("heldUpMs");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::newRow("8112 at 350 ms, held up 400 ms") << "8112" << 350 << 400 << 660;
    QTest::newRow("81122 at 300 ms, held up 500 ms") << "81122" << 300 << 500 << 660;
    QTest::newRow("8112 at 350 ms, held up 400 ms, repeat delay 250")
        << "8112" << 350 << 400 << 250;
}

void TestScannedKeys::editorTakesAPersonsDoubledKeyHeldUp()
{
    QFETCH(QString, typed);
    QFETCH(int, gapMs);
    QFETCH(int, heldUpMs);
    QFETCH(int, repeatDelayMs);
    if (cannotHoldUp(1))
        QSKIP(kNoServerToHoldUp);
    // Held up past the repeat delay of 250 ms, the server repeats the 1
    // once; within one of 660 ms it may or may not, as late as a slow machine
    // lets it go on.
    const int repeats = repeatDelayMs <= heldUpMs ? 1 : -1;
    playUntilPlayed([&](QString &notPlayed) {
        QVERIFY(keys->setRepeat(repeatDelayMs, repeatIntervalFor(repeats)));
        EditorUnderTest editor;
        QVERIFY(openEditor(editor));
        NDialog &dialog = editor.dialog;
        QLineEdit *field = editor.field;
        PressCount count(field);

        // The first 1 is the second key: the server stops once it has it down.
        QVERIFY(keys->press(typed.left(1), 0));
        QVERIFY(keys->release(typed.left(1), 60));
        QVERIFY(keys->press(typed.mid(1, 1), gapMs - 60));
        keys->holdUpServer(server.pid(), heldUpMs);
        QVERIFY(keys->release(typed.mid(1, 1), 60));
        QVERIFY(keys->press(typed.mid(2, 1), gapMs - 60));
        QVERIFY(keys->release(typed.mid(2, 1), 60));
        keys->wait(gapMs - heldUpMs + gapMs);
        for (const QChar c : typed.mid(3)) {
            QVERIFY(keys->press(QString(c), 0));
            QVERIFY(keys->release(QString(c), 60));
            keys->wait(gapMs - 60);
        }
        QVERIFY(keys->press(QStringLiteral("Return"), 400));
        QVERIFY(keys->release(QStringLiteral("Return"), 60));
        keys->play();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kPlayedMs);
        // The release and the second press handed over together: Qt flags
        // the press.
        notPlayed = count.flagged == 0 ? QStringLiteral("Qt flagged no press as auto-repeated")
                                       : count.repeatsNotPlayed(repeats);
        QVERIFY2(field->text() == typed,
                 qPrintable(field->text() + QStringLiteral(": ") + count.seenKeys()));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(savedNumbers(), typed);
    });
}

// Which of a held key's repeats Qt flags depends on whether each one's
// release and press reach it together, which the machine decides: the
// repeats here are the test's own, some sent so that Qt takes them one by
// one without the flag, among others it may flag. The held key still gives
// one character, and a key pressed again after the hold gives its own. The
// keys carry no word of the X server (another program sent them): the hold
// is a guess, a scanner's doubled key handed over after a hold-up alike, so
// the person's Return is left to them and their second Return saves.
void TestScannedKeys::editorTakesAHeldKeyWhateverQtFlags_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("heldKey");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("aloneEvery");
    QTest::newRow("S11, the first 1 held 1 s, every fifth repeat alone, the second 120 ms after")
        << "S11" << 120 << 2 << 1000 << 5;
    QTest::newRow("S1234, the 3 held 2 s, every repeat alone") << "S1234" << 200 << 4 << 2000 << 1;
    QTest::newRow("S1234, the 3 held 1 s, its first repeat alone") << "S1234" << 200 << 4 << 1000
                                                                    << 100;
}

void TestScannedKeys::editorTakesAHeldKeyWhateverQtFlags()
{
    QFETCH(QString, typed);
    QFETCH(int, gapMs);
    QFETCH(int, heldKey);
    QFETCH(int, holdMs);
    QFETCH(int, aloneEvery);
    EditorUnderTest editor;
    QVERIFY(openEditor(editor));
    NDialog &dialog = editor.dialog;
    QLineEdit *field = editor.field;
    PressCount count(field);
    // The player reads the count while it waits: it ends before the count,
    // also when a check fails.
    const auto stopPlayer = qScopeGuard([this] { keys.reset(); });

    int alone = 0;
    queueStampedTyping(*keys, typed, gapMs, heldKey, holdMs, aloneEvery, count.releases, alone);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    const int repeats = count.presses - typed.size() - 1;
    const int unflaggedRepeats = count.unflaggedRepeatsOf(typed);
    qInfo("%d repeats, %d of them unflagged, %d sent alone", repeats, unflaggedRepeats, alone);
    QCOMPARE(repeats, (holdMs - 250) / 25 + 1);
    QVERIFY(alone > 0);
    QVERIFY2(unflaggedRepeats >= alone, qPrintable(QString::number(unflaggedRepeats)));
    QCOMPARE(field->text(), typed);
    secondReturnSaves(editor, typed);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Key events stamped as an X server held up in a scan hands them over, each
// a press or (ending in "^") a release, "+n" ms after the event before; Qt
// flags a release and a press of one key at one stamp as a repeat. The
// field keeps every key the scanner sent and none the server made, and the
// scan's Return saves nothing: the operator's own Return does.
void TestScannedKeys::editorTakesKeysAStalledServerHandsOver_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<QString>("number");
    QStringList keptAfterRepeat{"Shift_L", "S", "S^+5", "Shift_L^", "1+20", "1^+5", "0+20", "0^+350", "0+0", "0^+26",
                                "0+0"};
    for (int i = 0; i < 4; ++i)
        keptAfterRepeat << "0^+0" << "0+0";
    keptAfterRepeat << "0^+0" << "1+0" << "1^+0" << "Return+0" << "Return^+5";
    QTest::newRow("S10000001, the kept press 26 ms after the server's repeat, the rest at its "
                  "stamp, repeat delay 250")
        << keptAfterRepeat << 250 << "S10000001";
    QStringList lastKeyStalled{"Shift_L", "S", "S^+5", "Shift_L^", "2+20", "2^+5"};
    for (int i = 0; i < 6; ++i)
        lastKeyStalled << "0+20" << (i < 5 ? "0^+5" : "0^+400");
    lastKeyStalled << "Return+0" << "Return^+5";
    QTest::newRow("S2000000, held up 400 ms on the last 0, its release with the Return")
        << lastKeyStalled << 660 << "S2000000";
    // The X server held up stallMs with the key numbered stalledKey (from 0;
    // the code's length for the Return) down: the events after it come
    // restMs apart, the rest of the scan 20 ms a key.
    auto stalledScan = [](const QString &code, int stalledKey, int stallMs, int restMs) {
        QStringList events;
        int after = 0;
        int stalledLeft = -1;
        const QString keysOf = code + QLatin1Char('\r');
        for (int i = 0; i < keysOf.size(); ++i) {
            const QString key = keysOf.at(i) == QLatin1Char('\r') ? QStringLiteral("Return")
                                                                  : QString(keysOf.at(i));
            const int gap = stalledLeft == 0 ? restMs : (i == 0 ? 0 : 20 - after);
            events << key + QStringLiteral("+%1").arg(gap);
            if (i == stalledKey) {
                events << key + QStringLiteral("^+%1").arg(stallMs);
                stalledLeft = 0;
                after = 0;
            } else {
                events << key + QStringLiteral("^+%1").arg(stalledLeft == 0 ? restMs : 5);
                after = 5;
            }
        }
        return events;
    };
    for (const int restMs : {2, 3, 5}) {
        QTest::newRow(qPrintable(QStringLiteral("S2000000, held up 200 ms on the last 0, its "
                                                "release %1 ms before the Return")
                                     .arg(restMs)))
            << stalledScan(QStringLiteral("S2000000"), 7, 200, restMs) << 660 << "S2000000";
    }
    for (const int restMs : {2, 5}) {
        QTest::newRow(qPrintable(QStringLiteral("S1000D0004, held up 400 ms after the third key, "
                                                "the rest %1 ms apart")
                                     .arg(restMs)))
            << stalledScan(QStringLiteral("S1000D0004"), 2, 400, restMs) << 660 << "S1000D0004";
    }
    QStringList lateFourth = stalledScan(QStringLiteral("S1000D0004"), -1, 0, 0);
    lateFourth[6] = QStringLiteral("0+55");
    QTest::newRow("S1000D0004, one 60 ms gap before the fourth key")
        << lateFourth << 660 << "S1000D0004";
    // A 7 held 800 ms, the server repeating it from 660 ms on, then a scan
    // 100 ms after its release.
    QStringList heldThenScan{"7"};
    heldThenScan << "7^+660"
                 << "7+0";
    for (int t = 685; t < 800; t += 25)
        heldThenScan << "7^+25"
                     << "7+0";
    heldThenScan << "7^+15";
    QStringList scan = stalledScan(QStringLiteral("S2171880"), -1, 0, 0);
    scan[0] = QStringLiteral("S+100");
    heldThenScan << scan;
    QTest::newRow("7 held 800 ms, a scan 100 ms after its release")
        << heldThenScan << 660 << "7S2171880";
}

void TestScannedKeys::editorTakesKeysAStalledServerHandsOver()
{
    QFETCH(QStringList, events);
    QFETCH(int, repeatDelayMs);
    QFETCH(QString, number);
    QVERIFY(keys->setRepeat(repeatDelayMs, 25));
    AppGlobals::subjectSource = 1;
    EditorUnderTest editor;
    QVERIFY(openEditor(editor));
    PressCount count(editor.field);
    queueStampedEvents(*keys, events);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    QCOMPARE(editor.field->text(), number);
    QCOMPARE(editor.asks.count(), 0);
    secondReturnSaves(editor, number);
}

// A person's keys stamped as a keyboard gives them, ending in the person's
// Return: every key gives its character, a held key one, and the Return
// saves the number, also when it comes at once after the last release. A
// held key without the X server's word (another program sent the keys) is
// a guess: the Return after it is left to the person, whose second Return
// saves, also when another key comes at the hold's last repeat.
void TestScannedKeys::editorTakesAPersonsStampedKeys_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("held");
    for (const int afterRelease : {0, 1}) {
        QTest::newRow(qPrintable(QStringLiteral("S112 at 150 ms, Return %1 ms after the last "
                                                "release")
                                     .arg(afterRelease)))
            << QStringList{"S",         "S^+60", "1+90",
                           "1^+60",     "1+90",  "1^+60",
                           "2+90",      "2^+60", QStringLiteral("Return+%1").arg(afterRelease),
                           "Return^+60"}
            << 660 << "S112" << false;
    }
    QStringList heldThen8{"7", "7^+250", "7+0"};
    for (int i = 0; i < 12; ++i)
        heldThen8 << "7^+25"
                  << "7+0";
    heldThen8 << "8+0"
              << "7^+10"
              << "8^+50"
              << "Return+300"
              << "Return^+60";
    QTest::newRow("7 held 550 ms, 8 pressed at its last repeat's stamp, repeat delay 250")
        << heldThen8 << 250 << "78" << true;
}

void TestScannedKeys::editorTakesAPersonsStampedKeys()
{
    QFETCH(QStringList, events);
    QFETCH(int, repeatDelayMs);
    QFETCH(QString, shown);
    QFETCH(bool, held);
    QVERIFY(keys->setRepeat(repeatDelayMs, 25));
    EditorUnderTest editor;
    QVERIFY(openEditor(editor));
    PressCount count(editor.field);
    queueStampedEvents(*keys, events);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    QCOMPARE(editor.field->text(), shown);
    if (held)
        secondReturnSaves(editor, shown);
    QTRY_VERIFY_WITH_TIMEOUT(!editor.dialog.isVisible(), kPlayedMs);
    QCOMPARE(editor.field->text(), shown);
    QCOMPARE(editor.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(savedNumbers(), shown);
}

// Key events whose time stamps are out of step: one behind the key before,
// ahead of the keys around it, or without a stamp. They are no pause and
// start no scan of their own; the scan stays whole. Capitals come with a
// Shift press stamped alike.
void TestScannedKeys::editorKeepsAScanStampedOutOfStep_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("paceMs");
    QTest::addColumn<int>("outOfStep");
    QTest::addColumn<int>("behindMs");
    const QString number = QStringLiteral("L202612010930001");
    QTest::newRow("the ninth key 1 ms behind the eighth") << number << 20 << 9 << 1;
    QTest::newRow("the ninth key 1000 ms behind the eighth") << number << 20 << 9 << 1000;
    QTest::newRow("the ninth key without a stamp") << number << 20 << 9 << 0;
    QTest::newRow("25 ms a key, the ninth key 1 ms behind the eighth") << number << 25 << 9 << 1;
    QTest::newRow("30 ms a key, the ninth key 1000 ms behind the eighth")
        << number << 30 << 9 << 1000;
    QTest::newRow("25 ms a key, the ninth key without a stamp") << number << 25 << 9 << 0;
    QTest::newRow("30 ms a key, the ninth key without a stamp") << number << 30 << 9 << 0;
    QTest::newRow("25 ms a key, the ninth key 301 ms ahead") << number << 25 << 9 << -301;
    QTest::newRow("30 ms a key, the ninth key 1000 ms ahead") << number << 30 << 9 << -1000;
    QTest::newRow("ZY2026A001, Shift at one stamp with each capital")
        << "ZY2026A001" << 25 << 0 << 0;
    QTest::newRow("AB12CD34, Shift at one stamp with each capital") << "AB12CD34" << 25 << 0 << 0;
    QTest::newRow("2026A0001, Shift at one stamp with the capital, the sixth key 301 ms ahead")
        << "2026A0001" << 25 << 6 << -301;
}

void TestScannedKeys::editorKeepsAScanStampedOutOfStep()
{
    QFETCH(QString, number);
    QFETCH(int, paceMs);
    QFETCH(int, outOfStep);
    QFETCH(int, behindMs);
    AppGlobals::subjectSource = 1;
    EditorUnderTest editor;
    QVERIFY(openEditor(editor));
    NDialog &dialog = editor.dialog;
    QSignalSpy &asks = editor.asks;
    QLineEdit *field = editor.field;
    PressCount count(field);

    queueStampedScan(*keys, number, outOfStep, behindMs, paceMs);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.presses, number.size() + 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    QCOMPARE(field->text(), number);
    QCOMPARE(asks.count(), 1);
    QCOMPARE(asks.first().first().toString(), number);
    QVERIFY(dialog.isVisible());
}

// With S10000001 (甲) and S1000001 (乙) on file, scanning S10000001 into the
// chooser's search opens 甲's confirmation and starts 甲's test; so does a
// code with capitals after its first character. Held up in the middle, the
// scan is no scan: nothing opens, the search keeps the whole number, also
// when the X server repeated the key it held down.
void TestScannedKeys::chooserOpensTheScannedSubject_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("releaseToPressMs");
    QTest::addColumn<int>("heldUpAfter");
    QTest::addColumn<int>("heldUpMs");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<bool>("qtFlags");
    QTest::addColumn<bool>("starved");
    QTest::addColumn<int>("repeats");
    const QString s = QStringLiteral("S10000001");
    QTest::newRow("doubles back to back") << s << 0 << 0 << 200 << 660 << true << false << 0;
    QTest::newRow("released 3 ms before the next")
        << s << 3 << 0 << 200 << 660 << false << false << 0;
    QTest::newRow("the X server held up 200 ms after the first 0")
        << s << 0 << 3 << 200 << 660 << true << false << 0;
    QTest::newRow("the X server held up 200 ms after the fourth 0")
        << s << 0 << 6 << 200 << 660 << true << false << 0;
    QTest::newRow("ZY2026A001, Shift with each capital")
        << "ZY2026A001" << 0 << 0 << 200 << 660 << false << false << 0;
    QTest::newRow("ZY2026A001, released 3 ms before the next, Shift with each capital")
        << "ZY2026A001" << 3 << 0 << 200 << 660 << false << false << 0;
    QTest::newRow("the X server held up 400 ms after the first 0, repeat delay 250")
        << s << 0 << 3 << 400 << 250 << true << false << 1;
    QTest::newRow("the X server held up 300 ms after the fourth 0, repeat delay 250")
        << s << 0 << 6 << 300 << 250 << true << false << 1;
    QTest::newRow("the X server held up 300 ms after the first 0, repeat delay 250")
        << s << 0 << 3 << 300 << 250 << true << false << 1;
    QTest::newRow("the X server held up 350 ms after the first 0, repeat delay 250")
        << s << 0 << 3 << 350 << 250 << true << false << 1;
    QTest::newRow("the X server held up 400 ms after the first 0, repeat delay 250, then starved")
        << s << 0 << 3 << 400 << 250 << true << true << 1;
    QTest::newRow("the X server held up 400 ms after the first 0, repeat delay 250, repeating it "
                  "twice, then starved")
        << s << 0 << 3 << 400 << 250 << true << true << 2;
}

void TestScannedKeys::chooserOpensTheScannedSubject()
{
    QFETCH(QString, code);
    QFETCH(int, releaseToPressMs);
    QFETCH(int, heldUpAfter);
    QFETCH(int, heldUpMs);
    QFETCH(int, repeatDelayMs);
    QFETCH(bool, qtFlags);
    QFETCH(bool, starved);
    QFETCH(int, repeats);
    if (cannotHoldUp(heldUpAfter))
        QSKIP(kNoServerToHoldUp);
    playUntilPlayed([&](QString &notPlayed) {
        QVERIFY(keys->setRepeat(repeatDelayMs, repeatIntervalFor(repeats)));
        scanIntoChooser(code, releaseToPressMs, heldUpAfter, heldUpMs, qtFlags, starved, repeats,
                        notPlayed);
    });
}

void TestScannedKeys::scanIntoChooser(const QString &code, int releaseToPressMs,
                                      int heldUpAfter, int heldUpMs, bool qtFlags, bool starved,
                                      int repeats, QString &notPlayed)
{
    storeSubject(code, QStringLiteral("甲"));
    // One character fewer: a number a lost key would give.
    storeSubject(code.left(code.size() - 2) + code.right(1), QStringLiteral("乙"));
    NSelectSubject page;
    page.resize(1000, 600);
    QVERIFY(activate(&page));
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    PressCount count(search);
    const auto named = keysSeenOnFailure(count);
    QString confirmed;
    QTimer confirm;
    confirm.setInterval(10);
    QObject::connect(&confirm, &QTimer::timeout, [&confirm, &confirmed] {
        if (NEditSubjectPage *editor = shownEditor()) {
            confirm.stop();
            confirmed = part<QLineEdit>(editor, "editNumber")->text();
            click(editor, "btnOk");
        }
    });
    confirm.start();

    queueScan(*keys, code, 25, releaseToPressMs, heldUpAfter, server.pid(), heldUpMs, starved,
              repeats);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    notPlayed = count.caseNotPlayed(qtFlags, heldUpAfter > 0, repeats);
    if (heldUpAfter == 0 && notPlayed.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(starts.count(), 1, kPlayedMs);
        QCOMPARE(confirmed, code);
        const SubjectInfo started = starts.first().first().value<SubjectInfo>();
        QCOMPARE(started.subjectNum, code);
        QCOMPARE(started.name, QStringLiteral("甲"));
    } else {
        QCOMPARE(starts.count(), 0);
        QVERIFY(confirmed.isEmpty());
        if (notPlayed.isEmpty())
            QVERIFY(!page.findChild<ScannerField *>()->vouchesForText());
    }
    QCOMPARE(search->text(), code);
}

// A scan of S10000001 opens 甲's confirmation. The X server held up with the
// scanner's Return down repeats it into the confirmation: the confirmation
// stays open and nothing starts until the operator's own Return, which
// starts 甲's test. Rows reloaded while the confirmation is open (a subject
// added elsewhere) drop the row it belongs to: the operator's Return then
// closes it, nothing starts and the station lives.
void TestScannedKeys::chooserConfirmationTakesOnlyTheOperatorsReturn_data()
{
    QTest::addColumn<int>("returnHeldUpMs");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<bool>("reload");
    QTest::newRow("Return held up 400 ms, repeat delay 250") << 400 << 250 << false;
    QTest::newRow("Return held up 800 ms, repeat delay 660") << 800 << 660 << false;
    QTest::newRow("rows reloaded") << 0 << 660 << true;
    QTest::newRow("rows reloaded, Return held up 400 ms, repeat delay 250") << 400 << 250 << true;
}

void TestScannedKeys::chooserConfirmationTakesOnlyTheOperatorsReturn()
{
    QFETCH(int, returnHeldUpMs);
    QFETCH(int, repeatDelayMs);
    QFETCH(bool, reload);
    if (cannotHoldUp(returnHeldUpMs))
        QSKIP(kNoServerToHoldUp);
    playUntilPlayed([&](QString &notPlayed) {
        QVERIFY(keys->setRepeat(repeatDelayMs, 25));
        confirmScanWithOperatorsReturn(returnHeldUpMs, reload, notPlayed);
    });
}

void TestScannedKeys::confirmScanWithOperatorsReturn(int returnHeldUpMs, bool reload,
                                                     QString &notPlayed)
{
    const QString code = QStringLiteral("S10000001");
    storeSubject(code, QStringLiteral("甲"));
    storeSubject(QStringLiteral("S1000001"), QStringLiteral("乙"));
    // The chooser in a main window, which the confirmation covers: the keys
    // go on to the window the scan came to.
    QWidget window;
    window.resize(1366, 768);
    setMainWindowWidget(&window);
    const auto noWindow = qScopeGuard([] { setMainWindowWidget(nullptr); });
    NSelectSubject page(&window);
    page.setGeometry(0, 0, 1366, 768);
    QVERIFY(activate(&window));
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    PressCount count(search);
    ReturnPresses returns;
    // The confirmation runs its own loop inside the scan's Return: what
    // happens while it is open is watched from there.
    bool opened = false;
    bool openAfterScan = false;
    int startsWhileOpen = -1;
    QElapsedTimer sincePlayed;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        NEditSubjectPage *editor = shownEditor();
        if (!editor || !keys->played())
            return;
        opened = true;
        // The server's repeats of the Return reach the program after the
        // play: waited for, at most a second.
        if (!sincePlayed.isValid())
            sincePlayed.start();
        if (returnHeldUpMs > 0 && returns.count < 2 && sincePlayed.elapsed() < 1000)
            return;
        watch.stop();
        openAfterScan = editor->isVisible();
        startsWhileOpen = starts.count();
        if (reload)
            page.onSubjectAdd();
        keys->press(QStringLiteral("Return"), 400);
        keys->release(QStringLiteral("Return"), 60);
        keys->play();
    });
    watch.start();

    const int heldUpAfter = returnHeldUpMs > 0 ? code.size() + 1 : 0;
    queueScan(*keys, code, 25, 0, heldUpAfter, server.pid(), returnHeldUpMs);
    keys->play();
    // A scan the X server stamped at a person's pace opens nothing, and the
    // server's repeats of its Return come to the search too.
    QTRY_VERIFY_WITH_TIMEOUT(count.returns >= 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    notPlayed = count.caseNotPlayed(false, false);
    if (notPlayed.isEmpty() && returnHeldUpMs > 0 && returns.count < 2)
        notPlayed = QStringLiteral("the X server did not repeat the scan's Return");
    if (!opened) {
        // No confirmation: the X server stamped the scan at a person's pace.
        QVERIFY(!notPlayed.isEmpty());
        QCOMPARE(starts.count(), 0);
        return;
    }
    QVERIFY(openAfterScan);
    QCOMPARE(startsWhileOpen, 0);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(!part<NEditSubjectPage>(&page, "NEditSubjectPage"), kPlayedMs);
    QCOMPARE(starts.count(), reload ? 0 : 1);
    if (!reload)
        QCOMPARE(starts.first().first().value<SubjectInfo>().name, QStringLiteral("甲"));
    QCOMPARE(search->text(), code);
}

// The subject list's search shows the scanned subject alone. Held up in the
// middle, the scan is no scan the station vouches for: the search keeps the
// whole number for the operator and searches nothing of it by itself, also
// when the server repeated the key it held down once or twice; the
// operator's own edit searches.
void TestScannedKeys::listSearchKeepsEveryScannedKey_data()
{
    QTest::addColumn<int>("heldUpAfter");
    QTest::addColumn<int>("heldUpMs");
    QTest::addColumn<int>("repeatDelayMs");
    QTest::addColumn<bool>("starved");
    QTest::addColumn<int>("repeats");
    QTest::newRow("doubles back to back") << 0 << 200 << 660 << false << 0;
    QTest::newRow("the X server held up 200 ms after the first 0")
        << 3 << 200 << 660 << false << 0;
    QTest::newRow("the X server held up 400 ms after the first 0, repeat delay 250")
        << 3 << 400 << 250 << false << 1;
    QTest::newRow("the X server held up 400 ms after the first 0, repeat delay 250, then starved")
        << 3 << 400 << 250 << true << 1;
    QTest::newRow("the X server held up 400 ms after the first 0, repeat delay 250, repeating "
                  "it twice, then starved")
        << 3 << 400 << 250 << true << 2;
}

void TestScannedKeys::listSearchKeepsEveryScannedKey()
{
    QFETCH(int, heldUpAfter);
    QFETCH(int, heldUpMs);
    QFETCH(int, repeatDelayMs);
    QFETCH(bool, starved);
    QFETCH(int, repeats);
    if (cannotHoldUp(heldUpAfter))
        QSKIP(kNoServerToHoldUp);
    playUntilPlayed([&](QString &notPlayed) {
        QVERIFY(keys->setRepeat(repeatDelayMs, repeatIntervalFor(repeats)));
        scanIntoListSearch(heldUpAfter, heldUpMs, starved, repeats, notPlayed);
    });
}

void TestScannedKeys::scanIntoListSearch(int heldUpAfter, int heldUpMs, bool starved,
                                         int repeats, QString &notPlayed)
{
    storeTwoSubjects();
    ListUnderTest list;
    QVERIFY(activate(&list.page));
    list.search->setFocus();
    PressCount count(list.search);
    const auto named = keysSeenOnFailure(count);

    queueScan(*keys, QStringLiteral("S10000001"), 25, 0, heldUpAfter, server.pid(), heldUpMs,
              starved, repeats);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    notPlayed = count.caseNotPlayed(true, heldUpAfter > 0, repeats);
    checkList(list, heldUpAfter == 0);
}

// What the subject list's search did with a scan of S10000001 whose keys have
// all come. Whole, it searched the number at once and shows 甲 alone. Left
// to the operator, the search keeps the number, asked the remote source
// nothing, let no Return through and searches nothing of the text by
// itself; the operator's own edit searches what it leaves.
void TestScannedKeys::checkList(ListUnderTest &list, bool whole)
{
    const QString code = QStringLiteral("S10000001");
    QCOMPARE(list.search->text(), code);
    QCOMPARE(list.asks.count(), 0);
    QCOMPARE(list.returnsInField.count(), 0);
    if (whole) {
        QVERIFY(list.scanField->vouchesForText());
        QCOMPARE(list.page.rows().size(), 1);
        QCOMPARE(list.page.rows().first()->subjectInfo().subjectNum, code);
        return;
    }
    QVERIFY(!list.scanField->vouchesForText());
    QVERIFY(keys->press(QStringLiteral("BackSpace"), 400));
    QVERIFY(keys->release(QStringLiteral("BackSpace"), 60));
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(list.search->text(), code.left(code.size() - 1), kPlayedMs);
    QVERIFY(list.scanField->vouchesForText());
    // S1000000 is in 甲's number alone.
    QTRY_COMPARE_WITH_TIMEOUT(list.page.rows().size(), 1, kPlayedMs);
    QCOMPARE(list.page.rows().first()->subjectInfo().subjectNum, code);
}

// What the chooser did with a scan of S10000001: whole, it opened 甲's
// confirmation and started 甲's test; left to the operator, nothing opened
// or started, the search keeps the number and searches nothing of it by
// itself.
void TestScannedKeys::checkChooser(ChooserUnderTest &chooser, bool whole)
{
    const QString code = QStringLiteral("S10000001");
    QCOMPARE(chooser.returnsInField.count(), 0);
    if (whole) {
        QTRY_COMPARE_WITH_TIMEOUT(chooser.starts.count(), 1, kPlayedMs);
        QCOMPARE(chooser.confirmed, code);
        const SubjectInfo started = chooser.starts.first().first().value<SubjectInfo>();
        QCOMPARE(started.subjectNum, code);
        QCOMPARE(started.name, QStringLiteral("甲"));
        return;
    }
    QCOMPARE(chooser.starts.count(), 0);
    QVERIFY(chooser.confirmed.isEmpty());
    QVERIFY(!shownEditor());
    QCOMPARE(chooser.search->text(), code);
    QVERIFY(!chooser.scanField->vouchesForText());
}

// What the editor's number field did with a scan of S10000001: whole, it
// asked the remote source for the number; left to the operator, it asked
// nothing; either way it saved nothing by itself, and the operator's own
// Return saves the number.
void TestScannedKeys::checkEditor(EditorUnderTest &editor, bool whole)
{
    const QString code = QStringLiteral("S10000001");
    QCOMPARE(editor.field->text(), code);
    QVERIFY(editor.dialog.isVisible());
    QVERIFY(savedNumbers().isEmpty());
    if (whole) {
        QCOMPARE(editor.asks.count(), 1);
        QCOMPARE(editor.asks.first().first().toString(), code);
    } else {
        QCOMPARE(editor.asks.count(), 0);
        QVERIFY(!editor.scanField->vouchesForText());
    }
    QVERIFY(keys->press(QStringLiteral("Return"), 400));
    QVERIFY(keys->release(QStringLiteral("Return"), 60));
    keys->play();
    QTRY_VERIFY2_WITH_TIMEOUT(!editor.dialog.isVisible(),
                              qPrintable(part<QLabel>(editor.page, "labelErrorText")->text()),
                              kPlayedMs);
    QCOMPARE(savedNumbers(), code);
}

// The person's Return was left to them: the editor is open and saved
// nothing; their second Return saves the number.
void TestScannedKeys::secondReturnSaves(EditorUnderTest &editor, const QString &number)
{
    QVERIFY(editor.dialog.isVisible());
    QVERIFY(savedNumbers().isEmpty());
    QVERIFY(keys->press(QStringLiteral("Return"), 400));
    QVERIFY(keys->release(QStringLiteral("Return"), 60));
    keys->play();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.dialog.isVisible(), kPlayedMs);
    QCOMPARE(savedNumbers(), number);
}

// S10000001 scanned with the X server held up at one of its keys: while the
// key is down (the S, the 1, the first or the fourth 0, the last 1, the
// Return) or before the Return; held up 330 ms once, then handing what it
// kept over in slivers 30 ms apart, or chopped (a pause of 150 ms after the
// key before, then held up 330 ms at the key); at a repeat delay of 250 ms,
// where a key down through the hold-up repeats once, and of 660 ms, where
// it does not; and held up 400 ms, run until it repeated the key twice and
// held up again. Held up only with its Return down, the scan is whole;
// anywhere else it is left to the operator: never a part of the number
// searched, looked up, opened or saved, never a key more. On the list's
// search every place and pattern, in the chooser and the editor's number
// field the hold-up with the 1 down and the twice repeated first 0.
void TestScannedKeys::scanHeldUpAnywhereIsWholeOrLeft_data()
{
    QTest::addColumn<QString>("asker");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("afterRelease");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("repeatDelayMs");
    const struct {
        int key;
        bool afterRelease;
        const char *name;
    } places[] = {
        {1, false, "with the S down"},       {2, false, "with the 1 down"},
        {3, false, "with the first 0 down"}, {6, false, "with the fourth 0 down"},
        {9, false, "with the last 1 down"},  {10, false, "with the Return down"},
        {9, true, "before the Return"},
    };
    const struct {
        const char *pattern;
        const char *name;
    } patterns[] = {
        {"held up", "held up 330 ms %1"},
        {"slivers", "held up 330 ms %1, then handing it over in slivers 30 ms apart"},
        {"chopped", "a pause of 150 ms after the key before, then held up 330 ms %1"},
        {"twice", "held up 400 ms %1, repeating it twice"},
    };
    auto row = [&](const char *asker, int place, int pattern, int delay) {
        const QString name = QStringLiteral("%1, %2, repeat delay %3")
                                 .arg(QLatin1String(asker),
                                      QString::fromLatin1(patterns[pattern].name)
                                          .arg(QLatin1String(places[place].name)))
                                 .arg(delay);
        QTest::newRow(qPrintable(name))
            << asker << places[place].key << places[place].afterRelease
            << patterns[pattern].pattern << delay;
    };
    for (int place = 0; place < 7; ++place) {
        const int key = places[place].key;
        const bool down = !places[place].afterRelease;
        for (const int delay : {250, 660}) {
            row("list", place, 0, delay);
            // After the Return's press the server keeps one event or two.
            if (key < 10 && down)
                row("list", place, 1, delay);
            // Before the S nothing can pause.
            if (key > 1)
                row("list", place, 2, delay);
        }
        if (down && key != 2 && key != 6)
            row("list", place, 3, 250);
    }
    for (const char *asker : {"chooser", "editor"}) {
        row(asker, 1, 1, 660);
        row(asker, 1, 1, 250);
        row(asker, 1, 0, 660);
        row(asker, 2, 3, 250);
    }
}

void TestScannedKeys::scanHeldUpAnywhereIsWholeOrLeft()
{
    QFETCH(QString, asker);
    QFETCH(int, key);
    QFETCH(bool, afterRelease);
    QFETCH(QString, pattern);
    QFETCH(int, repeatDelayMs);
    if (cannotHoldUp(key))
        QSKIP(kNoServerToHoldUp);
    playUntilPlayed([&](QString &notPlayed) {
        scanHeldUpIntoPage(asker, key, afterRelease, pattern, repeatDelayMs, notPlayed);
    });
}

void TestScannedKeys::scanHeldUpIntoPage(const QString &asker, int key, bool afterRelease,
                                         const QString &pattern, int repeatDelayMs,
                                         QString &notPlayed)
{
    const QString code = QStringLiteral("S10000001");
    const bool twice = pattern == QLatin1String("twice");
    // A key down through 330 ms repeats once at a repeat delay of 250 ms.
    const int repeats = twice ? 2 : (!afterRelease && repeatDelayMs <= 330 ? 1 : 0);
    const bool whole = key == code.size() + 1 && !afterRelease
                       && (pattern == QLatin1String("held up") || twice);
    QVector<ServerStop> stops;
    // Chopped, the keys first pause 150 ms once the key before is let go.
    if (pattern == QLatin1String("chopped"))
        stops << ServerStop{key - 1, true, 150, false, 0, 0, true};
    stops << ServerStop{key, afterRelease, twice ? 400 : 330, false,
                        pattern == QLatin1String("slivers") ? 30 : 0, twice ? kTwiceAfterMs : 0};
    QVERIFY(keys->setRepeat(repeatDelayMs, repeatIntervalFor(repeats)));
    if (asker != QLatin1String("editor"))
        storeTwoSubjects();
    // Why the server did not play the row's case, once its keys have come.
    auto caseNotPlayed = [&](const PressCount &count) {
        const QString repeated = count.repeatsNotPlayed(repeats);
        if (!repeated.isEmpty())
            return repeated;
        if (!count.anyRunAtScannerPace())
            return QStringLiteral("the X server stamped no three keys within 50 ms");
        // Held up only with its Return down, the code's keys come at a
        // scanner's pace.
        if (whole && count.longestCharacterGap() >= 50)
            return QStringLiteral("the X server stamped two of the code's keys %1 ms apart")
                .arg(count.longestCharacterGap());
        if (count.longestEventGap() <= 300)
            return QStringLiteral("the X server's longest pause was %1 ms")
                .arg(count.longestEventGap());
        if (pattern == QLatin1String("slivers") && !count.gapBetween(10, 300, true))
            return QStringLiteral("the X server handed what it kept over at once");
        if (pattern == QLatin1String("chopped") && !count.gapBetween(50, 301, false))
            return QStringLiteral("the X server made no pause of 50 to 300 ms");
        return QString();
    };
    auto play = [&](QLineEdit *field, PressCount &count) {
        field->setFocus();
        queueScan(*keys, code, 25, 0, stops, server.pid());
        keys->play();
        QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
        // Every key of the scan let go: the field has had all the server
        // sent, the Return's release after a hold-up with it down too.
        QTRY_COMPARE_WITH_TIMEOUT(int(count.releases), code.size() + 1, kPlayedMs);
        notPlayed = caseNotPlayed(count);
    };
    if (asker == QLatin1String("list")) {
        ListUnderTest list;
        QVERIFY(activate(&list.page));
        PressCount count(list.search);
        const auto named = keysSeenOnFailure(count);
        play(list.search, count);
        if (!QTest::currentTestFailed() && notPlayed.isEmpty())
            checkList(list, whole);
    } else if (asker == QLatin1String("chooser")) {
        ChooserUnderTest chooser;
        QVERIFY(activate(&chooser.page));
        PressCount count(chooser.search);
        const auto named = keysSeenOnFailure(count);
        play(chooser.search, count);
        if (!QTest::currentTestFailed() && notPlayed.isEmpty())
            checkChooser(chooser, whole);
    } else {
        AppGlobals::subjectSource = 1;
        EditorUnderTest editor;
        QVERIFY(openEditor(editor));
        PressCount count(editor.field);
        const auto named = keysSeenOnFailure(count);
        play(editor.field, count);
        if (!QTest::currentTestFailed() && notPlayed.isEmpty())
            checkEditor(editor, whole);
    }
}

// A scan of S10000001 held up after its first 0, as a server that does not
// send repeats apart hands it over after repeating the 0 twice: key events
// another program sent, of which the station has no word of the server. The
// stamps cannot tell the second repeat from a kept press, so the search of
// the subject list and of the chooser leaves the field with the rule's
// reading for the operator and searches nothing from the hold on, neither
// at the Return nor after the typing pause: no subject is shown for a
// number the scanner may not have sent. The operator's own edit (a
// BackSpace) searches again.
void TestScannedKeys::searchLeavesAScanItCannotVouchFor_data()
{
    QTest::addColumn<QString>("asker");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rowsAfterEdit");
    auto heldUpTwice = [](int heldUpMs, int secondAfterMs, int keptAfterMs) {
        QStringList events{"S", "S^+5", "1+20", "1^+5", "0+20"};
        events << QStringLiteral("0^+%1").arg(heldUpMs) << "0+0"
               << QStringLiteral("0^+%1").arg(secondAfterMs) << "0+0"
               << QStringLiteral("0^+%1").arg(keptAfterMs) << "0+0";
        for (int i = 1; i < 5; ++i)
            events << "0^+0"
                   << "0+0";
        events << "0^+0"
               << "1+0"
               << "1^+0"
               << "Return+0"
               << "Return^+5";
        return events;
    };
    // S1000000 is in 甲's number alone; S10000000 in none.
    for (const char *asker : {"list", "chooser"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, the kept presses 66 ms after the second "
                                                "repeat")
                                     .arg(QLatin1String(asker))))
            << asker << heldUpTwice(505, 92, 66) << "S10000001" << 1;
        QTest::newRow(qPrintable(QStringLiteral("%1, the kept presses at the second repeat's "
                                                "stamp")
                                     .arg(QLatin1String(asker))))
            << asker << heldUpTwice(400, 58, 0) << "S100000001" << 0;
    }
}

void TestScannedKeys::searchLeavesAScanItCannotVouchFor()
{
    QFETCH(QString, asker);
    QFETCH(QStringList, events);
    QFETCH(QString, shown);
    QFETCH(int, rowsAfterEdit);
    QVERIFY(keys->setRepeat(250, 25));
    storeSubject(QStringLiteral("S10000001"), QStringLiteral("甲"));
    storeSubject(QStringLiteral("S1000001"), QStringLiteral("乙"));
    NSubjectMsg list;
    NSelectSubject chooser;
    QWidget *page = asker == QLatin1String("list") ? static_cast<QWidget *>(&list) : &chooser;
    auto rows = [&] { return asker == QLatin1String("list") ? list.rows() : chooser.rows(); };
    page->resize(1280, 720);
    QVERIFY(activate(page));
    QSignalSpy starts(&chooser, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(page, "editSearch");
    search->setFocus();
    PressCount count(search);
    const auto named = keysSeenOnFailure(count);
    // The list searches its text once the typing pauses; a pause longer
    // than the page's, begun after it at each change, ends after the page's
    // search would have run.
    QTimer pauseOver;
    pauseOver.setSingleShot(true);
    pauseOver.setInterval(1000);
    int pausesOver = 0;
    QObject::connect(&pauseOver, &QTimer::timeout, [&pausesOver] { ++pausesOver; });
    QObject::connect(search, &QLineEdit::textChanged, &pauseOver,
                     [&pauseOver, &pausesOver] {
                         pausesOver = 0;
                         pauseOver.start();
                     });

    queueStampedEvents(*keys, events);
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(count.returns, 1, kPlayedMs);
    QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
    QTRY_COMPARE_WITH_TIMEOUT(pausesOver, 1, kPlayedMs);
    QCOMPARE(count.serverRepeats, 0);
    QCOMPARE(search->text(), shown);
    QCOMPARE(rows().size(), 2);
    QVERIFY(!shownEditor());
    QCOMPARE(starts.count(), 0);

    QVERIFY(keys->press(QStringLiteral("BackSpace"), 400));
    QVERIFY(keys->release(QStringLiteral("BackSpace"), 60));
    keys->play();
    QTRY_COMPARE_WITH_TIMEOUT(search->text(), shown.left(shown.size() - 1), kPlayedMs);
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), rowsAfterEdit, kPlayedMs);
}

// The dialog a remote look-up opens, on the subject list page and in the
// chooser, a person holding a key in it past the keyboard's repeat delay:
// the key reaches the dialog's window first and then the widget it is for.
// A held Space or Return types every press the X server sent where it
// types, in the allergy field and the remark; a held Return in the allergy
// field presses the default button once, and a held Space on a button
// clicks it once. The operator's own Return on OK then confirms.
void TestScannedKeys::lookUpDialogTakesAHeldKeyWhereItGoes_data()
{
    QTest::addColumn<QString>("asker");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("intervalMs");
    for (const char *asker : {"list", "chooser"}) {
        for (int held = 0; held < int(heldKeyCases().size()); ++held) {
            for (const auto &repeat : {std::make_pair(250, 25), std::make_pair(660, 40)}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, repeat %3/%4")
                                             .arg(QLatin1String(asker),
                                                  QLatin1String(heldKeyCases().at(held).name))
                                             .arg(repeat.first)
                                             .arg(repeat.second)))
                    << asker << held << repeat.first << repeat.second;
            }
        }
    }
}

void TestScannedKeys::lookUpDialogTakesAHeldKeyWhereItGoes()
{
    QFETCH(QString, asker);
    QFETCH(int, held);
    QFETCH(int, delayMs);
    QFETCH(int, intervalMs);
    playUntilPlayed([&](QString &notPlayed) {
        holdKeyInLookUp(asker, heldKeyCases().at(held), delayMs, intervalMs, notPlayed);
    });
}

void TestScannedKeys::holdKeyInLookUp(const QString &asker, const HeldKeyCase &held,
                                      int delayMs, int intervalMs, QString &notPlayed)
{
    QVERIFY(keys->setRepeat(delayMs, intervalMs));
    RemoteLookUp lookUp;
    SubjectInfo remote;
    QVERIFY(remoteSubjectFor(held, remote));
    HeldKeySeen seen;
    // The presses of the held key that reached the window, and those the
    // widget it was held on took.
    int reached = 0;
    int taken = 0;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        const auto closeAnyway = qScopeGuard([editor] {
            if (editor->isVisible())
                click(editor, "btnCancel");
        });
        QVERIFY(activate(editor->window()));
        const HeldKeyWatch watch(editor, held);
        watch.target->setFocus();
        QTRY_VERIFY(watch.target->hasFocus());
        WindowPresses atWindow(held.key);
        PressCount count(watch.target);
        // "a", the key held 300 ms past the repeat delay, "b".
        queueTyping(*keys, QLatin1Char('a') + QString(held.text) + QLatin1Char('b'), 200, 2,
                    delayMs + 300);
        keys->play();
        QTRY_VERIFY_WITH_TIMEOUT(keys->played(), kPlayedMs);
        QTRY_VERIFY_WITH_TIMEOUT(atWindow.released(Qt::Key_B), kPlayedMs);
        seen = watch.read();
        reached = atWindow.presses;
        taken = count.presses - 2;
        qInfo("%d presses reached the window, %d of them flagged; the widget took %d", reached,
              atWindow.flagged, taken);
        if (reached < 2) {
            notPlayed = QStringLiteral("the X server did not repeat the held key");
            return;
        }
        if (held.numberOnFile())
            return;
        watch.focusOk();
        QVERIFY(keys->press(QStringLiteral("Return"), 400));
        QVERIFY(keys->release(QStringLiteral("Return"), 60));
        keys->play();
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), kPlayedMs);
    });
    lookUp.answer(asker, remote);
    if (QTest::currentTestFailed() || !notPlayed.isEmpty())
        return;
    QCOMPARE(taken, held.outcome == HeldKeyCase::TypesEvery ? reached : 1);
    checkHeldKey(held, seen, reached, lookUp, asker);
}

// The X server run starts an X server of the program's own, which a test can
// hold up; the program asks for it with TONVELA_OWN_X_SERVER, naming Xvfb.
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
    TestScannedKeys test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scannedkeys.moc"
