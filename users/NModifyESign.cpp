#include "users/NModifyESign.h"
#include "ui_NModifyESign.h"

#include "common/AppGlobals.h"
#include "nControls/HostDialog.h"
#include "users/SignatureBox.h"
#include "users/SignatureFile.h"


NModifyESign::NModifyESign(const QString &loginName, QWidget *parent)
    : QFrame(parent), ui(new Ui::NModifyESign)
{
    ui->setupUi(this);
    ui->editUserName->setText(loginName);
    ui->editDispName->setText(AppGlobals::users.value(loginName));
    box = new SignatureBox(this, ui->frameESign, ui->btnFromPic, ui->btnDesign, ui->btnEdit,
                           ui->btnDel);
    ui->btnModify->setDefault(true);
    if (SignatureFile::exists(loginName)) {
        QImage stored;
        // A file that cannot be decoded leaves the box filled with nothing in it.
        SignatureFile::readPicture(SignatureFile::path(loginName), stored);
        box->setPicture(stored);
    }
}

NModifyESign::~NModifyESign()
{
    delete ui;
}

void NModifyESign::on_btnModify_clicked()
{
    const QString loginName = ui->editUserName->text();
    QString problem;
    bool done = true;
    // A signature deleted here must not be printed any more.
    if (!box->isFilled())
        done = SignatureFile::remove(loginName, &problem);
    else if (!box->picture().isNull())
        done = SignatureFile::save(loginName, box->picture(), &problem);
    if (!done) {
        // The page stays open with the operator's picture; the stored
        // signature is still the one before.
        SignatureBox::warn(tr("签名未能保存：%1").arg(problem));
        return;
    }
    closeHostDialog(this, true);
}

void NModifyESign::on_btnCancel_clicked()
{
    closeHostDialog(this, false);
}

void NModifyESign::on_btnFromPic_clicked()
{
    box->choosePicture();
}

void NModifyESign::on_btnDesign_clicked()
{
    box->designNew();
}

void NModifyESign::on_btnEdit_clicked()
{
    box->editHeld();
}

void NModifyESign::on_btnDel_clicked()
{
    box->drop();
}
