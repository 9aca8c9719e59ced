/*
 * Edits the information block of the pure-tone report. The slots write each change of the result
 * line or the legend straight into info and then ask for a new preview, while initEditor hands the
 * block to the base class.
 */
#include "reportcfg/NAudiometerReportInfoEdit.h"

#include "ui_NAudiometerReportInfoEdit.h"

#include "reportcfg/ReportResultLine.h"

NAudiometerReportInfoEdit::NAudiometerReportInfoEdit(QWidget *parent)
    : NReportInfoEditBase(parent), info(nullptr), ui(new Ui::NAudiometerReportInfoEdit)
{
    ui->setupUi(this);
    // loadOwnControls reads ui, so the form has to be set up before the base gets the block.
    initEditor(&info);
}

NAudiometerReportInfoEdit::~NAudiometerReportInfoEdit()
{
    delete ui;
}

QString NAudiometerReportInfoEdit::savedText() const
{
    return tr("保存成功");
}

void NAudiometerReportInfoEdit::loadOwnControls()
{
    ReportResultLine::load(info, ui->btnTestResult, ui->editTestResult);
    ui->btnLegend->setChecked(info.legendShow());
}

void NAudiometerReportInfoEdit::on_btnTestResult_clicked(bool)
{
    ReportResultLine::apply(info, ui->btnTestResult, ui->editTestResult);
    refreshPreview();
}

void NAudiometerReportInfoEdit::on_editTestResult_textEdited(const QString &)
{
    // textEdited fires for typing only, so filling the box in loadOwnControls does not come back
    // here.
    ReportResultLine::apply(info, ui->btnTestResult, ui->editTestResult);
    refreshPreview();
}

void NAudiometerReportInfoEdit::on_btnLegend_clicked(bool checked)
{
    info.setLegendShow(checked);
    refreshPreview();
}
