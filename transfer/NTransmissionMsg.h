#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "transfer/PrintCfg.h"
#include "transfer/ReportUploadCfg.h"
#include "transfer/UploadTaskToken.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QMap>

#include <functional>

class NDBCommunicate;
class NFTPCommunicate;
class NHL7Communicate;
class NItemUploadTask;
class NPrinterCommunicate;
class NSubjectMsg;
class PrintQueue;
class QThread;
class SubjectLookupQueue;
struct TransferSettings;
class UploadQueue;

namespace Ui {
class NTransmissionMsg;
}

// The transfer page: upload tasks of stored tests with a row per task, the
// print queue and the subject look-ups at the hospital system. It decides
// from the settings which channels exist, runs one worker per channel and
// one for the printer each in a thread of its own, and meets them only
// through queued signals. The queues themselves are widget-free; the page
// mirrors them onto its rows and the main window.
class NTransmissionMsg : public QFrame {
    Q_OBJECT
public:
    // Without workers the page decides its channels and keeps its queues
    // but starts no thread; the queues are then driven by hand (previews,
    // tests).
    enum WorkerMode { RunWorkers, NoWorkers };

    explicit NTransmissionMsg(QWidget *parent = nullptr, WorkerMode mode = RunWorkers);
    ~NTransmissionMsg() override;

    // Upload tasks.
    void addUploadTask(const SubjectInfo &subject, const TestInfo &test);
    bool isHL7Enabled() const { return hl7Enabled; }
    bool isFTPEnabled() const { return ftpEnabled; }
    bool isDBEnabled() const { return dbEnabled; }
    // A report kind writes its files into a local folder: no worker, but
    // rows in the task list all the same.
    bool isLocalFolderUsed() const { return localFolderUsed; }
    // Server addresses for the main window's channel labels.
    QString hl7ToolTip() const { return hl7Tip; }
    QString ftpToolTip() const { return ftpTip; }
    QString dbToolTip() const { return dbTip; }

    // Upload settings in use.
    void uploadCfgText(char category, int reportIndex, QString &channelText,
                       QString &fileText) const;
    bool hasUploadChannel(char category, int reportIndex) const;
    QString reportFileName(const SubjectInfo &subject, const TestInfo &test) const;
    QString testFileName(const TestInfo &test) const;

    // Printing.
    void addPrintTask(const SubjectInfo &subject, const TestInfo &test);
    void setPrintRunning(bool run);
    void cancelPrint();
    void loadPrintCfg(char category);
    void reloadPrintCfg(char category) { loadPrintCfg(category); }
    PrintCfg printCfg(char category) const { return printCfgs.value(category); }

    // Subject look-ups.
    void getAClientSubject(const QString &subjectNum, QObject *sendFrame);
    void batchGetClientSubject();
    // Takes the subject page's look-ups and batch fetches, wires its
    // remote-subject signals to the database worker and shows it the
    // buttons of the subject source.
    void connectSubjectPage(NSubjectMsg *subjectPage);

    // Where notices go; by default a timed notice (NTimedDialog).
    void setNoticePresenter(const std::function<void(const QString &)> &presenter);

    UploadQueue *uploadQueue() const { return uploads; }
    PrintQueue *printQueue() const { return prints; }
    SubjectLookupQueue *lookupQueue() const { return lookups; }
    NItemUploadTask *taskRow(int taskId) const { return rows.value(taskId); }

signals:
    void signal_totalTaskChanged(int taskCount, int finishCount);
    void signal_printRangeChanged(int rangeMax);
    void signal_printValueChanged(int value);
    void signal_batchGetClientErr(QString err);
    // The channels' connection states, for the main window's title bar.
    void signal_HL7ConnectState(bool connected);
    void signal_FTPConnectState(bool connected);
    void signal_DBConnectState(bool connected);

    // To the workers.
    void signal_threadStart();
    void signal_threadStop();
    void signal_connectToServer();
    void signal_uploadReportWithHL7(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                                    QString additionData, NItemUploadTask *item,
                                    QString controlId);
    void signal_uploadReportWithdFTP(QByteArray data, QString path, NItemUploadTask *item);
    void signal_uploadReportWithDB(QString tableName, QStringList fildList, QStringList valueList,
                                   NItemUploadTask *item);
    void signal_printReport(QImage reportImage, QString name, int sizeId, double left, double top,
                            double right, double bottm);
    void signal_getSubjectInfoFromHL7(QString number);
    void signal_cancelSubjectInfoFromHL7(QString number);
    void signal_getSubjectInfoFromDB(QString number);
    void signal_batchGetClientSubject();

public slots:
    void onHL7ConnectState(bool ok);
    void onFTPConnectState(bool ok);
    void onDBConnectState(bool ok);
    void onHL7UploadFinish(bool ok, NItemUploadTask *task, QString err);
    void onFTPUploadFinish(bool ok, NItemUploadTask *task, QString err);
    void onDBUploadFinish(bool ok, NItemUploadTask *task, QString err);
    void onPrintReportFinish(bool ok, QString err);
    void onSubjectInfoReturn(bool ok, SubjectInfo subject, QString err);
    void onDBSubjectReturn(bool ok, QStringList row, QString err);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_btnRetryAll_clicked();
    void on_btnCancelAll_clicked();
    void on_btnClearAll_clicked();

private:
    void setupQueues();
    void setupChannels(WorkerMode mode);
    void loadUploadCfgs(char category);
    void setupHL7(const TransferSettings &settings);
    void setupFTP(const TransferSettings &settings);
    void setupDB(const TransferSettings &settings);
    void setupPrinter();
    QThread *startWorker(QObject *worker);
    void stopThreads();

    void onTaskAdded(int taskId);
    void onLineChanged(int taskId, int line, int state, const QString &error);
    void onTaskFinished(int taskId);
    void onTaskRemoved(int taskId);
    void onCountsChanged(int processingCount, int finishedCount);
    void onPrintPage(const SubjectInfo &subject, const TestInfo &test);
    void showNotice(const QString &text);
    const ReportUploadCfg *cfgOf(char category, int reportIndex) const;

    Ui::NTransmissionMsg *ui;
    UploadQueue *uploads = nullptr;
    PrintQueue *prints = nullptr;
    SubjectLookupQueue *lookups = nullptr;

    // Read once at start; rows point at these records, so none is replaced.
    QMap<QString, ReportUploadCfg> uploadCfgs;
    QHash<char, PrintCfg> printCfgs;
    QHash<int, NItemUploadTask *> rows;

    bool hl7Enabled = false;
    bool ftpEnabled = false;
    bool localFolderUsed = false;
    bool dbEnabled = false;
    bool dbConnected = false;
    QString hl7Tip;
    QString ftpTip;
    QString dbTip;

    NHL7Communicate *hl7Worker = nullptr;
    NFTPCommunicate *ftpWorker = nullptr;
    NDBCommunicate *dbWorker = nullptr;
    NPrinterCommunicate *printerWorker = nullptr;
    QList<QThread *> threads;
    std::function<void(const QString &)> noticePresenter;
};
