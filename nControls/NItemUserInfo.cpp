/*
 * Shows one account as a fixed-height row and reports its buttons by signals that carry the row
 * itself. The labels are the only store of the names: setUserInfo() writes them and the getters
 * read them back. To line up several rows, their text widths are read after filling and a common
 * width is then given to each.
 */
#include "nControls/NItemUserInfo.h"
#include "ui_NItemUserInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "users/LastLoginText.h"
#include "users/SignatureFile.h"

#include <QDate>

namespace {

const int rowHeight = 40;

int textWidth(const QLabel *label)
{
    // Measures the whole text in the label's current font, whatever width the label was given.
    return label->fontMetrics().horizontalAdvance(label->text());
}

} // namespace

NItemUserInfo::NItemUserInfo(QWidget *parent) : QFrame(parent), ui(new Ui::NItemUserInfo)
{
    ui->setupUi(this);
    // The English texts are longer.
    if (AppGlobals::isEnglish()) {
        ui->labelLastLogin->setFixedWidth(135);
        // At least 130, and as wide as the text needs in the station's font.
        ui->btnEditPassword->setMinimumWidth(130);
    }
    setFixedHeight(rowHeight);
    ui->btnRemove->show();
    ui->btnEditPassword->show();
    ui->checkBox->hide();
}

NItemUserInfo::~NItemUserInfo()
{
    delete ui;
}

void NItemUserInfo::setUserInfo(const QStringList &row)
{
    // value() yields an empty string for a missing column, so a short row leaves blanks instead of
    // failing.
    const QString login = row.value(0);
    ui->labelLoginName->setText(login);
    ui->labelDispName->setText(row.value(1));
    // The computer's clock, not the station's program clock.
    ui->labelLastLogin->setText(lastLoginText(row.value(2), QDate::currentDate()));
    // The empty value clears an icon left by an earlier call.
    setStyleProperty(ui->labelHasESign, "Icon",
                     SignatureFile::exists(login) ? QStringLiteral("yes") : QString());
}

void NItemUserInfo::setColumnWidths(int loginNameWidth, int dispNameWidth)
{
    ui->labelLoginName->setFixedWidth(loginNameWidth);
    ui->labelDispName->setFixedWidth(dispNameWidth);
}

QString NItemUserInfo::loginName() const
{
    // The label must hold the login name unshortened, since callers get it from here.
    return ui->labelLoginName->text();
}

QString NItemUserInfo::dispName() const
{
    return ui->labelDispName->text();
}

int NItemUserInfo::loginNameTextWidth() const
{
    return textWidth(ui->labelLoginName);
}

int NItemUserInfo::dispNameTextWidth() const
{
    return textWidth(ui->labelDispName);
}

void NItemUserInfo::setCheckVisible(bool visible)
{
    ui->checkBox->setVisible(visible);
}

void NItemUserInfo::on_btnEditPassword_clicked()
{
    emit signal_itemModifyPassword(this);
}

void NItemUserInfo::on_btnRemove_clicked()
{
    emit signal_itemRemove(this);
}
