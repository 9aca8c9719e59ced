/*
 * The setters that give the row its kind fill the labels and set itemMode, and itemMode then picks
 * the button that updateButtons() shows or hides as the link and selection change. The serial and
 * port kept by those setters are what the slots send out in their signals. Setting a kind leaves
 * the connected and selected flags alone, so the buttons it shows stand until the next
 * setConnectState() or setSelected().
 */
#include "nControls/NItemDeviceInfo.h"

#include "ui_NItemDeviceInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

NItemDeviceInfo::NItemDeviceInfo(QWidget *parent) : QFrame(parent), ui(new Ui::NItemDeviceInfo)
{
    ui->setupUi(this);
    setMinimumHeight(50);
    resize(width(), 50);
    // Every optional control starts hidden, so a setter only has to show what its kind of row
    // needs.
    ui->btnConnect->hide();
    ui->btnAddDevice->hide();
    ui->btnRemove->hide();
    ui->checkBox->hide();
    ui->frameSummary->setAttribute(Qt::WA_Hover);
}

NItemDeviceInfo::~NItemDeviceInfo()
{
    delete ui;
}

void NItemDeviceInfo::setDeviceInfo(const QString &sn, const QString &name)
{
    serial = sn;
    ui->labelSn->setText(sn);
    ui->labelAlias->setText(name);
    ui->labelProDate->setText(productionDateFromSN(sn));
    itemMode = StoredDevice;
    ui->btnRemove->show();
}

// Turns a found row into a stored one in place: the serial, port and production date stay as
// setFoundDevice() left them.
void NItemDeviceInfo::setAdded(const QString &name)
{
    ui->labelAlias->setText(name);
    itemMode = StoredDevice;
    ui->btnAddDevice->hide();
    ui->btnConnect->show();
    ui->btnRemove->show();
}

void NItemDeviceInfo::setFoundDevice(const QString &comName, const QString &sn, const QString &text)
{
    serial = sn;
    portName = comName;
    // The device has no name before it is stored.
    ui->labelAlias->setText(QLatin1Char('[') + sn + QLatin1Char(']'));
    ui->labelSn->setText(sn);
    ui->labelProDate->setText(productionDateFromSN(sn));
    itemMode = FoundDevice;
    ui->btnAddDevice->show();
    setStateText(comName, text);
}

void NItemDeviceInfo::setUnknownPort(const QString &comName, const QString &text)
{
    ui->labelAlias->setText(tr("未知"));
    itemMode = UnknownPort;
    portName = comName;
    ui->btnAddDevice->hide();
    ui->btnConnect->hide();
    setStateText(comName, text);
}

// The port is taken over on failure too, and connected must be set before updateButtons() reads
// it.
void NItemDeviceInfo::setConnectState(bool isSucceed, const QString &text, const QString &comName)
{
    portName = comName;
    connected = isSucceed;
    updateButtons();
    setStateText(comName, text);
}

void NItemDeviceInfo::setSelected(bool isSelected)
{
    selected = isSelected;
    showItemState();
    updateButtons();
}

void NItemDeviceInfo::setCheckBoxVisible(bool visible)
{
    ui->checkBox->setVisible(visible);
}

void NItemDeviceInfo::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

bool NItemDeviceInfo::isChecked() const
{
    return ui->checkBox->isChecked();
}

// Name "Booth" and serial "A12" are asked about as "Booth[A12]"; a language other than zh or en
// gives an empty question.
QString NItemDeviceInfo::removeQuestion(const QString &language, const QString &name,
                                        const QString &sn)
{
    const QString device = name + QLatin1Char('[') + sn + QLatin1Char(']');
    if (language == QLatin1String("zh"))
        return QStringLiteral("确定要删除设备%1吗？").arg(device);
    if (language == QLatin1String("en"))
        return QStringLiteral("Are you sure you want to delete the device %1?").arg(device);
    return QString();
}

void NItemDeviceInfo::on_btnConnect_clicked()
{
    emit signal_devConnectClicked(this);
}

void NItemDeviceInfo::on_btnAddDevice_clicked()
{
    emit signal_deviceAdd(serial, portName);
}

void NItemDeviceInfo::on_btnRemove_clicked()
{
    const QString question = removeQuestion(AppGlobals::language, ui->labelAlias->text(), serial);
    // The box is declared after the dialog and so destroyed first; a parent that went first would
    // delete its child, which lives on the stack.
    NDialog dialog(nullptr);
    NMessageBox box(&dialog, NMessageBox::Question, question);
    dialog.setContent(&box, tr("删除设备"), false, false);
    box.setQuestionButtonTexts(tr("删除"), QString());
    if (dialog.exec() == QDialog::Accepted)
        emit signal_devRemove(serial);
}

void NItemDeviceInfo::setStateText(const QString &comName, const QString &text)
{
    // Port "COM3" with text "Ready" shows "COM3:Ready"; without a port the text stands alone.
    ui->labelState->setText(comName.isEmpty() ? text : comName + QLatin1Char(':') + text);
}

void NItemDeviceInfo::updateButtons()
{
    if (itemMode == UnknownPort)
        return;
    // A stored device offers Connect only while it is connected but not the one in use.
    if (itemMode == StoredDevice)
        ui->btnConnect->setVisible(connected && !selected);
    else
        ui->btnAddDevice->setVisible(connected);
}

void NItemDeviceInfo::showItemState()
{
    // Only the device in use is marked; a hovered row has a look of its own,
    // drawn by the style sheet's hover rule.
    const char *state = selected ? "selected" : "normal";
    setStyleProperty(ui->frameSummary, "Item", QString::fromLatin1(state));
}
