#include "subjects/ScannerInput.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace {

// A scanner sends printable characters and plain Shift; control characters
// (Ctrl+A gives "\x01", BackSpace "\x08") and shortcuts come from a person.
bool isPersonsKey(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QString text = event->text();
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// A scanner presses Shift in the same report as the letter: the X server
// stamps both alike, and Shift would read as a key of the code.
const int kModifierKeys[] = {
    Qt::Key_Shift,   Qt::Key_Control, Qt::Key_Meta,    Qt::Key_Alt,     Qt::Key_AltGr,
    Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_Hyper_L,
    Qt::Key_Hyper_R, Qt::Key_Mode_switch,
};

bool isModifierKey(const QKeyEvent *event)
{
    return std::find(std::begin(kModifierKeys), std::end(kModifierKeys), event->key())
           != std::end(kModifierKeys);
}

// A key that put a character of a code in the field.
bool isCodeCharacter(const QString &text, bool persons)
{
    return !persons && !text.isEmpty();
}

// A scan held up past a pause keeps no more than this many keys in view.
constexpr std::size_t kKeysKept = 4096;

} // namespace

ScannerInput::ScannerInput(std::function<int(quint32)> repeatDelayMs,
                           std::function<int()> repeatIntervalMs)
    : repeatDelayMs(std::move(repeatDelayMs)), repeatIntervalMs(std::move(repeatIntervalMs))
{
    arrival.start();
}

// Time stamps are milliseconds of the X server's clock, 32 bits that wrap
// every 49.7 days: steps are read as signed, so a step across the wrap is
// small. A stamp behind the one before (events of two sources, a key stamped
// 0 among stamped ones) is no pause: a key stamped out of step takes no
// time, and the next key is timed from the latest stamp, or from the one
// before when the stamps go on from a step back. A 0 shortly after a stamp
// near the wrap is that clock passing zero. Keys that carry no stamp at all
// are timed as they arrive. Returns the milliseconds since the press before.
qint64 ScannerInput::advanceClock(const QKeyEvent *event)
{
    const quint32 stamp = quint32(event->timestamp());
    const qint64 arrived = arrival.restart();
    arrivedAt += arrived;
    const bool stamped =
        stamp != 0 || (lastStamped && quint32(0u - latestStamp) <= quint32(kBurstPauseMs));
    qint64 step = 0;
    if (stamped && anyStamp) {
        const qint32 afterLatest = qint32(stamp - latestStamp);
        const qint32 afterLast = qint32(stamp - lastStamp);
        step = afterLatest > 0 ? afterLatest : qMax(afterLast, 0);
        stampClock += afterLast;
    } else if (stamped || !lastStamped) {
        step = arrived;
    }
    if (stamped) {
        if (!anyStamp || qint32(stamp - latestStamp) > 0)
            latestStamp = stamp;
        lastStamp = stamp;
        anyStamp = true;
    }
    lastStamped = stamped;
    return step;
}

// A press taken for a hold's start was none when the press after it is no
// repeat of the hold, at whatever pace: the field gets its character back.
// A start that came the keyboard's repeat delay after its press was the X
// server's repeat and stays swallowed. A press taken for the hold going on
// was none when the next press comes at its own stamp: the X server repeats
// one interval apart, but hands the presses it kept over together.
QString ScannerInput::settleHeldBack(Hold hold, quint32 stamp, bool stamped)
{
    QString back;
    if (!heldBack.text.isEmpty() && !keys.empty() && keys.back().heldBack) {
        const qint32 after = qint32(stamp - heldBack.stamp);
        const bool atItsStamp =
            stamped && heldBack.stamped && after >= 0 && after <= kHandedOverMs;
        if (heldBack.goesOn ? atItsStamp : hold != Hold::GoesOn)
            back = heldBack.text;
    }
    if (!back.isEmpty()) {
        keys.back().text = back;
        keys.back().persons = false;
        keys.back().held = false;
        holding = false;
    }
    heldBack = HeldBack();
    if (!keys.empty())
        keys.back().heldBack = false;
    return back;
}

// A hold's repeats stop when the key is let go: only a start the delay did
// not vouch for goes back.
QString ScannerInput::settle()
{
    QString back;
    if (holdsBack() && !keys.empty() && keys.back().heldBack) {
        back = heldBack.text;
        keys.back().text = back;
        keys.back().persons = false;
        keys.back().held = false;
        keys.back().heldBack = false;
    }
    heldBack = HeldBack();
    holding = false;
    return back;
}

// With the X server's word a press of a key still down is a held key's
// repeat and nothing else is, however the stamps fall.
ScannerInput::Hold ScannerInput::holdOf(const QKeyEvent *event, KeyPressKind kind,
                                        bool repeated, bool releasedApart, qint64 sincePress,
                                        bool &sure)
{
    Hold hold = Hold::None;
    if (kind == KeyPressKind::Unknown) {
        hold = guessHold(event, repeated, releasedApart, sincePress, sure);
    } else if (kind == KeyPressKind::Repeated) {
        hold = holding && anyPress && event->key() == lastKey ? Hold::GoesOn : Hold::Starts;
        sure = true;
        heldUpHold = false;
    }
    anyPress = true;
    lastKey = event->key();
    holding = hold != Hold::None;
    holdPresses = hold == Hold::None ? 0 : holdPresses + 1;
    return hold;
}

// Without the server's word: Qt flags a press as repeated when the release
// of the same key reaches it together with the press at the same time
// stamp: a held key's repeats, but also a scanner's doubled character on a
// busy station. A hold's repeats begin after the keyboard's repeat delay and
// then come at its repeat rate, as fast as a scanner's keys; Qt misses the
// flag on some of them, so the same key at that rate goes on with the hold,
// flagged or not.
ScannerInput::Hold ScannerInput::guessHold(const QKeyEvent *event, bool repeated,
                                           bool releasedApart, qint64 sincePress, bool &sure)
{
    const bool apart = !anyPress || sincePress >= kTogetherMs;
    const bool sameKey = anyPress && event->key() == lastKey;
    if (apart && holding && sameKey && !releasedApart && (repeated || sincePress < kRepeatGapMs)
        && !soonerThanARepeat(sincePress)) {
        // A person's hold goes on with its own repeats from the second on. A
        // server held up with a scanner's key down may repeat it again
        // before the presses it kept: any press may be one of them.
        sure = holdPresses > 1 && !heldUpHold;
        return Hold::GoesOn;
    }
    if (!apart || !repeated)
        return Hold::None;
    // A flagged press the repeat delay after its key is the X server's
    // repeat; one sooner, past kHoldDelayMs, may be a hold's start.
    const int delay = repeatDelayMs ? repeatDelayMs(quint32(event->nativeScanCode()))
                                    : KeyboardRepeat::kUnknown;
    const bool known = delay != KeyboardRepeat::kUnknown;
    const qint64 startsAfter = known ? qMin(delay, kHoldDelayMs) : kHoldDelayMs;
    if ((known && delay == 0) || (anyPress && sincePress < startsAfter))
        return Hold::None;
    sure = known && (!anyPress || sincePress >= delay);
    heldUpHold = sameKey && lastKeyAtScannerPace();
    return Hold::Starts;
}

// Whether the last key of the field came at a scanner's pace: a hold of it
// is a scanner's key held down by a server held up.
bool ScannerInput::lastKeyAtScannerPace() const
{
    if (keys.empty())
        return false;
    return atScannerPace(int(keys.size()) - 1, paceOfKeys());
}

// The X server repeats a held key no sooner than its repeat interval after
// the repeat before: a press sooner than that is the key pressed again, as
// the real press a held-up server kept comes after the repeat it made.
bool ScannerInput::soonerThanARepeat(qint64 sincePress) const
{
    const int interval = repeatIntervalMs ? repeatIntervalMs() : KeyboardRepeat::kUnknown;
    return interval > 0 && sincePress < interval;
}

ScannerInput::Outcome ScannerInput::keyPress(const QKeyEvent *event, const QString &fieldText,
                                             KeyPressKind kind)
{
    Outcome out;
    if (isModifierKey(event))
        return out;
    const quint32 stamp = quint32(event->timestamp());
    const bool told = kind != KeyPressKind::Unknown;
    const bool releasedStamped = stamp != 0 && releasedKey != 0 && releasedStamp != 0;
    const qint32 sinceRelease = qint32(stamp - releasedStamp);
    const bool sameKeyReleased = !told && releasedStamped && releasedKey == event->key();
    const bool repeated = event->isAutoRepeat() || (sameKeyReleased && sinceRelease == 0);
    const bool releasedApart = sameKeyReleased && sinceRelease != 0;
    releasedKey = 0;
    const qint64 sincePress = advanceClock(event);
    bool sure = false;
    const Hold hold = holdOf(event, kind, repeated, releasedApart, sincePress, sure);
    const bool held = hold != Hold::None;
    judgeText(event, fieldText, held);
    out.givenBack = settleHeldBack(hold, stamp, lastStamped);
    const bool persons = held || isPersonsKey(event);
    const bool isReturn = event->key() == Qt::Key_Return;
    if (!isReturn && event->text().isEmpty() && !persons)
        return out;
    if (fieldText.isEmpty() && out.givenBack.isEmpty())
        keys.clear();
    if (keys.size() >= kKeysKept)
        keys.pop_front();
    Key key;
    key.stamped = lastStamped;
    key.stamp = stamp;
    key.at = lastStamped ? stampClock : arrivedAt;
    // Return's text is a control character, but Return ends a scan.
    key.persons = held || (!isReturn && isPersonsKey(event));
    key.held = held;
    if (held) {
        // Without the server's word a hold of a code character may be a
        // scanner's key down through a hold-up: its reading is a guess.
        unvouchedText =
            unvouchedText || (!told && isCodeCharacter(event->text(), isPersonsKey(event)));
        if (!sure && !isPersonsKey(event)) {
            heldBack.text = event->text();
            heldBack.goesOn = hold == Hold::GoesOn;
            heldBack.stamp = stamp;
            heldBack.stamped = lastStamped;
            key.heldBack = true;
        }
        keys.push_back(key);
        out.swallow = true;
        return out;
    }
    if (!isReturn && !persons)
        key.text = event->text();
    keys.push_back(key);
    if (isReturn) {
        const Verdict verdict = judgeReturn();
        keys.clear();
        out.scanned = verdict.scanned;
        out.swallow = !verdict.scanned.isEmpty() || verdict.leftToOperator;
        unvouchedText = unvouchedText || verdict.leftToOperator;
        unvouchedReturned = unvouchedText;
    }
    return out;
}

// The field's text stops holding keys the rule could not vouch for once the
// operator has had them: the field emptied, an edit of a person's
// (BackSpace, a shortcut), or the first key after their Return that is no
// repeat of a key held down.
void ScannerInput::judgeText(const QKeyEvent *event, const QString &fieldText, bool held)
{
    const bool edit = isPersonsKey(event) && event->key() != Qt::Key_Return;
    if (fieldText.isEmpty() || (unvouchedReturned && !held) || edit) {
        unvouchedText = false;
        unvouchedReturned = false;
    }
}

// The gap before each key, read so that a key stamped out of step takes the
// pace of the keys around it. Where the stamps step back, either key may be
// the one out of step (behind the key before, or the key before ahead of
// the rest): both take the pace of the keys in step around them, unless the
// stamps go on from the step back. Keys stamped ahead of a later key that is
// in step with the keys before them, one or several in a row, and a key
// without a stamp among stamped keys do too. The span between the keys in
// step is shared out among the keys in it, and a pause lies before the
// first of them.
std::vector<ScannerInput::Pace> ScannerInput::paceOfKeys() const
{
    const int count = int(keys.size());
    std::vector<Pace> pace(static_cast<std::size_t>(count));
    const bool anyStamped =
        std::any_of(keys.begin(), keys.end(), [](const Key &k) { return k.stamped; });
    auto timed = [&](int i) { return i < count && (keys[i].stamped || !anyStamped); };
    auto at = [&](int i) { return keys[std::size_t(i)].at; };
    auto ahead = [&](int i, qint64 floor) {
        for (int j = i + 1; j < count; ++j) {
            if (timed(j) && at(j) >= floor && at(j) < at(i))
                return true;
        }
        return false;
    };
    int base = -1;
    int timedBefore = -1;
    std::vector<int> between;
    for (int i = 0; i < count; ++i) {
        if (!timed(i)) {
            between.push_back(i);
            continue;
        }
        const bool next = timed(i + 1);
        const bool goesOnFromHere =
            base >= 0 && at(i) < at(base) && next && at(i + 1) >= at(i) && at(i + 1) < at(base);
        if (base < 0 || goesOnFromHere) {
            between.clear();
            base = timedBefore = i;
            continue;
        }
        const bool steppedBack = timedBefore >= 0 && at(i) < at(timedBefore);
        const bool nextStepsBack = next && at(i + 1) < at(i);
        if (!steppedBack && !nextStepsBack && ahead(i, at(base))) {
            between.push_back(i);
            continue;
        }
        timedBefore = i;
        if (steppedBack || nextStepsBack || at(i) < at(base)) {
            between.push_back(i);
            continue;
        }
        between.push_back(i);
        const qint64 gap = (at(i) - at(base)) / qint64(between.size());
        const bool pause = gap > kBurstPauseMs;
        for (std::size_t j = 0; j < between.size(); ++j) {
            // Past a pause the keys' own gaps are unknown: none of them
            // starts a burst of its own.
            pace[std::size_t(between[j])].gapMs = pause && j > 0 ? 0 : gap;
        }
        between.clear();
        base = i;
    }
    // Keys out of step at the end take the pace of the key before them.
    for (const int j : between)
        pace[std::size_t(j)].gapMs = base >= 0 ? pace[std::size_t(base)].gapMs : 0;
    return pace;
}

// Whether the key numbered i is a character that followed a character at a
// scanner's pace.
bool ScannerInput::atScannerPace(int i, const std::vector<Pace> &pace) const
{
    if (i <= 0)
        return false;
    const Key &key = keys[std::size_t(i)];
    const Key &before = keys[std::size_t(i - 1)];
    return isCodeCharacter(key.text, key.persons) && isCodeCharacter(before.text, before.persons) &&
           pace[std::size_t(i)].gapMs < kKeyGapMs;
}

// Whether the keys from the one numbered from hold kMinCodeLength characters
// in a row at a scanner's pace: a person never types so many so fast.
bool ScannerInput::scannerPaced(int from, const std::vector<Pace> &pace) const
{
    int inRow = 0;
    for (int i = from; i < int(keys.size()); ++i) {
        const Key &key = keys[std::size_t(i)];
        if (!isCodeCharacter(key.text, key.persons))
            inRow = 0;
        else
            inRow = inRow > 0 && i > from && atScannerPace(i, pace) ? inRow + 1 : 1;
        if (inRow >= kMinCodeLength)
            return true;
    }
    return false;
}

// The keys from the one numbered from to the Return, when they are a scan:
// a scanner's pace after the first of them, characters only, enough of them.
QString ScannerInput::codeFrom(int from, const std::vector<Pace> &pace) const
{
    QString code;
    for (int i = from; i < int(keys.size()); ++i) {
        const Key &key = keys[std::size_t(i)];
        if (key.persons || (i > from && pace[std::size_t(i)].gapMs >= kKeyGapMs))
            return QString();
        code += key.text;
    }
    return code.size() >= kMinCodeLength ? code : QString();
}

// Whether the key typed last before the burst starting at the key numbered
// burst (a hold's repeats are no key typed) put a character in the field:
// it may be the scan's own, held up with the server. A person's key there
// (BackSpace, a shortcut) is none of a code.
bool ScannerInput::characterBefore(int burst) const
{
    int typed = burst - 1;
    while (typed >= 0 && keys[std::size_t(typed)].held)
        --typed;
    return typed >= 0
           && isCodeCharacter(keys[std::size_t(typed)].text, keys[std::size_t(typed)].persons);
}

// The burst ending in this Return, and whether its Return is one the rule
// cannot vouch for: the field holds a guessed hold the operator has not had,
// whatever its pace (a part of a scan read as a person's keys saves
// nothing), or the keys came at a scanner's pace but a character came
// before the pause that begins them, or a gap lies inside that no scanner
// leaves. A person's Return never ends such keys.
ScannerInput::Verdict ScannerInput::judgeReturn() const
{
    const std::vector<Pace> pace = paceOfKeys();
    const int last = int(keys.size()) - 1;
    int burst = 0;
    for (int i = 0; i <= last; ++i) {
        if (pace[std::size_t(i)].gapMs > kBurstPauseMs)
            burst = i;
    }
    const bool guessed = unvouchedText;
    const bool unvouched = guessed || characterBefore(burst);
    Verdict verdict;
    if (!unvouched)
        verdict.scanned = codeFrom(burst, pace);
    verdict.leftToOperator =
        verdict.scanned.isEmpty() && (guessed || scannerPaced(unvouched ? 0 : burst, pace));
    return verdict;
}

void ScannerInput::keyRelease(const QKeyEvent *event)
{
    if (isModifierKey(event))
        return;
    releasedKey = event->key();
    releasedStamp = quint32(event->timestamp());
}
