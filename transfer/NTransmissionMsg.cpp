/*
 * Ties one Qt page to three queues and up to four worker threads, which upload reports, print them
 * and look up subjects. Work enters a queue through a call on this page, leaves it as a signal
 * that the page relays to a worker, and comes back through a slot that tells the queue the
 * outcome; only the batch request for subjects bypasses the queues. The settings decide which of
 * the HL7, FTP and database workers exist. Uploads appear as rows, which the page finds by task
 * id. The queues must exist before the channels are set up, and the threads must end before the
 * page does.
 */
#include "transfer/NTransmissionMsg.h"

#include "ui_NTransmissionMsg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TransferSettings.h"
#include "nControls/NItemUploadTask.h"
#include "nControls/NTimedDialog.h"
#include "nControls/threads/NDBCommunicate.h"
#include "nControls/threads/NFTPCommunicate.h"
#include "nControls/threads/NHL7Communicate.h"
#include "nControls/threads/NPrinterCommunicate.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSubjectMsg.h"
#include "transfer/PrintQueue.h"
#include "transfer/ReportFileNames.h"
#include "transfer/ReportFiles.h"
#include "transfer/SubjectLookupQueue.h"
#include "transfer/UploadQueue.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>

namespace {

// The scoped pointer frees the buffer that reportBuffer hands out once its bytes are taken. A null
// buffer gives an empty array, so a caller sees a report that could not be made as one without
// bytes.
QByteArray reportBytes(const SubjectInfo &subject, const TestInfo &test, int type)
{
    QScopedPointer<QBuffer> buffer(reportBuffer(subject, test, type));
    return buffer ? buffer->data() : QByteArray();
}

// Answers false only when the query succeeds and counts no row for the test number. A query that
// fails counts as "still there", so a database error is not mistaken for a deleted test.
bool stillStored(const TestInfo &test)
{
    // Without the local database (a page built for a look at its rows)
    // there is nothing to ask.
    if (!QSqlDatabase::contains(mainConnectionName()))
        return true;
    QString count;
    if (!selectValue(mainConnectionName(),
                     QStringLiteral("SELECT COUNT(*) FROM TTestDataInfo WHERE TestNumber=?"),
                     {test.testNumber}, count))
        return true; // the database error box has told the operator
    return count.toInt() > 0;
}

} // namespace

NTransmissionMsg::NTransmissionMsg(QWidget *parent, WorkerMode mode)
    : QFrame(parent), ui(new Ui::NTransmissionMsg)
{
    ui->setupUi(this);
    if (AppGlobals::isEnglish()) {
        ui->btnRetryAll->setFixedWidth(125);
        ui->btnCancelAll->setFixedWidth(100);
        ui->btnClearAll->setFixedWidth(100);
    }
    // Both lists stay unarranged until showEvent has given them a width taken from their scroll
    // areas.
    ui->widgetProcessList->setAutoLayout(false);
    ui->widgetFinishList->setAutoLayout(false);
    // Has to come before setupChannels, which sets the source of the look-up queue and takes the
    // upload gates from the upload queue.
    setupQueues();
    if (mode == RunWorkers)
        setupPrinter();
    setupChannels(mode);
    // Gives both tabs their titles with a count of 0 before any task exists.
    onCountsChanged(0, 0);
    // Emitted last, when the worker connections are in place. The start goes out before the
    // connect request, so each worker finds its start slot queued ahead of the call to connect.
    // With NoWorkers no worker is attached to either signal.
    emit signal_threadStart();
    emit signal_connectToServer();
}

NTransmissionMsg::~NTransmissionMsg()
{
    // The QThread objects are children of this page, and Qt aborts the program when a running
    // QThread is destroyed. The threads must therefore have ended before the base class deletes
    // its children.
    stopThreads();
    delete ui;
}

// Builds the three queues and connects them to the page. The upload queue gets its outside work
// (file names, report bytes, file writing, the stored-test check and the time) as functions, so it
// needs no knowledge of how this page does them.
void NTransmissionMsg::setupQueues()
{
    UploadServices services;
    services.fileName = [](const QString &pattern, const SubjectInfo &s, const TestInfo &t) {
        return buildReportFileName(pattern, s, t);
    };
    services.fileBytes = reportBytes;
    services.writeFile = [](const SubjectInfo &s, const TestInfo &t, const QString &path,
                            bool flag, QString *reason) {
        // Looks at the folder that would hold the file, for example /reports for /reports/a.pdf,
        // before anything is rendered. A missing and a read-only folder each give the operator
        // their own reason, and a missing one is not created here.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (!folder.isDir()) {
            *reason = tr("目录不存在：%1").arg(QDir::toNativeSeparators(folder.filePath()));
            return false;
        }
        if (!folder.isWritable()) {
            *reason = tr("目录不可写：%1").arg(QDir::toNativeSeparators(folder.filePath()));
            return false;
        }
        return writeReportFile(s, t, path, flag, reason);
    };
    services.testExists = stillStored;
    // Reads the program's own date and time at each call, not when the queue is built. Without an
    // AM/PM mark in the format, "hh" means 24-hour time, so three in the afternoon is written as
    // 15.
    services.uploadDateTime = [] {
        return QDateTime(AppGlobals::currentDate, AppGlobals::currentTime)
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    uploads = new UploadQueue(services, this);
    connect(uploads, &UploadQueue::signal_taskAdded, this, &NTransmissionMsg::onTaskAdded);
    connect(uploads, &UploadQueue::signal_lineChanged, this, &NTransmissionMsg::onLineChanged);
    connect(uploads, &UploadQueue::signal_taskFinished, this, &NTransmissionMsg::onTaskFinished);
    connect(uploads, &UploadQueue::signal_taskRemoved, this, &NTransmissionMsg::onTaskRemoved);
    connect(uploads, &UploadQueue::signal_countsChanged, this,
            &NTransmissionMsg::onCountsChanged);
    // Connected signal to signal: the queue's request is passed on unchanged, and the worker
    // listens to the page alone. When a channel has no worker, nothing receives the signal.
    connect(uploads, &UploadQueue::signal_sendHL7, this,
            &NTransmissionMsg::signal_uploadReportWithHL7);
    connect(uploads, &UploadQueue::signal_sendFTP, this,
            &NTransmissionMsg::signal_uploadReportWithdFTP);
    connect(uploads, &UploadQueue::signal_sendDB, this,
            &NTransmissionMsg::signal_uploadReportWithDB);

    prints = new PrintQueue(this);
    connect(prints, &PrintQueue::signal_printRangeChanged, this,
            &NTransmissionMsg::signal_printRangeChanged);
    connect(prints, &PrintQueue::signal_printValueChanged, this,
            &NTransmissionMsg::signal_printValueChanged);
    connect(prints, &PrintQueue::signal_printPage, this, &NTransmissionMsg::onPrintPage);
    connect(prints, &PrintQueue::signal_batchFailed, this,
            [this](int notPrinted, const QString &err) {
                // tr puts notPrinted in place of %n, and the arg call then fills %1 with the
                // reason.
                showNotice(tr("%n页报告未打印，原因：%1", nullptr, notPrinted).arg(err));
            });

    lookups = new SubjectLookupQueue(this);
    connect(lookups, &SubjectLookupQueue::signal_requestHL7, this,
            &NTransmissionMsg::signal_getSubjectInfoFromHL7);
    connect(lookups, &SubjectLookupQueue::signal_requestDB, this,
            &NTransmissionMsg::signal_getSubjectInfoFromDB);
    connect(lookups, &SubjectLookupQueue::signal_cancelHL7, this,
            &NTransmissionMsg::signal_cancelSubjectInfoFromHL7);
    connect(lookups, &SubjectLookupQueue::signal_lookupFailed, this,
            &NTransmissionMsg::showNotice);
    // The pages that ask for a subject take it through these calls; the
    // subject chooser is reached by its slot's name.
    lookups->setReceiver(QStringLiteral("NSubjectMsg"),
                         [](QObject *page, const SubjectInfo &subject) {
                             // The cast gives null for a page of another class, and the subject is
                             // then dropped instead of reaching the wrong type.
                             if (auto *list = qobject_cast<NSubjectMsg *>(page))
                                 list->onClientSubjectReturn(subject);
                         });
    lookups->setReceiver(QStringLiteral("NSelectSubject"),
                         [](QObject *page, const SubjectInfo &subject) {
                             // The slot is found by its text name at run time. Renaming it or
                             // changing its parameter type still compiles, but the call then fails
                             // and the subject does not arrive.
                             QMetaObject::invokeMethod(page, "onClientSubjectReturn",
                                                       Q_ARG(SubjectInfo, subject));
                         });
    lookups->setReceiver(QStringLiteral("NEditSubjectPage"),
                         [](QObject *page, const SubjectInfo &subject) {
                             if (auto *edit = qobject_cast<NEditSubjectPage *>(page))
                                 edit->setClientSubjectInfo(subject);
                         });
}

// --- Channels and threads -------------------------------------------------

void NTransmissionMsg::setupChannels(WorkerMode mode)
{
    const TransferSettings settings = TransferSettings::read();
    // HL7 wins when both subject sources are switched on. With neither on,
    // AppGlobals::subjectSource keeps the value it had, and that value goes to the look-up queue.
    if (settings.hl7GetSubject)
        AppGlobals::subjectSource = SubjectLookupQueue::HL7Source;
    else if (settings.dbGetSubject)
        AppGlobals::subjectSource = SubjectLookupQueue::DBSource;
    // These two start from the subject settings, and loadUploadCfgs can only add to them. The
    // assignments must therefore stay ahead of the loadUploadCfgs calls, or they would wipe out
    // what the upload settings asked for.
    hl7Enabled = settings.hl7GetSubject;
    dbEnabled = settings.dbGetSubject;
    lookups->setSource(AppGlobals::subjectSource);
    loadUploadCfgs('A');
    loadUploadCfgs('C');
    // The upload settings are loaded by now, so a page without workers can still answer questions
    // about channels and file names.
    if (mode == NoWorkers)
        return;
    if (hl7Enabled)
        setupHL7(settings);
    if (ftpEnabled)
        setupFTP(settings);
    if (dbEnabled)
        setupDB(settings);
}

// Loads the print settings of the category and then its upload settings: report kinds 0 and 1 for
// 'A', kind 0 alone for any other category. The channel flags are or-ed together, so one report
// that uses a channel is enough to have its worker created, and a later report without it does not
// switch it off.
void NTransmissionMsg::loadUploadCfgs(char category)
{
    loadPrintCfg(category);
    const int kinds = category == 'A' ? 2 : 1;
    for (int index = 0; index < kinds; ++index) {
        ReportUploadCfg cfg = loadReportUploadCfg(category, index);
        // A stored "&&" is turned into an empty field, so the code that uses the setting sees no
        // value there.
        if (cfg.OBX5 == QLatin1String("&&"))
            cfg.OBX5.clear();
        uploadCfgs.insert(uploadCfgKey(category, index), cfg);
        dbEnabled = dbEnabled || cfg.DBUpload;
        hl7Enabled = hl7Enabled || cfg.HL7Upload;
        // File upload splits on isFtp: one report sent by FTP and another saved to a folder set
        // both ftpEnabled and localFolderUsed.
        ftpEnabled = ftpEnabled || (cfg.FileUpload && cfg.isFtp());
        localFolderUsed = localFolderUsed || (cfg.FileUpload && !cfg.isFtp());
    }
}

// Connected before the move, so every call between page and worker is
// queued into the receiver's thread.
QThread *NTransmissionMsg::startWorker(QObject *worker)
{
    auto *thread = new QThread(this);
    // The thread starts first, so the worker's own start slot, queued to
    // it by the same signal, runs in it.
    connect(this, &NTransmissionMsg::signal_threadStart, thread, [thread] { thread->start(); });
    // The worker has no parent to delete it. Qt still carries out deferred deletes while a thread
    // finishes, so the worker is destroyed in the thread it lives in.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // Qt refuses to move an object that has a parent, which is why the set-up methods create their
    // workers without passing this page to them.
    worker->moveToThread(thread);
    threads << thread;
    return thread;
}

// Follows the same pattern as the channel set-ups: create the worker, connect both directions,
// then move it with startWorker. It depends on no upload setting, so each page made with
// RunWorkers has a printer thread.
void NTransmissionMsg::setupPrinter()
{
    printerWorker = new NPrinterCommunicate;
    connect(this, &NTransmissionMsg::signal_printReport, printerWorker,
            &NPrinterCommunicate::onPrinterReport);
    connect(printerWorker, &NPrinterCommunicate::signal_printReportFinish, this,
            &NTransmissionMsg::onPrintReportFinish);
    connect(this, &NTransmissionMsg::signal_threadStart, printerWorker,
            &NPrinterCommunicate::onThreadStart);
    connect(this, &NTransmissionMsg::signal_threadStop, printerWorker,
            &NPrinterCommunicate::onThreadStop);
    startWorker(printerWorker);
}

// Creates the HL7 worker, which serves both uploads and subject look-ups; either use alone is
// enough for setupChannels to call this.
void NTransmissionMsg::setupHL7(const TransferSettings &settings)
{
    const QString ip = settings.hl7Ip;
    // Text that is not a number gives port 0, with no error raised here.
    const int port = settings.hl7Port.trimmed().toInt();
    const QString sendName = settings.hl7Send ? QStringLiteral("Tonvela") : QString();
    const QString recvName = settings.hl7RecvName;
    hl7Worker = new NHL7Communicate(ip, port, sendName, recvName);
    // Set by a direct call while the worker still belongs to this thread and its own has not
    // started. After startWorker such a call would run alongside the worker's code.
    hl7Worker->setUploadGate(uploads->uploadGate(UploadQueue::HL7Channel));
    connect(this, &NTransmissionMsg::signal_connectToServer, hl7Worker,
            &NHL7Communicate::onHL7ConnectToServer);
    connect(this, &NTransmissionMsg::signal_getSubjectInfoFromHL7, hl7Worker,
            &NHL7Communicate::onGetSubjectInfo);
    connect(this, &NTransmissionMsg::signal_cancelSubjectInfoFromHL7, hl7Worker,
            &NHL7Communicate::onCancelSubjectInfo);
    connect(this, &NTransmissionMsg::signal_uploadReportWithHL7, hl7Worker,
            &NHL7Communicate::onUploadReport);
    connect(this, &NTransmissionMsg::signal_threadStart, hl7Worker,
            &NHL7Communicate::onThreadStart);
    connect(this, &NTransmissionMsg::signal_threadStop, hl7Worker,
            &NHL7Communicate::onThreadStop);
    connect(hl7Worker, &NHL7Communicate::signal_HL7ConnectState, this,
            &NTransmissionMsg::onHL7ConnectState);
    connect(hl7Worker, &NHL7Communicate::signal_subjectInfoReturn, this,
            &NTransmissionMsg::onSubjectInfoReturn);
    connect(hl7Worker, &NHL7Communicate::signal_uploadFinish, this,
            &NTransmissionMsg::onHL7UploadFinish);
    // An upload without an answer takes its own way into the queue, apart from onHL7UploadFinish,
    // so the queue can tell it from one that the peer accepted or refused.
    connect(hl7Worker, &NHL7Communicate::signal_uploadUnanswered, this,
            [this](NItemUploadTask *task) {
                uploads->uploadUnanswered(UploadQueue::HL7Channel, task);
            });
    startWorker(hl7Worker);
    hl7Tip = QStringLiteral("%1:%2").arg(ip).arg(port);
}

// Creates the FTP worker, needed as soon as one report is sent as a file to an FTP address. Like
// the HL7 worker it gets its gate before the move to its thread.
void NTransmissionMsg::setupFTP(const TransferSettings &settings)
{
    const QString ip = settings.ftpIp;
    const int port = settings.ftpPort.trimmed().toInt();
    ftpWorker = new NFTPCommunicate(ip, port, settings.ftpUserName, settings.ftpPassword);
    ftpWorker->setPutGate(uploads->uploadGate(UploadQueue::FTPChannel));
    connect(this, &NTransmissionMsg::signal_connectToServer, ftpWorker,
            &NFTPCommunicate::onFTPConnectToServer);
    connect(this, &NTransmissionMsg::signal_uploadReportWithdFTP, ftpWorker,
            &NFTPCommunicate::onUploadReport);
    connect(this, &NTransmissionMsg::signal_threadStart, ftpWorker,
            &NFTPCommunicate::onThreadStart);
    connect(this, &NTransmissionMsg::signal_threadStop, ftpWorker,
            &NFTPCommunicate::onThreadStop);
    connect(ftpWorker, &NFTPCommunicate::signal_FTPConnectState, this,
            &NTransmissionMsg::onFTPConnectState);
    // Passing this as the context object makes the lambda run in the page's thread. Without it the
    // lambda would run in the worker's thread and reach into the queue from there.
    connect(ftpWorker, &NFTPCommunicate::signal_uploadStarted, this,
            [this](NItemUploadTask *task) { uploads->uploadStarted(UploadQueue::FTPChannel, task); });
    connect(ftpWorker, &NFTPCommunicate::signal_uploadReportFinish, this,
            &NTransmissionMsg::onFTPUploadFinish);
    startWorker(ftpWorker);
    ftpTip = QStringLiteral("%1:%2").arg(ip).arg(port);
}

void NTransmissionMsg::setupDB(const TransferSettings &settings)
{
    const QString host = settings.dbIp;
    dbWorker = new NDBCommunicate(host, settings.dbName, settings.dbUserName, settings.dbPassword,
                                  settings.dbDriver);
    // The worker may exist for uploads alone, with dbEnabled set by a report's DBUpload. It is
    // told the subject table only when subjects are to come from the database as well.
    if (settings.dbGetSubject) {
        QStringList columns = settings.subjectColumns;
        // The last entry of the list is not passed on as a subject column but on its own: a, b, c
        // gives the columns a and b with c as finishCtrl. It must be taken off before columns is
        // handed over.
        const QString finishCtrl = columns.takeLast();
        dbWorker->setSubjectDBMap(settings.subjectTableName, columns, finishCtrl);
    }
    connect(this, &NTransmissionMsg::signal_batchGetClientSubject, dbWorker,
            &NDBCommunicate::onBatchGetClientSubject);
    connect(this, &NTransmissionMsg::signal_getSubjectInfoFromDB, dbWorker,
            &NDBCommunicate::onGetAClientSubject);
    connect(this, &NTransmissionMsg::signal_connectToServer, dbWorker,
            &NDBCommunicate::onDBConnectToServer);
    connect(this, &NTransmissionMsg::signal_threadStart, dbWorker, &NDBCommunicate::onThreadStart);
    connect(this, &NTransmissionMsg::signal_threadStop, dbWorker, &NDBCommunicate::onThreadStop);
    connect(dbWorker, &NDBCommunicate::signal_DBConnectState, this,
            &NTransmissionMsg::onDBConnectState);
    connect(this, &NTransmissionMsg::signal_uploadReportWithDB, dbWorker,
            &NDBCommunicate::onUploadReport);
    connect(dbWorker, &NDBCommunicate::signal_uploadReportFinish, this,
            &NTransmissionMsg::onDBUploadFinish);
    connect(dbWorker, &NDBCommunicate::signal_subjectInfoReturn, this,
            &NTransmissionMsg::onDBSubjectReturn);
    startWorker(dbWorker);
    dbTip = host;
}

// Connects a subject page to this one and, if there is a database worker, straight to that worker.
// The constructor must have run first, because dbWorker is set there.
void NTransmissionMsg::connectSubjectPage(NSubjectMsg *subjectPage)
{
    if (!subjectPage)
        return;
    subjectPage->applySubjectSource();
    connect(subjectPage, &NSubjectMsg::signal_getAClientSubject, this,
            &NTransmissionMsg::getAClientSubject);
    connect(subjectPage, &NSubjectMsg::signal_batchGetClientSubject, this,
            &NTransmissionMsg::batchGetClientSubject);
    // Connected before the check for a worker, so a page without a database still hears the error
    // that batchGetClientSubject emits.
    connect(this, &NTransmissionMsg::signal_batchGetClientErr, subjectPage,
            &NSubjectMsg::signal_batchGetClientErr);
    if (!dbWorker)
        return;
    // These links join the page and the worker without passing through a queue. The two live in
    // different threads, so Qt queues each call into the receiver's thread.
    connect(dbWorker, &NDBCommunicate::signal_clientSubjectInfoReturn, subjectPage,
            &NSubjectMsg::signal_clientSubjectInfoReturn);
    connect(dbWorker, &NDBCommunicate::signal_updateSubjectProcess, subjectPage,
            &NSubjectMsg::signal_updateSubjectProcess);
    connect(dbWorker, &NDBCommunicate::signal_updateSubjectErrList, subjectPage,
            &NSubjectMsg::signal_updateSubjectErrList);
    connect(dbWorker, &NDBCommunicate::signal_getClientSubjectErr, subjectPage,
            &NSubjectMsg::signal_batchGetClientErr);
    connect(subjectPage, &NSubjectMsg::signal_batchAddToDB, dbWorker,
            &NDBCommunicate::onBatchAddToDB);
    connect(subjectPage, &NSubjectMsg::signal_setFlgAfterSave, dbWorker,
            &NDBCommunicate::onSetFlagAfterSave);
}

// Every thread is asked to end at once and then awaited, so the stops run
// side by side: with every server unreachable the page is gone in well
// under two seconds.
void NTransmissionMsg::stopThreads()
{
    // Each step is a loop of its own for a reason: waiting inside the first loop would add up the
    // stopping times of the threads instead of letting them overlap.
    for (QThread *thread : threads)
        thread->requestInterruption();
    emit signal_threadStop();
    for (QThread *thread : threads)
        thread->quit();
    // Blocks the page's thread until each worker thread has ended; only then may the destructor go
    // on.
    for (QThread *thread : threads)
        thread->wait();
}

// --- Upload tasks ---------------------------------------------------------

const ReportUploadCfg *NTransmissionMsg::cfgOf(char category, int reportIndex) const
{
    const auto it = uploadCfgs.constFind(uploadCfgKey(category, reportIndex));
    return it == uploadCfgs.constEnd() ? nullptr : &it.value();
}

void NTransmissionMsg::addUploadTask(const SubjectInfo &subject, const TestInfo &test)
{
    const ReportUploadCfg *cfg = cfgOf(test.testDevCategroy, test.subType);
    if (!cfg)
        return; // only the pure-tone, noise-deafness and OAE reports upload
    uploads->addTask(subject, test, *cfg);
}

// Builds the row for a task the queue has just accepted. The queue keeps the task itself; the row
// shows it and turns the operator's clicks into calls on the queue.
void NTransmissionMsg::onTaskAdded(int taskId)
{
    const SubjectInfo subject = uploads->taskSubject(taskId);
    const TestInfo test = uploads->taskTest(taskId);
    auto *row = new NItemUploadTask(subject, test, ui->widgetProcessList);
    // The button handlers below ask the row for this id when they run, so it has to be set before
    // the row can be used.
    row->setTaskId(taskId);
    row->applyUploadCfg(cfgOf(test.testDevCategroy, test.subType),
                        uploads->mainFilePath(taskId), uploads->additionalFilePath(taskId));
    connect(row, &NItemUploadTask::signal_itemRetryHL7, this,
            [this](NItemUploadTask *item) { uploads->retryHL7(item->taskId()); });
    connect(row, &NItemUploadTask::signal_itemRetryFile, this,
            [this](NItemUploadTask *item) { uploads->retryFile(item->taskId()); });
    connect(row, &NItemUploadTask::signal_itemRetryDB, this,
            [this](NItemUploadTask *item) { uploads->retryDB(item->taskId()); });
    connect(row, &NItemUploadTask::signal_itemCancel, this,
            [this](NItemUploadTask *item) { uploads->cancelTask(item->taskId()); });
    connect(row, &NItemUploadTask::signal_itemRemove, this,
            [this](NItemUploadTask *item) { uploads->removeFinished(item->taskId()); });
    // From here until onTaskRemoved the other slots find the row by its task id.
    rows.insert(taskId, row);
    ui->widgetProcessList->addUploadTaskItem(row);
}

void NTransmissionMsg::onLineChanged(int taskId, int line, int state, const QString &error)
{
    if (NItemUploadTask *row = rows.value(taskId))
        row->showLineState(line, state, error);
}

// Moves the row from the list of running uploads to the finished one. It stays in the rows map, so
// later line changes and the final removal still find it. A task without a row is ignored.
void NTransmissionMsg::onTaskFinished(int taskId)
{
    NItemUploadTask *row = rows.value(taskId);
    if (!row)
        return;
    ui->widgetProcessList->removeItem(row);
    row->setParent(ui->widgetFinishList);
    ui->widgetFinishList->addUploadTaskItem(row);
}

void NTransmissionMsg::onTaskRemoved(int taskId)
{
    // Taking the row out of the map first means that a second removal of the same id finds null
    // and does nothing.
    NItemUploadTask *row = rows.take(taskId);
    if (!row)
        return;
    // The task may have been cancelled while running or cleared after it finished, so the row is
    // taken out of both lists without asking which one holds it.
    ui->widgetProcessList->removeItem(row);
    ui->widgetFinishList->removeItem(row);
    // The removal can start from a click handled by the row itself, so the row must outlive the
    // signal it is still emitting; deleteLater waits for the event loop.
    row->deleteLater();
}

void NTransmissionMsg::onCountsChanged(int processingCount, int finishedCount)
{
    ui->tabWidget->setTabText(0, QStringLiteral("  %1(%2)  ").arg(tr("正在上传")).arg(processingCount));
    ui->tabWidget->setTabText(1, QStringLiteral("  %1(%2)  ").arg(tr("已完成")).arg(finishedCount));
    emit signal_totalTaskChanged(processingCount, finishedCount);
}

// Qt finds this slot and the two below by name when setupUi runs, so renaming a button or its slot
// breaks the link without a compile error. Retrying goes through the rows, because retryFailed
// belongs to the row, while cancelling and clearing are single calls on the queue.
void NTransmissionMsg::on_btnRetryAll_clicked()
{
    for (int id : uploads->processingTasks())
        if (NItemUploadTask *row = rows.value(id))
            row->retryFailed();
}

void NTransmissionMsg::on_btnCancelAll_clicked()
{
    uploads->cancelAll();
}

void NTransmissionMsg::on_btnClearAll_clicked()
{
    uploads->clearFinished();
}

void NTransmissionMsg::onHL7ConnectState(bool ok)
{
    emit signal_HL7ConnectState(ok);
    uploads->setConnected(UploadQueue::HL7Channel, ok);
}

void NTransmissionMsg::onFTPConnectState(bool ok)
{
    emit signal_FTPConnectState(ok);
    uploads->setConnected(UploadQueue::FTPChannel, ok);
}

void NTransmissionMsg::onDBConnectState(bool ok)
{
    emit signal_DBConnectState(ok);
    // Kept here as well because batchGetClientSubject does not go through a queue and has to check
    // the connection itself.
    dbConnected = ok;
    uploads->setConnected(UploadQueue::DBChannel, ok);
}

// This slot and the two after it differ only in the channel they name, which tells the queue which
// part of the task has ended. They run in the page's thread, since the worker's signal is queued.
void NTransmissionMsg::onHL7UploadFinish(bool ok, NItemUploadTask *task, QString err)
{
    uploads->uploadFinished(UploadQueue::HL7Channel, task, ok, err);
}

void NTransmissionMsg::onFTPUploadFinish(bool ok, NItemUploadTask *task, QString err)
{
    uploads->uploadFinished(UploadQueue::FTPChannel, task, ok, err);
}

void NTransmissionMsg::onDBUploadFinish(bool ok, NItemUploadTask *task, QString err)
{
    uploads->uploadFinished(UploadQueue::DBChannel, task, ok, err);
}

// The scroll areas have their real width only when the page is shown, so the lists are sized here:
// an area 400 pixels wide gives a list of 390. This is also where the automatic layout that the
// constructor switched off comes on.
void NTransmissionMsg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    for (auto *list : {ui->widgetProcessList, ui->widgetFinishList}) {
        auto *area = list == ui->widgetProcessList ? ui->scrollAreaProcess : ui->scrollAreaFinish;
        list->resize(area->width() - 10, list->height());
        list->setAutoLayout(true);
    }
}

// --- Upload settings in use -----------------------------------------------

void NTransmissionMsg::uploadCfgText(char category, int reportIndex, QString &channelText,
                                     QString &fileText) const
{
    const ReportUploadCfg *cfg = cfgOf(category, reportIndex);
    if (!cfg)
        return;
    const QString channels = uploadChannelText(*cfg, tr("本地路径"), tr("数据库"));
    // Adds to the text the caller passes in, so several reports can be joined: "A" followed by
    // channels "B" gives "A+B". The file text below is replaced instead. A report without settings
    // leaves both as they were.
    if (!channels.isEmpty())
        channelText += (channelText.isEmpty() ? QString() : QStringLiteral("+")) + channels;
    // The labels in AppGlobals are used only when there are exactly ten of them; otherwise the
    // built-in ones take their place.
    fileText = uploadFileNameText(*cfg, AppGlobals::reportFileFieldLabels.size() == 10
                                            ? AppGlobals::reportFileFieldLabels
                                            : reportFileFieldLabels());
}

bool NTransmissionMsg::hasUploadChannel(char category, int reportIndex) const
{
    const ReportUploadCfg *cfg = cfgOf(category, reportIndex);
    return cfg && cfg->usesAnyChannel();
}

QString NTransmissionMsg::reportFileName(const SubjectInfo &subject, const TestInfo &test) const
{
    // A report without upload settings has no name pattern, so the answer is an empty string;
    // testFileName follows the same rule.
    const ReportUploadCfg *cfg = cfgOf(test.testDevCategroy, test.subType);
    return cfg ? buildReportFileName(cfg->FileName, subject, test) : QString();
}

QString NTransmissionMsg::testFileName(const TestInfo &test) const
{
    const ReportUploadCfg *cfg = cfgOf(test.testDevCategroy, test.subType);
    return cfg ? buildTestFileName(cfg->FileName, test) : QString();
}

// --- Printing -------------------------------------------------------------

void NTransmissionMsg::loadPrintCfg(char category)
{
    // The leading :: selects the free function, which this member of the same name would otherwise
    // hide. Loading a category again replaces its earlier entry.
    printCfgs.insert(category, ::loadPrintCfg(category));
}

void NTransmissionMsg::addPrintTask(const SubjectInfo &subject, const TestInfo &test)
{
    prints->addTask(subject, test);
}

void NTransmissionMsg::setPrintRunning(bool run)
{
    prints->setRunning(run);
}

void NTransmissionMsg::cancelPrint()
{
    prints->cancel();
}

// The page is rendered only now, when the printer takes it: the queue holds
// records, not images.
void NTransmissionMsg::onPrintPage(const SubjectInfo &subject, const TestInfo &test)
{
    // A category whose settings were not loaded gives a default PrintCfg here. The report is
    // rendered in the page's thread, and only the finished result goes to the printer worker.
    const PrintCfg cfg = printCfgs.value(test.testDevCategroy);
    emit signal_printReport(renderReport(subject, test, false), cfg.printerName, cfg.paperId,
                            cfg.marginLeft, cfg.marginTop, cfg.marginRight, cfg.marginBottom);
}

void NTransmissionMsg::onPrintReportFinish(bool ok, QString err)
{
    // Closes the loop that signal_printPage opened: the queue learns how the page went, including
    // the reason for a failure.
    prints->pageFinished(ok, err);
}

// --- Subject look-ups -----------------------------------------------------

void NTransmissionMsg::getAClientSubject(const QString &subjectNum, QObject *sendFrame)
{
    // The page that asks is passed along with the number, so the queue knows whom to answer
    // through the receivers registered in setupQueues.
    lookups->ask(subjectNum, sendFrame);
}

void NTransmissionMsg::batchGetClientSubject()
{
    // Needs both a worker and a connection that was last reported as up. Otherwise the error goes
    // out at once, and the subject page is not left waiting for a reply.
    if (dbWorker && dbConnected)
        emit signal_batchGetClientSubject();
    else
        emit signal_batchGetClientErr(tr("数据库连接失败"));
}

void NTransmissionMsg::onSubjectInfoReturn(bool ok, SubjectInfo subject, QString err)
{
    lookups->subjectReturned(ok, subject, err);
}

void NTransmissionMsg::onDBSubjectReturn(bool ok, QStringList row, QString err)
{
    // The database answers with a plain row of strings, which is converted first so that both
    // sources end in the same call. The conversion also runs on failure, so it has to cope with
    // the row that comes with an error.
    lookups->subjectReturned(ok, SubjectLookupQueue::subjectFromRemoteRow(row), err);
}

void NTransmissionMsg::setNoticePresenter(const std::function<void(const QString &)> &presenter)
{
    // Passing an empty function brings back the timed dialog, because showNotice tests the
    // presenter at each call.
    noticePresenter = presenter;
}

void NTransmissionMsg::showNotice(const QString &text)
{
    if (noticePresenter)
        noticePresenter(text);
    else
        NTimedDialog(text, NTimedDialog::secondsToRead(text)); // over the main window
}
