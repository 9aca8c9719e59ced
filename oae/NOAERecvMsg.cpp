/*
 * Fetches screening records from the connected device, stores them and lists one row per record
 * for matching, deletion, printing and export. A request leaves through a signal, its answer
 * enters at onOAEReturnInfo, and handleRecords stores the records before it builds rows. Two
 * hashes keyed by test number carry the state: itemIndex leads to the row, matchedRecords to the
 * subject and doctor. Changes to a match go to the store first and reach the row and the hash only
 * when the store accepts them. Dialogs run their own event loop, so handlers that touch a row
 * after one check again that it is still listed.
 */
#include "oae/NOAERecvMsg.h"
#include "ui_NOAERecvMsg.h"

#include "common/AppGlobals.h"
#include "common/BatchReportFiles.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFiles.h"
#include "nControls/ExportFileChoice.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "nControls/NTimedDialog.h"
#include "nControls/WarningBox.h"
#include "oae/NItemOAERecvInfo.h"
#include "oae/OAEOutputs.h"
#include "oae/OAERecvRules.h"
#include "subjects/NEditSubjectPage.h"

#include "subjects/NSelectSubject.h"
#include "subjects/NSubjectMsg.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QResizeEvent>
#include <QSet>

// Rows cached earlier are listed before any device is known. matchedRecords stays empty until
// setConnected sees a serial number that differs from the still empty lastDeviceSN.
NOAERecvMsg::NOAERecvMsg(QWidget *parent) : QFrame(parent), ui(new Ui::NOAERecvMsg)
{
    // setupUi also connects the on_widget_signal slots by name, so renaming a widget or such a
    // slot breaks the connection without a compile error.
    ui->setupUi(this);
    if (AppGlobals::isEnglish()) {
        for (QWidget *b : {ui->btnRemoveMatched, ui->btnPrint, ui->btnExport, ui->btnDelete})
            b->setFixedWidth(105);
    }
    // Both timers fire once per start and share one slot, which tells them apart by sender().
    receiveTimer.setSingleShot(true);
    syncTimer.setSingleShot(true);
    connect(&receiveTimer, &QTimer::timeout, this, &NOAERecvMsg::onTimeoutDisp);
    connect(&syncTimer, &QTimer::timeout, this, &NOAERecvMsg::onTimeoutDisp);

    // The two labels serve as one-pixel rules.
    ui->labelTitleLine->clear();
    ui->labelTableLine->clear();
    ui->labelTitleLine->move(0, 49);
    ui->labelTableLine->move(10, 99);
    // The scroll area starts right below the second line at y 99. resizeEvent counts on these
    // offsets, so the two places must change together.
    ui->scrollArea->move(10, 100);
    ui->labelTimeTitle->hide();
    ui->labelOAECurDT->hide();
    ui->btnSyncTime->hide();
    ui->btnRecv->setEnabled(false);
    loadCachedRecords();
}

// The rows are cleared while ui still exists, because clearItems reaches the list through it.
// Deleting ui frees only the struct of pointers; the widgets are children of this frame and go
// with it.
NOAERecvMsg::~NOAERecvMsg()
{
    clearItems();
    delete ui;
}

void NOAERecvMsg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The tool bar and the title bar keep the widths the page's layout gives
    // them, inside its margins, so their right ends stay in view.
    ui->labelTitleLine->resize(w, 1);
    ui->labelTableLine->resize(w - 20, 1);
    // The area starts at y 100, so a page 600 high gives it 499 and it ends at 599, one pixel
    // above the bottom edge.
    ui->scrollArea->resize(w - 10, h - 101);
    ui->widgetSubject->resize(ui->scrollArea->width() - 10, ui->widgetSubject->height());
}

// Returns a list of its own, so callers may remove rows from the page while they walk through it.
// Widgets of other types in the list are skipped.
QList<NItemOAERecvInfo *> NOAERecvMsg::rows() const
{
    QList<NItemOAERecvInfo *> list;
    for (QWidget *w : ui->widgetSubject->items())
        if (auto *row = qobject_cast<NItemOAERecvInfo *>(w))
            list << row;
    return list;
}

// Accepts null, which is what a QPointer yields once its row is destroyed. A row waiting for its
// deferred deletion is not null yet but has left the list, so both tests are needed.
bool NOAERecvMsg::isListed(NItemOAERecvInfo *item) const
{
    return item && ui->widgetSubject->items().contains(item);
}

// --- Rows ----------------------------------------------------------------

NItemOAERecvInfo *NOAERecvMsg::addRecordItem(const OAEDataInfo &record, bool unmatched)
{
    // The row's buttons only emit signals; the work is done by the slots connected here. The
    // caller still has to set the device serial number and, for an assigned record, the match.
    auto *row = new NItemOAERecvInfo(unmatched, record, ui->widgetSubject);
    connect(row, &NItemOAERecvInfo::signal_itemSelectSubject, this,
            &NOAERecvMsg::onItemSelectSubject);
    connect(row, &NItemOAERecvInfo::signal_itemDisassociate, this,
            &NOAERecvMsg::onItemDisassociate);
    connect(row, &NItemOAERecvInfo::signal_itemDeleteCache, this,
            &NOAERecvMsg::onItemDeleteCache);
    connect(row, &NItemOAERecvInfo::signal_itemPrint, this, &NOAERecvMsg::onItemPrint);
    connect(row, &NItemOAERecvInfo::signal_itemExport, this, &NOAERecvMsg::onItemExport);
    // insert replaces an entry with the same test number, so the index points to the row added
    // last.
    itemIndex.insert(record.testNumber, row);
    ui->widgetSubject->addOAERecvItem(row);
    return row;
}

// Every new row posts layout requests; Qt compares each posted request with
// all pending ones, so thousands of rows built in one go cost quadratic
// time unless the requests are delivered now and then.
void NOAERecvMsg::settleNewRows(int built)
{
    // Callers count from 1: with 120 new rows the requests go out after rows 50 and 100, and the
    // event loop delivers the rest. Naming the event types keeps queued signals and deferred
    // deletions from running in the middle of the caller's loop.
    if (built % 50 == 0)
        for (QEvent::Type type : {QEvent::LayoutRequest, QEvent::PolishRequest})
            QCoreApplication::sendPostedEvents(nullptr, type);
}

// Rows leave the index, the list and (deferred, a handler of theirs may
// still be running) memory together.
void NOAERecvMsg::takeRows(const QList<NItemOAERecvInfo *> &rows)
{
    // This return stands before auto layout is switched off; a return between the two switches
    // would leave it off for good.
    if (rows.isEmpty())
        return;
    ui->widgetSubject->setAutoLayout(false);
    for (NItemOAERecvInfo *row : rows) {
        // The index is searched by row and not by test number, because the number may already lead
        // to a newer row that has to stay. erase returns the next position, so the iterator
        // advances only when nothing was erased.
        for (auto it = itemIndex.begin(); it != itemIndex.end();) {
            if (it.value() == row)
                it = itemIndex.erase(it);
            else
                ++it;
        }
        ui->widgetSubject->removeItem(row);
        row->deleteLater();
    }
    ui->widgetSubject->setAutoLayout(true);
}

// Takes matched rows off the page without touching the store. With all false only rows of the
// current AppGlobals::deviceSN go, so rows of another device and all unmatched rows stay.
void NOAERecvMsg::removeMatchedItems(bool all)
{
    QList<NItemOAERecvInfo *> matched;
    for (NItemOAERecvInfo *row : rows())
        if (row->isMatched() && (all || row->deviceSN() == AppGlobals::deviceSN))
            matched << row;
    takeRows(matched);
}

void NOAERecvMsg::clearItems()
{
    ui->widgetSubject->setAutoLayout(false);
    // The rows are collected before clear() empties the list, as they still have to be deleted
    // afterwards.
    const QList<NItemOAERecvInfo *> list = rows();
    ui->widgetSubject->clear();
    for (NItemOAERecvInfo *row : list)
        row->deleteLater();
    itemIndex.clear();
    ui->widgetSubject->setAutoLayout(true);
}

// Lists the stored unassigned records of the whole device category, not of one device, so each row
// gets the serial number kept with its record.
void NOAERecvMsg::loadCachedRecords()
{
    ui->widgetSubject->setAutoLayout(false);
    QList<CachedOAERecord> cached;
    OAERecordStore::loadCached(AppGlobals::deviceCategory, cached);
    int built = 0;
    for (const CachedOAERecord &c : qAsConst(cached)) {
        NItemOAERecvInfo *row = addRecordItem(c.record, true);
        row->setDeviceSN(c.deviceSN);
        settleNewRows(++built);
    }
    ui->widgetSubject->setAutoLayout(true);
}

// Runs only when the serial number changes. In between, matchRecord, onItemDisassociate and
// unmatchRecord keep the hash in step with the store.
void NOAERecvMsg::loadMatchedRecords()
{
    OAERecordStore::loadMatched(AppGlobals::deviceSN, matchedRecords);
}

// --- Link state and requests ---------------------------------------------

void NOAERecvMsg::setConnected(bool connected)
{
    // Called for a lost link as well as for a new one. A changed serial number swaps the match
    // data, while a reconnect under the same number keeps both rows and matches.
    this->connected = connected;
    ui->labelSN->setText(AppGlobals::deviceSN);
    // Read before endWaits stops the timer; later it could not be told whether a request was cut
    // off and the operator needs the notice.
    const bool receiving = receiveTimer.isActive();
    if (AppGlobals::deviceSN != lastDeviceSN) {
        // A wait of the former device ends: its answer can no longer come.
        endWaits();
        receiveDeviceSN.clear();
        // AppGlobals already holds the new serial number here, so this removes matched rows of the
        // device now connected, not those of the former one. They come back with its next answer.
        removeMatchedItems(false);
        loadMatchedRecords();
        lastDeviceSN = AppGlobals::deviceSN;
    }
    if (!connected) {
        // The link reopens with nothing of the old line: no answer can come.
        endWaits();
        receiveDeviceSN.clear();
        if (receiving)
            showNotice(tr("设备已断开，未接收到数据"));
    }
    // A repeated call with true during a running wait must not enable a second request.
    ui->btnRecv->setEnabled(connected && !receiveTimer.isActive());
    for (QWidget *w : {static_cast<QWidget *>(ui->labelTimeTitle),
                       static_cast<QWidget *>(ui->labelOAECurDT),
                       static_cast<QWidget *>(ui->btnSyncTime)})
        w->setVisible(connected);
}

// The values apply from the next start of each timer; a wait already running keeps its old length.
void NOAERecvMsg::setWaitTimes(int receiveMs, int syncMs)
{
    receiveTimeoutMs = receiveMs;
    syncTimeoutMs = syncMs;
}

// Leaves btnRecv and receiveDeviceSN alone. setConnected, its caller, sets both itself, so a new
// caller has to do the same.
void NOAERecvMsg::endWaits()
{
    receiveTimer.stop();
    syncTimer.stop();
    pendingSyncTime.clear();
    ui->btnSyncTime->setEnabled(true);
}

void NOAERecvMsg::on_btnRecv_clicked()
{
    // Notes which device was asked, so that onOAEReturnInfo can tell whether an answer still
    // belongs to it. A timeout does not clear this, which is how a late answer is still accepted.
    receiveDeviceSN = AppGlobals::deviceSN;
    emit signal_OAERecv();
    ui->btnRecv->setEnabled(false);
    receiveTimer.start(receiveTimeoutMs);
}

void NOAERecvMsg::onTimeoutDisp()
{
    // Anything but the sync timer counts as the end of the receive wait, including a direct call,
    // where sender() is null.
    if (sender() == &syncTimer) {
        pendingSyncTime.clear();
        ui->btnSyncTime->setEnabled(true);
        showNotice(tr("同步超时"));
    } else {
        // The button comes back only while the link is up, so the request can be repeated.
        ui->btnRecv->setEnabled(connected);
        showNotice(tr("接收超时"));
    }
}

void NOAERecvMsg::onOAEReturnInfo(bool isSucceed, QList<OAEDataInfo> dataInfoList,
                                  QString errStr)
{
    // The answer to the last request, also after its wait ended: the
    // screener had the records and they are stored. Only a device replaced
    // (or a line reopened) meanwhile makes an answer belong to no request.
    if (receiveDeviceSN.isEmpty() || receiveDeviceSN != AppGlobals::deviceSN)
        return;
    // The copy outlives the member, which is cleared at once so that a second answer to the same
    // request is ignored.
    const QString deviceSN = receiveDeviceSN;
    receiveDeviceSN.clear();
    // Must be read before the timer stops. It decides only about the completion notice; a failure
    // or an empty answer is reported even when late.
    const bool inTime = receiveTimer.isActive();
    receiveTimer.stop();
    ui->btnRecv->setEnabled(connected);
    if (!isSucceed) {
        showNotice(errStr.isEmpty() ? tr("接收失败") : tr("接收失败：%1").arg(errStr));
        return;
    }
    if (dataInfoList.isEmpty()) {
        showNotice(tr("设备无数据"));
        return;
    }
    handleRecords(dataInfoList, deviceSN, inTime);
}

// Works in three steps: sort the records into refused, known and new, store the new ones in one
// call, then build rows for those stored or already matched.
void NOAERecvMsg::handleRecords(const QList<OAEDataInfo> &records, const QString &deviceSN,
                                bool announce)
{
    ui->widgetSubject->setAutoLayout(false);
    // Without this, matched rows of the device would count as known below and be skipped. Removed
    // first, they are built again from the answer with their current match; a matched record
    // absent from the answer drops off the list.
    removeMatchedItems(false);

    // New records are stored first; only what is stored (or already
    // assigned) is listed, so every listed row has its own stored record.
    QStringList refused;
    QList<OAEDataInfo> toStore;
    QList<int> storeSlot; // per listed record: its place in toStore, -1 when matched
    QList<const OAEDataInfo *> listed;
    QSet<QString> seen;
    for (const OAEDataInfo &record : records) {
        // Refused records are neither stored nor listed. They are named in the final warning by
        // record id, or by test number when the id is empty.
        if (!isReceivableRecord(record)) {
            refused << (record.recordId.isEmpty() ? record.testNumber : record.recordId);
            continue;
        }
        const NItemOAERecvInfo *known = itemIndex.value(record.testNumber);
        // The line break keeps the two parts apart: numbers 1 and 12 with ids 23 and 3 would both
        // give 123 without it. seen catches repeats within one answer, because itemIndex learns of
        // the new rows only in the last loop.
        const QString key = record.testNumber + QLatin1Char('\n') + record.recordId;
        if ((known && known->recordId() == record.recordId) || seen.contains(key))
            continue;
        seen.insert(key);
        // Points into records, so that list must stay unchanged until the rows are built.
        listed << &record;
        // A number with a match entry is already assigned, so it is listed but not stored again.
        if (matchedRecords.contains(record.testNumber)) {
            storeSlot << -1;
        } else {
            storeSlot << toStore.size();
            toStore << record;
        }
    }
    const OAERecordStore::StoreOutcome outcome =
        OAERecordStore::storeRecords(toStore, deviceSN, AppGlobals::deviceCategory);
    // Example: A and C are new and B is matched, so toStore holds A and C and storeSlot holds 0,
    // -1, 1. If only A could be stored, A and B get rows and C is skipped.
    for (int k = 0; k < listed.size(); ++k) {
        const int slot = storeSlot.at(k);
        // value() yields false for a slot without a result, so such a record counts as not stored.
        if (slot >= 0 && !outcome.isStored.value(slot))
            continue;
        NItemOAERecvInfo *row = addRecordItem(*listed.at(k), slot >= 0);
        row->setDeviceSN(deviceSN);
        settleNewRows(k + 1);
        if (slot < 0)
            showMatch(row, matchedRecords.value(listed.at(k)->testNumber));
    }
    ui->widgetSubject->setAutoLayout(true);
    // A late answer comes after "接收超时": its rows simply appear.
    if (announce)
        showNotice(tr("接收完成"));
    // Comes last because it may open a dialog, by which time the rows stand and auto layout is on
    // again.
    reportUnstored(refused, outcome);
}

// Shows the row as matched only when the entry names a subject whose name can be read and is not
// empty. Otherwise the row appears as unmatched, while the entry in matchedRecords stays.
void NOAERecvMsg::showMatch(NItemOAERecvInfo *row, const OAEMatchEntry &entry)
{
    QString name;
    if (!entry.subjectId.isEmpty() && OAERecordStore::subjectName(entry.subjectId, name) &&
        !name.isEmpty())
        row->setMatch(true, storedSubject(entry.subjectId), entry.testDoctor,
                      entry.testDoctorName);
    else
        row->setMatch(false, SubjectInfo(), QString(), QString());
}

// Puts the three kinds of rejected records into one warning, one line per kind, and shows nothing
// when all are empty.
void NOAERecvMsg::reportUnstored(const QStringList &refused,
                                 const OAERecordStore::StoreOutcome &outcome)
{
    QStringList lines;
    if (!refused.isEmpty())
        lines << tr("记录时间无效，未接收的记录：") + refused.join(QStringLiteral(", "));
    if (!outcome.duplicates.isEmpty())
        lines << tr("测试编号已存在，未保存的记录：") +
                     outcome.duplicates.join(QStringLiteral(", "));
    if (!outcome.failed.isEmpty())
        lines << tr("保存失败的记录：") + outcome.failed.join(QStringLiteral(", "));
    if (!lines.isEmpty())
        showWarning(tr("警告"), lines.join(QLatin1Char('\n')));
}

// --- Matching, unmatching, deletion --------------------------------------

bool NOAERecvMsg::matchRecord(NItemOAERecvInfo *item, const QString &subjectId)
{
    // Writes the assignment or its removal to the store and returns true only when that is done.
    // UnassignedId as the subject means removal. The row itself is left to the caller.
    const QString tn = item->testNumber();
    OAERecordStore::MatchResult result;
    QString doctor;
    QString doctorName;
    if (subjectId != OAERecordStore::UnassignedId) {
        doctor = AppGlobals::loginName;
        doctorName = AppGlobals::users.value(doctor);
        result = OAERecordStore::assign(tn, subjectId, doctor, doctorName);
    } else {
        // Hands over the subject the row shows, so the store is asked to undo that match and not
        // merely whatever match the record has now.
        result = OAERecordStore::unassign(tn, item->subjectInfo().subjectId);
    }
    switch (result) {
    case OAERecordStore::MatchResult::Done:
        // Only an assignment updates matchedRecords here; after a removal the caller deletes the
        // entry.
        if (subjectId != OAERecordStore::UnassignedId)
            matchedRecords.insert(tn, {subjectId, doctor, doctorName});
        return true;
    case OAERecordStore::MatchResult::SubjectGone:
        showWarning(tr("警告"), tr("受试者已被删除，记录未匹配。"));
        return false;
    case OAERecordStore::MatchResult::RecordGone:
        showWarning(tr("警告"), tr("记录已被删除或已被更改，操作未完成。"));
        return false;
    case OAERecordStore::MatchResult::Failed:
        break; // the database error box has been shown
    }
    return false;
}

void NOAERecvMsg::refreshSubjectPages(const QString &subjectId)
{
    if (AppGlobals::subjectMsg)
        AppGlobals::subjectMsg->refreshSubject(subjectId);
}

// The subject page answers when it exists; otherwise the subject is read from the store.
SubjectInfo NOAERecvMsg::storedSubject(const QString &subjectId) const
{
    if (AppGlobals::subjectMsg)
        return AppGlobals::subjectMsg->subjectInfo(subjectId);
    return OAERecordStore::loadSubject(subjectId);
}

void NOAERecvMsg::onItemSelectSubject(NItemOAERecvInfo *item)
{
    // The row may be destroyed while the chooser is open. QPointer then turns null, where the
    // plain pointer would dangle.
    QPointer<NItemOAERecvInfo> row(item);
    SubjectInfo subject;
    if (!chooseSubject(item->deviceSN(), subject))
        return;
    // A reply may have removed the row while the chooser was open.
    if (!isListed(row)) {
        showWarning(tr("警告"), tr("记录已不在列表中，未匹配。"));
        return;
    }
    if (!matchRecord(row, subject.subjectId))
        return;
    // Reached only after the store accepted the match, so the row never shows an assignment that
    // was refused.
    row->setMatch(true, subject, AppGlobals::loginName,
                  AppGlobals::users.value(AppGlobals::loginName));
    refreshSubjectPages(subject.subjectId);
}

void NOAERecvMsg::onItemDisassociate(NItemOAERecvInfo *item)
{
    QPointer<NItemOAERecvInfo> row(item);
    const OAEMatchEntry entry = matchedRecords.value(item->testNumber());
    if (!confirmUnmatch(item->subjectInfo(), entry.testDoctorName,
                        oaeDeviceName(item->deviceSN())))
        return;
    // Besides a vanished row this catches one that lost its match while the dialog was open, for
    // instance because its subject was deleted.
    if (!isListed(row) || !row->isMatched()) {
        showWarning(tr("警告"), tr("记录已不在列表中，未取消匹配。"));
        return;
    }
    // Copied now, because setMatch below replaces the row's subject and the former subject's pages
    // still have to be refreshed.
    const QString former = row->subjectInfo().subjectId;
    if (!matchRecord(row, OAERecordStore::UnassignedId))
        return;
    refreshSubjectPages(former);
    row->setMatch(false, SubjectInfo(), QString(), QString());
    // From here on handleRecords treats the number as unassigned.
    matchedRecords.remove(row->testNumber());
}

// The store goes first: when it refuses, the row stays listed and still stands for a stored
// record.
bool NOAERecvMsg::deleteCachedRow(NItemOAERecvInfo *item)
{
    if (!OAERecordStore::deleteCached(item->testNumber()))
        return false;
    takeRows({item});
    return true;
}

void NOAERecvMsg::onItemDeleteCache(NItemOAERecvInfo *item)
{
    // Matched records are not deleted from this page, and a row already taken off the list may
    // still have a signal under way.
    if (!isListed(item) || item->isMatched())
        return;
    if (!deleteCachedRow(item))
        showWarning(tr("警告"), tr("记录未能删除：") + item->testNumber());
}

void NOAERecvMsg::on_btnDelete_clicked()
{
    int m = 0;
    // Guarded pointers, because the question below keeps the event loop running and rows can be
    // destroyed before the answer.
    QList<QPointer<NItemOAERecvInfo>> chosen;
    for (NItemOAERecvInfo *row : rows()) {
        // m counts every matched row, ticked or not. With three matched rows and two ticked
        // unmatched ones the question gets 2 and 3.
        if (row->isMatched())
            ++m;
        else if (row->isChecked())
            chosen << row;
    }
    if (chosen.isEmpty()) {
        if (m > 0)
            showWarning(tr("警告"), tr("已匹配记录无法被删除"));
        return;
    }
    if (!askQuestion(tr("删除缓存记录"), oaeDeleteQuestion(AppGlobals::language, chosen.size(), m),
                     tr("删除")))
        return;
    QStringList notDeleted;
    for (const QPointer<NItemOAERecvInfo> &row : qAsConst(chosen)) {
        // Rows a reply removed meanwhile, or matched meanwhile, are left alone.
        if (!isListed(row) || row->isMatched())
            continue;
        if (!deleteCachedRow(row))
            notDeleted << row->testNumber();
    }
    if (notDeleted.isEmpty())
        showNotice(tr("删除成功"));
    else
        showWarning(tr("警告"), tr("以下记录未能删除：") + notDeleted.join(QStringLiteral(", ")));
}

// Clears matched rows of every device from the view; their records and matches stay stored.
void NOAERecvMsg::on_btnRemoveMatched_clicked()
{
    removeMatchedItems(true);
}

void NOAERecvMsg::on_checkAll_clicked(bool checked)
{
    for (NItemOAERecvInfo *row : rows())
        row->setChecked(checked);
}

// Follows a deletion reported from elsewhere, so it writes nothing to the store. The entry goes
// even when the record has no row at the moment.
void NOAERecvMsg::unmatchRecord(const QString &testNumber)
{
    matchedRecords.remove(testNumber);
    NItemOAERecvInfo *row = itemIndex.value(testNumber);
    if (row && row->isMatched())
        row->setMatch(false, SubjectInfo(), QString(), QString());
}

// Only category C concerns this page; a deleted test of another category must not unmatch a row
// that happens to share its number.
void NOAERecvMsg::onSubjectTestDeleted(char devCategroy, QString subjectId, QString testNumber)
{
    Q_UNUSED(subjectId)
    if (devCategroy == 'C')
        unmatchRecord(testNumber);
}

void NOAERecvMsg::onSubjectsDeleted(QStringList idList)
{
    // The numbers are collected first, because unmatchRecord removes entries from the hash this
    // loop walks through and would invalidate its iterator.
    QStringList numbers;
    for (auto it = matchedRecords.cbegin(); it != matchedRecords.cend(); ++it)
        if (idList.contains(it.value().subjectId))
            numbers << it.key();
    for (const QString &n : qAsConst(numbers))
        unmatchRecord(n);
}

// matchedRecords needs no change, as it holds only the subject's id and the doctor.
void NOAERecvMsg::onSubjectModified(SubjectInfo sInfo)
{
    for (NItemOAERecvInfo *row : rows())
        if (row->isMatched() && row->subjectInfo().subjectId == sInfo.subjectId)
            row->updateSubject(sInfo);
}

// --- Screener clock ------------------------------------------------------

void NOAERecvMsg::onOAETimeUpdate(QString dt)
{
    // An empty value takes the red colour back once the clock is right again.
    setStyleProperty(ui->labelOAECurDT, "Text",
                     oaeClockIsOff(dt, AppGlobals::currentDate) ? QStringLiteral("red")
                                                                : QString());
    // isHidden asks only whether the label itself was hidden. isVisible would also be false
    // whenever the page is not on screen.
    if (ui->labelTimeTitle->isHidden()) {
        ui->labelTimeTitle->show();
        ui->labelOAECurDT->show();
        ui->btnSyncTime->show();
    }
    ui->labelOAECurDT->setText(oaeClockDisplayText(dt));
    // The screener confirms the setting by reporting exactly the text that was sent; any other
    // time only updates the label and leaves the wait running.
    if (syncTimer.isActive() && dt == pendingSyncTime) {
        syncTimer.stop();
        pendingSyncTime.clear();
        ui->btnSyncTime->setEnabled(true);
        showNotice(tr("时间同步完成"));
    }
}

void NOAERecvMsg::onOAESyncTimeFailed(QString reason)
{
    // A refusal that arrives after the wait ended is dropped, since its timeout or success has
    // already been shown.
    if (!syncTimer.isActive())
        return;
    syncTimer.stop();
    pendingSyncTime.clear();
    ui->btnSyncTime->setEnabled(true);
    showWarning(tr("警告"), reason);
}

void NOAERecvMsg::on_btnSyncTime_clicked()
{
    const QString device = AppGlobals::deviceSN;
    QString clock;
    if (!askSyncTime(ui->labelOAECurDT->text(), clock))
        return;
    // The device changed while the dialog was open: nothing is sent.
    if (AppGlobals::deviceSN != device || !connected)
        return;
    // The wait starts first: a link that refuses the setting answers at once.
    pendingSyncTime = clock;
    syncTimer.start(syncTimeoutMs);
    ui->btnSyncTime->setEnabled(false);
    emit signal_OAESyncTime(pendingSyncTime);
}

// --- Outputs ---------------------------------------------------------------

SubjectInfo NOAERecvMsg::outputSubject(const NItemOAERecvInfo *item) const
{
    // An unmatched record can be printed and exported too; its subject is made from the device
    // serial number and the record id.
    if (item->isMatched())
        return item->subjectInfo();
    return unmatchedRecordSubject(item->deviceSN(), item->recordId());
}

TestInfo NOAERecvMsg::outputTest(const NItemOAERecvInfo *item) const
{
    // An unmatched row gets an empty entry, so its report names no doctor.
    const OAEMatchEntry entry = item->isMatched() ? matchedRecords.value(item->testNumber())
                                                  : OAEMatchEntry();
    return oaeOutputTest(item->record(), item->deviceSN(), entry.testDoctor,
                         entry.testDoctorName);
}

// Gives the name without a suffix, which reportFilePath adds for a single export and
// writeBatchReports receives separately. Only the candidate that fits the row's state is worked
// out; the other is passed empty.
QString NOAERecvMsg::reportFileName(const NItemOAERecvInfo *item) const
{
    const SubjectInfo subject = outputSubject(item);
    const TestInfo test = outputTest(item);
    const bool matched = item->isMatched();
    return oaeReportFileName(matched,
                             matched ? oaeOutputs()->reportFileName(subject, test) : QString(),
                             subject.remark,
                             matched ? QString() : oaeOutputs()->testFileName(test));
}

QString NOAERecvMsg::reportFilePath(const NItemOAERecvInfo *item) const
{
    return QDir(AppGlobals::lastExportDir)
        .filePath(reportFileName(item) + filterSuffix(AppGlobals::lastExportType));
}

// Rows without a tested section are left out without a message.
void NOAERecvMsg::outputRecords(bool print, const QList<NItemOAERecvInfo *> &items)
{
    QList<NItemOAERecvInfo *> tested;
    for (NItemOAERecvInfo *item : items) {
        if (item->hasTestedSection())
            tested << item;
    }
    print ? printRecords(tested) : exportRecords(tested);
}

void NOAERecvMsg::printRecords(const QList<NItemOAERecvInfo *> &items)
{
    for (NItemOAERecvInfo *item : items)
        oaeOutputs()->addPrintTask(outputSubject(item), outputTest(item));
}

// names and numbers run parallel to items, and write finds its record by the same index, so each
// list needs exactly one entry per item in the same order.
void NOAERecvMsg::exportRecords(const QList<NItemOAERecvInfo *> &items)
{
    QStringList names;
    QStringList numbers;
    for (NItemOAERecvInfo *item : items) {
        names << reportFileName(item);
        numbers << item->testNumber();
    }
    const auto write = [&](int i, const QString &path, QString *problem) {
        return oaeOutputs()->saveReportFile(outputSubject(items.at(i)), outputTest(items.at(i)),
                                            path, problem);
    };
    QStringList unwritten;
    writeBatchReports(AppGlobals::lastExportDir, filterSuffix(AppGlobals::lastExportType), names,
                      numbers, [this](const QStringList &paths) { return askReplaceFiles(paths); },
                      write, unwritten);
    if (!unwritten.isEmpty())
        showWarning(tr("导出报告"), unwrittenReportsText(unwritten));
}

// Takes ticked rows whether matched or not; with none ticked nothing happens.
void NOAERecvMsg::outputCheckedRecords(bool print)
{
    QList<NItemOAERecvInfo *> checked;
    for (NItemOAERecvInfo *row : rows())
        if (row->isChecked())
            checked << row;
    if (!checked.isEmpty())
        outputRecords(print, checked);
}

void NOAERecvMsg::on_btnPrint_clicked()
{
    outputCheckedRecords(true);
}

void NOAERecvMsg::onItemPrint(NItemOAERecvInfo *item)
{
    outputRecords(true, {item});
}

void NOAERecvMsg::on_btnExport_clicked()
{
    QString folder = askExportFolder();
    if (folder.isEmpty())
        return;
    // The folder is not passed on: exportRecords takes directory and type from AppGlobals, so it
    // has to be saved first. It stays saved when the options dialog is then cancelled.
    saveLastExport(folder, AppGlobals::lastExportType);
    if (!askBatchExportOptions())
        return;
    outputCheckedRecords(false);
}

void NOAERecvMsg::onItemExport(NItemOAERecvInfo *item)
{
    // Subject and test are copied before the file dialog opens and the row is not used after it,
    // so the report shows the record as it was at the click.
    const SubjectInfo subject = outputSubject(item);
    const TestInfo test = outputTest(item);
    QString filter = AppGlobals::lastExportType;
    const QString proposed =
        proposedExportFile(reportFilePath(item), filter, AppGlobals::exportFilters);
    const QString path =
        confirmedExportFile(askExportFile(proposed, filter), filter, AppGlobals::exportFilters);
    if (path.isEmpty())
        return;
    // Keeps the part before the last slash: /out/a.pdf gives /out.
    QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    saveLastExport(folder, filter);
    QString problem;
    if (!oaeOutputs()->saveReportFile(subject, test, path, &problem))
        showWarning(tr("导出报告"), problem);
}

// --- The operator's side -----------------------------------------------------

void NOAERecvMsg::showNotice(const QString &text)
{
    NTimedDialog(text, 1);
}

void NOAERecvMsg::showWarning(const QString &title, const QString &text)
{
    showWarningBox(title, text);
}

bool NOAERecvMsg::askQuestion(const QString &title, const QString &text,
                              const QString &confirmText)
{
    NDialog dialog;
    // Declared after dialog and therefore destroyed before it, which takes the box out of its
    // parent's children before the dialog deletes those.
    NMessageBox box(&dialog, NMessageBox::Question, text);
    box.setQuestionButtonTexts(confirmText, QString());
    dialog.setContent(&box, title, false, false);
    return dialog.exec() == 1;
}

bool NOAERecvMsg::chooseSubject(const QString &deviceSN, SubjectInfo &chosen)
{
    NDialog dialog;
    // Belongs to dialog, which deletes it at the end of this function, so the selection has to be
    // read before returning.
    auto *chooser = new NSelectSubject(&dialog);
    chooser->setTestDeviceSN(deviceSN);
    dialog.setContent(chooser, tr("选择受试者"), false, true);
    if (dialog.exec() != 1)
        return false;
    chosen = chooser->selectedSubject();
    // Accepting the dialog without a selected subject counts as a cancel.
    return !chosen.subjectId.isEmpty();
}

bool NOAERecvMsg::confirmUnmatch(const SubjectInfo &subject, const QString &doctorName,
                                 const QString &deviceName)
{
    NDialog dialog;
    auto *page = new NEditSubjectPage(&dialog, false);
    page->setViewMode(subject, doctorName, deviceName);
    dialog.setContent(page, tr("删除受试者匹配"), false, false);
    return dialog.exec() == 1;
}

bool NOAERecvMsg::askSyncTime(const QString &deviceTime, QString &clock)
{
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::SyncTime, deviceTime);
    dialog.setContent(&box, tr("修改设备时间"), false, false);
    // On a cancel clock stays untouched and the caller sends nothing.
    if (dialog.exec() != 1)
        return false;
    // MM is the month and mm the minute, and hh runs from 00 to 23 without an AM/PM mark, so five
    // past nine in the evening ends in 2105.
    clock = box.syncDateTime().toString(QStringLiteral("yyyyMMddhhmm"));
    return true;
}

bool NOAERecvMsg::askReplaceFiles(const QStringList &paths)
{
    return confirmReplacingFiles(paths);
}

// A cancelled dialog returns an empty string, on which the export stops.
QString NOAERecvMsg::askExportFolder()
{
    return QFileDialog::getExistingDirectory(this, tr("选择导出目录"), AppGlobals::lastExportDir,
                                             QFileDialog::ShowDirsOnly |
                                                 QFileDialog::DontResolveSymlinks);
}

bool NOAERecvMsg::askBatchExportOptions()
{
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::BatchExport, QString());
    dialog.setContent(&box, tr("导出选项"), false, false);
    return dialog.exec() == 1;
}

QString NOAERecvMsg::askExportFile(const QString &proposedPath, QString &filter)
{
    // Qt expects the filters in one string separated by two semicolons and writes the chosen one
    // back through the last argument. A cancel returns an empty path.
    return QFileDialog::getSaveFileName(this, tr("导出报告"), proposedPath,
                                        AppGlobals::exportFilters.join(QStringLiteral(";;")),
                                        &filter);
}
