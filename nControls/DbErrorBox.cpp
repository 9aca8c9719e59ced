/*
 * Shows a database error in a modal box and returns once it is closed. Widgets need a
 * QApplication, so without one it returns at once.
 */
#include "nControls/DbErrorBox.h"

#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QApplication>

void showDbErrorBox(const QString &title, const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QWidget *focus = QApplication::focusWidget();
    NDialog dialog(focus ? focus->window() : nullptr);
    NMessageBox box(&dialog, NMessageBox::ErrMsg, text);
    dialog.setContent(&box, title, false, false);
    dialog.exec();
}
