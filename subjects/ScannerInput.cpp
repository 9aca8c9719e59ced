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

bool ScannerInput::keyPress(const QKeyEvent *event, QString &scanned)
{
    scanned.clear();
    if (event->isAutoRepeat())
        return true;
    if (event->key() == Qt::Key_Return) {
        if (!window.isActive() || byPerson || code.isEmpty())
            return false;
        scanned = code;
        reset();
        return true;
    }
    const bool persons = isPersonsKey(event);
    if (event->text().isEmpty() && !persons)
        return false;
    if (!window.isActive())
        window.start();
    if (persons)
        byPerson = true;
    else
        code += event->text();
    return false;
}
