/*
 * Checks the entered account data, creates the account and then settles its signature file. The
 * fields are tested first, and the first failure puts a message in the label and a red frame on
 * one field. Once they pass, the account is written, followed by the signature; if the signature
 * step fails, the page tries to take the account back. The picture buttons just pass their clicks
 * to the signature box, whose picture is read when Add is clicked.
 */
#include "users/NAddUserPage.h"
#include "ui_NAddUserPage.h"

#include "nControls/HostDialog.h"
#include "nControls/NTimedDialog.h"
#include "users/FieldMark.h"
#include "users/SignatureBox.h"
#include "users/SignatureFile.h"
#include "users/UserAccounts.h"

#include <QRegularExpressionValidator>

namespace {

// Passwords typed on this page: ASCII letters, digits, "." and "-".
const QString passwordPattern = QStringLiteral("[a-zA-Z0-9.-]+$");
// The line edit enforces this limit on its input; checkFields does not test the length itself.
const int maxLoginNameLength = 50;

} // namespace

NAddUserPage::NAddUserPage(QWidget *parent) : QFrame(parent), ui(new Ui::NAddUserPage)
{
    ui->setupUi(this);
    for (QLineEdit *field : {ui->editPassword, ui->editPasswordConfirm}) {
        // setValidator does not take ownership, so the field is made the validator's parent and
        // deletes it.
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(passwordPattern), field));
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    ui->editUserName->setMaxLength(maxLoginNameLength);
    // The box is given the frame and buttons that setupUi creates, so it can only be built after
    // that call.
    box = new SignatureBox(this, ui->frameESign, ui->btnFromPic, ui->btnDesign, ui->btnEdit,
                           ui->btnDel);
    ui->btnAdd->setDefault(true);
    ui->editUserName->setFocus(Qt::OtherFocusReason);
}

NAddUserPage::~NAddUserPage()
{
    delete ui;
}

void NAddUserPage::refuse(QWidget *field, const QString &text)
{
    markField(field);
    ui->labelErr->setText(text);
}

// The order decides which message appears: an empty name with two differing passwords reports only
// the name. The account lookup runs only for a name that has passed the three checks before it.
bool NAddUserPage::checkFields(const QString &loginName)
{
    if (loginName.isEmpty()) {
        refuse(ui->editUserName, tr("用户名不能为空"));
        return false;
    }
    if (loginName == UserAccounts::adminLoginName) {
        refuse(ui->editUserName, tr("admin不能作为用户名"));
        return false;
    }
    // The login name also names the signature file.
    const QString problem = SignatureFile::loginNameProblem(loginName);
    if (!problem.isEmpty()) {
        refuse(ui->editUserName, problem);
        return false;
    }
    if (UserAccounts::findAccount(loginName) == UserAccounts::Lookup::Found) {
        refuse(ui->editUserName, tr("用户名已存在"));
        return false;
    }
    if (ui->editPassword->text() != ui->editPasswordConfirm->text()) {
        refuse(ui->editPasswordConfirm, tr("密码确认输入有误"));
        return false;
    }
    if (ui->editDoctorName->text().isEmpty()) {
        refuse(ui->editDoctorName, tr("医师姓名不能为空"));
        return false;
    }
    return true;
}

void NAddUserPage::on_btnAdd_clicked()
{
    ui->labelErr->clear();
    // editPassword is left out because no check frames it: a mismatch is marked on the
    // confirmation field.
    for (QWidget *field : {ui->editUserName, ui->editPasswordConfirm, ui->editDoctorName})
        clearFieldMark(field);
    const QString loginName = ui->editUserName->text();
    if (!checkFields(loginName))
        return;
    if (!UserAccounts::createAccount(loginName, ui->editPassword->text(),
                                     ui->editDoctorName->text()))
        return;
    // A file left by an earlier account of this name is never inherited.
    QString problem;
    // An empty box means removal rather than no action, since a file of this name may already
    // exist.
    const bool signatureDone = box->picture().isNull()
                                   ? SignatureFile::remove(loginName, &problem)
                                   : SignatureFile::save(loginName, box->picture(), &problem);
    if (!signatureDone) {
        // An account is added with the signature it was given or not at all.
        if (UserAccounts::removeAccount(loginName))
            ui->labelErr->setText(tr("签名未能保存，账号未添加：%1").arg(problem));
        else
            ui->labelErr->setText(tr("账号已添加，但签名未能保存：%1").arg(problem));
        // The page stays open with its entries kept, whichever of the two messages is shown.
        return;
    }
    NTimedDialog(tr("添加成功"), 1, this);
    closeHostDialog(this, true);
}

void NAddUserPage::on_btnCancel_clicked()
{
    closeHostDialog(this, false);
}

void NAddUserPage::on_btnFromPic_clicked()
{
    box->choosePicture();
}

void NAddUserPage::on_btnDesign_clicked()
{
    box->designNew();
}

void NAddUserPage::on_btnEdit_clicked()
{
    box->editHeld();
}

void NAddUserPage::on_btnDel_clicked()
{
    box->drop();
}

// Typing takes a field's mark away; the message stays until the next
// attempt.
void NAddUserPage::on_editUserName_textEdited(const QString &)
{
    clearFieldMark(ui->editUserName);
}

void NAddUserPage::on_editPassword_textEdited(const QString &)
{
    // Editing the first password can also cure a mismatch, and that mark sits on the confirmation
    // field.
    clearFieldMark(ui->editPasswordConfirm);
}

void NAddUserPage::on_editPasswordConfirm_textEdited(const QString &)
{
    clearFieldMark(ui->editPasswordConfirm);
}

void NAddUserPage::on_editDoctorName_textEdited(const QString &)
{
    clearFieldMark(ui->editDoctorName);
}
