/*
 * Maps a set of on/off buttons to keys of one ini group. The list from options() drives both
 * loading and saving, so the two cannot drift apart, while each click handler passes its state
 * straight to the preview. The file changes only on Save, and the dialog ends only if that write
 * succeeds.
 */
#include "reportcfg/NReportPureToneChartCfg.h"

#include "ui_NReportPureToneChartCfg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/ReportSettings.h"

namespace {

const char *const kGroup = "Report_PureToneChart";
const char *const kWhoPtaFreq = "001010101000000000";
const char *const kAnsiPtaFreq = "001010100000000000";

// Compares the characters; == on two const char pointers would compare addresses.
bool isAgeShiftKey(const char *key)
{
    return qstrcmp(key, "AgeChartShift") == 0 || qstrcmp(key, "AgeTableShift") == 0;
}

} // namespace

NReportPureToneChartCfg::NReportPureToneChartCfg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NReportPureToneChartCfg)
{
    ui->setupUi(this);
    ui->btnSave->setDefault(true);
    if (AppGlobals::isEnglish()) {
        for (QWidget *w : {static_cast<QWidget *>(ui->labelChartShift),
                           static_cast<QWidget *>(ui->btnChartShift),
                           static_cast<QWidget *>(ui->labelTableShift),
                           static_cast<QWidget *>(ui->btnTableShift)})
            w->hide();
    }
    ui->framePreview->loadSettings(true, true);
    ui->framePreview->setDemoData();
    loadButtons();
}

NReportPureToneChartCfg::~NReportPureToneChartCfg()
{
    delete ui;
}

// The whole string has to match, so a mask with one place different is not standard, nor is the
// empty one read from a missing key.
bool NReportPureToneChartCfg::isStandardPtaFreq(const QString &mask)
{
    return mask == QLatin1String(kWhoPtaFreq) || mask == QLatin1String(kAnsiPtaFreq);
}

// In the order the group is written.
QList<NReportPureToneChartCfg::Option> NReportPureToneChartCfg::options() const
{
    // A new switch needs its key and button here to be loaded and saved, and a click handler of
    // its own to reach the preview.
    return {{"DamageLevel", ui->btnDamage},     {"BananaLine", ui->btnBanana},
            {"Letter", ui->btnLetter},          {"TableDisp", ui->btnTableDisp},
            {"TableHead", ui->btnTableHead},    {"AgeChartShift", ui->btnChartShift},
            {"AgeTableShift", ui->btnTableShift}, {"Stretching", ui->btnChartStretching}};
}

// The preview already shows the stored options; checking a button runs no
// click handler.
void NReportPureToneChartCfg::loadButtons()
{
    SettingsFile ini(categoryIniPath('A'));
    // Read before beginGroup, after which keys are looked up inside the chart's group.
    const bool standard = isStandardPtaFreq(ini.value(QStringLiteral("Test/PTAFreq")).toString());
    ini.beginGroup(QLatin1String(kGroup));
    // Paired with the call at the end of the method; a return in between would leave the preview's
    // refresh switched off.
    ui->framePreview->setRefreshEnabled(false);
    // Only clicking is barred. The stored state is still loaded below and saved again: a stored 1
    // shows as a greyed, checked button and is written back as 1.
    ui->btnDamage->setEnabled(standard);
    ui->btnDamage->setToolTip(standard ? QString() : tr("仅气导PTA选择WHO和ANSI可显示受损级别"));
    for (const Option &option : options()) {
        // The buttons hidden in English load as off whatever the file holds, so a save in English
        // stores 0 for both age shifts.
        const bool skipped = AppGlobals::isEnglish() && isAgeShiftKey(option.key);
        option.button->setChecked(!skipped
                                  && settingFlag(ini.value(QLatin1String(option.key))));
    }
    ui->framePreview->setRefreshEnabled(true);
}

void NReportPureToneChartCfg::on_btnDamage_clicked(bool checked)
{
    ui->framePreview->setDamageLevelShow(checked);
}

void NReportPureToneChartCfg::on_btnBanana_clicked(bool checked)
{
    ui->framePreview->setBananaLineShow(checked);
}

void NReportPureToneChartCfg::on_btnLetter_clicked(bool checked)
{
    ui->framePreview->setLetterShow(checked);
}

void NReportPureToneChartCfg::on_btnTableDisp_clicked(bool checked)
{
    ui->framePreview->setTableShow(checked);
}

void NReportPureToneChartCfg::on_btnTableHead_clicked(bool checked)
{
    ui->framePreview->setTableHeadShow(checked);
}

void NReportPureToneChartCfg::on_btnChartShift_clicked(bool checked)
{
    ui->framePreview->setAgeChartShift(checked);
}

void NReportPureToneChartCfg::on_btnTableShift_clicked(bool checked)
{
    ui->framePreview->setAgeTableShift(checked);
}

void NReportPureToneChartCfg::on_btnSave_clicked()
{
    SettingsFile ini(categoryIniPath('A'));
    ini.beginGroup(QLatin1String(kGroup));
    for (const Option &option : options())
        ini.setValue(QLatin1String(option.key), option.button->isChecked() ? 1 : 0);
    ini.endGroup();
    QString problem;
    if (ReportCfgSupport::showSaveResult(ini.flush(&problem), tr("保存成功"), problem))
        ReportCfgSupport::endParentDialog(this, true);
}

void NReportPureToneChartCfg::on_btnCancel_clicked()
{
    ReportCfgSupport::endParentDialog(this, false);
}
