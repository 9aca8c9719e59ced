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

ScannerInput::ScannerInput(QObject *parent) : QObject(parent)
{
    window.setSingleShot(true);
    window.setInterval(kWindowMs);
    connect(&window, &QTimer::timeout, this, &ScannerInput::reset);
}

void ScannerInput::reset()
{
    window.stop();
    code.clear();
    byPerson = false;
}

// Time stamps are milliseconds of the windowing system's clock; a key that
// carries none (0) cannot tell its pace and is taken as it comes.
bool ScannerInput::atScannerPace(ulong timestamp) const
{
    return timestamp - lastKeyAt < ulong(kKeyGapMs);
}

bool ScannerInput::keyPress(const QKeyEvent *event, QString &scanned)
{
    scanned.clear();
    if (event->isAutoRepeat())
        return true;
    const ulong at = event->timestamp();
    if (event->key() == Qt::Key_Return) {
        const bool scan = window.isActive() && !byPerson && code.size() >= kMinCodeLength &&
                          atScannerPace(at);
        if (scan)
            scanned = code;
        reset();
        return scan;
    }
    const bool persons = isPersonsKey(event);
    if (event->text().isEmpty() && !persons)
        return false;
    // A pause longer than a scanner's ends a burst: what came before it was
    // a person's, and a scan may still follow.
    if (!window.isActive() || !atScannerPace(at)) {
        reset();
        window.start();
    }
    lastKeyAt = at;
    if (persons)
        byPerson = true;
    else
        code += event->text();
    return false;
}
