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

// Time stamps are milliseconds of the windowing system's clock; a key that
// carries none (0) is timed as it arrives.
ulong ScannerInput::keyTime(const QKeyEvent *event) const
{
    return event->timestamp() ? event->timestamp() : ulong(arrival.elapsed());
}

bool ScannerInput::keyPress(const QKeyEvent *event, const QString &fieldText, QString &scanned)
{
    scanned.clear();
    if (event->isAutoRepeat())
        return true;
    const bool persons = isPersonsKey(event);
    const bool isReturn = event->key() == Qt::Key_Return;
    if (!isReturn && event->text().isEmpty() && !persons)
        return false;
    const ulong at = keyTime(event);
    const ulong gap = at - lastKeyAt;
    lastKeyAt = at;
    if (!inBurst || fieldText.isEmpty() || gap > ulong(kBurstPauseMs))
        startBurst();
    else if (gap >= ulong(kKeyGapMs))
        slow = true;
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
