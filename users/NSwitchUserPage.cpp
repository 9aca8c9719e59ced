/*
 * Lets the operator pick a listed account, type its password and take over the running station. A
 * switch goes in a fixed order: name, password check, last-login stamp, then the global login name
 * and closing the host dialog with true. A step that fails returns early, so the page stays open
 * and the logged-in name is unchanged.
 */
#include "users/NSwitchUserPage.h"
#include "ui_NSwitchUserPage.h"

#include "common/AppGlobals.h"
#include "nControls/HostDialog.h"
#include "users/UserAccounts.h"

NSwitchUserPage::NSwitchUserPage(QWidget *parent) : QFrame(parent), ui(new Ui::NSwitchUserPage)
{
    ui->setupUi(this);
    ui->labelErrorText->clear();
    QStringList names = AppGlobals::users.keys();
    names.removeAll(UserAccounts::adminLoginName);
    names.sort(Qt::CaseSensitive);
    {
        // Signals are blocked while the box is filled, so on_comboName_currentIndexChanged does
        // not run for a choice the operator did not make. If the current login is not among the
        // names, for example the administrator's, indexOf gives -1 and the selection is left
        // alone.
        const QSignalBlocker quiet(ui->comboName);
        ui->comboName->addItems(names);
        const int current = names.indexOf(AppGlobals::loginName);
        if (current >= 0)
            ui->comboName->setCurrentIndex(current);
    }
    ui->editPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->btnSwitch->setDefault(true);
    ui->editPassword->setFocus();
}

NSwitchUserPage::~NSwitchUserPage()
{
    delete ui;
}

void NSwitchUserPage::on_btnSwitch_clicked()
{
    ui->labelErrorText->clear();
    const QString name = ui->comboName->currentText();
    if (name.isEmpty()) {
        ui->labelErrorText->setText(tr("请选择用户"));
        return;
    }
    QString error;
    switch (UserAccounts::checkPassword(name, ui->editPassword->text(), &error)) {
    case UserAccounts::Check::DatabaseError:
        ui->labelErrorText->setText(tr("数据库执行失败") + error);
        return;
    case UserAccounts::Check::NoAccount:
        ui->labelErrorText->setText(tr("用户名不存在"));
        return;
    case UserAccounts::Check::WrongPassword:
        ui->labelErrorText->setText(tr("密码错误"));
        return;
    case UserAccounts::Check::Accepted:
        break;
    }
    if (!UserAccounts::refreshLastLogin(name))
        return;
    AppGlobals::loginName = name;
    closeHostDialog(this, true);
}

void NSwitchUserPage::on_btnExit_clicked()
{
    closeHostDialog(this, false);
}

void NSwitchUserPage::on_comboName_currentIndexChanged(int)
{
    ui->labelErrorText->clear();
}

void NSwitchUserPage::on_editPassword_textEdited(const QString &)
{
    ui->labelErrorText->clear();
}
