/*
 * Edits the frequency selections and evaluation switches of the pure-tone test. Each selection
 * exists twice, as a row of checkboxes in a button group and as a text of 0 and 1 characters, and
 * the position in the text is the button's id in the group. Loading goes from text to boxes,
 * clicks go from boxes back to text, and Save writes the texts. The noise-deafness switch, the PTA
 * type and the high frequency switch all change test boxes, so their handlers end up in
 * updateTestAndPTAFreqChecked, which rebuilds the text.
 */
#include "settings/NAudiometerTestCfg.h"
#include "ui_NAudiometerTestCfg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/NTimedDialog.h"
#include "settings/FrequencySelection.h"
#include "settings/SettingsWrite.h"

#include <QButtonGroup>

namespace {

// Test row indices the noise-deafness evaluation fixes: 500 Hz to 6 kHz
// without 750 Hz and 1.5 kHz.
constexpr int kOnidFrequencies[] = {2, 4, 6, 7, 8, 9};
// Indices whose test checkbox stays changeable under the lock: 125 Hz,
// 250 Hz, 1.5 kHz and 8 kHz (0 and 1 are never locked).
bool lockedByOnid(int index)
{
    // Index 3, 750 Hz, is locked as well, but in the unchecked state, which is why it is missing
    // from kOnidFrequencies.
    return index >= 2 && index != 5 && index != 10;
}

} // namespace

NAudiometerTestCfg::NAudiometerTestCfg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NAudiometerTestCfg), testFreqGroup(new QButtonGroup),
      ptaFreqGroup(new QButtonGroup), bonePTAFreqGroup(new QButtonGroup),
      ptaTypeGroup(new QButtonGroup)
{
    ui->setupUi(this);
    if (AppGlobals::isEnglish()) {
        ui->frameONID->hide();
        ui->frameAirONID->hide();
        ui->labelAirONID->hide();
    }

    // The order in the three lists is the frequency index used everywhere else: 0 is 125 Hz, 4 is
    // 1 kHz, 8 is 4 kHz and 17 is 18 kHz. Moving an entry would change the meaning of stored
    // selections.
    const QList<QCheckBox *> test = {
        ui->check125, ui->check250, ui->check500,   ui->check750,   ui->check1K,  ui->check1_5K,
        ui->check2K,  ui->check3K,  ui->check4K,    ui->check6K,    ui->check8K,  ui->check9K,
        ui->check10K, ui->check11_2K, ui->check12_5K, ui->check14K, ui->check16K, ui->check18K};
    const QList<QCheckBox *> pta = {
        ui->checkPTA125, ui->checkPTA250, ui->checkPTA500,   ui->checkPTA750,   ui->checkPTA1K,
        ui->checkPTA1_5K, ui->checkPTA2K, ui->checkPTA3K,    ui->checkPTA4K,    ui->checkPTA6K,
        ui->checkPTA8K,  ui->checkPTA9K,  ui->checkPTA10K,   ui->checkPTA11_2K, ui->checkPTA12_5K,
        ui->checkPTA14K, ui->checkPTA16K, ui->checkPTA18K};
    const QList<QCheckBox *> bone = {
        ui->checkBonePTA125,   ui->checkBonePTA250,  ui->checkBonePTA500,  ui->checkBonePTA750,
        ui->checkBonePTA1K,    ui->checkBonePTA1_5K, ui->checkBonePTA2K,   ui->checkBonePTA3K,
        ui->checkBonePTA4K,    ui->checkBonePTA6K,   ui->checkBonePTA8K,   ui->checkBonePTA9K,
        ui->checkBonePTA10K,   ui->checkBonePTA11_2K, ui->checkBonePTA12_5K, ui->checkBonePTA14K,
        ui->checkBonePTA16K,   ui->checkBonePTA18K};
    // Non-exclusive before the boxes join: an exclusive group would uncheck
    // all but the last of the boxes the form checks.
    for (QButtonGroup *group : {testFreqGroup, ptaFreqGroup, bonePTAFreqGroup})
        group->setExclusive(false);
    // The loop index becomes the button id, so button(i) finds the box for character i of a
    // selection text.
    for (int i = 0; i < FrequencySelection::kCount; ++i) {
        testFreqGroup->addButton(test.at(i), i);
        ptaFreqGroup->addButton(pta.at(i), i);
        bonePTAFreqGroup->addButton(bone.at(i), i);
    }
    // These ids are the cases of radioTablePTATypeClick and the values loadSettings computes. This
    // group stays exclusive, which is the default of QButtonGroup.
    ptaTypeGroup->addButton(ui->radioWHO, 0);
    ptaTypeGroup->addButton(ui->radioANSI, 1);
    ptaTypeGroup->addButton(ui->radioCustomize, 2);
    // idClicked comes from user clicks and not from setChecked, so code that sets boxes has to
    // call the update methods itself.
    connect(testFreqGroup, &QButtonGroup::idClicked, this,
            &NAudiometerTestCfg::updateTestAndPTAFreqChecked);
    connect(ptaFreqGroup, &QButtonGroup::idClicked, this,
            &NAudiometerTestCfg::updatePTAFreqChecked);
    connect(ptaTypeGroup, &QButtonGroup::idClicked, this,
            &NAudiometerTestCfg::radioTablePTATypeClick);
    connect(bonePTAFreqGroup, &QButtonGroup::idClicked, this,
            &NAudiometerTestCfg::updateBonePTAFreqChecked);

    // Needs the filled groups, since it looks up every box by id.
    loadSettings();
    if (AppGlobals::deviceCategory == 'A') {
        ui->frameHighFreqTitle->hide();
        ui->frameHighFreq->hide();
        ui->frameSpeechWordsTitle->hide();
        ui->frameSpeechWords->hide();
    }
}

NAudiometerTestCfg::~NAudiometerTestCfg()
{
    // The four groups were created without a parent, so nothing else deletes them; the widgets
    // belong to the frame.
    delete ui;
    delete testFreqGroup;
    delete ptaFreqGroup;
    delete bonePTAFreqGroup;
    delete ptaTypeGroup;
}

void NAudiometerTestCfg::reloadSettings()
{
    loadSettings();
}

// Characters other than 1 uncheck their box. A text shorter than the row leaves the remaining
// boxes as they are, and an empty one changes nothing.
void NAudiometerTestCfg::setRow(QButtonGroup *group, const QString &s)
{
    for (int i = 0; i < s.size() && i < FrequencySelection::kCount; ++i)
        group->button(i)->setChecked(s.at(i) == QLatin1Char('1'));
}

QString NAudiometerTestCfg::rowText(QButtonGroup *group) const
{
    QString s;
    for (int i = 0; i < FrequencySelection::kCount; ++i)
        s += group->button(i)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

void NAudiometerTestCfg::setTestFreq(const QString &s)
{
    testFreq = s;
    setRow(testFreqGroup, s);
}

void NAudiometerTestCfg::setPTAFreq(const QString &s)
{
    ptaFreq = s;
    setRow(ptaFreqGroup, s);
}

// The all-off selection doubles as the off state of the bone PTA, so no separate flag is stored
// for it. The slot is called directly because setChecked does not trigger it.
void NAudiometerTestCfg::setBonePTAFreq(const QString &s)
{
    if (s == FrequencySelection::none()) {
        ui->btnBonePTA->setChecked(false);
        on_btnBonePTA_clicked(false);
        return;
    }
    bonePTAFreq = s;
    ui->btnBonePTA->setChecked(true);
    on_btnBonePTA_clicked(true);
    setRow(bonePTAFreqGroup, s);
}

void NAudiometerTestCfg::setPTAFreqEnabled(bool enabled)
{
    for (QAbstractButton *b : ptaFreqGroup->buttons())
        b->setEnabled(enabled);
}

// The order matters: the rows are filled first, then the noise-deafness lock adjusts the test
// boxes, then the PTA type is derived from the selection, and the high frequency step comes last.
// The later steps rebuild testFreq from the boxes, so it ends up matching what is shown.
void NAudiometerTestCfg::loadSettings()
{
    using namespace FrequencySelection;
    bool highFreq = false;
    {
        SettingsFile file(categoryIniPath('A'));
        file.beginGroup(QStringLiteral("Test"));
        // A malformed selection reads as the default rather than as a
        // half-applied row of checkboxes; a missing one keeps the form's.
        setTestFreq(orDefault(file.text(QStringLiteral("TestFreq")), defaultTestFrequencies()));
        highFreq = file.flag(QStringLiteral("HighFreq"));
        setPTAFreq(orDefault(file.text(QStringLiteral("PTAFreq")), whoPreset()));
        setBonePTAFreq(orDefault(file.text(QStringLiteral("BonePTAFreq")), none()));
        onidEnabled = file.flag(QStringLiteral("ONIDEnable"));
        for (const auto &flag : flagButtons())
            flag.second->setChecked(file.flag(flag.first));
    }
    ui->btnTestHighFreq->setChecked(highFreq);
    ui->btnONID->setChecked(onidEnabled);
    if (onidEnabled) {
        // Checks the required test boxes even when the stored TestFreq lacks them.
        updateONIDFreqLock();
        ui->btnTestHighFreq->setChecked(false);
        // Without this, the last call of this method would check all the high frequency boxes
        // again, which the evaluation has just cleared.
        highFreq = false;
    } else {
        // A lock left by a visit that switched the evaluation on without
        // saving is released.
        updateONIDFreqLock();
    }
    // The Air_ switches are not in this list and stay usable whether or not the evaluation is on.
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBHFTA), static_cast<QWidget *>(ui->checkMTWV),
                       static_cast<QWidget *>(ui->checkHighFreqAvr),
                       static_cast<QWidget *>(ui->checkSpeechFreqAvr),
                       static_cast<QWidget *>(ui->btnGradingSuggestion)})
        w->setEnabled(onidEnabled);

    // The PTA type is not stored but recognised from the text: the WHO preset gives 0, the ANSI
    // preset 1 and anything else 2, custom.
    const int id = ptaFreq == whoPreset() ? 0 : ptaFreq == ansiPreset() ? 1 : 2;
    ptaTypeGroup->button(id)->setChecked(true);
    // The radio button has to be checked before this call, because updateTestAndPTAFreqChecked
    // reads radioCustomize to decide whether to rebuild ptaFreq.
    radioTablePTATypeClick(id);
    on_btnTestHighFreq_clicked(AppGlobals::deviceCategory == 'A' ? false : highFreq);
}

// Rebuilds testFreq from the boxes. With a custom PTA it also keeps the air PTA within the tested
// frequencies: unchecking 3 kHz, index 7, disables and unchecks its PTA box and puts 0 at position
// 7 of both texts. With a preset, ptaFreq is left alone.
void NAudiometerTestCfg::updateTestAndPTAFreqChecked()
{
    const bool custom = ui->radioCustomize->isChecked();
    testFreq.clear();
    if (custom)
        ptaFreq.clear();
    for (int i = 0; i < FrequencySelection::kCount; ++i) {
        const bool tested = testFreqGroup->button(i)->isChecked();
        testFreq += tested ? QLatin1Char('1') : QLatin1Char('0');
        if (custom) {
            QAbstractButton *pta = ptaFreqGroup->button(i);
            // Runs for every index, so a frequency that is tested again gets its PTA box enabled,
            // though not checked.
            pta->setEnabled(tested);
            if (!tested)
                pta->setChecked(false);
            ptaFreq += pta->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        }
    }
    // When the last of the seven high frequencies is unchecked, the high frequency switch goes off
    // with it.
    if (testFreq.mid(FrequencySelection::kFirstHighFrequency) == QLatin1String("0000000")
        && ui->btnTestHighFreq->isChecked()) {
        // Has to come before the call below, which leads back into this method: with the switch
        // already off, the condition fails and the recursion stops after one round.
        ui->btnTestHighFreq->setChecked(false);
        on_btnTestHighFreq_clicked(false);
    }
}

void NAudiometerTestCfg::updatePTAFreqChecked()
{
    ptaFreq = rowText(ptaFreqGroup);
}

void NAudiometerTestCfg::updateBonePTAFreqChecked()
{
    bonePTAFreq = rowText(bonePTAFreqGroup);
}

// A preset replaces the PTA row, disables it and sets the test boxes it averages. Custom keeps the
// current PTA boxes as its starting point and lets the final update enable those whose frequency
// is tested.
void NAudiometerTestCfg::radioTablePTATypeClick(int id)
{
    // With check false the box keeps its state; this helper never unchecks one.
    const auto fix = [this](int index, bool enabled, bool check) {
        QAbstractButton *b = testFreqGroup->button(index);
        if (check)
            b->setChecked(true);
        b->setEnabled(enabled);
    };
    switch (id) {
    case 0:
        setPTAFreq(FrequencySelection::whoPreset());
        // Indices 2, 4, 6 and 8 are 500 Hz, 1 kHz, 2 kHz and 4 kHz: an average needs its
        // frequencies tested, so they are checked and disabled.
        for (int i : {2, 4, 6, 8})
            fix(i, false, true);
        setPTAFreqEnabled(false);
        break;
    case 1:
        setPTAFreq(FrequencySelection::ansiPreset());
        for (int i : {2, 4, 6})
            fix(i, false, true);
        // The ANSI case does not fix 4 kHz, so a box disabled by an earlier WHO choice becomes
        // changeable again, with its check mark kept.
        fix(8, true, false);
        setPTAFreqEnabled(false);
        break;
    case 2:
        for (int i : {2, 4, 6, 8})
            fix(i, true, false);
        break;
    default:
        break;
    }
    updateTestAndPTAFreqChecked();
}

// Switching off discards the selection. Switching on only enables the boxes, and bonePTAFreq stays
// all-off until one of them is clicked.
void NAudiometerTestCfg::on_btnBonePTA_clicked(bool checked)
{
    if (!checked)
        bonePTAFreq = FrequencySelection::none();
    for (QAbstractButton *b : bonePTAFreqGroup->buttons()) {
        b->setEnabled(checked);
        if (!checked)
            b->setChecked(false);
    }
}

void NAudiometerTestCfg::on_btnONID_clicked(bool checked)
{
    // Must be set before the lock update, which reads the member and not a parameter.
    onidEnabled = checked;
    updateONIDFreqLock();
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBHFTA), static_cast<QWidget *>(ui->checkMTWV),
                       static_cast<QWidget *>(ui->checkHighFreqAvr),
                       static_cast<QWidget *>(ui->checkSpeechFreqAvr),
                       static_cast<QWidget *>(ui->btnGradingSuggestion)})
        w->setEnabled(checked);
}

void NAudiometerTestCfg::updateONIDFreqLock()
{
    if (onidEnabled) {
        for (int i : kOnidFrequencies)
            testFreqGroup->button(i)->setChecked(true);
        testFreqGroup->button(3)->setChecked(false);
        for (int i = FrequencySelection::kFirstHighFrequency; i < FrequencySelection::kCount; ++i)
            testFreqGroup->button(i)->setChecked(false);
        updateTestAndPTAFreqChecked();
    }
    for (int i = 0; i < FrequencySelection::kCount; ++i)
        if (lockedByOnid(i))
            testFreqGroup->button(i)->setEnabled(!onidEnabled);
}

// Shows or hides the high frequency columns in all three rows, but sets check marks only in the
// test row: showing them checks all seven.
void NAudiometerTestCfg::on_btnTestHighFreq_clicked(bool checked)
{
    for (int i = FrequencySelection::kFirstHighFrequency; i < FrequencySelection::kCount; ++i) {
        QAbstractButton *test = testFreqGroup->button(i);
        test->setVisible(checked);
        test->setChecked(checked);
        ptaFreqGroup->button(i)->setVisible(checked);
        bonePTAFreqGroup->button(i)->setVisible(checked);
    }
    updateTestAndPTAFreqChecked();
}

QList<std::pair<QString, QAbstractButton *>> NAudiometerTestCfg::flagButtons() const
{
    return {
        {QStringLiteral("Air_BHFTA"), ui->checkAirBHFTA},
        {QStringLiteral("Air_BSFTA"), ui->checkAirBSFTA},
        {QStringLiteral("Air_MTWV"), ui->checkAirMTWV},
        {QStringLiteral("Air_HighFreqAvr"), ui->checkAirHighFreqAvr},
        {QStringLiteral("Air_SpeechFreqAvr"), ui->checkAirSpeechFreqAvr},
        {QStringLiteral("BHFTA"), ui->checkBHFTA},
        {QStringLiteral("MTWV"), ui->checkMTWV},
        {QStringLiteral("HighFreqAvr"), ui->checkHighFreqAvr},
        {QStringLiteral("SpeechFreqAvr"), ui->checkSpeechFreqAvr},
        {QStringLiteral("GradingSuggestion"), ui->btnGradingSuggestion},
    };
}

// Writes the member texts and not the boxes, so a handler that changes a box must also refresh its
// text. The evaluation flags are read from their buttons directly.
bool NAudiometerTestCfg::saveSettings(QString *problem)
{
    return writeSettings(
        categoryIniPath('A'),
        [this](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Test"));
            s.setValue(QStringLiteral("TestFreq"), testFreq);
            s.setValue(QStringLiteral("PTAFreq"), ptaFreq);
            s.setValue(QStringLiteral("BonePTAFreq"), bonePTAFreq);
            s.setValue(QStringLiteral("ONIDEnable"), onidEnabled ? 1 : 0);
            for (const auto &flag : flagButtons())
                s.setValue(flag.first, flag.second->isChecked() ? 1 : 0);
            // The audiometer never offers the high frequencies: its file
            // keeps what it held.
            if (AppGlobals::deviceCategory != 'A')
                s.setValue(QStringLiteral("HighFreq"), ui->btnTestHighFreq->isChecked() ? 1 : 0);
            s.endGroup();
        },
        problem);
}

void NAudiometerTestCfg::on_btnSave_clicked()
{
    QString problem;
    if (!saveSettings(&problem)) {
        // Nothing claims a save that did not happen; the page stays open
        // with everything chosen.
        showSaveError(this, problem);
        return;
    }
    {
        // The block ends the notice's lifetime before signal_cfgBack goes out.
        NTimedDialog notice(tr("保存成功"), 1, nullptr);
    }
    emit signal_cfgBack();
}
