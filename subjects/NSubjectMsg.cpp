/*
 * Keeps a paged, searchable list of subjects in step with the local database and lays a record
 * page and two stored-test viewers over it. What is listed depends on activeSearch and the pager's
 * position: the count and page queries both read them, and showRows then replaces the rows and
 * resets the selection. Typed text reaches runSearch through a timer, while a scan runs it at
 * once. After a change to the data, the count is refreshed before the page, because loadPage
 * passes subjectTotal on during a search. Requests to the remote subject source and notices to
 * other pages leave as signals.
 */
#include "subjects/NSubjectMsg.h"

#include "ui_NSubjectMsg.h"

#include "audiometry/NAudiometerTest.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/PageKeys.h"
#include "nControls/TextRoom.h"
#include "nControls/NDialog.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/NMessageBox.h"
#include "nControls/WarningBox.h"
#include "oae/NOAETest.h"
#include "storage/LocalDatabase.h"
#include "storage/SubjectListIndexes.h"
#include "subjects/NBatchAddSubject.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSubjectMsgDispSelect.h"
#include "subjects/NSubjectRecord.h"
#include "subjects/ScanRepeatGuard.h"
#include "subjects/ScannerField.h"
#include "subjects/SubjectColumnFlags.h"
#include "subjects/SubjectDeletionText.h"


#include <QHBoxLayout>
#include <QKeyEvent>

namespace {
// Typed searches wait for this pause, so a quick word runs one search.
constexpr int kTypingPauseMs = 250;
} // namespace

NSubjectMsg::NSubjectMsg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NSubjectMsg), query(mainConnectionName())
{
    // setupUi also connects the slots named on_<widget>_<signal>, which is why no connect call for
    // them appears here. Renaming such a widget or slot breaks its connection without a compile
    // error.
    ui->setupUi(this);
    pager = new SubjectPager({ui->editPage, ui->labelPageCount, ui->btnFirstPage, ui->btnPrePage,
                              ui->btnNextPage, ui->btnLastPage},
                             this);
    // 100 pixels, or what "Batch Remove" needs with a margin either side.
    if (AppGlobals::isEnglish())
        fitButtonToText(ui->btnBatchDel, 100, 8);
    connect(pager, &SubjectPager::pageWanted, this, &NSubjectMsg::loadPage);
    searchTimer.setSingleShot(true);
    searchTimer.setInterval(kTypingPauseMs);
    // Keys the scanner rule cannot vouch for are no number to look up: they
    // stay in the field for the operator.
    connect(&searchTimer, &QTimer::timeout, this, [this] {
        // The timer is connected before scanField is created further down, hence the null check.
        if (!scanField || scanField->vouchesForText())
            runSearch();
    });
    setUpSearchField();
    // The heads' columns take the spare width, as a row's do.
    ui->horizontalSpacer_8->changeSize(40, 20, QSizePolicy::Fixed);
    ui->labelTitleLine->setText(QString());
    ui->labelTableLine->setText(QString());
    ensureSubjectListIndexes(mainConnectionName());
    keepSubjectListIndexesCached(mainConnectionName());
    // The count comes before the page here and in the other reloads, as loadPage hands
    // subjectTotal to the query while a search is active.
    updateSubjectCount();
    loadPage();
    // The rows just loaded were built while columnFlags was still empty, so the stored choice is
    // applied to them and to the heads afterwards.
    loadColumnFlags();
    ui->editSearch->installEventFilter(this);
    scanField = new ScannerField(ui->editSearch, this);
    connect(scanField, &ScannerField::scanned, this, &NSubjectMsg::onSearchScanned);
    ui->editSearch->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->scrollArea->installEventFilter(this);
    ui->frameTableTitle->installEventFilter(this);
}

NSubjectMsg::~NSubjectMsg()
{
    // The global pointer is cleared only if it still names this page; another page registered in
    // the meantime keeps its place.
    if (AppGlobals::subjectMsg == this)
        AppGlobals::subjectMsg = nullptr;
    // The rows are deleted while their parent widget still exists, and each one detaches itself
    // from it. Deleting ui afterwards frees only the struct of pointers, as the widgets belong to
    // this frame.
    qDeleteAll(subjectItems);
    subjectItems.clear();
    delete ui;
}

void NSubjectMsg::setUpSearchField()
{
    ui->editSearch->setPlaceholderText(tr("请输入"));
    // The clear button sits inside the line edit, pushed to the right by the stretch. The text
    // margin keeps typed text from running under it: a button 30 pixels wide gives a margin of 29.
    auto *layout = new QHBoxLayout(ui->editSearch);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(ui->btnSearchDel);
    ui->editSearch->setTextMargins(0, 0, ui->btnSearchDel->width() - 1, 0);
    ui->btnSearchDel->setCursor(Qt::PointingHandCursor);
    ui->btnSearchDel->setEnabled(false);
}

// ---- services for other pages ----

SubjectInfo NSubjectMsg::subjectInfo(const QString &subjectId)
{
    // The outcome of the look-up is not passed on, so a caller that must know whether the subject
    // exists has to check the fields it gets back.
    SubjectInfo info;
    query.subject(subjectId, info);
    return info;
}

void NSubjectMsg::refreshSubject(const QString &subjectId)
{
    // An open record page is refreshed by asking for the same subject again, with data read anew
    // from the database. isHidden() is true only for a page that was itself hidden, so a record
    // page covered by another page of the program is still refreshed.
    loadPage();
    if (recordPage && !recordPage->isHidden() && recordSubjectId == subjectId)
        emit signal_openSubjectRecord(subjectInfo(subjectId));
}

void NSubjectMsg::reloadSubjects()
{
    updateSubjectCount();
    loadPage();
}

void NSubjectMsg::updateSubjectItem(const SubjectInfo &info)
{
    // Only a subject on the page now shown has a row; for one on another page value() gives null
    // and nothing happens. The row is changed in place, so neither order nor count is refreshed.
    if (NItemSubjectInfo *row = subjectItems.value(info.subjectId))
        row->setSubjectInfo(info);
}

void NSubjectMsg::requestClientSubject(const QString &subjectNum, QObject *asker)
{
    // Source 0 means there is nobody to ask, and the request is dropped without an answer to the
    // asker.
    if (AppGlobals::subjectSource != 0)
        emit signal_getAClientSubject(subjectNum, asker);
}

void NSubjectMsg::requestSetFlagAfterSave(const QString &subjectNum)
{
    if (AppGlobals::subjectSource == 2)
        emit signal_setFlgAfterSave(subjectNum);
}

// Shows what the source offers as well as hiding what it does not, so a
// source configured later brings its buttons back without a restart.
void NSubjectMsg::applySubjectSource()
{
    ui->btnSearchFromCode->setVisible(AppGlobals::subjectSource != 0);
    ui->btnBatchAdd->setVisible(AppGlobals::subjectSource == 2);
}

void NSubjectMsg::showSubjectList()
{
    // The object is made before either page changes and lives to the end of the function, so it
    // spans the whole switch. The other page switches below do the same.
    const PageKeys keys(ui->frameMsg);
    ui->frameMsg->show();
    if (recordPage)
        recordPage->hide();
}

bool NSubjectMsg::deleteSubjects(const QString &subjectId, bool keepView)
{
    // Removes one subject, despite the plural name. With keepView the list goes on showing the
    // deleted row until the caller reloads; the batch deletion uses this to reload once after its
    // loop, not once per subject.
    if (!query.deleteSubject(subjectId))
        return false;
    if (!keepView) {
        showSubjectList();
        updateSubjectCount();
        loadPage();
    }
    return true;
}

void NSubjectMsg::onClientSubjectReturn(const SubjectInfo &info)
{
    // Locals are destroyed in reverse order, so the editor goes before the dialog that displays
    // it. Declared the other way round, a dialog that had become its parent would delete an object
    // on the stack. The other dialogs here keep the same order.
    NDialog dialog;
    NEditSubjectPage editor(nullptr, true);
    editor.setAddModeFromClient(info);
    dialog.setContent(&editor, tr("添加受试者"));
    // A scan's look-up may answer while the scanner's Return still repeats.
    const ScanRepeatGuard guard;
    // Clearing a field that holds text fires textChanged, which ends the search and reloads the
    // full list.
    if (dialog.exec() == 1)
        ui->editSearch->clear();
}

void NSubjectMsg::setRecordPage(QWidget *page)
{
    // The page becomes a child of this frame and so is destroyed with it. Pass each page once: a
    // second call with the same page would connect its signals twice, and each would then be
    // handled twice. A null page only clears the pointer.
    recordPage = page;
    if (!page)
        return;
    page->setParent(this);
    page->setGeometry(rect());
    page->hide();
    if (auto *record = qobject_cast<NSubjectRecord *>(page)) {
        connect(record, &NSubjectRecord::signal_viewTestData, this, &NSubjectMsg::viewStoredTest);
        connect(record, &NSubjectRecord::signal_startNewONIDTest, this,
                &NSubjectMsg::openONIDTest);
    }
}

void NSubjectMsg::reloadDisplaySettings()
{
    // A viewer that has not been created yet is skipped.
    if (AppGlobals::deviceCategory == 'A' && audiometerView)
        audiometerView->reloadDisplaySettings();
    else if (AppGlobals::deviceCategory == 'C' && oaeView)
        oaeView->reloadSettings();
}

void NSubjectMsg::reloadTestSettings()
{
    if (AppGlobals::deviceCategory != 'A')
        return;
    if (auto *record = qobject_cast<NSubjectRecord *>(recordPage))
        record->updateONIDButton();
    if (audiometerView)
        audiometerView->reloadTestSettings();
}

void NSubjectMsg::reloadDiagnosticTmpl()
{
    if (AppGlobals::deviceCategory == 'A' && audiometerView)
        audiometerView->reloadDiagnosticTmpl();
}

void NSubjectMsg::setLiveTestHooks(const LiveTestProbe &probe,
                                   const std::function<void()> &closeTest)
{
    // Either function may be empty: refuseLiveTest then takes it that no test is running, and the
    // batch deletion checks closeLiveTest before calling it.
    liveTestProbe = probe;
    closeLiveTest = closeTest;
}

QList<NItemSubjectInfo *> NSubjectMsg::rows() const
{
    // The order is taken from the list widget, because the subjectItems hash keeps none.
    QList<NItemSubjectInfo *> list;
    const QList<QWidget *> items = ui->widgetSubject->items();
    for (QWidget *item : items) {
        if (auto *row = qobject_cast<NItemSubjectInfo *>(item))
            list << row;
    }
    return list;
}

// ---- search ----

void NSubjectMsg::on_editSearch_textChanged(const QString &text)
{
    if (!text.isEmpty()) {
        pager->startSearch();
        ui->btnSearchDel->setEnabled(true);
        // Each change restarts the single-shot timer: with keys at 0, 100 and 200 ms, one search
        // runs at 450 ms.
        searchTimer.start();
        return;
    }
    // A search still waiting must not run on the emptied field. activeSearch is reset before the
    // two reloads because both of them query with it.
    searchTimer.stop();
    activeSearch = SubjectSearch();
    pager->endSearch();
    updateSubjectCount();
    loadPage();
    ui->btnSearchDel->setEnabled(false);
}

void NSubjectMsg::flushSearch()
{
    // Without the stop, the pending timer would run the same search a second time. Unlike the
    // timer, this path does not ask the scanner field to vouch for the text.
    searchTimer.stop();
    if (!ui->editSearch->text().isEmpty())
        runSearch();
}

void NSubjectMsg::runSearch()
{
    activeSearch = SubjectSearch::typed(ui->comboIndex->currentIndex(), ui->editSearch->text(),
                                        AppGlobals::language);
    // A new search begins at its first page, since the page number shown so far belongs to another
    // result.
    pager->setCurrent(1);
    SubjectPage result;
    // One query yields both the total and the rows. If it fails, the rows and the count label stay
    // as they were.
    if (!query.search(activeSearch, 0, result)) {
        pager->setCountUnknown();
        return;
    }
    applyCount(result.total);
    showRows(result.rows);
}

void NSubjectMsg::on_btnSearchDel_clicked()
{
    // The reload happens in on_editSearch_textChanged, which clear() triggers; here only the focus
    // is returned for the next entry.
    ui->editSearch->clear();
    ui->editSearch->setFocus(Qt::OtherFocusReason);
}

void NSubjectMsg::on_comboIndex_currentIndexChanged(int index)
{
    // A keyword typed for one field means nothing in another, so changing the field ends the
    // running search.
    ui->editSearch->clear();
    // Numbers are entered without an input method, which could hold keystrokes back for
    // composition; the other fields need one for text such as Chinese names.
    ui->editSearch->setAttribute(Qt::WA_InputMethodEnabled, index != SubjectSearch::Number);
}

// ---- count and paging ----

void NSubjectMsg::updateSubjectCount()
{
    int total = 0;
    if (query.count(activeSearch, total))
        applyCount(total);
    else
        pager->setCountUnknown(); // the count label and the total keep their last values
}

void NSubjectMsg::applyCount(int total)
{
    // Stored first, because updateCountLabel reads it rather than taking an argument.
    subjectTotal = total;
    updateCountLabel();
    pager->setSubjectTotal(total);
}

void NSubjectMsg::updateCountLabel()
{
    // With a search active, 12 hits and 3 ticked rows, the label reads "共 12 条搜索信息, 3 条已选中". The
    // batch delete button is switched here too, so any change of selectedCount has to be followed
    // by a call to this method.
    QString text = activeSearch.isActive() ? tr("共 %1 条搜索信息").arg(subjectTotal)
                                           : tr("共 %1 条受试者信息").arg(subjectTotal);
    if (selectedCount > 0)
        text += tr(", %1 条已选中").arg(selectedCount);
    ui->labelSubjectCount->setText(text);
    ui->btnBatchDel->setEnabled(selectedCount > 0);
}

void NSubjectMsg::loadPage()
{
    QList<SubjectInfo> subjects;
    // During a search the total is already known from the last count and is handed to the query;
    // otherwise -1 is passed. If the query fails, the rows shown stay.
    const int knownTotal = activeSearch.isActive() ? subjectTotal : -1;
    if (query.page(activeSearch, pager->pageIndex(), subjects, knownTotal))
        showRows(subjects);
}

// ---- rows ----

void NSubjectMsg::showRows(const QList<SubjectInfo> &subjects)
{
    // Automatic layout is off while the rows are exchanged, so they are not arranged anew for each
    // row added.
    ui->widgetSubject->setAutoLayout(false);
    ui->widgetSubject->clear();
    // Later, not now: the row whose signal led here may still be running.
    for (NItemSubjectInfo *row : qAsConst(subjectItems)) {
        row->hide();
        row->deleteLater();
    }
    // Emptied before the new rows go in; otherwise addSubjectRow would take an old row of the same
    // subject for a duplicate.
    subjectItems.clear();
    for (const SubjectInfo &info : subjects)
        addSubjectRow(info);
    ui->widgetSubject->setAutoLayout(true);
    adjustColumnWidths();
    ui->checkAll->setChecked(false);
    // New rows replace the ticked ones, so a selection does not survive paging, a search or a
    // reload, and a batch deletion reaches only rows of the page shown.
    if (selectedCount != 0) {
        selectedCount = 0;
        updateCountLabel();
    }
}

NItemSubjectInfo *NSubjectMsg::addSubjectRow(const SubjectInfo &info)
{
    auto *row = new NItemSubjectInfo(false, info, ui->widgetSubject);
    connect(row, &NItemSubjectInfo::signal_subjectRecordDisp, this,
            &NSubjectMsg::showSubjectRecord);
    connect(row, &NItemSubjectInfo::signal_itemStartTest, this, &NSubjectMsg::signal_startNewTest);
    connect(row, &NItemSubjectInfo::signal_itemClicked, this, &NSubjectMsg::onUpdateSelectCount);
    ui->widgetSubject->addSubjectItem(row, false);
    row->setColumnFlags(columnFlags);
    // If the same subject id comes twice in one page, the later row wins. The earlier one is
    // hidden and deleted here, because once its hash entry is overwritten showRows could no longer
    // find it to remove it.
    if (NItemSubjectInfo *previous = subjectItems.value(info.subjectId)) {
        previous->hide();
        previous->deleteLater();
    }
    subjectItems.insert(info.subjectId, row);
    return row;
}

void NSubjectMsg::adjustColumnWidths()
{
    // Has to run again whenever the rows, the visible columns or the available width change;
    // showRows, applyColumnFlags and eventFilter see to that.
    NItemSubjectInfo::fitColumns(ui->labelNumber, ui->labelName, ui->frame_2,
                                 subjectItems.values(), ui->widgetSubject->contentWidth(),
                                 numberColumnWidth, nameColumnWidth);
}

void NSubjectMsg::onUpdateSelectCount()
{
    // Counted afresh rather than stepped up and down, so the number cannot drift from the ticks on
    // screen.
    int checked = 0;
    for (const NItemSubjectInfo *row : qAsConst(subjectItems)) {
        if (row->isChecked())
            ++checked;
    }
    selectedCount = checked;
    updateCountLabel();
}

void NSubjectMsg::on_checkAll_clicked(bool checked)
{
    for (NItemSubjectInfo *row : qAsConst(subjectItems))
        row->setChecked(checked);
    // One recount after the loop gives the right number whether or not setChecked makes a row
    // signal.
    onUpdateSelectCount();
}

// ---- deletion ----

void NSubjectMsg::on_btnBatchDel_clicked()
{
    QStringList ids;
    int tests = 0;
    const QList<NItemSubjectInfo *> shown = rows();
    for (const NItemSubjectInfo *row : shown) {
        if (!row->isChecked())
            continue;
        ids << row->subjectId();
        // The question states how many tests go with the subjects: two ticked rows with 3 and 0
        // tests give 2 subjects and 3 tests.
        tests += row->subjectInfo().testCount;
    }
    if (ids.isEmpty())
        return;
    bool closeTestAfter = false;
    // Checked before the question is asked, so the operator does not confirm a deletion that is
    // then refused.
    if (refuseLiveTest(ids, closeTestAfter))
        return;
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::Question,
                    subjectDeletionQuestion(AppGlobals::language, ids.size(), tests));
    box.setQuestionButtonTexts(tr("删除"), QString());
    dialog.setContent(&box, tr("删除受试者"));
    if (dialog.exec() == 1) {
        // The notice names only the subjects that are really gone.
        QStringList deleted;
        for (const QString &id : qAsConst(ids)) {
            if (deleteSubjects(id, true))
                deleted << id;
        }
        // Reloaded even if some or all deletions failed. The notice follows the reload, once for
        // the whole batch, so listeners that read this page find the new list.
        updateSubjectCount();
        loadPage();
        if (!deleted.isEmpty())
            emit signal_toGlobal_subjectDelList(deleted);
    }
    if (closeTestAfter && closeLiveTest)
        closeLiveTest();
}

// An unsaved test of one of the subjects blocks the deletion; a saved one
// only has its page closed afterwards.
bool NSubjectMsg::refuseLiveTest(const QStringList &ids, bool &closeTestAfter)
{
    QString subjectId;
    QString testNumber;
    // The order of the tests matters: the probe is checked for being empty before it is called,
    // and subjectId is compared only after the probe has filled it in.
    if (AppGlobals::deviceCategory != 'A' || !liveTestProbe ||
        !liveTestProbe(subjectId, testNumber) || !ids.contains(subjectId))
        return false;
    // A test number means the test is already saved, so the deletion may go on, and the caller is
    // told through closeTestAfter.
    if (!testNumber.isEmpty()) {
        closeTestAfter = true;
        return false;
    }
    // The three-argument arg() replaces all the places in one pass, so a name that itself contains
    // "%3" is shown as it is.
    const QString text = QStringLiteral("%1 %2 %3")
                             .arg(tr("受试者"), subjectInfo(subjectId).fullName(),
                                  tr("正在进行测试，请退出测试页面后再进行删除操作。"));
    showWarningBox(tr("删除受试者警告"), text);
    return true;
}

// ---- adding ----

void NSubjectMsg::on_btnAdd_clicked()
{
    // If the list is empty, typically because a search found nothing, the text searched for is
    // proposed to the editor. With rows on screen the editor starts without a proposal.
    const QString proposed = subjectItems.isEmpty() ? ui->editSearch->text() : QString();
    NDialog dialog;
    NEditSubjectPage editor(nullptr, false);
    editor.setAddMode(proposed);
    dialog.setContent(&editor, tr("添加受试者"));
    if (dialog.exec() == 1) {
        ui->editSearch->clear();
        // clear() reloads the list only if the field held text, so the new subject is brought in
        // explicitly for the other case.
        updateSubjectCount();
        loadPage();
    }
}

void NSubjectMsg::on_btnBatchAdd_clicked()
{
    NDialog dialog;
    NBatchAddSubject page;
    // The replies reach the page through this object's signals, so they are connected before
    // refresh() is called. The connections end when the page is destroyed at the end of this
    // function.
    connect(this, &NSubjectMsg::signal_clientSubjectInfoReturn, &page,
            &NBatchAddSubject::onClientSubjectInfoReturn);
    connect(this, &NSubjectMsg::signal_batchGetClientErr, &page,
            &NBatchAddSubject::onBatchGetClientErr);
    connect(this, &NSubjectMsg::signal_updateSubjectErrList, &page,
            &NBatchAddSubject::onUpdateSubjectErrList);
    dialog.setContent(&page, tr("批量导入受试者"), true, true);
    page.refresh();
    dialog.exec();
    // The import is judged by the page and not by the dialog's result, so the list is reloaded
    // however the dialog was closed.
    if (page.isImported()) {
        updateSubjectCount();
        loadPage();
        emit signal_toGlobal_subjectAdd();
    }
}

void NSubjectMsg::on_btnSearchFromCode_clicked()
{
    // Passing this as the asker names the object the answer is meant for. The text is sent as it
    // stands, without waiting for the typing pause.
    if (AppGlobals::subjectSource != 0)
        emit signal_getAClientSubject(ui->editSearch->text(), this);
}

// ---- column choice ----

void NSubjectMsg::loadColumnFlags()
{
    columnFlags = SubjectColumnFlags::load();
    applyColumnFlags();
}

void NSubjectMsg::saveColumnFlags()
{
    SubjectColumnFlags::save(columnFlags);
}

void NSubjectMsg::applyColumnFlags()
{
    // The order must match the positions in columnFlags, and the array needs an entry for each of
    // the kColumnCount columns. A position reported as Unchanged leaves its head as it is.
    QFrame *const titles[] = {ui->framePhone, ui->frameIdentity, ui->frameAllergy};
    for (int i = 0; i < SubjectColumnFlags::kColumnCount; ++i) {
        const auto shown = SubjectColumnFlags::visibility(columnFlags, i);
        if (shown != SubjectColumnFlags::Unchanged)
            titles[i]->setVisible(shown == SubjectColumnFlags::Shown);
    }
    for (NItemSubjectInfo *row : qAsConst(subjectItems))
        row->setColumnFlags(columnFlags);
    // Columns shown or hidden change the room left to the number and name.
    adjustColumnWidths();
}

void NSubjectMsg::on_btnSetDisp_clicked()
{
    NDialog dialog;
    NSubjectMsgDispSelect page(columnFlags);
    dialog.setContent(&page, tr("选择显示项"));
    // A cancelled dialog or an unchanged choice ends here, which spares the save and the new
    // layout.
    if (dialog.exec() != 1 || page.columnFlags() == columnFlags)
        return;
    columnFlags = page.columnFlags();
    saveColumnFlags();
    applyColumnFlags();
}

// ---- layers ----

void NSubjectMsg::showSubjectRecord(const SubjectInfo &info)
{
    // Remembered so that refreshSubject can tell whether the open record belongs to the subject
    // that changed.
    recordSubjectId = info.subjectId;
    // Sent before the page is shown, so a directly connected receiver fills it before it is seen.
    // The null check comes afterwards, which lets a receiver put the record page in during this
    // very signal.
    emit signal_openSubjectRecord(info);
    if (!recordPage)
        return;
    const PageKeys keys(recordPage);
    ui->frameMsg->hide();
    recordPage->show();
}

// Created on first use and kept for every later test.
NAudiometerTest *NSubjectMsg::audiometerViewer()
{
    if (!audiometerView) {
        audiometerView = new NAudiometerTest(this);
        connect(audiometerView, &NAudiometerTest::signal_back, this, &NSubjectMsg::backFromViewer);
        // resizeEvent reaches only viewers that already exist, so a new one takes the current size
        // here.
        audiometerView->resize(size());
    }
    return audiometerView;
}

NOAETest *NSubjectMsg::oaeViewer()
{
    if (!oaeView) {
        oaeView = new NOAETest(this);
        connect(oaeView, &NOAETest::signal_back, this, &NSubjectMsg::backFromViewer);
        oaeView->resize(size());
    }
    return oaeView;
}

void NSubjectMsg::viewStoredTest(const SubjectInfo &subject, const TestInfo &test)
{
    QWidget *viewer = nullptr;
    if (test.testDevCategroy == 'A') {
        // The viewer is created and given its data before it is shown. A test of any other
        // category leaves the screen as it is.
        audiometerViewer()->viewTest(subject, test);
        viewer = audiometerView;
    } else if (test.testDevCategroy == 'C') {
        oaeViewer()->setTestData(subject, test);
        viewer = oaeView;
    } else {
        return;
    }
    const PageKeys keys(viewer);
    viewer->show();
    viewer->raise();
    // Hidden only once the viewer is on top, so the switch does not uncover what lies below.
    if (recordPage)
        recordPage->hide();
}

// The record page stays where it is, under the viewer.
void NSubjectMsg::openONIDTest(const SubjectInfo &subject)
{
    const PageKeys keys(audiometerViewer());
    audiometerViewer()->startONIDTest(subject);
    audiometerView->show();
    audiometerView->raise();
}

void NSubjectMsg::backFromViewer()
{
    const PageKeys keys(recordPage);
    // The record page is shown before the viewer above it is hidden, so no empty frame appears in
    // between. After an ONID test it was never hidden, and show() changes nothing.
    if (recordPage)
        recordPage->show();
    if (audiometerView && !audiometerView->isHidden())
        audiometerView->hide();
    else if (oaeView && !oaeView->isHidden())
        oaeView->hide();
}

void NSubjectMsg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The list, the record page and the viewers lie on top of each other and are sized by hand, so
    // a further layer needs its own lines here.
    ui->frameMsg->resize(size());
    if (recordPage) {
        recordPage->move(0, 0);
        recordPage->resize(size());
    }
    if (audiometerView)
        audiometerView->resize(size());
    if (oaeView)
        oaeView->resize(size());
    // Only the width follows the scroll area, 990 for an area 1000 wide; the height is kept.
    ui->widgetSubject->resize(ui->scrollArea->width() - 10, ui->widgetSubject->height());
}

// ---- scanner ----

bool NSubjectMsg::eventFilter(QObject *watched, QEvent *event)
{
    // The number and name share what a row and the heads of the new width
    // leave them.
    if ((watched == ui->scrollArea || watched == ui->frameTableTitle)
        && event->type() == QEvent::Resize)
        adjustColumnWidths();
    // Events are only watched, not consumed: both returns pass on the base class's answer, so the
    // widgets still handle their resizing and focus themselves.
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

void NSubjectMsg::onSearchScanned(const QString &code)
{
    ui->editSearch->setText(code);
    // setText has just started the typing timer; the flush runs the search at once, so that
    // subjectItems below holds the result for this code. It also repeats the search when the same
    // code is scanned twice, where setText signals no change.
    flushSearch();
    // A code with no match in the local list is looked up at the remote source, if one is
    // configured.
    if (subjectItems.isEmpty() && AppGlobals::subjectSource != 0)
        emit signal_getAClientSubject(code, this);
}
