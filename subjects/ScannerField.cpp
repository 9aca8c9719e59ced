/*
 * Runs one line edit's keys through the scanner rule before the edit sees them. Each press may be
 * swallowed, may first put an earlier character back, or may complete a code that is emitted.
 * While a press is held back, a timer and an application-wide mouse filter wait to settle it.
 */
#include "subjects/ScannerField.h"

#include "subjects/HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

ScannerField::ScannerField(QLineEdit *field, QObject *parent)
    : QObject(parent), field(field), mouseWatch(new MouseWatch(this))
{
    settleTimer.setSingleShot(true);
    settleTimer.setInterval(kSettleMs);
    connect(&settleTimer, &QTimer::timeout, this, &ScannerField::settle);
    field->installEventFilter(this);
    // The X server's word on repeats is asked for before the first key.
    HeldKeys::instance();
}

bool ScannerField::MouseWatch::eventFilter(QObject *, QEvent *event)
{
    // The filter runs before the click is delivered, so the character is back in the field before
    // a button acts on its text.
    if (event->type() == QEvent::MouseButtonPress)
        owner->settle();
    return false;
}

bool ScannerField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        scanner.keyRelease(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::FocusOut:
        settle();
        break;
    default:
        break;
    }
    return false;
}

// True swallows the key.
bool ScannerField::keyPress(QKeyEvent *event)
{
    const ScannerInput::Outcome key =
        scanner.keyPress(event, field->text(), HeldKeys::kindOf(event));
    // Inserted before this key is let through, so the characters keep their typed order.
    if (!key.givenBack.isEmpty())
        field->insert(key.givenBack);
    watchHeldBack();
    if (!key.scanned.isEmpty())
        emit scanned(key.scanned);
    return key.swallow || !key.scanned.isEmpty();
}

void ScannerField::watchHeldBack()
{
    // A repeat that goes on with the hold ends the watch too, and its start stays swallowed.
    if (!scanner.holdsBack()) {
        settleTimer.stop();
        if (watchingMouse)
            qApp->removeEventFilter(mouseWatch);
        watchingMouse = false;
        return;
    }
    settleTimer.start();
    if (!watchingMouse)
        qApp->installEventFilter(mouseWatch);
    watchingMouse = true;
}

void ScannerField::settle()
{
    // Taking the text clears the scanner's held-back press, so watchHeldBack() then stops the
    // timer and a second call inserts nothing.
    const QString back = scanner.settle();
    watchHeldBack();
    if (!back.isEmpty())
        field->insert(back);
}
