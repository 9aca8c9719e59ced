/*
 * Lets the user switch a result table and its remark on or off. The constructor sets the buttons
 * from the ini file, clicks go to the preview alone, and Save writes both states before ending the
 * dialog.
 */
#include "reportcfg/NReportONIDChartCfg.h"

#include "ui_NReportONIDChartCfg.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/ReportSettings.h"

NReportONIDChartCfg::NReportONIDChartCfg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NReportONIDChartCfg)
{
    ui->setupUi(this);
    ui->btnSave->setDefault(true);
    ui->framePreview->reloadSettings();
    ui->framePreview->setDemoData();
    SettingsFile ini(categoryIniPath('A'));
    const bool table = settingFlag(ini.value(QStringLiteral("Report_ONID/TotalTable")));
    const bool remark = settingFlag(ini.value(QStringLiteral("Report_ONID/TotalTableRemark")));
    // setChecked emits no clicked(), so the handlers below do not run here and the remark button
    // has to be enabled or disabled explicitly.
    ui->btnTotalRemark->setChecked(remark);
    ui->btnTotalTable->setChecked(table);
    ui->btnTotalRemark->setEnabled(table);
}

NReportONIDChartCfg::~NReportONIDChartCfg()
{
    delete ui;
}

void NReportONIDChartCfg::on_btnTotalTable_clicked(bool checked)
{
    ui->framePreview->setTotalTableShow(checked);
    ui->btnTotalRemark->setEnabled(checked);
}

void NReportONIDChartCfg::on_btnTotalRemark_clicked(bool checked)
{
    ui->framePreview->setTotalTableRemarkShow(checked);
}

// A disabled remark button keeps its state and is saved with it: table off and remark on are
// stored as 0 and 1.
void NReportONIDChartCfg::on_btnSave_clicked()
{
    SettingsFile ini(categoryIniPath('A'));
    ini.beginGroup(QStringLiteral("Report_ONID"));
    ini.setValue(QStringLiteral("TotalTable"), ui->btnTotalTable->isChecked() ? 1 : 0);
    ini.setValue(QStringLiteral("TotalTableRemark"), ui->btnTotalRemark->isChecked() ? 1 : 0);
    ini.endGroup();
    QString problem;
    if (ReportCfgSupport::showSaveResult(ini.flush(&problem), tr("保存成功"), problem))
        ReportCfgSupport::endParentDialog(this, true);
}

void NReportONIDChartCfg::on_btnCancel_clicked()
{
    ReportCfgSupport::endParentDialog(this, false);
}
