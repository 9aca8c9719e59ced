/*
 * Lets the operator tick optional columns and hands the choice back as a string of flags. The
 * constructor applies the given flags to the list, columnFlags reads the ticks back, and the two
 * buttons close the surrounding dialog.
 */
#include "subjects/NSubjectMsgDispSelect.h"

#include "ui_NSubjectMsgDispSelect.h"

#include "subjects/SubjectColumnFlags.h"

#include <QDialog>

namespace {
constexpr int kFirstOptional = 4;
}

NSubjectMsgDispSelect::NSubjectMsgDispSelect(const QString &flags, QWidget *parent)
    : QFrame(parent), ui(new Ui::NSubjectMsgDispSelect)
{
    ui->setupUi(this);
    ui->btnOk->setDefault(true);
    for (int i = 0; i < ui->listDisp->count(); ++i) {
        QListWidgetItem *item = ui->listDisp->item(i);
        item->setCheckState(Qt::Checked);
        // With three optional columns, rows 4 to 6 stay enabled.
        const bool optional =
            i >= kFirstOptional && i < kFirstOptional + SubjectColumnFlags::kColumnCount;
        if (!optional)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // Missing flags leave their rows checked and surplus ones are ignored: "10" ticks row 4,
    // clears row 5 and leaves row 6 ticked.
    const int given = qMin(flags.size(), SubjectColumnFlags::kColumnCount);
    for (int i = 0; i < given; ++i) {
        ui->listDisp->item(kFirstOptional + i)
            ->setCheckState(flags.at(i) == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
    }
}

NSubjectMsgDispSelect::~NSubjectMsgDispSelect()
{
    delete ui;
}

QString NSubjectMsgDispSelect::columnFlags() const
{
    QString flags;
    for (int i = 0; i < SubjectColumnFlags::kColumnCount; ++i) {
        const bool checked = ui->listDisp->item(kFirstOptional + i)->checkState() == Qt::Checked;
        flags += checked ? QLatin1Char('1') : QLatin1Char('0');
    }
    return flags;
}

void NSubjectMsgDispSelect::on_btnOk_clicked()
{
    // Takes effect only when the direct parent is a QDialog.
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->accept();
}

void NSubjectMsgDispSelect::on_btnCancel_clicked()
{
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->reject();
}
