#include "transfer/UploadQueue.h"

#include "common/GlobalHelpers.h"
#include "transfer/Hl7Text.h"
#include "transfer/UploadGate.h"
#include "transfer/ReportFileNames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

// The texts belong to the transfer page, which shows them on its rows.
QString pageText(const char *text)
{
    return QCoreApplication::translate("NTransmissionMsg", text);
}

// The remote row's report kind: 1 pure tone, 2 noise-deafness evaluation,
// 0 OAE.
QString dbKindText(const TestInfo &test)
{
    if (test.testDevCategroy == 'A')
        return test.subType == 0 ? QStringLiteral("1")
                                 : test.subType == 1 ? QStringLiteral("2") : QString();
    if (test.testDevCategroy == 'C')
        return QStringLiteral("0");
    return QString();
}

// The writers take one flag: chart only for a JPEG, old form for an XML file.
bool writerFlag(int reportType)
{
    return reportType == 2 || reportType == 4;
}

} // namespace

UploadQueue::UploadQueue(const UploadServices &s, QObject *parent)
    : QObject(parent), services(s), deadlineTimer(new QTimer(this))
{
    gates[HL7Channel] = std::make_shared<UploadGate>();
    gates[FTPChannel] = std::make_shared<UploadGate>();
    deadlineTimer->setSingleShot(true);
    connect(deadlineTimer, &QTimer::timeout, this, &UploadQueue::expireDue);
    if (!services.clock) {
        services.clock = [] {
            static QElapsedTimer started = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return started.elapsed();
        };
    }
}

UploadQueue::~UploadQueue() = default;

int UploadQueue::addTask(const SubjectInfo &subject, const TestInfo &test,
                         const ReportUploadCfg &cfg)
{
    if (processingByTestNumber.contains(test.testNumber) || !cfg.usesAnyChannel())
        return 0;
    Task task;
    task.id = nextTaskId++;
    task.subject = subject;
    task.test = test;
    task.cfg = cfg;
    task.state[HL7Line] = cfg.HL7Upload ? Waiting : Unused;
    task.state[DBLine] = cfg.DBUpload ? Waiting : Unused;
    task.state[MainFileLine] = cfg.FileUpload ? Waiting : Unused;
    task.state[AdditionalFileLine] = cfg.hasAdditionalFile() ? Waiting : Unused;
    buildPaths(task);
    tasks.insert(task.id, task);
    processing << task.id;
    processingByTestNumber.insert(test.testNumber, task.id);
    emit signal_taskAdded(task.id);
    emitCounts();

    const int id = task.id;
    if (cfg.FileUpload)
        queueFiles(tasks[id]);
    if (tasks.contains(id) && cfg.HL7Upload)
        queueLine(tasks[id], HL7Channel, HL7Line);
    if (tasks.contains(id) && cfg.DBUpload)
        queueLine(tasks[id], DBChannel, DBLine);
    return id;
}

void UploadQueue::buildPaths(Task &task)
{
    const ReportUploadCfg &cfg = task.cfg;
    const QString name = services.fileName ? services.fileName(cfg.FileName, task.subject, task.test)
                                           : task.test.testNumber;
    const ReportUploadPaths paths = reportUploadPaths(
        cfg.Path, cfg.FileUploadType, cfg.ReportType,
        cfg.hasAdditionalFile() ? cfg.AdditionReportType : 0, name);
    task.mainPath = paths.mainPath;
    task.additionalPath = paths.additionalPath;
    // The result message names where the main report file is put.
    if (cfg.Additional)
        task.additionData = task.mainPath;
}

bool UploadQueue::isQueuedOrSent(Channel channel, const Job &job) const
{
    const Pump &p = pumps[channel];
    return p.queue.contains(job) || (p.token && p.current == job);
}

void UploadQueue::queueLine(Task &task, Channel channel, Line line)
{
    const Job job{task.id, line};
    if (isQueuedOrSent(channel, job))
        return;
    if (channel != LocalChannel && !pumps[channel].connected && !pumps[channel].linkWait) {
        setLine(task, line, Failed, notConnectedText(channel));
        return;
    }
    pumps[channel].queue << job;
    if (channel == LocalChannel)
        scheduleLocal();
    else
        pump(channel);
}

// Both file lines that still need work, main before additional.
void UploadQueue::queueFiles(Task &task)
{
    const int id = task.id;
    const Channel channel = task.cfg.isFtp() ? FTPChannel : LocalChannel;
    for (Line line : {MainFileLine, AdditionalFileLine}) {
        if (!tasks.contains(id))
            return;
        Task &t = tasks[id];
        if (t.state[line] == Unused || t.state[line] == Done)
            continue;
        // A local folder writes both files in one job, the main one first.
        if (channel == LocalChannel && line == AdditionalFileLine
            && isQueuedOrSent(LocalChannel, Job{id, MainFileLine}))
            continue;
        queueLine(t, channel, line);
    }
}

void UploadQueue::pump(Channel channel)
{
    Pump &p = pumps[channel];
    while (!p.token && !p.queue.isEmpty()) {
        if (channel != FTPChannel && !p.connected)
            return;
        const Job job = p.queue.first();
        Task &task = tasks[job.taskId];
        if (sendJob(channel, task, job.line))
            return;
        p.queue.removeFirst(); // failed before it could be sent; next one
    }
}

bool UploadQueue::sendJob(Channel channel, Task &task, Line line)
{
    if (services.testExists && !services.testExists(task.test)) {
        setLine(task, line, Failed, pageText("测试记录已删除"));
        return false;
    }
    Pump &p = pumps[channel];
    if (channel == FTPChannel) {
        QByteArray &bytes = line == MainFileLine ? task.mainBytes : task.additionalBytes;
        if (bytes.isEmpty() && services.fileBytes) {
            const int type =
                line == MainFileLine ? task.cfg.ReportType : task.cfg.AdditionReportType;
            bytes = services.fileBytes(task.subject, task.test, type);
        }
        if (bytes.isEmpty()) {
            setLine(task, line, Failed, pageText("报告文件生成失败"));
            return false;
        }
    }
    p.current = Job{task.id, line};
    p.token = newToken();
    p.deadline = services.clock() + timeoutMs;
    p.begun = false;
    p.givenUp = false;
    p.queue.removeFirst();
    setLine(task, line, Uploading);
    switch (channel) {
    case HL7Channel:
        sendHL7(task);
        break;
    case FTPChannel:
        sendFTP(task, line);
        break;
    case DBChannel:
        sendDB(task);
        break;
    case LocalChannel:
        break;
    }
    armTimer();
    return true;
}

void UploadQueue::sendHL7(Task &task)
{
    const ReportUploadCfg &cfg = task.cfg;
    const QString obx5 = cfg.OBX5 == QLatin1String("&&") ? QString() : cfg.OBX5;
    if (task.hl7ControlId.isEmpty())
        task.hl7ControlId = hl7NewId();
    emit signal_sendHL7(task.subject, task.test, cfg.OBR4, obx5, task.additionData,
                        pumps[HL7Channel].token, task.hl7ControlId);
}

void UploadQueue::sendFTP(Task &task, Line line)
{
    const bool main = line == MainFileLine;
    emit signal_sendFTP(main ? task.mainBytes : task.additionalBytes,
                        main ? task.mainPath : task.additionalPath, pumps[FTPChannel].token);
}

void UploadQueue::sendDB(Task &task)
{
    const SubjectInfo &s = task.subject;
    const TestInfo &t = task.test;
    const QStringList values = {s.subjectNum,      t.testNumber, t.testDateTime,
                                dbKindText(t),     t.testDevSN,  t.testDoctorName,
                                t.testData,        t.diagnosis,
                                services.uploadDateTime ? services.uploadDateTime() : QString()};
    emit signal_sendDB(task.cfg.DBTableName, task.cfg.DBColumns, values, pumps[DBChannel].token);
}

void UploadQueue::scheduleLocal()
{
    if (localScheduled)
        return;
    localScheduled = true;
    QMetaObject::invokeMethod(this, &UploadQueue::writeLocalNext, Qt::QueuedConnection);
}

// One task's files per event-loop turn: rendering a report takes the GUI
// thread, and a batch of hundreds must not hold it in one go.
void UploadQueue::writeLocalNext()
{
    localScheduled = false;
    Pump &p = pumps[LocalChannel];
    if (p.queue.isEmpty())
        return;
    const Job job = p.queue.takeFirst();
    Task &task = tasks[job.taskId];
    const int id = task.id;
    QString reason;
    bool mainOk = true;
    if (services.testExists && !services.testExists(task.test)) {
        mainOk = false;
        reason = pageText("测试记录已删除");
    }
    if (mainOk && job.line == MainFileLine) {
        mainOk = services.writeFile(task.subject, task.test, task.mainPath,
                                    writerFlag(task.cfg.ReportType), &reason);
        reason = pageText("文件保存失败") + (reason.isEmpty() ? QString() : QStringLiteral("：") + reason);
        setLine(task, MainFileLine, mainOk ? Done : Failed, mainOk ? QString() : reason);
    } else if (!mainOk) {
        setLine(task, job.line, Failed, reason);
    }
    // The additional file only follows a main file that was written.
    if (mainOk && tasks.contains(id) && tasks[id].state[AdditionalFileLine] != Unused
        && tasks[id].state[AdditionalFileLine] != Done) {
        Task &t = tasks[id];
        QString why;
        const bool ok = services.writeFile(t.subject, t.test, t.additionalPath,
                                           writerFlag(t.cfg.AdditionReportType), &why);
        why = pageText("文件保存失败") + (why.isEmpty() ? QString() : QStringLiteral("：") + why);
        setLine(t, AdditionalFileLine, ok ? Done : Failed, ok ? QString() : why);
    }
    if (tasks.contains(id))
        finishTaskIfDone(tasks[id]);
    if (!p.queue.isEmpty())
        scheduleLocal();
}

void UploadQueue::uploadFinished(Channel channel, NItemUploadTask *token, bool ok,
                                 const QString &err)
{
    if (channel == LocalChannel || !token || token != pumps[channel].token)
        return; // late: its upload already timed out or its connection was lost
    // An answer settles the message: a retry after it is a new message.
    const int taskId = pumps[channel].current.taskId;
    if (channel == HL7Channel && tasks.contains(taskId))
        tasks[taskId].hl7ControlId.clear();
    // A put given up at its deadline failed because it took too long,
    // whatever curl made of being stopped.
    const bool timedOut = pumps[channel].givenUp && !ok;
    finishOutstanding(channel, ok, timedOut ? timeoutText(channel) : failureText(channel, err));
}

void UploadQueue::uploadUnanswered(Channel channel, NItemUploadTask *token)
{
    if (channel == HL7Channel && token && token == pumps[channel].token)
        finishOutstanding(channel, false, noAnswerText());
}

void UploadQueue::uploadStarted(Channel channel, NItemUploadTask *token)
{
    Pump &p = pumps[channel];
    if (channel != FTPChannel || !token || token != p.token || p.givenUp)
        return;
    p.begun = true;
    p.deadline = services.clock() + timeoutMs;
    armTimer();
}

void UploadQueue::finishOutstanding(Channel channel, bool ok, const QString &text)
{
    Pump &p = pumps[channel];
    const Job job = p.current;
    p.token = nullptr;
    p.current = Job();
    p.begun = false;
    p.givenUp = false;
    // A cancelled task is gone; its answer only frees the channel.
    if (processing.contains(job.taskId)) {
        Task &task = tasks[job.taskId];
        if (ok) {
            if (job.line == MainFileLine)
                task.mainBytes.clear();
            else if (job.line == AdditionalFileLine)
                task.additionalBytes.clear();
            setLine(task, job.line, Done);
            finishTaskIfDone(task);
        } else {
            setLine(task, job.line, Failed, text);
        }
    }
    armTimer();
    pump(channel);
}

void UploadQueue::expireDue()
{
    const qint64 now = services.clock();
    for (Channel channel : {HL7Channel, FTPChannel, DBChannel}) {
        Pump &p = pumps[channel];
        if (!p.token || p.givenUp || p.deadline > now)
            continue;
        if (channel == FTPChannel && !giveUpFtpPut(now))
            continue;
        // A message written and unanswered may have reached the hospital.
        const bool went = channel == HL7Channel && !gates[HL7Channel]->withdraw(p.token);
        finishOutstanding(channel, false, went ? noAnswerText() : timeoutText(channel));
    }
    for (Channel channel : {HL7Channel, FTPChannel, DBChannel}) {
        Pump &p = pumps[channel];
        if (p.linkWait && !p.connected && p.linkWait <= now) {
            p.linkWait = 0;
            failQueued(channel);
        }
    }
    armTimer();
}

// True when the put never began and now never will, so its line fails
// now; otherwise the file may reach the server and only the worker's
// answer tells, so the channel waits for it.
bool UploadQueue::giveUpFtpPut(qint64 now)
{
    Pump &p = pumps[FTPChannel];
    if (gates[FTPChannel]->withdraw(p.token))
        return true;
    if (p.begun) {
        gates[FTPChannel]->requestStop(p.token);
        p.givenUp = true;
    } else {
        // Begun a moment ago, its word still on the way: its time counts
        // from there.
        p.deadline = now + timeoutMs;
    }
    return false;
}

void UploadQueue::armTimer()
{
    qint64 earliest = -1;
    for (const Pump &p : pumps) {
        if (p.token && !p.givenUp && (earliest < 0 || p.deadline < earliest))
            earliest = p.deadline;
        if (p.linkWait && !p.connected && (earliest < 0 || p.linkWait < earliest))
            earliest = p.linkWait;
    }
    if (earliest < 0) {
        deadlineTimer->stop();
        return;
    }
    deadlineTimer->start(int(std::max<qint64>(0, earliest - services.clock())));
}

void UploadQueue::setConnected(Channel channel, bool connected)
{
    if (channel == LocalChannel)
        return;
    Pump &p = pumps[channel];
    const bool wasConnected = p.connected;
    p.connected = connected;
    if (connected) {
        // Lines that waited for the link go now; failed lines wait for the
        // operator's retry.
        p.linkWait = 0;
        pump(channel);
        return;
    }
    if (channel == HL7Channel) {
        loseHL7Link(wasConnected);
        return;
    }
    // A put that began after a new login goes on; its answer ends it.
    takeBackUnbegun(channel);
    failQueued(channel);
    armTimer();
}

// The worker opens the next link after one closes (at once after one that
// carried an answer, as an engine may close after each), so a close fails
// nothing that has not gone: it waits for the next link until the queue's
// time-out. A message the worker has written is ended by its word, on
// whichever link it went.
void UploadQueue::loseHL7Link(bool wasConnected)
{
    Pump &p = pumps[HL7Channel];
    if (wasConnected)
        p.linkWait = services.clock() + timeoutMs;
    takeBackUnbegun(HL7Channel);
    if (!p.linkWait)
        failQueued(HL7Channel);
    armTimer();
}

// The upload outstanding goes back to the head of its queue when its worker
// had not begun it, and now never will.
void UploadQueue::takeBackUnbegun(Channel channel)
{
    Pump &p = pumps[channel];
    if (!p.token || (gates[channel] && !gates[channel]->withdraw(p.token)))
        return;
    p.queue.prepend(p.current);
    p.token = nullptr;
    p.current = Job();
    p.begun = false;
    p.givenUp = false;
}

void UploadQueue::failQueued(Channel channel)
{
    const QList<Job> lost = pumps[channel].queue;
    pumps[channel].queue.clear();
    for (const Job &job : lost)
        if (processing.contains(job.taskId))
            setLine(tasks[job.taskId], job.line, Failed, notConnectedText(channel));
}

bool UploadQueue::isConnected(Channel channel) const
{
    return channel == LocalChannel || pumps[channel].connected;
}

void UploadQueue::retryHL7(int taskId)
{
    if (processing.contains(taskId) && tasks[taskId].state[HL7Line] == Failed)
        queueLine(tasks[taskId], HL7Channel, HL7Line);
}

void UploadQueue::retryDB(int taskId)
{
    if (processing.contains(taskId) && tasks[taskId].state[DBLine] == Failed)
        queueLine(tasks[taskId], DBChannel, DBLine);
}

// Queues only the file lines that failed or never went, and never a line
// already waiting or on the wire: a row whose two file lines failed asks
// once per line, and each file still goes once.
void UploadQueue::retryFile(int taskId)
{
    if (processing.contains(taskId))
        queueFiles(tasks[taskId]);
}

void UploadQueue::retryAllFailed()
{
    const QList<int> ids = processing;
    for (int id : ids) {
        if (!processing.contains(id))
            continue;
        const Task &task = tasks[id];
        const bool fileFailed =
            task.state[MainFileLine] == Failed || task.state[AdditionalFileLine] == Failed;
        if (task.state[HL7Line] == Failed)
            retryHL7(id);
        if (fileFailed)
            retryFile(id);
        if (processing.contains(id) && tasks[id].state[DBLine] == Failed)
            retryDB(id);
    }
}

void UploadQueue::dropFromQueues(int taskId)
{
    for (Pump &p : pumps)
        p.queue.erase(std::remove_if(p.queue.begin(), p.queue.end(),
                                     [taskId](const Job &j) { return j.taskId == taskId; }),
                      p.queue.end());
}

// The task's upload on the wire, if any, keeps its channel busy until its
// answer or deadline; the bytes the worker holds are its own share.
void UploadQueue::cancelTask(int taskId)
{
    if (!processing.contains(taskId))
        return;
    dropFromQueues(taskId);
    processing.removeAll(taskId);
    processingByTestNumber.remove(tasks[taskId].test.testNumber);
    tasks.remove(taskId);
    emit signal_taskRemoved(taskId);
    emitCounts();
}

void UploadQueue::cancelAll()
{
    const QList<int> ids = processing;
    for (int id : ids)
        cancelTask(id);
}

void UploadQueue::removeFinished(int taskId)
{
    if (!finished.removeAll(taskId))
        return;
    tasks.remove(taskId);
    emit signal_taskRemoved(taskId);
    emitCounts();
}

void UploadQueue::clearFinished()
{
    const QList<int> ids = finished;
    for (int id : ids)
        removeFinished(id);
}

void UploadQueue::setLine(Task &task, Line line, State state, const QString &error)
{
    task.state[line] = state;
    task.error[line] = error;
    emit signal_lineChanged(task.id, line, state, error);
}

void UploadQueue::finishTaskIfDone(Task &task)
{
    for (State s : task.state)
        if (s != Done && s != Unused)
            return;
    if (!processing.removeAll(task.id))
        return;
    processingByTestNumber.remove(task.test.testNumber);
    task.mainBytes.clear();
    task.additionalBytes.clear();
    finished << task.id;
    emit signal_taskFinished(task.id);
    emitCounts();
}

void UploadQueue::emitCounts()
{
    emit signal_countsChanged(processing.size(), finished.size());
}

UploadQueue::State UploadQueue::lineState(int taskId, Line line) const
{
    return tasks.contains(taskId) ? tasks[taskId].state[line] : Unused;
}

QString UploadQueue::lineError(int taskId, Line line) const
{
    return tasks.contains(taskId) ? tasks[taskId].error[line] : QString();
}

QString UploadQueue::mainFilePath(int taskId) const
{
    return tasks.value(taskId).mainPath;
}

QString UploadQueue::additionalFilePath(int taskId) const
{
    return tasks.value(taskId).additionalPath;
}

bool UploadQueue::isBusy(Channel channel) const
{
    return pumps[channel].token != nullptr;
}

int UploadQueue::queuedCount(Channel channel) const
{
    return pumps[channel].queue.size();
}

int UploadQueue::heldFileBytes() const
{
    int total = 0;
    for (const Task &t : tasks)
        total += t.mainBytes.size() + t.additionalBytes.size();
    return total;
}

QString UploadQueue::failureText(Channel channel, const QString &err) const
{
    switch (channel) {
    case HL7Channel:
        return QStringLiteral("HL7") + err;
    case DBChannel:
        return pageText("数据库操作失败：") + err;
    default:
        return err.isEmpty() ? pageText("FTP上传失败") : err;
    }
}

QString UploadQueue::notConnectedText(Channel channel) const
{
    switch (channel) {
    case HL7Channel:
        return pageText("HL7连接失败");
    case DBChannel:
        return pageText("数据库连接失败");
    default:
        return pageText("FTP连接失败");
    }
}

QString UploadQueue::noAnswerText() const
{
    return pageText("HL7消息已发送，未收到回复，医院可能已收到");
}

QString UploadQueue::timeoutText(Channel channel) const
{
    switch (channel) {
    case HL7Channel:
        return QStringLiteral("HL7") + pageText("HL7连接超时");
    case DBChannel:
        return pageText("数据库操作失败：") + pageText("数据库连接超时");
    default:
        return pageText("FTP连接超时");
    }
}

// A number per upload, not the row's address: a deleted row's address can
// be reused by a newer row, and a late answer must never pass for its.
NItemUploadTask *UploadQueue::newToken()
{
    return reinterpret_cast<NItemUploadTask *>(nextToken++);
}
