/*
 * Edits how the OAE chart is drawn and shows the effect on a demo chart. loadSettings copies the
 * stored values into the buttons, and updatePreview reads the buttons and passes them to the
 * chart, so the widgets themselves hold the unsaved state. Nothing is written until Save is
 * clicked, and signal_cfgBack is emitted only after a successful write.
 */
#include "settings/NOAEDispCfg.h"
#include "ui_NOAEDispCfg.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/NTimedDialog.h"
#include "settings/SettingsWrite.h"

#include <QButtonGroup>

namespace {

int readInt(const SettingsFile &file, const QString &key, bool *ok)
{
    return file.text(key).trimmed().toInt(ok);
}

} // namespace

NOAEDispCfg::NOAEDispCfg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NOAEDispCfg), chartModeGroup(new QButtonGroup)
{
    ui->setupUi(this);
    ui->frameViewChart->setScreenStyle(true, true);
    ui->frameViewChart->setDemoData();
    // The button ids are the numbers stored under Display/ChartMode, 0 for bars and 1 for lines,
    // so they must not change without the stored values.
    chartModeGroup->addButton(ui->radioHistogram, 0);
    chartModeGroup->addButton(ui->radioLineChart, 1);
    connect(chartModeGroup, &QButtonGroup::idClicked, this, &NOAEDispCfg::onDispModeChange);
}

NOAEDispCfg::~NOAEDispCfg()
{
    delete ui;
    // The group was created without a parent, so nothing else deletes it. It does not own its
    // radio buttons.
    delete chartModeGroup;
}

void NOAEDispCfg::reloadSettings()
{
    loadSettings();
}

void NOAEDispCfg::loadSettings()
{
    int mode = 0;
    bool numbers = false;
    bool area = false;
    {
        SettingsFile file(categoryIniPath(AppGlobals::deviceCategory));
        bool ok = false;
        mode = readInt(file, QStringLiteral("Display/ChartMode"), &ok);
        // A chart mode outside the two styles reads as the bar chart.
        if (!ok || (mode != 0 && mode != 1))
            mode = 0;
        numbers = file.flag(QStringLiteral("Display/NumberDisp"));
        area = file.flag(QStringLiteral("Display/ThroughAreaDisp"));
    }
    // mode is 0 or 1 by now; for an id outside the group button() would return null.
    chartModeGroup->button(mode)->setChecked(true);
    ui->btnNumberDisp->setChecked(numbers);
    ui->btnThroughAreaDisp->setChecked(area);
    // setChecked() emits no clicked signal, so none of the slots has run and the chart must be
    // updated here.
    updatePreview();
}

void NOAEDispCfg::updatePreview()
{
    ui->frameViewChart->setDisplayOptions(chartModeGroup->checkedId(),
                                          ui->btnNumberDisp->isChecked(),
                                          ui->btnThroughAreaDisp->isChecked());
}

void NOAEDispCfg::onDispModeChange(int)
{
    updatePreview();
}

void NOAEDispCfg::on_btnNumberDisp_clicked(bool)
{
    updatePreview();
}

void NOAEDispCfg::on_btnThroughAreaDisp_clicked(bool)
{
    updatePreview();
}

bool NOAEDispCfg::saveSettings(QString *problem)
{
    return writeSettings(
        categoryIniPath(AppGlobals::deviceCategory),
        [this](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Display"));
            // checkedId() is -1 when no button is checked; qMax turns that into 0, the bar chart.
            s.setValue(QStringLiteral("ChartMode"), qMax(0, chartModeGroup->checkedId()));
            s.setValue(QStringLiteral("NumberDisp"), ui->btnNumberDisp->isChecked() ? 1 : 0);
            s.setValue(QStringLiteral("ThroughAreaDisp"),
                       ui->btnThroughAreaDisp->isChecked() ? 1 : 0);
            s.endGroup();
        },
        problem);
}

void NOAEDispCfg::on_btnSave_clicked()
{
    QString problem;
    // After a failed write the page stays open with the user's choices, so Save can be tried
    // again.
    if (!saveSettings(&problem)) {
        showSaveError(this, problem);
        return;
    }
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->reloadDisplaySettings();
    {
        NTimedDialog notice(tr("保存成功"), 1, nullptr);
    }
    emit signal_cfgBack();
}
