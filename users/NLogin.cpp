/*
 * Logs an account in and records the kind of device to work with. The constructor first brings the
 * database up to date when dbUpgrade is set, then fills the account and device lists; if the
 * upgrade fails, both fills are skipped. on_btnLogin_clicked checks the password and, for an
 * operator, the device category before it writes the shared AppGlobals values and accepts the
 * holding dialog. Adding an account runs in dialogs of its own and refills the account list
 * afterwards.
 */
#include "users/NLogin.h"
#include "ui_NLogin.h"

#include "common/AppGlobals.h"
#include "common/RememberedValues.h"
#include "common/SettingsFile.h"
#include "nControls/ImageViewLabel.h"
#include "nControls/NDialog.h"
#include "storage/DatabaseSchema.h"
#include "users/NAddUserPage.h"
#include "users/NAdminPasswordPage.h"
#include "users/UserAccounts.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>

namespace {

const QString fieldMark = QStringLiteral("QLineEdit{border:1px solid red }");

// Ties a category letter to its settings key and its translatable name; the key is looked up in
// the group of the current language.
struct CategoryOffer {
    char category;
    const char *key;
    const char *name;
};

// In the order the device-type list offers them.
const CategoryOffer categoryOffers[] = {
    {'A', "Categroy_A", QT_TRANSLATE_NOOP("NLogin", "纯音听力计")},
    {'C', "Categroy_C", QT_TRANSLATE_NOOP("NLogin", "OAE耳声发射")},
};

// Searches the names that fillDeviceTypes registers, so the text must match the translated name
// exactly; 0 means no such category.
char categoryOfName(const QString &name)
{
    for (auto it = AppGlobals::categoryNames.cbegin(); it != AppGlobals::categoryNames.cend(); ++it)
        if (it.value() == name)
            return it.key();
    return 0;
}

} // namespace

// hashPlainPasswords runs only after createTables has succeeded, because && stops at the first
// failure. The picture label must exist before fillDeviceTypes, whose first added item can trigger
// the slot that shows or hides it.
NLogin::NLogin(QWidget *parent) : QFrame(parent), ui(new Ui::NLogin), modelPictures(nullptr)
{
    ui->setupUi(this);
    modelPictures = new ImageViewLabel(ui->frame);
    modelPictures->setGeometry(2, 2, 256, 145);
    modelPictures->setImageList({{QStringLiteral(":/ZR774.png"), QStringLiteral("ZR774")},
                                 {QStringLiteral(":/ZR770.png"), QStringLiteral("ZR770")}});
    ui->labelErrorText->clear();
    ui->editPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Qt binds this standard key to Enter, so the operator can log in without moving the focus to
    // the button.
    ui->btnLogin->setShortcut(QKeySequence(QKeySequence::InsertParagraphSeparator));
    // After a failed upgrade only the administrator may log in (by typing
    // "admin"): the accounts and tests are not to be worked on half migrated.
    if (AppGlobals::dbUpgrade && !(createTables() && UserAccounts::hashPlainPasswords())) {
        upgradeFailed = true;
        showError(upgradeFailedText());
        // Focus given to the page lands in the name box, where "admin" has to be typed.
        setFocusProxy(ui->comboName);
        return;
    }
    fillLoginNames();
    fillDeviceTypes();
    AppGlobals::currentDate = QDate::currentDate();
    if (ui->comboName->count() == 0)
        ui->comboName->lineEdit()->setPlaceholderText(tr("请点击右侧[+]新增账号"));
    focusNextField();
}

// The last account is listed first: the operator types its password; with
// no account yet, the name comes first.
void NLogin::focusNextField()
{
    QWidget *next = ui->comboName->currentText().isEmpty() ? static_cast<QWidget *>(ui->comboName)
                                                           : ui->editPassword;
    // The proxy passes on focus that the page itself is given later; setFocus asks for it at once.
    setFocusProxy(next);
    next->setFocus(Qt::OtherFocusReason);
}

NLogin::~NLogin()
{
    delete ui;
}

void NLogin::fillLoginNames()
{
    QStringList names;
    UserAccounts::loginNames(names);
    // When refilling changes the current index, on_comboName_currentIndexChanged also empties the
    // password field.
    ui->comboName->clear();
    ui->comboName->addItems(names);
}

void NLogin::fillDeviceTypes()
{
    SettingsFile system(systemIniPath(), SettingsFile::Private);
    const QString last = system.value(QStringLiteral("Categroy/LastCategroy")).toString();
    // Only the first character counts; with nothing stored this is 0, which belongs to none of the
    // offers.
    const char lastCategory = last.isEmpty() ? 0 : last.at(0).toLatin1();
    QStringList offered;
    for (const CategoryOffer &offer : categoryOffers) {
        // With the language "X" the flag for category A is "X/Categroy_A", so each language
        // enables its own device types.
        const QString key = AppGlobals::language + QLatin1Char('/') + QLatin1String(offer.key);
        if (!system.flag(key))
            continue;
        const QString name = tr(offer.name);
        AppGlobals::categoryNames.insert(offer.category, name);
        offered.append(name);
    }
    ui->comboDeviceType->addItems(offered);
    // The first name added is already current; the remembered category replaces it only if a name
    // is registered for it.
    if (AppGlobals::categoryNames.contains(lastCategory))
        ui->comboDeviceType->setCurrentText(AppGlobals::categoryNames.value(lastCategory));
}

void NLogin::clearMarks()
{
    ui->comboName->setStyleSheet(QString());
    ui->editPassword->setStyleSheet(QString());
    ui->labelErrorText->clear();
}

void NLogin::showError(const QString &text, QWidget *marked)
{
    if (marked)
        marked->setStyleSheet(fieldMark);
    ui->labelErrorText->setText(text);
}

void NLogin::on_comboName_currentIndexChanged(int)
{
    clearMarks();
    ui->editPassword->clear();
    // An account picked from the list is followed by its password; an account
    // committed by leaving the box keeps the focus where the operator went.
    if (ui->comboName->hasFocus() || ui->comboName->view()->isVisible())
        ui->editPassword->setFocus(Qt::OtherFocusReason);
}

void NLogin::on_editPassword_textEdited(const QString &)
{
    clearMarks();
}

void NLogin::on_comboDeviceType_currentIndexChanged(const QString &text)
{
    const char category = categoryOfName(text);
    // shownCategory starts at 0, so a text without a category changes nothing at first, and the
    // same category is not styled twice.
    if (category == shownCategory)
        return;
    shownCategory = category;
    if (category == 'A') {
        ui->frame->setStyleSheet(QString());
        modelPictures->show();
    } else if (category == 'C') {
        modelPictures->hide();
        ui->frame->setStyleSheet(QStringLiteral("image: url(:/OAE_EN.png);"));
    }
}

void NLogin::on_btnAddUser_clicked()
{
    // Only a parent that is itself a window becomes the dialogs' owner; otherwise they open
    // without one.
    QWidget *owner = parentWidget() && parentWidget()->isWindow() ? parentWidget() : nullptr;
    // The first account may be created freely; after that only with the
    // administrator's password.
    if (ui->comboName->count() > 0) {
        NDialog prompt(owner);
        prompt.setContent(new NAdminPasswordPage, tr("管理员验证"), false, false);
        if (prompt.exec() != QDialog::Accepted) {
            focusNextField();
            return;
        }
    }
    NDialog dialog(owner);
    dialog.setContent(new NAddUserPage, tr("添加账号"), false, false);
    if (dialog.exec() == QDialog::Accepted) {
        clearMarks();
        fillLoginNames();
    }
    // The closed dialog's focus fell to whatever came next in the window;
    // the operator's next key belongs to the login.
    focusNextField();
}

void NLogin::on_btnLogin_clicked()
{
    clearMarks();
    const QString name = ui->comboName->currentText();
    if (name.isEmpty()) {
        showError(tr("请添加用户"), ui->comboName);
        return;
    }
    const QString typed = ui->editPassword->text();
    // This stands before the upgradeFailed test so that the administrator can still log in after a
    // failed upgrade. The path sets no device category and does not refresh the last login.
    if (name == UserAccounts::adminLoginName) {
        if (!UserAccounts::checkAdminPassword(typed)) {
            showError(tr("管理员密码错误"), ui->editPassword);
            return;
        }
        AppGlobals::loginName = name;
        acceptLogin();
        return;
    }
    if (upgradeFailed) {
        showError(upgradeFailedText());
        return;
    }
    QString error;
    switch (UserAccounts::checkPassword(name, typed, &error)) {
    case UserAccounts::Check::DatabaseError:
        showError(tr("数据库执行失败") + error);
        return;
    case UserAccounts::Check::NoAccount:
        showError(tr("用户名不存在"));
        return;
    case UserAccounts::Check::WrongPassword:
        showError(tr("密码错误"), ui->editPassword);
        return;
    case UserAccounts::Check::Accepted:
        break;
    }
    // With no device type offered there is nothing to work with; going on
    // with no category would open a main window without test pages.
    const char category = categoryOfName(ui->comboDeviceType->currentText());
    if (category == 0) {
        showError(tr("没有可用的设备类型，请联系管理员在系统设置中启用设备类型"));
        return;
    }
    // Reached only when both the password and the category have passed, so a refused attempt does
    // not count as a login.
    UserAccounts::refreshLastLogin(name);
    AppGlobals::deviceCategory = category;
    {
        SettingsFile system(systemIniPath(), SettingsFile::Private);
        system.setValue(QStringLiteral("Categroy/LastCategroy"),
                        QString(QChar::fromLatin1(category)));
        saveRemembered(RememberedValue::DeviceType, system);
    }
    AppGlobals::loginName = name;
    acceptLogin();
}

QString NLogin::upgradeFailedText()
{
    return tr("数据库升级失败，请关闭软件后重新打开。");
}

void NLogin::acceptLogin()
{
    // If the parent is not a QDialog, the cast gives null and nothing is closed, though the
    // AppGlobals values are already set.
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->accept();
}

void NLogin::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
}

void NLogin::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

void NLogin::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
}
