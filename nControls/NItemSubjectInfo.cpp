#include "nControls/NItemSubjectInfo.h"

#include "ui_NItemSubjectInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TextLayout.h"
#include "nControls/NDialog.h"
#include "nControls/TextRoom.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/SubjectColumnFlags.h"

#include <QLayout>
#include <QPointer>

#include <climits>

namespace {
constexpr int kRowHeight = 50;
constexpr int kSummaryHeight = 49;
constexpr int kMinNumberWidth = 14;
constexpr int kMinNameWidth = 26;
constexpr int kColumnMargin = 8;

// The list's room for the number and name columns, shared where it cannot
// give both their width: each gets half, or what the other leaves, but
// never less than its least width.
void shareRoom(int room, int leastNumber, int leastName, int &number, int &name)
{
    if (number + name <= room)
        return;
    const int half = room / 2;
    if (number <= half) {
        name = room - number;
    } else if (name <= half) {
        number = room - name;
    } else {
        number = half;
        name = room - half;
    }
    number = qMax(number, leastNumber);
    name = qMax(name, leastName);
}

// text in a column of the given width less its margins (no bound while the
// column has no width yet), measured in the font the style sheet gives it.
void showInColumn(QLabel *label, const QString &text, int columnWidth)
{
    label->ensurePolished();
    QString shown = text;
    setElidedText(label, shown,
                  columnWidth > 0 ? qMax(0, columnWidth - 2 * kColumnMargin) : INT_MAX);
}

// Invalidates layout and every layout inside it: an inner layout keeps its
// old figures until it is told the widths in it moved. Returns the item of
// widget, if layout holds it.
QLayoutItem *invalidateFinding(QLayout *layout, const QWidget *widget)
{
    QLayoutItem *found = nullptr;
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            found = item;
        else if (QLayout *inner = item->layout()) {
            if (QLayoutItem *deeper = invalidateFinding(inner, widget))
                found = deeper;
        }
    }
    return found;
}

// What holder takes at the least beside the columns a and b: its layout's
// other columns, gaps and margins, and the holder's own frame.
int widthBeside(QWidget *holder, const QWidget *a, const QWidget *b)
{
    QLayout *layout = holder->layout();
    if (!layout)
        return 0;
    QLayoutItem *itemA = invalidateFinding(layout, a);
    QLayoutItem *itemB = invalidateFinding(layout, b);
    const int columns = (itemA ? itemA->minimumSize().width() : 0)
                        + (itemB ? itemB->minimumSize().width() : 0);
    const int frame = holder->width() - holder->contentsRect().width();
    return layout->minimumSize().width() - columns + frame;
}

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
    numberColumnWidth = numberWidth;
    nameColumnWidth = nameWidth;
    ui->labelNumber->setFixedWidth(numberWidth);
    ui->labelName->setFixedWidth(nameWidth);
    ui->gridLayout->update();
    showTexts();
}

void NItemSubjectInfo::fitColumns(QLabel *numberHead, QLabel *nameHead, QWidget *operationHead,
                                  const QList<NItemSubjectInfo *> &rows, int listWidth,
                                  int &numberWidth, int &nameWidth)
{
    if (rows.isEmpty())
        return;
    NItemSubjectInfo *first = rows.first();
    QPushButton *button = first->mode ? first->ui->btnStartTest : first->ui->btnDetail;
    button->ensurePolished();
    operationHead->setFixedWidth(qMax(button->minimumWidth(), button->width()));
    const int leastNumber = qMax(kMinNumberWidth, columnHeadWidth(numberHead)) + 2 * kColumnMargin;
    const int leastName = qMax(kMinNameWidth, columnHeadWidth(nameHead)) + 2 * kColumnMargin;
    int number = leastNumber;
    int name = leastName;
    for (const NItemSubjectInfo *row : rows) {
        number = qMax(number, row->numberTextWidth() + 2 * kColumnMargin);
        name = qMax(name, row->nameTextWidth() + 2 * kColumnMargin);
    }
    // The heads stand in a frame of their own, with its own border.
    QWidget *heads = numberHead->parentWidget();
    const int room = qMin(listWidth - first->widthBesideNumberAndName(),
                          heads->width() - widthBeside(heads, numberHead, nameHead));
    shareRoom(room, leastNumber, leastName, number, name);
    numberWidth = number;
    nameWidth = name;
    for (NItemSubjectInfo *row : rows)
        row->setColumnWidths(numberWidth, nameWidth);
    numberHead->setFixedWidth(numberWidth);
    nameHead->setFixedWidth(nameWidth);
}

int NItemSubjectInfo::widthBesideNumberAndName() const
{
    return widthBeside(ui->frameSummary, ui->labelNumber, ui->labelName);
}

int NItemSubjectInfo::numberTextWidth() const
{
    return textWidthIn(ui->labelNumber, shownStart(subject.subjectNum));
}

int NItemSubjectInfo::nameTextWidth() const
{
    return textWidthIn(ui->labelName, shownStart(subject.fullName()));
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
    showInColumn(ui->labelNumber, subject.subjectNum, numberColumnWidth);
    showInColumn(ui->labelName, subject.fullName(), nameColumnWidth);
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
    // The list may drop and delete the row while its confirmation is open.
    const QPointer<NItemSubjectInfo> alive(this);
    const bool confirmed = confirmTest();
    if (confirmed && alive)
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
