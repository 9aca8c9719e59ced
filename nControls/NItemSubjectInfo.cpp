#include "nControls/NItemSubjectInfo.h"

#include "ui_NItemSubjectInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/SubjectColumnFlags.h"


#include <QFontMetrics>

namespace {
constexpr int kRowHeight = 50;
constexpr int kSummaryHeight = 49;
} // namespace

NItemSubjectInfo::NItemSubjectInfo(bool chooserMode, const SubjectInfo &info, QWidget *parent)
    : QFrame(parent), ui(new Ui::NItemSubjectInfo), subject(info), mode(chooserMode)
{
    ui->setupUi(this);
    showAsTyped({ui->labelNumber, ui->labelName, ui->labelSex, ui->labelAge, ui->labelPhone,
                 ui->labelIDentity, ui->labelAllergy, ui->labelTestTimes, ui->labelLastTestDate});
    ui->frameSummary->setMinimumHeight(kSummaryHeight);
    ui->frameSummary->setMaximumHeight(kSummaryHeight);
    setMinimumHeight(kSummaryHeight);
    ui->labelLine->setGeometry(0, kSummaryHeight, width(), 1);
    if (AppGlobals::deviceCategory == 'A') {
        ui->btnStartTest->setText(tr("开始测试"));
        ui->btnStartTest->show();
    } else if (AppGlobals::deviceCategory == 'C') {
        ui->btnStartTest->setText(tr("匹配"));
    }
    if (mode) {
        ui->btnDetail->hide();
        ui->checkBox->hide();
    } else {
        ui->btnStartTest->hide();
    }
    resize(width(), kRowHeight);
    showTexts();
}

NItemSubjectInfo::~NItemSubjectInfo()
{
    delete ui;
}

void NItemSubjectInfo::setSubjectInfo(const SubjectInfo &info)
{
    subject = info;
    showTexts();
}

void NItemSubjectInfo::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

bool NItemSubjectInfo::isChecked() const
{
    return ui->checkBox->isChecked();
}

void NItemSubjectInfo::setCheckBoxVisible(bool visible)
{
    ui->checkBox->setVisible(visible);
}

void NItemSubjectInfo::setColumnWidths(int numberWidth, int nameWidth)
{
    ui->labelNumber->setFixedWidth(numberWidth);
    ui->labelName->setFixedWidth(nameWidth);
    ui->gridLayout->update();
}

int NItemSubjectInfo::numberTextWidth() const
{
    return QFontMetrics(ui->labelNumber->font()).horizontalAdvance(ui->labelNumber->text());
}

int NItemSubjectInfo::nameTextWidth() const
{
    return QFontMetrics(ui->labelName->font()).horizontalAdvance(ui->labelName->text());
}

void NItemSubjectInfo::setColumnFlags(const QString &flags)
{
    QFrame *const columns[] = {ui->framePhone, ui->frameIdentity, ui->frameAllergy};
    for (int i = 0; i < SubjectColumnFlags::kColumnCount; ++i) {
        const auto shown = SubjectColumnFlags::visibility(flags, i);
        if (shown != SubjectColumnFlags::Unchanged)
            columns[i]->setVisible(shown == SubjectColumnFlags::Shown);
    }
}

void NItemSubjectInfo::setTestDeviceSN(const QString &sn)
{
    testDeviceSN = sn;
}

void NItemSubjectInfo::showTexts()
{
    ui->labelNumber->setText(subject.subjectNum);
    ui->labelName->setText(subject.fullName());
    ui->labelSex->setText(subject.sexText);
    ui->labelAge->setText(subject.ageText());
    struct Elided {
        QLabel *label;
        QString text;
    };
    const Elided elided[] = {
        {ui->labelPhone, subject.phone},
        {ui->labelIDentity, subject.identity},
        {ui->labelAllergy, subject.allergy},
        {ui->labelTestTimes, QString::number(subject.testCount)},
        {ui->labelLastTestDate, subject.lastTestDT},
    };
    for (const Elided &e : elided) {
        QString text = e.text;
        setElidedText(e.label, text);
    }
}

void NItemSubjectInfo::on_btnStartTest_clicked()
{
    if (AppGlobals::deviceCategory != 'A' && AppGlobals::deviceCategory != 'C')
        return;
    if (confirmTest())
        emit signal_itemStartTest(subject);
}

bool NItemSubjectInfo::confirmTest()
{
    const QString sn = AppGlobals::deviceCategory == 'A' ? AppGlobals::deviceSN : testDeviceSN;
    NDialog dialog;
    NEditSubjectPage editor(nullptr, false);
    editor.setConfirmTestMode(subject, sn);
    dialog.setContent(&editor, tr("确认测试信息"));
    return dialog.exec() == 1;
}

void NItemSubjectInfo::on_btnDetail_clicked(bool)
{
    emit signal_subjectRecordDisp(subject);
}

void NItemSubjectInfo::on_checkBox_clicked()
{
    emit signal_itemClicked();
}

void NItemSubjectInfo::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w = width();
    ui->frameSummary->resize(w, kSummaryHeight);
    ui->labelLine->resize(w, 1);
    if (height() != kRowHeight)
        resize(w, kRowHeight);
    showTexts();
}

void NItemSubjectInfo::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    setStyleProperty(ui->frameSummary, "Item", QStringLiteral("selected"));
}

void NItemSubjectInfo::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    setStyleProperty(ui->frameSummary, "Item", QStringLiteral("normal"));
}
