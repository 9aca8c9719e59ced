/*
 * Shows one stored OAE test with its subject, chart and results per ear, and offers it for
 * printing, preview, upload and export. setTestData must come first: it fills the labels and keeps
 * subject and test, which all the output buttons later use. Texts that depend on the page's width
 * are fitted again each time the page is shown.
 */
#include "oae/NOAETest.h"
#include "ui_NOAETest.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TextLayout.h"
#include "common/SettingsFiles.h"
#include "device/OAEDataInfo.h"
#include "nControls/ExportFileChoice.h"
#include "nControls/WarningBox.h"
#include "nControls/WholeTextLabel.h"
#include "oae/OAEOutputs.h"
#include "oae/OAEReportOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace {

// An empty time marks a section that was not tested, so pass counts only when a time is there. The
// QObject context is named because this function stands outside any class with its own tr().
template <int K> QString resultWord(const OAESection<K> &section)
{
    if (section.time.isEmpty())
        return QCoreApplication::translate("QObject", "未测试");
    return section.pass ? QCoreApplication::translate("QObject", "通过")
                        : QCoreApplication::translate("QObject", "转诊");
}

} // namespace

NOAETest::NOAETest(QWidget *parent) : QFrame(parent), ui(new Ui::NOAETest)
{
    ui->setupUi(this);
    showAsTyped({ui->labelTitle, ui->labelNumber, ui->labelName, ui->labelSex,
                 ui->labelBirthday, ui->labelTestAge, ui->labelPhone, ui->labelIdentity,
                 ui->labelAddr, ui->labelAllergy, ui->labelRemark, ui->labelTestDoct});
    ui->frameOAEChart->setScreenStyle(true, true);
}

NOAETest::~NOAETest()
{
    delete ui;
}

void NOAETest::reloadSettings()
{
    ui->frameOAEChart->reloadSettings();
}

void NOAETest::setTestData(const SubjectInfo &subject, const TestInfo &test)
{
    // Stored before showTitle, which reads the members and not the parameters.
    this->subject = subject;
    this->test = test;
    showTitle();
    showWholeText(ui->labelNumber, subject.subjectNum);
    showWholeText(ui->labelName, subject.fullName());
    ui->labelSex->setText(subject.sexText);
    ui->labelBirthday->setText(subject.birthdayText());
    ui->labelTestAge->setText(subject.ageTextAt(testDateKey(test.testDateTime)));
    ui->labelPhone->setText(shownStart(subject.phone));
    showWholeText(ui->labelIdentity, subject.identity);
    ui->labelAddr->setText(shownStart(subject.addr));
    ui->labelAllergy->setText(shownStart(subject.allergy));
    ui->labelRemark->setText(shownStart(subject.remark));

    // Empty values leave out their whole part, so no label stands without a value. An unknown
    // device appears under its serial number.
    QStringList parts;
    if (!test.testDevSN.isEmpty())
        parts << tr("测试设备") + QLatin1Char(':') +
                     AppGlobals::devices.value(test.testDevSN, test.testDevSN);
    if (!test.testNumber.isEmpty())
        parts << tr("测试编号") + QLatin1Char(':') + test.testNumber;
    if (!test.testDateTime.isEmpty())
        parts << tr("测试日期") + QLatin1Char(':') + test.testDateTime;
    // Only kept here; showEvent puts it into the label.
    testInfoText = parts.join(QStringLiteral("    "));

    // Parsed once from the stored test data, so the chart and the result labels below show the
    // same record.
    const OAEDataInfo record(test.testData);
    ui->frameOAEChart->setData(record, false);
    ui->labelTestDoct->setText(tr("测试医师:") + test.testDoctorName);

    const QString left = tr("左耳");
    const QString right = tr("右耳");
    // A passed left ear reads 左耳:[通过]. Giving arg both texts in one call fills them in together,
    // so a percent sign in the first is not taken for a place marker.
    const QString form = QStringLiteral("%1:[%2]");
    ui->labelTELState->setText(form.arg(left, resultWord(record.teoaeLeft)));
    ui->labelTELTime->setText(record.teoaeLeft.time);
    ui->labelTERState->setText(form.arg(right, resultWord(record.teoaeRight)));
    ui->labelTERTime->setText(record.teoaeRight.time);
    ui->labelDPLState->setText(form.arg(left, resultWord(record.dpoaeLeft)));
    ui->labelDPLTime->setText(record.dpoaeLeft.time);
    ui->labelDPRState->setText(form.arg(right, resultWord(record.dpoaeRight)));
    ui->labelDPRTime->setText(record.dpoaeRight.time);

    // Set anew for every test, as the upload channel depends on its category and subtype.
    ui->btnUpload->setVisible(oaeOutputs()->hasUploadChannel(test.testDevCategroy, test.subType));
}

// As on the audiometer page: the title takes at most half the page.
void NOAETest::showTitle()
{
    setNamedTitle(ui->labelTitle, subject.fullName(),
                  QLatin1Char('-') + AppGlobals::categoryNames.value('C') + tr("测试记录"),
                  width() / 2);
}

// The page may have been filled before it got its final width, so the title, which is limited to
// half of it, is laid out again here.
void NOAETest::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    showTitle();
    // Shortening works on a copy, so testInfoText stays whole for the next time the page is shown.
    QString text = testInfoText;
    setElidedText(ui->labelTestInfo, text);
}

void NOAETest::on_btnBack_clicked()
{
    emit signal_back();
}

void NOAETest::on_btnPrint_clicked()
{
    oaeOutputs()->addPrintTask(subject, test);
}

void NOAETest::on_btnUpload_clicked()
{
    oaeOutputs()->addUploadTask(subject, test);
}

// Proposes a file in the last export folder, lets the operator change name and type, and remembers
// both folder and type before writing. An empty path means a cancel and changes nothing.
void NOAETest::on_btnExport_clicked()
{
    QString filter = AppGlobals::lastExportType;
    const QString proposed = proposedExportFile(
        QDir(AppGlobals::lastExportDir).filePath(oaeOutputs()->reportFileName(subject, test)),
        filter, AppGlobals::exportFilters);
    const QString path =
        confirmedExportFile(askExportFile(proposed, filter), filter, AppGlobals::exportFilters);
    if (path.isEmpty())
        return;
    // The slash is kept here: /out/a.pdf gives /out/.
    QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    saveLastExport(folder, filter);
    QString problem;
    // problem is shown only when saving fails.
    if (!oaeOutputs()->saveReportFile(subject, test, path, &problem))
        showWarning(tr("导出报告"), problem);
}

void NOAETest::showWarning(const QString &title, const QString &text)
{
    showWarningBox(title, text);
}

// filter goes in as the preselected type and comes back as the one chosen.
QString NOAETest::askExportFile(const QString &proposedPath, QString &filter)
{
    return QFileDialog::getSaveFileName(this, tr("导出报告"), proposedPath,
                                        AppGlobals::exportFilters.join(QStringLiteral(";;")),
                                        &filter);
}

void NOAETest::on_btnPrintPreview_clicked()
{
    previewOAEReport(subject, test);
}
