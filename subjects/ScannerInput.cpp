#include "subjects/ScannerInput.h"

#include <QKeyEvent>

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

} // namespace

ScannerInput::ScannerInput()
{
    arrival.start();
}

void ScannerInput::startBurst()
{
    code.clear();
    inBurst = true;
    byPerson = false;
    slow = false;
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
    const bool stamped =
        stamp != 0 || (lastStamped && quint32(0u - latestStamp) <= quint32(kBurstPauseMs));
    qint64 step = 0;
    atOneStamp = stamped && lastStamped && stamp == lastStamp;
    if (stamped && anyStamp) {
        const qint32 afterLatest = qint32(stamp - latestStamp);
        const qint32 afterLast = qint32(stamp - lastStamp);
        step = afterLatest > 0 ? afterLatest : qMax(afterLast, 0);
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
    now += step;
    return step;
}

// A press taken for a hold's start was none when the next press came with
// it: the field gets its character back and the burst goes on as before it.
QString ScannerInput::settleHoldStart(qint64 sincePress)
{
    QString back;
    if (!holdStartText.isEmpty() && sincePress < kTogetherMs) {
        back = holdStartText;
        code += back;
        byPerson = byPersonBeforeHold;
    }
    holdStartText.clear();
    return back;
}

// Qt flags a press as repeated when the release of the same key reaches it
// together with the press at the same time stamp: a held key's repeats, but
// also a scanner's doubled character on a busy station. A hold's repeats
// begin after the keyboard's repeat delay and then come at its repeat rate,
// as fast as a scanner's keys; Qt misses the flag on some of them, so the
// same key at that rate goes on with the hold, flagged or not.
ScannerInput::Hold ScannerInput::holdOf(const QKeyEvent *event, bool repeated, qint64 sincePress)
{
    const bool apart = !anyPress || sincePress >= kTogetherMs;
    const bool sameKey = anyPress && event->key() == lastKey;
    Hold hold = Hold::None;
    if (apart && holding && sameKey && (repeated || sincePress < kRepeatGapMs))
        hold = Hold::GoesOn;
    else if (apart && repeated && (!anyPress || sincePress >= kHoldDelayMs))
        hold = Hold::Starts;
    anyPress = true;
    lastKey = event->key();
    holding = hold != Hold::None;
    return hold;
}

ScannerInput::Outcome ScannerInput::keyPress(const QKeyEvent *event, const QString &fieldText)
{
    Outcome out;
    const quint32 stamp = quint32(event->timestamp());
    const bool repeated = event->isAutoRepeat()
                          || (stamp != 0 && releasedKey == event->key() && releasedStamp == stamp);
    releasedKey = 0;
    const qint64 sincePress = advanceClock(event);
    out.givenBack = settleHoldStart(sincePress);
    const Hold hold = holdOf(event, repeated, sincePress);
    const bool held = hold != Hold::None;
    const bool persons = held || isPersonsKey(event);
    const bool isReturn = event->key() == Qt::Key_Return;
    if (!isReturn && event->text().isEmpty() && !persons)
        return out;
    const qint64 gap = now - lastKeyAt;
    lastKeyAt = now;
    const bool fieldEmpty = fieldText.isEmpty() && out.givenBack.isEmpty();
    // Keys handed over at one time stamp show no scanner's pace: the X
    // server kept them, and the code may have begun before its pause.
    if (!inBurst || fieldEmpty || gap > kBurstPauseMs)
        startBurst();
    else if (gap >= kKeyGapMs || atOneStamp)
        slow = true;
    if (held) {
        if (hold == Hold::Starts && !isPersonsKey(event)) {
            holdStartText = event->text();
            byPersonBeforeHold = byPerson;
        }
        byPerson = true;
        out.swallow = true;
        return out;
    }
    if (isReturn) {
        const bool scan = !slow && !byPerson && code.size() >= kMinCodeLength;
        if (scan)
            out.scanned = code;
        inBurst = false;
        out.swallow = scan;
        return out;
    }
    if (persons)
        byPerson = true;
    else
        code += event->text();
    return out;
}

void ScannerInput::keyRelease(const QKeyEvent *event)
{
    releasedKey = event->key();
    releasedStamp = quint32(event->timestamp());
}
