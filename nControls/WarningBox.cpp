/*
 * Both functions build the same dialog and differ in waiting and ownership: one blocks and frees
 * it on return, the other leaves that to closing.
 */
#include "nControls/WarningBox.h"

#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <memory>

namespace {

NDialog *newWarningDialog(const QString &title, const QString &text)
{
    auto *dialog = new NDialog(nullptr);
    auto *box = new NMessageBox(dialog, NMessageBox::Warning, text);
    dialog->setContent(box, title, false, false);
    return dialog;
}

} // namespace

void showWarningBox(const QString &title, const QString &text)
{
    const std::unique_ptr<NDialog> dialog(newWarningDialog(title, text));
    dialog->exec();
}

void openWarningBox(const QString &title, const QString &text)
{
    NDialog *dialog = newWarningDialog(title, text);
    // No pointer is kept here, so closing has to delete the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
