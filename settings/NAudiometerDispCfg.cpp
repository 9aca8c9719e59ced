/*
 * Shows eight drawing switches for the pure-tone chart and applies them to a preview filled with
 * sample data. Loading reads the stored flags from group Test and sets both the button and the
 * matching chart property for each. After that, a click changes only the buttons and the preview.
 * Save takes the button states, writes them back to the same group and, on success, emits
 * signal_cfgBack.
 */
#include "settings/NAudiometerDispCfg.h"
#include "ui_NAudiometerDispCfg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/NTimedDialog.h"
#include "settings/FrequencySelection.h"
#include "settings/SettingsWrite.h"

NAudiometerDispCfg::NAudiometerDispCfg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NAudiometerDispCfg)
{
    // The on_..._clicked slots have no connect call here: setupUi wires them by object name, so
    // renaming a button or its slot alone breaks the link.
    ui->setupUi(this);
    ui->framePreview->loadSettings(false, false);
    ui->framePreview->setDemoData();
    if (AppGlobals::isEnglish()) {
        ui->labelChartShift->hide();
        ui->labelTableShift->hide();
        ui->btnChartShift->hide();
        ui->btnTableShift->hide();
    }
    // Comes after the preview's own setup, so the switch values set here are the last ones applied
    // to it.
    loadSettings();
}

NAudiometerDispCfg::~NAudiometerDispCfg()
{
    // Frees only the struct of pointers; the widgets themselves are children of this frame and go
    // with it.
    delete ui;
}

// Unsaved clicks are dropped, because every button and the preview are set again from the file.
void NAudiometerDispCfg::reloadSettings()
{
    loadSettings();
}

void NAudiometerDispCfg::loadSettings()
{
    // The two age shifts start as false because their keys are read only when the language is not
    // English, where their buttons are visible.
    bool damage, banana, letter, reverse, table, head, ageChart = false, ageTable = false;
    QString pta;
    {
        SettingsFile file(categoryIniPath('A'));
        damage = file.flag(QStringLiteral("Test/DamageLevel"));
        banana = file.flag(QStringLiteral("Test/BananaLine"));
        letter = file.flag(QStringLiteral("Test/Letter"));
        reverse = file.flag(QStringLiteral("Test/Reverse"));
        table = file.flag(QStringLiteral("Test/TableDisp"));
        head = file.flag(QStringLiteral("Test/TableHead"));
        if (!AppGlobals::isEnglish()) {
            ageChart = file.flag(QStringLiteral("Test/AgeChartShift"));
            ageTable = file.flag(QStringLiteral("Test/AgeTableShift"));
        }
        pta = file.text(QStringLiteral("Test/PTAFreq"));
    }
    // The bands of the degrees of loss belong to the WHO and ANSI averages.
    const bool damageUsable =
        pta == FrequencySelection::whoPreset() || pta == FrequencySelection::ansiPreset();
    // A PTAFreq equal to neither preset, such as a custom selection, disables the damage switch
    // and shows the question label instead.
    ui->btnDamage->setEnabled(damageUsable);
    ui->labelLevelQuestion->setVisible(!damageUsable);

    NPureToneTestChart *chart = ui->framePreview;
    // Refreshing is held back while the eight properties change and is enabled again at the end.
    chart->setRefreshEnabled(false);
    // setChecked does not emit clicked, so the slots below do not run and each chart setter has to
    // be called beside its button.
    ui->btnDamage->setChecked(damage);
    chart->setDamageLevelShow(damage);
    ui->btnBanana->setChecked(banana);
    chart->setBananaLineShow(banana);
    ui->btnLetter->setChecked(letter);
    chart->setLetterShow(letter);
    ui->btnReverse->setChecked(reverse);
    chart->setReverse(reverse);
    ui->btnTableDisp->setChecked(table);
    chart->setTableShow(table);
    ui->btnTableHead->setChecked(head);
    chart->setTableHeadShow(head);
    ui->btnChartShift->setChecked(ageChart);
    chart->setAgeChartShift(ageChart);
    ui->btnTableShift->setChecked(ageTable);
    chart->setAgeTableShift(ageTable);
    // The table head and table shift depend on the table: they are disabled without it but keep
    // their check marks.
    ui->btnTableHead->setEnabled(table);
    ui->btnTableShift->setEnabled(table);
    chart->setRefreshEnabled(true);
}

void NAudiometerDispCfg::on_btnDamage_clicked(bool checked)
{
    ui->framePreview->setDamageLevelShow(checked);
}

void NAudiometerDispCfg::on_btnBanana_clicked(bool checked)
{
    ui->framePreview->setBananaLineShow(checked);
}

void NAudiometerDispCfg::on_btnLetter_clicked(bool checked)
{
    ui->framePreview->setLetterShow(checked);
}

void NAudiometerDispCfg::on_btnReverse_clicked(bool checked)
{
    ui->framePreview->setReverse(checked);
}

// Repeats the enabling rule of loadSettings, which a click would otherwise leave out of date.
void NAudiometerDispCfg::on_btnTableDisp_clicked(bool checked)
{
    ui->framePreview->setTableShow(checked);
    ui->btnTableHead->setEnabled(checked);
    ui->btnTableShift->setEnabled(checked);
}

void NAudiometerDispCfg::on_btnTableHead_clicked(bool checked)
{
    ui->framePreview->setTableHeadShow(checked);
}

void NAudiometerDispCfg::on_btnChartShift_clicked(bool checked)
{
    ui->framePreview->setAgeChartShift(checked);
}

void NAudiometerDispCfg::on_btnTableShift_clicked(bool checked)
{
    ui->framePreview->setAgeTableShift(checked);
}

// Disabled buttons are saved with their check mark too: with the table off and its head still
// checked, TableDisp is 0 and TableHead is 1, so the head choice survives.
bool NAudiometerDispCfg::saveSettings(QString *problem)
{
    return writeSettings(
        categoryIniPath('A'),
        [this](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Test"));
            const std::pair<const char *, QAbstractButton *> keys[] = {
                {"DamageLevel", ui->btnDamage},     {"BananaLine", ui->btnBanana},
                {"Letter", ui->btnLetter},          {"Reverse", ui->btnReverse},
                {"TableDisp", ui->btnTableDisp},    {"TableHead", ui->btnTableHead},
                {"AgeChartShift", ui->btnChartShift}, {"AgeTableShift", ui->btnTableShift},
            };
            // The names are relative to the open group, so DamageLevel lands in Test/DamageLevel,
            // the key loadSettings reads.
            for (const auto &key : keys)
                s.setValue(QLatin1String(key.first), key.second->isChecked() ? 1 : 0);
            s.endGroup();
        },
        problem);
}

void NAudiometerDispCfg::on_btnSave_clicked()
{
    QString problem;
    if (!saveSettings(&problem)) {
        showSaveError(this, problem);
        return;
    }
    {
        // The inner block destroys the notice before signal_cfgBack is emitted.
        NTimedDialog notice(tr("保存成功"), 1, nullptr);
    }
    emit signal_cfgBack();
}
