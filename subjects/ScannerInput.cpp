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
// every 49.7 days. A key that carries none (0) is timed as it arrives, but a
// 0 shortly after a stamped key near the wrap is that clock passing zero.
quint32 ScannerInput::keyTime(const QKeyEvent *event)
{
    const quint32 stamp = quint32(event->timestamp());
    if (stamp != 0 || (stamped && quint32(0u - lastPressAt) <= quint32(kBurstPauseMs))) {
        stamped = true;
        return stamp;
    }
    stamped = false;
    return quint32(arrival.elapsed());
}

// Qt flags a press as repeated when the release of the same key reaches it
// together with the press at the same time stamp: a held key's repeats, but
// also a scanner's doubled character on a busy station. A hold's repeats
// begin after the keyboard's repeat delay and then come at its repeat rate,
// as fast as a scanner's keys.
bool ScannerInput::heldDown(const QKeyEvent *event, quint32 at)
{
    const bool afterDelay = !anyPress || at - lastPressAt >= quint32(kHoldDelayMs);
    anyPress = true;
    lastPressAt = at;
    const bool continues = holding && event->key() == heldKey;
    holding = event->isAutoRepeat() && (continues || afterDelay);
    heldKey = event->key();
    return holding;
}

bool ScannerInput::keyPress(const QKeyEvent *event, const QString &fieldText, QString &scanned)
{
    scanned.clear();
    const quint32 at = keyTime(event);
    const bool held = heldDown(event, at);
    const bool persons = held || isPersonsKey(event);
    const bool isReturn = event->key() == Qt::Key_Return;
    if (!isReturn && event->text().isEmpty() && !persons)
        return false;
    // Unsigned 32 bits, as the X clock counts: a gap across its wrap is small.
    const quint32 gap = at - lastKeyAt;
    lastKeyAt = at;
    if (!inBurst || fieldText.isEmpty() || gap > quint32(kBurstPauseMs))
        startBurst();
    else if (gap >= quint32(kKeyGapMs))
        slow = true;
    if (held) {
        byPerson = true;
        return true;
    }
    if (isReturn) {
        const bool scan = !slow && !byPerson && code.size() >= kMinCodeLength;
        if (scan)
            scanned = code;
        inBurst = false;
        return scan;
    }
    if (persons)
        byPerson = true;
    else
        code += event->text();
    return false;
}
