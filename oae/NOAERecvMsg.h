#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "device/OAEDataInfo.h"
#include "oae/OAERecordStore.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QTimer>

class NItemOAERecvInfo;

namespace Ui {
class NOAERecvMsg;
}

// The page of a connected OAE screener: it fetches the screener's records,
// stores every new one at once as unassigned, lists them (also those stored
// before a restart), matches them to subjects, deletes cached ones, prints
// and exports them and shows and sets the screener clock.
//
// Each wait (records, clock) has its own timer, stopped by its reply. A
// record list that comes after its wait ended is still taken, quietly,
// unless the device was replaced or the line closed meanwhile. The operator's answers
// come from the protected ask* and show* functions, one dialog each.
class NOAERecvMsg : public QFrame {
    Q_OBJECT

public:
    explicit NOAERecvMsg(QWidget *parent = nullptr);
    ~NOAERecvMsg() override;

    Q_INVOKABLE void setConnected(bool connected);
    Q_INVOKABLE void onSubjectsDeleted(QStringList idList);
    Q_INVOKABLE void onSubjectTestDeleted(char devCategroy, QString subjectId, QString testNumber);
    Q_INVOKABLE void onSubjectModified(SubjectInfo sInfo);

    // For the page's tests and the main window's probe.
    QList<NItemOAERecvInfo *> rows() const;
    NItemOAERecvInfo *rowOf(const QString &testNumber) const { return itemIndex.value(testNumber); }
    bool isReceiving() const { return receiveTimer.isActive(); }
    bool isSyncing() const { return syncTimer.isActive(); }
    const QHash<QString, OAEMatchEntry> &matchedIndex() const { return matchedRecords; }

    // How long the screener has to answer a record request and a clock
    // setting; tests shorten them.
    void setWaitTimes(int receiveMs, int syncMs);

signals:
    void signal_OAERecv();
    void signal_OAESyncTime(QString dt);

public slots:
    void onTimeoutDisp();
    void onItemSelectSubject(NItemOAERecvInfo *item);
    void onItemDisassociate(NItemOAERecvInfo *item);
    void onItemDeleteCache(NItemOAERecvInfo *item);
    void onItemPrint(NItemOAERecvInfo *item);
    void onItemExport(NItemOAERecvInfo *item);
    // errStr: why a failed reply failed, when the link said.
    void onOAEReturnInfo(bool isSucceed, QList<OAEDataInfo> dataInfoList,
                         QString errStr = QString());
    void onOAETimeUpdate(QString dt);
    // The link refused or could not send the clock setting.
    void onOAESyncTimeFailed(QString reason);

    void on_btnRecv_clicked();
    void on_btnSyncTime_clicked();
    void on_btnPrint_clicked();
    void on_btnExport_clicked();
    void on_checkAll_clicked(bool checked);
    void on_btnRemoveMatched_clicked();
    void on_btnDelete_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

    // The operator's side; tests answer in place of the dialogs.
    virtual void showNotice(const QString &text);
    virtual void showWarning(const QString &title, const QString &text);
    virtual bool askQuestion(const QString &title, const QString &text,
                             const QString &confirmText);
    virtual bool chooseSubject(const QString &deviceSN, SubjectInfo &chosen);
    virtual bool confirmUnmatch(const SubjectInfo &subject, const QString &doctorName,
                                const QString &deviceName);
    // clock: the chosen device time as "yyyyMMddhhmm".
    virtual bool askSyncTime(const QString &deviceTime, QString &clock);
    virtual QString askExportFolder();
    virtual bool askBatchExportOptions();
    // True replaces the files of a batch export that are there already.
    virtual bool askReplaceFiles(const QStringList &paths);
    // filter: in the last export type, out the one chosen.
    virtual QString askExportFile(const QString &proposedPath, QString &filter);

private:
    NItemOAERecvInfo *addRecordItem(const OAEDataInfo &record, bool unmatched);
    void settleNewRows(int built);
    void removeMatchedItems(bool all);
    void takeRows(const QList<NItemOAERecvInfo *> &rows);
    void loadCachedRecords();
    void loadMatchedRecords();
    void clearItems();
    void handleRecords(const QList<OAEDataInfo> &records, const QString &deviceSN,
                       bool announce);
    void showMatch(NItemOAERecvInfo *row, const OAEMatchEntry &entry);
    void reportUnstored(const QStringList &refused, const OAERecordStore::StoreOutcome &outcome);
    bool matchRecord(NItemOAERecvInfo *item, const QString &subjectId);
    void unmatchRecord(const QString &testNumber);
    bool deleteCachedRow(NItemOAERecvInfo *item);
    bool isListed(NItemOAERecvInfo *item) const;
    void endWaits();
    void refreshSubjectPages(const QString &subjectId);
    SubjectInfo storedSubject(const QString &subjectId) const;
    void outputRecords(bool print, const QList<NItemOAERecvInfo *> &items);
    void outputCheckedRecords(bool print);
    SubjectInfo outputSubject(const NItemOAERecvInfo *item) const;
    TestInfo outputTest(const NItemOAERecvInfo *item) const;
    QString reportFileName(const NItemOAERecvInfo *item) const;
    QString reportFilePath(const NItemOAERecvInfo *item) const;
    void printRecords(const QList<NItemOAERecvInfo *> &items);
    void exportRecords(const QList<NItemOAERecvInfo *> &items);

    Ui::NOAERecvMsg *ui;
    QString lastDeviceSN;
    QHash<QString, OAEMatchEntry> matchedRecords;
    QHash<QString, NItemOAERecvInfo *> itemIndex;
    QString pendingSyncTime;
    // The serial number the last record request went to; empty once it was
    // answered or can no longer be.
    QString receiveDeviceSN;
    QTimer receiveTimer;
    QTimer syncTimer;
    bool connected = false;
    int receiveTimeoutMs = 10000;
    int syncTimeoutMs = 20000;
};
