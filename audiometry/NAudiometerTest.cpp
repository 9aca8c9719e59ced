/*
 * Runs one test session in a frame that holds a pure-tone page, a noise-deafness (ONID) page and a
 * speech page. A start or view call fills subjectInfo and testInfo, shows the page for the test's
 * subType and then rebuilds the title, the template list and the buttons from those two records.
 * Device data and the connection state go to the page that is not hidden. Finishing chooses a
 * device, stamps a number and time and lets the page store the test; from then on the diagnosis
 * box is compared with the stored text. Whether btnFinish is hidden serves as the "already stored"
 * flag, so setButtonsState has to run after each change of state.
 */
#include "audiometry/NAudiometerTest.h"
#include "ui_NAudiometerTest.h"

#include "audiometry/NONIDTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/QuitQuestion.h"
#include "audiometry/NSpeechTest.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/RememberedValues.h"
#include "common/SettingsFile.h"
#include "common/SettingsFiles.h"
#include "common/TextLayout.h"
#include "device/OAEProtocol.h"
#include "nControls/ExportFileChoice.h"
#include "nControls/NComboBox.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "nControls/NPreviewDialog.h"
#include "nControls/WholeTextLabel.h"
#include "reports/NReport.h"
#include "reports/NReportInfoBase.h"
#include "reports/ReportOutputs.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/NSubjectMsg.h"

#include <QDateTime>
#include <QFileDialog>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>


namespace {

// AppGlobals::subjectMsg may be null, in which case there is no subject page to refresh and the
// call does nothing.
void refreshSubjectPage(const QString &subjectId)
{
    if (AppGlobals::subjectMsg)
        AppGlobals::subjectMsg->refreshSubject(subjectId);
}

} // namespace

NAudiometerTest::NAudiometerTest(QWidget *parent) : QFrame(parent), ui(new Ui::NAudiometerTest)
{
    // setupUi also connects the on_... slots to their widgets by name, so filling a widget after
    // this line can already run its slot.
    ui->setupUi(this);
    showAsTyped({ui->labelTitle, ui->labelNumber, ui->labelName, ui->labelSex,
                 ui->labelBirthday, ui->labelTestAge, ui->labelAllergy, ui->labelTestDoct});
    // The style sheet's fonts before any text is measured for the layout.
    ensurePolished();
    ui->btnPureSpeechSwitch->hide();
    ui->btnUpload->hide();
    // Template titles of any length: the box keeps the page's width, its list
    // widens as far as the screen does.
    ui->comboTmpl->setItemsOfAnyLength();
    // The diagnosis is stored as text: a paste brings its words, never a
    // picture it names (which the box would otherwise load and decode), and
    // no more than the box lays out at once.
    ui->editResult->setPlainLimit(NReportInfoBase::DiagnosisChars,
                                  NReportInfoBase::DiagnosisLines);
    // setChecked emits toggled but not clicked, so loading the remembered choice does not run
    // on_checkONIDRemind_clicked and write it straight back.
    loadDataCheckToONID();

    speechTest = new NSpeechTest(ui->frameTestPage);
    speechTest->show();

    pureToneTest = new NPureToneTest(ui->frameTestPage);
    connect(pureToneTest, &NPureToneTest::signal_NextFreqColSpan, this,
            &NAudiometerTest::signal_NextFreqColSpan);
    connect(pureToneTest, &NPureToneTest::signal_updateAuxiliaryDiagnosis, this,
            &NAudiometerTest::onUpdateAuxiliaryDiagnosis);
    connect(pureToneTest, &NPureToneTest::signal_gotoONIDTest, this,
            &NAudiometerTest::onGotoONIDTest);
    connect(pureToneTest, &NPureToneTest::signal_gotoSpeechTest, this,
            &NAudiometerTest::onGotoSpeechTest);

    onidTest = new NONIDTest(ui->frameTestPage);
    connect(onidTest, &NONIDTest::signal_updateAuxiliaryDiagnosis, this,
            &NAudiometerTest::onUpdateAuxiliaryDiagnosis);
    connect(onidTest, &NONIDTest::signal_setFinishEnabeld, this,
            &NAudiometerTest::onONIDFinishEnabled);
    onidTest->hide();

    // The slot is called directly because setChecked does not emit clicked. It touches both the
    // speech and the pure-tone page, so it must come after both are created; it leaves the
    // pure-tone page showing and the speech page hidden.
    on_btnPureSpeechSwitch_clicked(false);
    ui->btnPureSpeechSwitch->setChecked(false);
}

// The three pages are children of ui->frameTestPage. Deleting them here takes them out of that
// frame, so the QWidget destructor that runs later does not delete them a second time. ui is a
// plain object without a Qt parent and has to be deleted by hand.
NAudiometerTest::~NAudiometerTest()
{
    delete onidTest;
    delete pureToneTest;
    delete speechTest;
    delete ui;
}

QString NAudiometerTest::subjectId() const
{
    return subjectInfo.subjectId;
}

// Empty until the test is stored. The Finish button decides, not the number itself, because
// on_btnFinish_clicked sets the number before it knows whether storing succeeds.
QString NAudiometerTest::savedTestNumber() const
{
    return ui->btnFinish->isHidden() ? testInfo.testNumber : QString();
}

// --- Starting, viewing and device values --------------------------------

void NAudiometerTest::clearDiagnosisTexts()
{
    // Clearing runs on_editResult_textChanged while testInfo still holds the previous test, so the
    // update and restore buttons may be switched on here. The callers end with setButtonsState,
    // which settles the buttons for the new test.
    ui->editResult->clear();
    ui->editAuxiliaryDiagnosis->clear();
    checkSpeechSupport();
}

// Only disables: for other models the button keeps the state it has.
void NAudiometerTest::checkSpeechSupport()
{
    // The ZR774 has no speech test.
    if (AppGlobals::deviceModelDigit == '4')
        ui->btnPureSpeechSwitch->setEnabled(false);
}

// An empty number and time mark the test as not stored: updateTestInfoText leaves such fields out.
// An empty testDevSN lets saveTestData fill in the chosen device. The diagnosis and the test data
// stay as they were, since saveTestData resets both before storing.
void NAudiometerTest::startNewTestInfo(int subType)
{
    testInfo.subType = subType;
    testInfo.testDoctor = AppGlobals::loginName;
    testInfo.testDoctorName = AppGlobals::users.value(AppGlobals::loginName);
    testInfo.testDevSN.clear();
    testInfo.testNumber.clear();
    testInfo.testDateTime.clear();
}

void NAudiometerTest::startPureToneTest(const SubjectInfo &info)
{
    clearDiagnosisTexts();
    on_btnPureSpeechSwitch_clicked(false);
    liveTest = true;
    viewMode = false;
    pureToneTest->startTest(info);
    pureToneTest->show();
    ui->btnFinish->setEnabled(true);
    ui->checkONIDRemind->setVisible(AppGlobals::onidEnabled);
    onidTest->hide();
    startNewTestInfo(0);
    subjectInfo = info;
    updateSubjectHeader(true, false);
    updateTestInfoText();
    ui->labelTestDoct->setText(testInfo.testDoctorName);
    fillDiagnosticTmpl();
    setButtonsState(false, false);
}

// Evaluates tests that are already stored, so liveTest goes off and device data is dropped. The
// speech switch call shows the pure-tone page, which is why that page has to be hidden afterwards.
void NAudiometerTest::startONIDTest(const SubjectInfo &info)
{
    clearDiagnosisTexts();
    on_btnPureSpeechSwitch_clicked(false);
    liveTest = false;
    viewMode = false;
    // Nothing can be stored until the ONID page reports a result: onONIDFinishEnabled or a
    // non-empty text in onUpdateAuxiliaryDiagnosis enables the button again.
    ui->btnFinish->setEnabled(false);
    ui->checkONIDRemind->hide();
    pureToneTest->hide();
    onidTest->loadTests(info);
    onidTest->show();
    pureToneTest->hide();
    speechTest->hide();
    startNewTestInfo(1);
    subjectInfo = info;
    updateSubjectHeader(true, false);
    updateTestInfoText();
    ui->labelTestDoct->setText(testInfo.testDoctorName);
    fillDiagnosticTmpl();
    setButtonsState(false, false);
}

void NAudiometerTest::viewTest(const SubjectInfo &subject, const TestInfo &test)
{
    clearDiagnosisTexts();
    liveTest = false;
    // Set before a page is loaded, so that an evaluation text reported during loading does not
    // enable btnFinish in onUpdateAuxiliaryDiagnosis.
    viewMode = true;
    ui->checkONIDRemind->hide();
    // The stored test's fields first: the ONID page reports its text at once.
    testInfo = test;
    subjectInfo = subject;
    if (test.subType == 0) {
        pureToneTest->viewTest(subject, test);
        // The pure-tone page's text is fetched here, while the ONID page delivers its own through
        // signal_updateAuxiliaryDiagnosis.
        ui->editAuxiliaryDiagnosis->setText(pureToneTest->auxiliaryDiagnosisText());
        pureToneTest->show();
        onidTest->hide();
        speechTest->hide();
    } else if (test.subType == 1) {
        pureToneTest->hide();
        onidTest->viewTest(subject, test);
        onidTest->show();
        speechTest->hide();
    }
    updateSubjectHeader(false, false);
    updateTestInfoText();
    fillDiagnosticTmpl();
    // Must follow fillDiagnosticTmpl: refilling the list runs on_comboTmpl_currentIndexChanged,
    // which overwrites editResult, and the stored diagnosis would be lost from view.
    ui->editResult->setPlainText(testInfo.diagnosis);
    ui->labelTestDoct->setText(testInfo.testDoctorName);
    setButtonsState(true, false);
}

// Data that arrives after the test was stored or stopped is dropped, so a stored result can't
// change on screen. isHidden tells whether a page was hidden on purpose, so the choice of page
// also holds while this whole frame is not on screen.
void NAudiometerTest::onAudiometerReturnInfo(const AudiometerDataInfo &data)
{
    if (!liveTest)
        return;
    if (!pureToneTest->isHidden())
        pureToneTest->onDeviceData(data);
    else if (!speechTest->isHidden())
        speechTest->onDeviceData(data);
}

// A repeated state is ignored. The hidden page is not told; it gets the remembered state from
// on_btnPureSpeechSwitch_clicked just before it is shown.
void NAudiometerTest::setConnectState(bool isConnected, const QString &)
{
    if (isConnected == connected)
        return;
    connected = isConnected;
    if (!pureToneTest->isHidden())
        pureToneTest->setConnectState(connected);
    else if (!speechTest->isHidden())
        speechTest->setConnectState(connected);
}

// Stops taking device data without touching the results already on the page; they can still be
// stored with Finish.
void NAudiometerTest::stopLiveTest()
{
    liveTest = false;
}

// Passes this page's own subjectInfo by reference, so startONIDTest may not change that member
// before its last use of info. The assignment there is then a plain self-assignment.
void NAudiometerTest::onGotoONIDTest()
{
    startONIDTest(subjectInfo);
}

void NAudiometerTest::onGotoSpeechTest()
{
}

void NAudiometerTest::onONIDFinishEnabled(bool isEnabled)
{
    ui->btnFinish->setEnabled(isEnabled);
}

// An evaluation without a text can't be stored, so for a new ONID test the Finish button follows
// the text. For pure-tone tests and viewed tests the text is shown and the button is left alone.
void NAudiometerTest::onUpdateAuxiliaryDiagnosis(const QString &text)
{
    ui->editAuxiliaryDiagnosis->setText(text);
    if (testInfo.subType == 1 && !viewMode)
        ui->btnFinish->setEnabled(!text.isEmpty());
}

// The button's text names the page it leads to, one character per line for a tall, narrow button.
// Each branch passes on the connection state first, because setConnectState reaches just the page
// that is showing at the time. The ONID page is not touched, so callers hide it themselves.
void NAudiometerTest::on_btnPureSpeechSwitch_clicked(bool checked)
{
    if (checked) {
        ui->btnPureSpeechSwitch->setText(tr("返\n回\n纯\n音\n测\n试"));
        speechTest->setConnectState(connected);
        pureToneTest->hide();
        speechTest->show();
    } else {
        ui->btnPureSpeechSwitch->setText(tr("进\n入\n言\n语\n测\n试"));
        pureToneTest->setConnectState(connected);
        speechTest->hide();
        pureToneTest->show();
    }
}

// --- Buttons, header and texts ------------------------------------------

void NAudiometerTest::updateONIDEntries()
{
    // The entries belong to the pure-tone page; while another page is showing there is nothing to
    // adjust.
    if (pureToneTest->isHidden())
        return;
    pureToneTest->updateONIDButton(ui->btnFinish->isHidden());
    // The completeness reminder acts when a new pure-tone test is finished, so viewed tests and
    // evaluations get no check box.
    if (viewMode || testInfo.subType == 1)
        return;
    ui->checkONIDRemind->setVisible(AppGlobals::onidEnabled);
}

// Three states: not stored shows Finish; stored with an edited diagnosis shows Update and Restore;
// stored and unedited shows the outputs. diagnosisEdited has no effect while saved is false.
// Hiding the outputs during an edit keeps a report from going out with a diagnosis that differs
// from the text on screen.
void NAudiometerTest::setButtonsState(bool saved, bool diagnosisEdited)
{
    ui->btnFinish->setVisible(!saved);
    const bool editing = saved && diagnosisEdited;
    ui->btnUpdateDiagnosis->setVisible(editing);
    ui->btnRestoreDiagnosis->setVisible(editing);
    const bool outputs = saved && !diagnosisEdited;
    ui->btnPrint->setVisible(outputs);
    ui->btnExport->setVisible(outputs);
    ui->btnPrintPreview->setVisible(outputs);
    // Upload needs more than the other outputs: a channel for this device category and test kind,
    // and a test that was not entered by hand.
    ui->btnUpload->setVisible(outputs &&
                              reportOutputs()->hasUploadChannel(testInfo.testDevCategroy, testInfo.subType) &&
                              !testInfo.isHandEntered());
    updateONIDEntries();
}

// When active is false the state reads as browsing and finished is not looked at. A new
// evaluation, subType 1 with active true and finished false, gives "-噪声聋报告【生成中】". An unknown
// subType leaves just the dash, so titleAfterName is never empty after the first call; resizeEvent
// relies on that to tell whether there is a title yet.
void NAudiometerTest::updateTitle(bool active, bool finished)
{
    QString kind;
    QString state;
    if (testInfo.subType == 0 || testInfo.subType == 1) {
        kind = testInfo.subType == 0 ? tr("纯音听力测试") : tr("噪声聋报告");
        if (!active)
            state = tr("【浏览中】");
        else if (!finished)
            state = testInfo.subType == 0 ? tr("【测试中】") : tr("【生成中】");
        else
            state = tr("【已完成】");
    }
    titleAfterName = QLatin1Char('-') + kind + state;
    showTitle();
}

// The title takes at most half the page's width, so the test's line and
// the buttons beside it keep their room whatever the name's length.
void NAudiometerTest::showTitle()
{
    ui->labelTitle->ensurePolished();
    setNamedTitle(ui->labelTitle, subjectInfo.fullName(), titleAfterName, width() / 2);
}

// Reads testInfo as well as subjectInfo, for the title and for the age, so both must be current
// before the call.
void NAudiometerTest::updateSubjectHeader(bool active, bool finished)
{
    updateTitle(active, finished);
    showWholeText(ui->labelNumber, subjectInfo.subjectNum);
    showWholeText(ui->labelName, subjectInfo.fullName());
    ui->labelSex->setText(subjectInfo.sexText);
    ui->labelBirthday->setText(subjectInfo.birthdayText());
    // The age on the test's date, today for a test not stored yet.
    ui->labelTestAge->setText(subjectInfo.ageTextAt(testDateKey(testInfo.testDateTime)));
    QString allergy = subjectInfo.allergy;
    setElidedText(ui->labelAllergy, allergy);
}

// Builds the line from the fields that are set, so a new test gives an empty line. A device is
// named by its alias, or by its serial number when it has none.
void NAudiometerTest::updateTestInfoText()
{
    QStringList parts;
    if (!testInfo.testDevSN.isEmpty()) {
        const QString alias = AppGlobals::devices.value(testInfo.testDevSN);
        parts << tr("测试设备") + QLatin1Char(':') + (alias.isEmpty() ? testInfo.testDevSN : alias);
    }
    if (!testInfo.testNumber.isEmpty())
        parts << tr("测试编号") + QLatin1Char(':') + testInfo.testNumber;
    if (!testInfo.testDateTime.isEmpty())
        parts << tr("测试日期") + QLatin1Char(':') + testInfo.testDateTime;
    // The whole text is kept because the label may hold a shortened one; showEvent shortens it
    // again from this copy.
    testInfoText = parts.join(QStringLiteral("    "));
    // Shown at once: a line left from the previous test would name another
    // test's number and date.
    QString text = testInfoText;
    setElidedText(ui->labelTestInfo, text);
}

// Index 0 is the prompt, so title number i stands at index i + 1. Clearing and refilling changes
// the current index and thereby runs on_comboTmpl_currentIndexChanged, which replaces the
// diagnosis; a caller that wants to keep the text blocks the signal or sets the text afterwards.
void NAudiometerTest::fillDiagnosticTmpl()
{
    ui->comboTmpl->clear();
    ui->comboTmpl->addItem(tr("请选择诊断模板"));
    const QStringList *titles = testInfo.subType == 0   ? &AppGlobals::pureToneTmplTitles
                                : testInfo.subType == 1 ? &AppGlobals::onidTmplTitles
                                                        : nullptr;
    // A title, however it was stored, stands on one line of the list.
    if (titles)
        for (const QString &title : *titles)
            ui->comboTmpl->addItem(oneLineText(title, MaxLineChars));
}

// The prompt shifts the templates by one: picking index 2 looks up template 1 of this test kind. A
// key without an entry yields an empty text, which empties the box.
void NAudiometerTest::on_comboTmpl_currentIndexChanged(int index)
{
    ui->editResult->setLimitedPlainText(
        AppGlobals::tmplContents.value(intPairKey(testInfo.subType, index - 1)));
}

// Before the test is stored there is no stored diagnosis to compare with, so typing changes no
// buttons.
void NAudiometerTest::on_editResult_textChanged()
{
    if (!ui->btnFinish->isHidden())
        return;
    if (ui->editResult->toPlainText() == testInfo.diagnosis) {
        // Typing back to the stored text ends the edit and brings the outputs back. The check
        // skips the button update when no edit was under way.
        if (!ui->btnUpdateDiagnosis->isHidden())
            setButtonsState(true, false);
    } else {
        setButtonsState(true, true);
    }
}

// Callers take the result 1 as agreement and anything else as a refusal, including a closed
// dialog. An empty confirmText keeps the box's own button texts. The box is declared after the
// dialog, so it is destroyed first and the dialog does not try to delete it as a child.
int NAudiometerTest::ask(int type, const QString &title, const QString &text,
                         const QString &confirmText)
{
    NDialog dialog(nullptr);
    NMessageBox box(&dialog, type, text);
    if (!confirmText.isEmpty())
        box.setQuestionButtonTexts(confirmText, QString());
    dialog.setContent(&box, title, false, false);
    return dialog.exec();
}

void NAudiometerTest::on_btnUpdateDiagnosis_clicked()
{
    const QString text = ui->editResult->toPlainText();
    if (text == testInfo.diagnosis)
        return;
    // The question is asked only when there is an older diagnosis to lose; a first diagnosis is
    // stored at once.
    if (!testInfo.diagnosis.isEmpty() &&
        ask(NMessageBox::Question, tr("诊断覆盖"), tr("原诊断内容将被覆盖，是否继续？"),
            tr("确认")) != 1)
        return;
    if (!execSql(mainConnectionName(),
                 QStringLiteral("update TTestDataInfo set Diagnosis=? where TestNumber=?"),
                 {text, testInfo.testNumber}))
        return;
    // Changed only after the database accepted the update. After a failure testInfo still holds
    // the old text, so the page stays in the editing state and Restore still works.
    testInfo.diagnosis = text;
    setButtonsState(true, false);
}

// Setting the text runs on_editResult_textChanged, which finds it equal to the stored one and
// switches the buttons back to the outputs.
void NAudiometerTest::on_btnRestoreDiagnosis_clicked()
{
    ui->editResult->setPlainText(testInfo.diagnosis);
}

// Recomputes the analysis text of the page that is showing. hasAux is read before the pages
// reload, so a field that was empty is not filled by a mere change of settings.
void NAudiometerTest::reloadTestSettings()
{
    const bool hasAux = !ui->editAuxiliaryDiagnosis->toPlainText().isEmpty();
    if (pureToneTest && !pureToneTest->isHidden()) {
        pureToneTest->reloadSettings();
        if (hasAux)
            ui->editAuxiliaryDiagnosis->setText(pureToneTest->auxiliaryDiagnosisText());
    }
    if (onidTest && !onidTest->isHidden()) {
        onidTest->reloadSettings();
        // The advice and notes stay: only the diagnosis follows the settings.
        if (hasAux)
            ui->editAuxiliaryDiagnosis->setText(onidTest->analysisText());
    }
}

// Unlike reloadTestSettings, this reaches the pure-tone page even while it is hidden and leaves
// the auxiliary diagnosis as it is.
void NAudiometerTest::reloadDisplaySettings()
{
    if (pureToneTest)
        pureToneTest->reloadSettings();
}

void NAudiometerTest::reloadDiagnosticTmpl()
{
    // New titles must not throw away a diagnosis being typed.
    const QSignalBlocker blocker(ui->comboTmpl);
    // The list falls back to its prompt, while the text box keeps its content.
    fillDiagnosticTmpl();
}

void NAudiometerTest::loadDataCheckToONID()
{
    SettingsFile ini(categoryIniPath('A'));
    ui->checkONIDRemind->setChecked(ini.flag(QStringLiteral("Test/DataCheckToONID")));
}

void NAudiometerTest::saveDataCheckToONID()
{
    SettingsFile ini(categoryIniPath('A'));
    ini.setValue(QStringLiteral("Test/DataCheckToONID"), ui->checkONIDRemind->isChecked() ? 1 : 0);
    saveRemembered(RememberedValue::ONIDDataCheck, ini);
}

void NAudiometerTest::on_checkONIDRemind_clicked()
{
    saveDataCheckToONID();
}

// Subjects are matched by id, since the other fields may be the ones that changed. The title's
// state is derived again: a viewed test stays in browsing, a new one is finished once btnFinish is
// hidden.
void NAudiometerTest::onSubjectModify(const SubjectInfo &info)
{
    if (isHidden() || info.subjectId != subjectInfo.subjectId)
        return;
    subjectInfo = info;
    updateSubjectHeader(!viewMode, ui->btnFinish->isHidden());
}

// --- Storing and leaving -------------------------------------------------

bool NAudiometerTest::onidDataComplete()
{
    int years = 0;
    // Called for the years it writes; the returned text is not needed here.
    subjectInfo.ageText(&years);
    if (pureToneTest->checkONIDData(years, subjectInfo.isMale()))
        return true;
    ask(NMessageBox::Warning, tr("噪声聋测试数据不齐全警告"),
        tr("请补全测试数据，或取消【数据不全检测】后再进行保存。") + QStringLiteral("\n\n") +
            ui->checkONIDRemind->toolTip(),
        QString());
    return false;
}

// The audiometer a test was taken with: the device in use, else the only
// stored audiometer, else the one the operator picks. False: store nothing.
bool NAudiometerTest::chooseDeviceSN(QString *sn)
{
    // Cleared first, so that true with an empty serial means the test is stored without naming a
    // device. That happens for an evaluation and when the database lists no audiometer.
    sn->clear();
    if (testInfo.subType != 0)
        return true;
    if (!AppGlobals::deviceSN.isEmpty()) {
        *sn = AppGlobals::deviceSN;
        return true;
    }
    QList<QStringList> rows;
    // Latest use first, so the picker lists the most recently used device at the top. A failed
    // query returns false and nothing is stored.
    if (!selectRows(mainConnectionName(),
                    QStringLiteral("select SN,LastUsed from TDeviceInfo where Category=='A' "
                                   "order by LastUsed desc"),
                    2, rows))
        return false;
    if (rows.isEmpty())
        return true;
    if (rows.size() == 1) {
        *sn = rows.first().at(0);
        return true;
    }
    QStringList serials;
    QStringList lastUsed;
    for (const QStringList &row : qAsConst(rows)) {
        serials << row.at(0);
        lastUsed << row.at(1);
    }
    // With two or more devices the operator must decide. Leaving the dialog without confirming
    // returns false, and the test stays unsaved on the page.
    NDialog dialog(nullptr);
    NMessageBox box(&dialog, NMessageBox::SaveTest,
                    tr("系统中有多个听力计设备，请选择对应测试设备，否则将影响生成噪声聋报告结果。"
                       "如有疑问请查看帮助。"));
    box.setSaveTestDevices(serials, lastUsed);
    dialog.setContent(&box, tr("保存测试数据"), false, false);
    if (dialog.exec() != 1)
        return false;
    *sn = box.saveTestDeviceSN();
    return true;
}

// The checks that can stop storing come first, before testInfo is changed. The completeness check
// applies to pure-tone tests, and just when the feature is enabled and the reminder ticked.
void NAudiometerTest::on_btnFinish_clicked()
{
    if (AppGlobals::onidEnabled && ui->checkONIDRemind->isChecked() && testInfo.subType == 0 &&
        !onidDataComplete())
        return;
    QString sn;
    if (!chooseDeviceSN(&sn))
        return;
    const QDateTime now(AppGlobals::currentDate, AppGlobals::currentTime);
    // The number is a code derived from the serial followed by the time to the second, so a test
    // finished at 14:07:09 ends in 140709. Both fields must be set before saveTestData, which
    // hands testInfo to the page for storing.
    testInfo.testNumber = deviceCodeFromSN(sn) + now.toString(QStringLiteral("yyMMddHHmmss"));
    testInfo.testDateTime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!saveTestData(sn)) {
        // An empty number and time mean "not stored" elsewhere, so a failed attempt takes both
        // back and Finish can be pressed again.
        testInfo.testNumber.clear();
        testInfo.testDateTime.clear();
        return;
    }
    updateTitle(true, true);
    updateTestInfoText();
    setButtonsState(true, false);
    updateONIDEntries();
    // Set once storing has succeeded, so later device data no longer reaches the page and the
    // screen keeps matching the stored test.
    liveTest = false;
    refreshSubjectPage(subjectInfo.subjectId);
    emit signal_testFinish(subjectInfo.subjectId);
}

// The text taken from the box becomes the reference that on_editResult_textChanged compares with
// after storing. A subType other than 0 or 1 has no page to store it and counts as a failure.
bool NAudiometerTest::saveTestData(const QString &sn)
{
    testInfo.diagnosis = ui->editResult->toPlainText();
    testInfo.testData.clear();
    if (testInfo.subType == 0) {
        if (!sn.isEmpty() && testInfo.testDevSN.isEmpty())
            testInfo.testDevSN = sn;
        return pureToneTest->saveTest(subjectInfo.subjectId, testInfo);
    }
    if (testInfo.subType == 1)
        return onidTest->saveTest(subjectInfo.subjectId, testInfo);
    return false;
}

// For a stored test this is true even while its diagnosis is being edited; mayGo checks the Update
// button for that. An unknown subType gives false, so the operator is asked.
bool NAudiometerTest::isNothingUnsaved() const
{
    if (ui->btnFinish->isHidden())
        return true;
    if (testInfo.subType == 0)
        return pureToneTest->isEmpty();
    if (testInfo.subType == 1)
        return onidTest->isSelectionEmpty();
    return false;
}

bool NAudiometerTest::mayLeave()
{
    return mayGo(false);
}

bool NAudiometerTest::mayQuit()
{
    return mayGo(true);
}

// Two things can be lost: a test not yet stored or an edited diagnosis. The Update button is
// visible only for a stored test, so the two never occur together and one question is enough. Any
// answer but 1 means stay.
bool NAudiometerTest::mayGo(bool quitting)
{
    const bool nothingUnsaved = isNothingUnsaved();
    if (nothingUnsaved && ui->btnUpdateDiagnosis->isHidden())
        return true;
    if (quitting)
        return ask(NMessageBox::Question, tr("信息未保存"),
                   QuitQuestion::text(subjectInfo, testInfo, !nothingUnsaved),
                   QuitQuestion::confirmText()) == 1;
    const QString text =
        nothingUnsaved ? tr("诊断信息尚未保存，直接返回将导致修改丢失，是否继续？")
                       : tr("该受试者数据尚未保存，直接返回将导致测试数据丢失，是否继续？");
    return ask(NMessageBox::Question, tr("信息未保存"), text, tr("继续返回")) == 1;
}

void NAudiometerTest::on_btnBack_clicked()
{
    if (mayLeave())
        emit signal_back();
}

// --- Outputs -------------------------------------------------------------

void NAudiometerTest::on_btnPrint_clicked()
{
    reportOutputs()->addPrintTask(subjectInfo, testInfo);
}

void NAudiometerTest::on_btnUpload_clicked()
{
    reportOutputs()->addUploadTask(subjectInfo, testInfo);
}

void NAudiometerTest::on_btnPrintPreview_clicked()
{
    NPreviewDialog preview(20, false, nullptr);
    NReport report('A', false, testInfo.subType, nullptr);
    report.setReportData(subjectInfo, testInfo);
    // grab renders the report at its full page size without the widget being shown on screen.
    preview.setImage(report.grab(QRect(0, 0, NReport::PageWidth, NReport::PageHeight)).toImage());
    preview.exec();
}

void NAudiometerTest::on_btnExport_clicked()
{
    // filter goes in as the last used type and comes back from the file dialog as the one the
    // operator chose, which confirmedExportFile then needs.
    QString filter = AppGlobals::lastExportType;
    const QString start = proposedExportFile(
        QDir(AppGlobals::lastExportDir).filePath(reportOutputs()->reportFileName(subjectInfo, testInfo)),
        filter, AppGlobals::exportFilters);
    const QString path = confirmedExportFile(
        QFileDialog::getSaveFileName(this, tr("导出报告"), start,
                                     AppGlobals::exportFilters.join(QStringLiteral(";;")), &filter),
        filter, AppGlobals::exportFilters);
    // An empty path means there is nothing to write, as when the dialog is cancelled.
    if (path.isEmpty())
        return;
    QString folder = QFileInfo(path).absolutePath();
    // Remembered before the report is written, so after a failed export the next dialog still
    // starts with this folder and type.
    saveLastExport(folder, filter);
    QString problem;
    if (!reportOutputs()->saveReportFile(subjectInfo, testInfo, path, &problem))
        ask(NMessageBox::Warning, tr("导出报告"), problem, QString());
}

// --- Events --------------------------------------------------------------

bool NAudiometerTest::eventFilter(QObject *watched, QEvent *event)
{
    return QFrame::eventFilter(watched, event);
}

void NAudiometerTest::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
}

// The title's limit is half the page's width, so it is fitted again just when the width changes,
// and not before a title exists.
void NAudiometerTest::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && !titleAfterName.isEmpty())
        showTitle();
    // Stretches the diagnosis box to 10 pixels above the sidebar's lower edge: in a sidebar 600
    // high with the box starting at 200, it becomes 390 high.
    ui->frameDiagnosis->resize(ui->frameDiagnosis->width(),
                               ui->frameSidebar->height() - ui->frameDiagnosis->y() - 10);
    // The pages are placed in the frame without a layout, so each gets the frame's size by hand,
    // hidden ones too, to fit when they are shown. The null check covers a resize that comes
    // before the pages exist.
    const QSize pageSize = ui->frameTestPage->size();
    for (QWidget *page : {static_cast<QWidget *>(onidTest), static_cast<QWidget *>(pureToneTest),
                          static_cast<QWidget *>(speechTest)})
        if (page)
            page->resize(pageSize);
}

// The label's width may differ from when the line was last shortened, so it is fitted again from
// the full text.
void NAudiometerTest::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    QString text = testInfoText;
    setElidedText(ui->labelTestInfo, text);
}

// Draws the chart as large as the device allows with its proportions kept, from the top left
// corner. A pixmap of 800 by 600 on a viewport of 1200 by 1200 fills 1200 by 900. The painter's
// window is set to the pixmap's own rectangle, so the drawing uses pixmap coordinates and the
// painter does the scaling.
void NAudiometerTest::paintPureToneChart(QPaintDevice *device)
{
    const QPixmap pixmap = pureToneTest->chartPixmap();
    QPainter painter(device);
    const QRect viewport = painter.viewport();
    const QSize size = pixmap.size().scaled(viewport.size(), Qt::KeepAspectRatio);
    painter.setViewport(QRect(viewport.topLeft(), size));
    painter.setWindow(pixmap.rect());
    painter.drawPixmap(0, 0, pixmap);
}
