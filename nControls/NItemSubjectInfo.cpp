#include "nControls/NItemSubjectInfo.h"

#include "ui_NItemSubjectInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "nControls/TextRoom.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/SubjectColumnFlags.h"



namespace {
constexpr int kRowHeight = 50;
constexpr int kSummaryHeight = 49;
constexpr int kMinNumberWidth = 14;
constexpr int kMinNameWidth = 26;
constexpr int kColumnMargin = 8;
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
    // Laid out as the list's heads are, so every column stands under its
    // head: the columns take the row's spare width (the buttons keep 40
    // pixels off), the phone number its
    // head's 120 pixels, the identity column's spacer its head's width.
    ui->horizontalSpacer_4->changeSize(40, 20, QSizePolicy::Fixed);
    ui->labelPhone->setMaximumWidth(120);
    ui->horizontalSpacer_6->changeSize(40, 20, QSizePolicy::Expanding);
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

void NItemSubjectInfo::fitColumns(QLabel *numberHead, QLabel *nameHead, QWidget *operationHead,
                                  const QList<NItemSubjectInfo *> &rows, int &numberWidth,
                                  int &nameWidth)
{
    if (!rows.isEmpty()) {
        QPushButton *button = rows.first()->mode ? rows.first()->ui->btnStartTest
                                                 : rows.first()->ui->btnDetail;
        button->ensurePolished();
        operationHead->setFixedWidth(qMax(button->minimumWidth(), button->width()));
    }
    int number = qMax(kMinNumberWidth, columnHeadWidth(numberHead));
    int name = qMax(kMinNameWidth, columnHeadWidth(nameHead));
    for (const NItemSubjectInfo *row : rows) {
        number = qMax(number, row->numberTextWidth());
        name = qMax(name, row->nameTextWidth());
    }
    numberWidth = qMax(numberWidth, number + 2 * kColumnMargin);
    nameWidth = qMax(nameWidth, name + 2 * kColumnMargin);
    for (NItemSubjectInfo *row : rows)
        row->setColumnWidths(numberWidth, nameWidth);
    numberHead->setFixedWidth(numberWidth);
    nameHead->setFixedWidth(nameWidth);
}

int NItemSubjectInfo::numberTextWidth() const
{
    return textWidthIn(ui->labelNumber, ui->labelNumber->text());
}

int NItemSubjectInfo::nameTextWidth() const
{
    return textWidthIn(ui->labelName, ui->labelName->text());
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
