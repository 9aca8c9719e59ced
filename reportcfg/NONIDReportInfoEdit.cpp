/*
 * Edits the information block of the noise-deafness report. A click or typing on the result line
 * is written into info at once and followed by a preview refresh.
 */
#include "reportcfg/NONIDReportInfoEdit.h"

#include "ui_NONIDReportInfoEdit.h"

#include "reportcfg/ReportResultLine.h"

NONIDReportInfoEdit::NONIDReportInfoEdit(QWidget *parent)
    : NReportInfoEditBase(parent), info(nullptr), ui(new Ui::NONIDReportInfoEdit)
{
    ui->setupUi(this);
    // The form has to exist before this call, since loadOwnControls works on its controls.
    initEditor(&info);
}

NONIDReportInfoEdit::~NONIDReportInfoEdit()
{
    delete ui;
}

QString NONIDReportInfoEdit::savedText() const
{
    return tr("保存成功");
}

void NONIDReportInfoEdit::loadOwnControls()
{
    ReportResultLine::load(info, ui->btnTestResult, ui->editTestResult);
}

void NONIDReportInfoEdit::on_btnTestResult_clicked(bool)
{
    ReportResultLine::apply(info, ui->btnTestResult, ui->editTestResult);
    refreshPreview();
}

void NONIDReportInfoEdit::on_editTestResult_textEdited(const QString &)
{
    ReportResultLine::apply(info, ui->btnTestResult, ui->editTestResult);
    refreshPreview();
}
