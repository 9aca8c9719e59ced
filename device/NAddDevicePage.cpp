/*
 * Takes a serial number, derives a free device name from its model and writes both to the database
 * and then to AppGlobals::devices. The number arrives either through setFoundDevice(), which locks
 * the field, or by typing, where edits are upper-cased and a finished entry refreshes the name.
 * Both end in on_btnAdd_clicked(), which checks the number, stores it and closes the surrounding
 * dialog. The nameSet flag records whether a name was derived, so adding can supply one late.
 */
#include "device/NAddDevicePage.h"

#include "ui_NAddDevicePage.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "device/DeviceNames.h"
#include "device/DeviceTable.h"
#include "nControls/NTimedDialog.h"

#include <QDialog>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const char *const refusedFrame = "QLineEdit{border:1px solid red }";
// Serial numbers typed by hand need this many characters before they name a
// model; the devices report 8 (audiometer) or 9 (screener).
constexpr int modelSerialLength = 8;

} // namespace

NAddDevicePage::NAddDevicePage(QWidget *parent) : QFrame(parent), ui(new Ui::NAddDevicePage)
{
    ui->setupUi(this);
    ui->editSN->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[a-zA-Z0-9]+$")), ui->editSN));
    ui->editSN->setMaxLength(10);
    ui->btnAdd->setDefault(true);
}

NAddDevicePage::~NAddDevicePage()
{
    delete ui;
}

void NAddDevicePage::setFoundDevice(const QString &sn, const QString &comName)
{
    ui->editSN->setText(sn);
    ui->editSN->setEnabled(false);
    ui->labelConnectCfgName->setText(tr("串口："));
    ui->labelConnectCfg->setText(comName);
    // setText() emits no editingFinished, so the slot is called directly to derive the name.
    on_editSN_editingFinished();
}

QString NAddDevicePage::deviceName() const
{
    return ui->labelAlias->text();
}

void NAddDevicePage::on_editSN_editingFinished()
{
    const QString sn = ui->editSN->text();
    if (sn.size() < modelSerialLength)
        return;
    // With names X and X(3) stored, the next device of model X becomes X(2).
    ui->labelAlias->setText(defaultDeviceName(deviceModelName(sn), AppGlobals::devices.values()));
    nameSet = true;
}

void NAddDevicePage::on_editSN_textEdited(const QString &text)
{
    clearError();
    // setText() moves the cursor to the end, which would disturb typing in the middle, so the
    // position is put back.
    const int cursor = ui->editSN->cursorPosition();
    ui->editSN->setText(text.toUpper());
    ui->editSN->setCursorPosition(cursor);
}

void NAddDevicePage::on_btnAdd_clicked()
{
    clearError();
    const QString sn = ui->editSN->text();
    if (sn.isEmpty()) {
        showError(tr("序列号不能为空"));
        return;
    }
    if (AppGlobals::devices.contains(sn)) {
        showError(tr("序列号已存在"));
        return;
    }
    // A serial too short to name a model still gets a name of its own rather
    // than the form's placeholder text.
    if (!nameSet) {
        ui->labelAlias->setText(
            defaultDeviceName(deviceModelName(sn), AppGlobals::devices.values()));
        nameSet = true;
    }
    const QString name = deviceName();
    // The database goes first: if the insert fails, the map stays unchanged and the dialog stays
    // open.
    if (!DeviceTable::addDevice(sn, name, categoryFromSN(sn)))
        return;
    AppGlobals::devices.insert(sn, name);
    NTimedDialog(tr("设备添加成功"), 1, nullptr);
    endDialog(true);
}

void NAddDevicePage::on_btnCancel_clicked()
{
    endDialog(false);
}

void NAddDevicePage::showError(const QString &text)
{
    ui->editSN->setStyleSheet(QLatin1String(refusedFrame));
    ui->labelErr->setText(text);
}

void NAddDevicePage::clearError()
{
    ui->labelErr->clear();
    ui->editSN->setStyleSheet(QString());
}

void NAddDevicePage::endDialog(bool accepted)
{
    // Only the direct parent is tried; without a dialog there, the page stays as it is.
    auto *dialog = qobject_cast<QDialog *>(parentWidget());
    if (!dialog)
        return;
    if (accepted)
        dialog->accept();
    else
        dialog->reject();
}
