#include "subjects/ScanRepeatGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// The keys that press a button or a dialog's default button.
bool pressesButtons(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
           || key == Qt::Key_Select;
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

bool ScanRepeatGuard::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyRelease) {
        releasedKey = key->key();
        releasedStamp = key->timestamp();
        return false;
    }
    const bool atItsRelease =
        key->timestamp() != 0 && key->key() == releasedKey && key->timestamp() == releasedStamp;
    return pressesButtons(key->key()) && (key->isAutoRepeat() || atItsRelease);
}
