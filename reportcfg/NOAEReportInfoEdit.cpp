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

QString NOAEReportInfoEdit::failedText() const
{
    return tr("保存失败：设置文件无法写入");
}
