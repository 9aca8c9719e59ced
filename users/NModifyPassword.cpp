/*
 * Changes the password of one account, either with the old password or as a reset that does
 * without it. checkFields tests the account and the entries and reports the first failure; only
 * when it passes is the new password written, and the host dialog is closed as accepted once that
 * succeeds. setResetUser must be called before the change is confirmed, and nothing here switches
 * back to the normal mode.
 */
#include "users/NModifyPassword.h"
#include "ui_NModifyPassword.h"

#include "common/AppGlobals.h"
#include "nControls/HostDialog.h"
#include "nControls/NTimedDialog.h"
#include "users/FieldMark.h"
#include "users/UserAccounts.h"

// The name is kept in accountName, and the checks and the update use that rather than the text of
// the field.
NModifyPassword::NModifyPassword(const QString &loginName, QWidget *parent)
    : QFrame(parent), ui(new Ui::NModifyPassword), accountName(loginName)
{
    ui->setupUi(this);
    ui->editUserName->setText(loginName);
    for (QLineEdit *field : {ui->editOrgPW, ui->editNewPW, ui->editPWConfirm}) {
        field->setEchoMode(QLineEdit::Password);
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    ui->btnModify->setDefault(true);
    ui->editOrgPW->setFocus();
}

NModifyPassword::~NModifyPassword()
{
    delete ui;
}

// The old password's field is emptied and disabled because checkFields ignores it once resetMode
// is set.
void NModifyPassword::setResetUser()
{
    resetMode = true;
    ui->editOrgPW->clear();
    ui->editOrgPW->setPlaceholderText(tr("管理员重置，无需原密码"));
    ui->editOrgPW->setEnabled(false);
    ui->editNewPW->setFocus();
}

void NModifyPassword::refuse(QWidget *field, const QString &text)
{
    // A database failure belongs to no single field, so it is passed with null and shows only the
    // message.
    if (field)
        markField(field);
    ui->labelErrorText->setText(text);
}

bool NModifyPassword::checkFields()
{
    QString error;
    switch (UserAccounts::findAccount(accountName, &error)) {
    case UserAccounts::Lookup::DatabaseError:
        refuse(nullptr, tr("数据库执行失败") + error);
        return false;
    case UserAccounts::Lookup::NotFound:
        refuse(ui->editUserName, tr("用户名不存在"));
        return false;
    case UserAccounts::Lookup::Found:
        break;
    }
    // In reset mode && stops before isCurrentPassword is called, so the disabled field is never
    // compared.
    if (!resetMode && !UserAccounts::isCurrentPassword(accountName, ui->editOrgPW->text())) {
        refuse(ui->editOrgPW, tr("原密码错误"));
        return false;
    }
    const QString newPassword = ui->editNewPW->text();
    if (newPassword != ui->editPWConfirm->text()) {
        refuse(ui->editPWConfirm, tr("密码确认输入有误"));
        return false;
    }
    // A reset does not tell whether the administrator guessed the old one.
    if (!resetMode && UserAccounts::isCurrentPassword(accountName, newPassword)) {
        refuse(ui->editNewPW, tr("原密码与新密码相同"));
        return false;
    }
    return true;
}

void NModifyPassword::on_btnModify_clicked()
{
    ui->labelErrorText->clear();
    for (QWidget *field : {ui->editUserName, ui->editOrgPW, ui->editNewPW, ui->editPWConfirm})
        clearFieldMark(field);
    if (!checkFields())
        return;
    if (!UserAccounts::setPassword(accountName, ui->editNewPW->text())) {
        refuse(nullptr, tr("修改密码失败"));
        return;
    }
    NTimedDialog(tr("修改成功"), 1, AppGlobals::mainWindow ? nullptr : this);
    closeHostDialog(this, true);
}

void NModifyPassword::on_btnCancel_clicked()
{
    closeHostDialog(this, false);
}
