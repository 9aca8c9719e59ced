#include "subjects/ScanRepeatGuard.h"

#include "subjects/HeldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The keys that press a button or a dialog's default button.
bool pressesButtons(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
           || key == Qt::Key_Select;
}

// Whether the widget takes the key as text: Space in any field the operator
// may edit, Return and Enter in a box of several lines. A line field hands
// Return on to the dialog, whose default button it presses.
bool typesKey(QObject *watched, int key)
{
    const bool newLine = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (const auto *box = qobject_cast<QTextEdit *>(watched))
        return !box->isReadOnly() && (key == Qt::Key_Space || newLine);
    if (const auto *box = qobject_cast<QPlainTextEdit *>(watched))
        return !box->isReadOnly() && (key == Qt::Key_Space || newLine);
    if (const auto *line = qobject_cast<QLineEdit *>(watched))
        return !line->isReadOnly() && key == Qt::Key_Space;
    return false;
}

} // namespace

ScanRepeatGuard::ScanRepeatGuard()
{
    QCoreApplication::instance()->installEventFilter(this);
}

ScanRepeatGuard::~ScanRepeatGuard()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

// A key from the windowing system comes to the window first, which hands
// it to its focus widget; from there it climbs to the parents while they
// ignore it. Every widget it reaches passes here, so the key is judged
// where it goes: a Return a line field hands on is kept back at the dialog.
// The window it passes on the way is no text field, and keeping the key
// back there would take a held Space from the remark as well.
bool ScanRepeatGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyRelease) {
        releasedKey = key->key();
        releasedStamp = key->timestamp();
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    return pressesButtons(key->key()) && repeated(key) && !typesKey(watched, key->key());
}

// By the X server's word where it gives one; otherwise by Qt's flag, or a
// press at its own release's stamp.
bool ScanRepeatGuard::repeated(const QKeyEvent *key) const
{
    const KeyPressKind kind = HeldKeys::kindOf(key);
    if (kind != KeyPressKind::Unknown)
        return kind == KeyPressKind::Repeated;
    const bool atItsRelease =
        key->timestamp() != 0 && key->key() == releasedKey && key->timestamp() == releasedStamp;
    return key->isAutoRepeat() || atItsRelease;
}
