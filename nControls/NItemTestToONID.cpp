/*
 * Shows one pure-tone test as a summary line over a foldable detail table, filled either from a
 * stored test or from the record text of an evaluation. The detail table holds the record, and the
 * getters read it back from there. Whether the test may be used is held in the tick box's enabled
 * state, which markUnusable() clears and nothing here sets again. Unfolding resizes the row and
 * then tells the list.
 */
#include "nControls/NItemTestToONID.h"
#include "ui_NItemTestToONID.h"

#include "audiometry/ONIDRecordText.h"
#include "common/GlobalHelpers.h"

namespace {

constexpr int SummaryHeight = 50;
// The separator takes the last pixel row of the folded item, 49 of 0 to 49.
constexpr int LineY = 49;

} // namespace

NItemTestToONID::NItemTestToONID(QWidget *parent) : QFrame(parent), ui(new Ui::NItemTestToONID)
{
    ui->setupUi(this);
    // The style sheet's fonts before any text is measured for the layout.
    ensurePolished();
    ui->frameDetail->hide();
    resize(width(), SummaryHeight);
    ui->labelLine->setGeometry(0, LineY, width(), 1);
}

NItemTestToONID::~NItemTestToONID()
{
    delete ui;
}

// The record goes into the detail table first, because isDataComplete() is asked of that table. A
// complete test with a known device returns early and stays tickable. Where both data and device
// are missing, only the incomplete data is named.
void NItemTestToONID::setTestInfo(const ONIDTestRecord &record, const QString &devSN,
                                  const QString &dataDesc)
{
    ui->labelTestTime->setText(record.testTime);
    ui->labelSeq->setText(record.indexLabel);
    ui->frameDetail->setRecord(record);
    ui->frameDetail->setHeaderMode(0);
    ui->labelDesc->setText(dataDesc);
    ui->labelModelName->setText(devSN.isEmpty() ? tr("设备未知")
                                                : deviceModelName(devSN));
    if (!devSN.isEmpty() && ui->frameDetail->isDataComplete())
        return;
    if (!ui->frameDetail->isDataComplete()) {
        ui->labelDesc->setText(dataDesc + QStringLiteral("(数据不全)"));
    } else {
        // Without a device its model, and so its output limits, are unknown.
        ui->labelDesc->setText(dataDesc + tr("(手动录入)"));
        ui->labelDesc->setToolTip(
            tr("该测试为手动录入，没有测试设备，无法确定设备型号，不能用于噪声聋评估。"));
    }
    markUnusable();
}

void NItemTestToONID::markUnusable()
{
    setStyleProperty(ui->labelTestTime, "Text", QStringLiteral("gray"));
    setStyleProperty(ui->labelModelName, "Text", QStringLiteral("gray"));
    setStyleProperty(ui->labelDesc, "Text", QStringLiteral("gray"));
    // setChecked() does not raise clicked(), so signal_itemSelectChanged is not sent from here.
    ui->checkBox->setChecked(false);
    ui->checkBox->setEnabled(false);
}

// Call it after setTestInfo(), which writes the description afresh and would drop the mark. A
// second call adds no second mark.
void NItemTestToONID::setDataDamaged()
{
    // One reason is enough: damaged data is also never complete.
    QString desc = ui->labelDesc->text();
    desc.remove(QStringLiteral("(数据不全)"));
    if (!desc.endsWith(tr("(数据损坏)")))
        ui->labelDesc->setText(desc + tr("(数据损坏)"));
    ui->labelDesc->setToolTip(
        tr("该测试的数据已损坏，只显示可读取的部分，不能用于噪声聋评估。"));
    markUnusable();
}

void NItemTestToONID::setPureToneData(const QString &testData)
{
    ui->frameDetail->setPureToneData(testData);
}

void NItemTestToONID::setRecordText(int index, const QString &recordText)
{
    const ONIDRecordFields fields = parseOnidRecordText(recordText);
    ui->labelTestTime->setText(fields.testTime);
    ui->labelModelName->setText(deviceModelNameOf('A', fields.modelDigit));
    ui->labelDesc->setText(fields.dataDesc);
    ui->frameDetail->setRecordText(0, index, recordText);
    // The label is read back from the table, which has just parsed the text with its index.
    ui->labelSeq->setText(ui->frameDetail->record().indexLabel);
    // A stored evaluation always covers every one of its tests.
    ui->checkBox->setChecked(true);
    // Hidden, the box stays ticked, so isChecked() still answers true for these rows.
    ui->checkBox->hide();
}

bool NItemTestToONID::isChecked() const
{
    return ui->checkBox->isChecked();
}

bool NItemTestToONID::isUsable() const
{
    return ui->checkBox->isEnabled();
}

ONIDTestRecord NItemTestToONID::record() const
{
    return ui->frameDetail->record();
}

QString NItemTestToONID::recordText() const
{
    // The description is saved as shown, including a mark such as the one for manual entry.
    return ui->frameDetail->recordText(ui->labelDesc->text());
}

QString NItemTestToONID::pureToneData() const
{
    return ui->frameDetail->pureToneData();
}

void NItemTestToONID::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

void NItemTestToONID::setCheckBoxVisible(bool visible)
{
    ui->checkBox->setVisible(visible);
}

void NItemTestToONID::on_btnDetail_clicked(bool checked)
{
    const int tableHeight = ui->frameDetail->height();
    ui->frameDetail->setVisible(checked);
    // With a table 200 high the line moves to 249 and the row becomes 250 high; folded they are 49
    // and 50.
    const int lineY = checked ? tableHeight + LineY : LineY;
    ui->labelLine->move(0, lineY);
    resize(width(), lineY + 1);
    // Sent after the resize, so a listener reads the new height.
    emit signal_itemResize();
}

void NItemTestToONID::on_checkBox_clicked()
{
    emit signal_itemSelectChanged();
}

void NItemTestToONID::on_btnView_clicked()
{
    emit signal_itemView(this);
}

void NItemTestToONID::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ui->frameSummary->resize(width(), 48);
    // Only the width follows the row. The height must stay, since on_btnDetail_clicked() works out
    // the unfolded row from it.
    ui->frameDetail->resize(width() - 30, ui->frameDetail->height());
    ui->labelLine->resize(width(), 1);
}

void NItemTestToONID::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    setStyleProperty(ui->frameSummary, "Item", QStringLiteral("selected"));
}

void NItemTestToONID::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    // An unfolded row keeps its highlight when the mouse leaves.
    if (ui->frameDetail->isHidden())
        setStyleProperty(ui->frameSummary, "Item", QStringLiteral("normal"));
}
