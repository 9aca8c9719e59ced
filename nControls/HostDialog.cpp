/*
 * Ends the QDialog that is the page's direct parent; under any other parent nothing happens.
 */
#include "nControls/HostDialog.h"

#include <QDialog>

void closeHostDialog(QWidget *page, bool accepted)
{
    auto *dialog = qobject_cast<QDialog *>(page->parentWidget());
    if (!dialog)
        return;
    if (accepted)
        dialog->accept();
    else
        dialog->reject();
}
