/*
 * Fills a fixed-height row from a copy of one test and offers the operator's actions on it. The
 * constructor sets every label once through the static text helpers, and the copy is const, so a
 * changed test needs a new row. Viewing and deleting leave as signals carrying that copy, while
 * uploading goes straight to the current main window services.
 */
#include "nControls/NItemTestInfo.h"

#include "ui_NItemTestInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "subjects/MainWindowServices.h"
#include "subjects/SubjectPageLink.h"

namespace {

constexpr int kRowHeight = 40;

} // namespace

NItemTestInfo::NItemTestInfo(int position, const TestInfo &t, QWidget *parent)
    : QFrame(parent), ui(new Ui::NItemTestInfo), test(t)
{
    ui->setupUi(this);
    setMinimumHeight(kRowHeight);
    setMaximumHeight(kRowHeight);
    setCheckVisible(false);

    ui->labelTestBaseInfo->setText(positionText(position));
    // Date and time two spaces apart.
    QString time = test.testDateTime;
    // replace() edits its string in place, so it works on the local copy; test is const.
    ui->labelTestTime->setText(time.replace(QLatin1Char(' '), QLatin1String("  ")));
    ui->labelDesc->setText(describe(test));

    MainWindowServices *services = MainWindowServices::current();
    const bool channel =
        services && services->hasUploadChannel(test.testDevCategroy, test.subType);
    // A hand-entered test never shows the button, nor does a kind without an upload channel or a
    // row built while no services exist.
    ui->btnUpload->setVisible(channel && !test.isHandEntered());
}

NItemTestInfo::~NItemTestInfo()
{
    delete ui;
}

QString NItemTestInfo::positionText(int position)
{
    return QStringLiteral("%1").arg(position, 3, 10, QLatin1Char('0'));
}

QString NItemTestInfo::describe(const TestInfo &t)
{
    // A serial number missing from the device table is shown as it is.
    const QString device = t.testDevSN.isEmpty() ? tr("无")
                                                 : AppGlobals::devices.value(t.testDevSN, t.testDevSN);
    const QString diagnosis = t.diagnosis.isEmpty() ? tr("未诊断") : tr("已诊断");
    // One pass over all placeholders: a "%2" inside a value stays as written.
    if (t.testDevCategroy == 'A' && t.subType == 0)
        return QStringLiteral("%1 (%2:%3,%4:%5,%6)")
            .arg(t.dataDesc, tr("设备"), device, tr("测试"), t.testDoctorName, diagnosis);
    if (t.testDevCategroy == 'A' && t.subType == 1)
        return QStringLiteral("%1 (%2:%3,%4)")
            .arg(t.dataDesc, tr("测试"), t.testDoctorName, diagnosis);
    if (t.testDevCategroy == 'C')
        return QStringLiteral("%1 (%2:%3,%4:%5)")
            .arg(t.dataDesc, tr("设备"), device, tr("测试"), t.testDoctorName);
    // Other kinds get an empty description.
    return QString();
}

QString NItemTestInfo::reportKey() const
{
    return uploadCfgKey(test.testDevCategroy, test.subType);
}

void NItemTestInfo::setCheckVisible(bool visible)
{
    ui->checkBox->setVisible(visible);
}

void NItemTestInfo::on_btnView_clicked()
{
    emit signal_viewTestData(test);
}

void NItemTestInfo::on_btnDelete_clicked()
{
    emit signal_testDel(test);
}

void NItemTestInfo::on_btnUpload_clicked()
{
    // The row holds only the subject's id, so the subject is looked up at the click, not when the
    // row was built.
    const SubjectInfo subject = SubjectPageLink::subjectInfo(test.subjectId);
    if (MainWindowServices *services = MainWindowServices::current())
        services->addUploadTask(subject, test);
}

void NItemTestInfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
