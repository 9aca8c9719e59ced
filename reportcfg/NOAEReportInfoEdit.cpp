/*
 * Hosts the form for the OAE report's information block and leaves its controls to the base class
 * through initEditor.
 */
#include "reportcfg/NOAEReportInfoEdit.h"

#include "ui_NOAEReportInfoEdit.h"

NOAEReportInfoEdit::NOAEReportInfoEdit(QWidget *parent)
    : NReportInfoEditBase(parent), info(nullptr), ui(new Ui::NOAEReportInfoEdit)
{
    ui->setupUi(this);
    initEditor(&info);
}

NOAEReportInfoEdit::~NOAEReportInfoEdit()
{
    delete ui;
}

QString NOAEReportInfoEdit::savedText() const
{
    return tr("保存成功");
}
