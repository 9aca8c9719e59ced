/*
 * Lets the user type an audiogram into six tables, one each for air, bone and sound field per ear,
 * and shows it in a chart. An edited level cell goes through its slot to itemChanged and
 * sendColumn, which joins the level and the column's two check boxes into one point. Loading runs
 * the other way: setData fills the chart, then loadTable copies its points into the cells. The
 * chart holds the data, and the text getters read from it alone.
 */
#include "audiometry/NAudiometerFormEntry.h"

#include "audiometry/AudiometryTables.h"
#include "audiometry/ManualThresholdInput.h"
#include "ui_NAudiometerFormEntry.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

const int LevelRow = 0;
const int MaskRow = 1;
const int ResponseRow = 2;

// The order carries meaning: even entries are the left ear and index / 2 is the AudiogramRow, so
// BoneR = 3 is the right ear, row 1. The widget list in the constructor must follow it.
enum TableIndex { AirL, AirR, BoneL, BoneR, SpkL, SpkR };

} // namespace

NAudiometerFormEntry::NAudiometerFormEntry(QWidget *parent)
    : QFrame(parent), ui(new Ui::NAudiometerFormEntry)
{
    // A button group is exclusive by default, which would allow only one ticked column per group.
    for (QButtonGroup &group : groups)
        group.setExclusive(false);
    ui->setupUi(this);

    QTableWidget *widgets[TableCount] = {ui->tableAirL,  ui->tableAirR, ui->tableBoneL,
                                         ui->tableBoneR, ui->tableSPKL, ui->tableSPKR};
    for (int k = 0; k < TableCount; ++k) {
        // Group 2k takes the masking boxes and 2k + 1 the response boxes, so table 3 uses groups 6
        // and 7.
        tables[k] = {widgets[k], k % 2 == 0, k / 2, &groups[2 * k], &groups[2 * k + 1]};
        addCheckRows(widgets[k], tables[k].maskGroup, tables[k].responseGroup);
    }
    // Only the masking boxes of the left air table re-send their column at
    // once; any other box takes effect when its column's level is next edited.
    connect(tables[AirL].maskGroup, &QButtonGroup::idClicked, this,
            [this](int column) { sendColumn(AirL, column); });
}

NAudiometerFormEntry::~NAudiometerFormEntry()
{
    delete ui;
}

void NAudiometerFormEntry::addCheckRows(QTableWidget *table, QButtonGroup *maskGroup,
                                        QButtonGroup *responseGroup)
{
    for (int c = 0; c < table->columnCount(); ++c) {
        // A new column starts unmasked, with response.
        table->setCellWidget(MaskRow, c, makeCheckCell(false, c, maskGroup));
        table->setCellWidget(ResponseRow, c, makeCheckCell(true, c, responseGroup));
    }
}

// The expanding spacers on both sides centre the box. The cell has no parent until setCellWidget
// takes it over.
QWidget *NAudiometerFormEntry::makeCheckCell(bool checked, int id, QButtonGroup *group)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(cell);
    box->setChecked(checked);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(box);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The id is the column number, by which sendColumn and loadTable find the box again.
    group->addButton(box, id);
    return cell;
}

void NAudiometerFormEntry::sendColumn(int table, int column)
{
    const Table &t = tables[table];
    // A cell that was never filled has no item; it is read as empty text, which removes the point
    // below.
    const QTableWidgetItem *item = t.widget->item(LevelRow, column);
    const std::optional<int> level = manualThresholdLevel(item ? item->text() : QString());
    if (!level) {
        ui->framePureToneChart->setPoint(t.isLeft, t.row, column, EmptyLevel, NoPointFlag);
        return;
    }
    const bool masked = t.maskGroup->button(column)->isChecked();
    const bool response = t.responseGroup->button(column)->isChecked();
    // A level of 35 with both boxes ticked is sent as 35 with flag 3.
    ui->framePureToneChart->setPoint(t.isLeft, t.row, column, *level,
                                     makePointFlag(masked, response));
}

void NAudiometerFormEntry::itemChanged(int table, QTableWidgetItem *item)
{
    // The signal is not limited to the level row, and the other rows hold no level to send.
    if (item->row() == LevelRow)
        sendColumn(table, item->column());
}

void NAudiometerFormEntry::setData(const QString &leftText, const QString &rightText)
{
    ui->framePureToneChart->setData(leftText, rightText);
    for (int k = 0; k < TableCount; ++k)
        loadTable(k);
}

void NAudiometerFormEntry::loadTable(int table)
{
    const Table &t = tables[table];
    // The chart holds the loaded points already; a cell placed here must not
    // send its column again with boxes that do not show the point's flags yet.
    const QSignalBlocker blocker(t.widget);
    for (int c = 0; c < AudiogramLowFreqCount; ++c) {
        const int value = ui->framePureToneChart->value(t.isLeft, t.row, c);
        const int flag = ui->framePureToneChart->flag(t.isLeft, t.row, c);
        if (flag != NoPointFlag) {
            // setChecked does not emit idClicked, so setting the boxes sends nothing to the chart.
            // Flag 2 ticks masking and clears response.
            t.maskGroup->button(c)->setChecked(isPointMasked(flag));
            t.responseGroup->button(c)->setChecked(isPointResponse(flag));
        }
        if (value != EmptyLevel)
            t.widget->setItem(LevelRow, c, new QTableWidgetItem(QString::number(value)));
    }
}

QString NAudiometerFormEntry::leftDataText() const
{
    return ui->framePureToneChart->leftDataText();
}

QString NAudiometerFormEntry::rightDataText() const
{
    return ui->framePureToneChart->rightDataText();
}

void NAudiometerFormEntry::on_btnFinish_clicked()
{
    // Only the direct parent is looked at; if it is not a QDialog, the button does nothing.
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->accept();
}

// Qt connects this slot and those below by name, so renaming one, or its table in the form, breaks
// the link without a compile error.
void NAudiometerFormEntry::on_tableAirL_itemChanged(QTableWidgetItem *item)
{
    itemChanged(AirL, item);
}

void NAudiometerFormEntry::on_tableAirR_itemChanged(QTableWidgetItem *item)
{
    itemChanged(AirR, item);
}

void NAudiometerFormEntry::on_tableBoneL_itemChanged(QTableWidgetItem *item)
{
    itemChanged(BoneL, item);
}

void NAudiometerFormEntry::on_tableBoneR_itemChanged(QTableWidgetItem *item)
{
    itemChanged(BoneR, item);
}

void NAudiometerFormEntry::on_tableSPKL_itemChanged(QTableWidgetItem *item)
{
    itemChanged(SpkL, item);
}

void NAudiometerFormEntry::on_tableSPKR_itemChanged(QTableWidgetItem *item)
{
    itemChanged(SpkR, item);
}
