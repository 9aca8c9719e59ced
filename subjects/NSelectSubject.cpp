#include "subjects/NSelectSubject.h"

#include "ui_NSelectSubject.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/NDialog.h"
#include "nControls/TextRoom.h"
#include "nControls/NItemSubjectInfo.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/ScanRepeatGuard.h"
#include "subjects/ScannerField.h"
#include "subjects/SubjectPageLink.h"
#include "subjects/SubjectPager.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>

namespace {


// The start button keeps its layout width unless the style sheet's font
// needs more for its text.
const int startButtonPadding = 12;

} // namespace

NSelectSubject::NSelectSubject(QWidget *parent)
    : QFrame(parent), ui(new Ui::NSelectSubject), query(mainConnectionName())
{
    ui->setupUi(this);
    pager = new SubjectPager({ui->editPage, ui->labelPageCount, ui->btnFirstPage, ui->btnPrePage,
                              ui->btnNextPage, ui->btnLastPage},
                             this);
    connect(pager, &SubjectPager::pageWanted, this, &NSelectSubject::loadPage);
    search.language = AppGlobals::language;

    const bool english = AppGlobals::isEnglish();
    if (AppGlobals::deviceCategory == 'A') {
        ui->btnStartTest->setText(tr("添加并开始测试"));
        fitButtonToText(ui->btnStartTest, english ? 130 : 110, startButtonPadding);
        updateSubjectCount();
        loadPage();
    } else if (AppGlobals::deviceCategory == 'C') {
        ui->btnStartTest->setText(tr("添加并匹配"));
        fitButtonToText(ui->btnStartTest, english ? 110 : 0, startButtonPadding);
        updateSubjectCount();
        loadPage();
        setProperty("BG", QStringLiteral("whiteSub"));
    }
    setUpSearchField();
    // The heads' columns take the spare width, as a row's do.
    ui->horizontalSpacer_10->changeSize(40, 20, QSizePolicy::Fixed);
    ui->btnSearchFromCode->setToolTip(tr("远程查询"));
    if (AppGlobals::subjectSource == 0)
        ui->btnSearchFromCode->hide();
    applyColumnFlags();
    ui->scrollArea->installEventFilter(this);
    ui->frameTableTitle->installEventFilter(this);
}

NSelectSubject::~NSelectSubject()
{
    qDeleteAll(rowOrder);
    rowOrder.clear();
    subjectItems.clear();
    ui->widgetSubject->clear();
    delete ui;
}

void NSelectSubject::setUpSearchField()
{
    ui->editSearch->setPlaceholderText(tr("请输入"));
    auto *inside = new QHBoxLayout(ui->editSearch);
    inside->setContentsMargins(0, 0, 2, 0);
    inside->setSpacing(0);
    inside->addStretch();
    inside->addWidget(ui->btnSearchDel);
    ui->editSearch->setTextMargins(0, 0, ui->btnSearchDel->width() - 1, 0);
    ui->btnSearchDel->setCursor(Qt::PointingHandCursor);
    ui->btnSearchDel->setEnabled(false);
    ui->editSearch->installEventFilter(this);
    scanField = new ScannerField(ui->editSearch, this);
    connect(scanField, &ScannerField::scanned, this, &NSelectSubject::scanned);
    ui->editSearch->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void NSelectSubject::setTestDeviceSN(const QString &sn)
{
    testDeviceSN = sn;
    for (NItemSubjectInfo *row : qAsConst(rowOrder))
        row->setTestDeviceSN(sn);
}

void NSelectSubject::clearSearch()
{
    ui->editSearch->clear();
}

QList<NItemSubjectInfo *> NSelectSubject::rows() const
{
    return rowOrder;
}

void NSelectSubject::on_editSearch_textChanged(const QString &text)
{
    if (!text.isEmpty()) {
        pager->startSearch();
        ui->btnSearchDel->setEnabled(true);
        // Keys the scanner rule cannot vouch for are no number to look up:
        // they stay in the field for the operator.
        if (scanField && !scanField->vouchesForText())
            return;
        buildSearchCondition(text);
        pager->setCurrent(1);
        updateSubjectCount();
        loadPage();
        return;
    }
    pager->endSearch();
    search.keyword.clear();
    updateSubjectCount();
    loadPage();
    ui->btnSearchDel->setEnabled(false);
}

void NSelectSubject::buildSearchCondition(const QString &keyword)
{
    search = SubjectSearch::typed(ui->comboIndex->currentIndex(), keyword, AppGlobals::language);
}

void NSelectSubject::on_btnSearchDel_clicked()
{
    ui->editSearch->clear();
    ui->editSearch->setFocus(Qt::OtherFocusReason);
}

void NSelectSubject::on_comboIndex_currentIndexChanged(int index)
{
    ui->editSearch->clear();
    // Numbers are typed directly; names may need an input method.
    ui->editSearch->setAttribute(Qt::WA_InputMethodEnabled, index != 0);
}

void NSelectSubject::updateSubjectCount()
{
    int total = 0;
    if (query.count(search, total)) {
        ui->labelSubjectCount->setText(
            (search.isActive() ? tr("共 %1 条搜索信息") : tr("共 %1 条受试者信息")).arg(total));
        pager->setSubjectTotal(total);
    } else {
        pager->setCountUnknown();
    }
}

void NSelectSubject::loadPage()
{
    QList<SubjectInfo> subjects;
    if (query.pageNewestFirst(search, pager->pageIndex(), subjects))
        showRows(subjects);
}

void NSelectSubject::clearItems()
{
    ui->widgetSubject->clear();
    for (NItemSubjectInfo *row : qAsConst(rowOrder)) {
        row->hide();
        row->deleteLater();
    }
    rowOrder.clear();
    subjectItems.clear();
}

void NSelectSubject::showRows(const QList<SubjectInfo> &subjects)
{
    ui->widgetSubject->setAutoLayout(false);
    clearItems();
    for (const SubjectInfo &info : subjects)
        addSubjectRow(info);
    ui->widgetSubject->setAutoLayout(true);
    adjustColumnWidths();
}

void NSelectSubject::addSubjectRow(const SubjectInfo &info)
{
    auto *row = new NItemSubjectInfo(true, info, ui->widgetSubject);
    // A row the list dropped while its confirmation was open starts nothing:
    // the subject it showed may have been changed or deleted meanwhile.
    connect(row, &NItemSubjectInfo::signal_itemStartTest, this,
            [this, row](const SubjectInfo &subject) {
                if (rowOrder.contains(row))
                    onStartTest(subject);
            });
    ui->widgetSubject->addSubjectItem(row, false);
    row->setColumnFlags(columnFlags);
    // Every row confirms with the device of the record being matched, also
    // rows a later search or page brings.
    row->setTestDeviceSN(testDeviceSN);
    subjectItems.insert(info.subjectId, row);
    rowOrder.append(row);
}

void NSelectSubject::adjustColumnWidths()
{
    NItemSubjectInfo::fitColumns(ui->labelNumber, ui->labelName, ui->frame_2, rowOrder,
                                 ui->widgetSubject->contentWidth(), numberColumnWidth,
                                 nameColumnWidth);
}

void NSelectSubject::applyColumnFlags()
{
    QWidget *const frames[] = {ui->framePhone, ui->frameIdentity, ui->frameAllergy};
    for (int i = 0; i < 3; ++i)
        frames[i]->setVisible(columnFlags.at(i) == QLatin1Char('1'));
}

void NSelectSubject::onStartTest(const SubjectInfo &info)
{
    if (AppGlobals::deviceCategory == 'C') {
        chosenSubject = info;
        if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
            dialog->accept();
    }
    emit signal_startNewTest(info);
}

QString NSelectSubject::addDialogTitle() const
{
    if (AppGlobals::deviceCategory == 'A')
        return tr("添加受试者并开始测试");
    if (AppGlobals::deviceCategory == 'C')
        return tr("添加并匹配受试者");
    return QString();
}

void NSelectSubject::on_btnStartTest_clicked()
{
    const QString proposed = subjectItems.isEmpty() ? ui->editSearch->text() : QString();
    NDialog dialog;
    auto *editor = new NEditSubjectPage(&dialog, false);
    editor->setAddForTestMode(proposed, testDeviceSN);
    dialog.setContent(editor, addDialogTitle());
    if (dialog.exec() == QDialog::Accepted)
        onStartTest(editor->subjectInfo());
}

void NSelectSubject::on_btnSearchFromCode_clicked()
{
    SubjectPageLink::requestClientSubject(ui->editSearch->text(), this);
}

void NSelectSubject::onClientSubjectReturn(const SubjectInfo &info)
{
    NDialog dialog;
    auto *editor = new NEditSubjectPage(&dialog, true);
    editor->setAddForTestFromClient(info, testDeviceSN);
    dialog.setContent(editor, addDialogTitle());
    // A scan's look-up may answer while the scanner's Return still repeats.
    const ScanRepeatGuard guard;
    if (dialog.exec() != QDialog::Accepted)
        return;
    onStartTest(editor->subjectInfo());
    ui->editSearch->clear();
}

void NSelectSubject::onSubjectAdd()
{
    updateSubjectCount();
    loadPage();
}

void NSelectSubject::onSubjectModify(const SubjectInfo &info)
{
    if (NItemSubjectInfo *row = subjectItems.value(info.subjectId))
        row->setSubjectInfo(info);
}

// Deletions shrink the list: the page count is recounted and a page that no
// longer exists gives way to the last one, so the chooser never shows an
// empty page behind a stale "/n".
void NSelectSubject::reloadAfterDeletion()
{
    updateSubjectCount();
    loadPage();
}

void NSelectSubject::onSubjectDelList(const QStringList &)
{
    reloadAfterDeletion();
}

void NSelectSubject::onSubjectDelTest(char, const QString &, const QString &)
{
    reloadAfterDeletion();
}

void NSelectSubject::onTestFinish(const QString &)
{
    reloadAfterDeletion();
}

void NSelectSubject::scanned(const QString &code)
{
    ui->editSearch->setText(code);
    if (rowOrder.isEmpty()) {
        SubjectPageLink::requestClientSubject(code, this);
    } else if (rowOrder.size() == 1) {
        // The scanner's Return may still be down: its repeats confirm nothing.
        const ScanRepeatGuard guard;
        rowOrder.first()->findChild<QPushButton *>(QStringLiteral("btnStartTest"))->click();
    }
}

bool NSelectSubject::eventFilter(QObject *watched, QEvent *event)
{
    // The number and name share what a row and the heads of the new width
    // leave them.
    if ((watched == ui->scrollArea || watched == ui->frameTableTitle)
        && event->type() == QEvent::Resize)
        adjustColumnWidths();
    if (watched != ui->editSearch)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        setStyleProperty(ui->btnSearchDel, "Btn", QStringLiteral("searchFoucsDel"));
        break;
    case QEvent::FocusOut:
        setStyleProperty(ui->btnSearchDel, "Btn", QStringLiteral("searchDel"));
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// The page's layout has already given the header and the scroll area the
// page's width; the list follows the scroll area.
void NSelectSubject::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ui->widgetSubject->resize(ui->scrollArea->width() - 10, ui->widgetSubject->height());
}
