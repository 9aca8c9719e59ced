#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "transfer/ReportUploadCfg.h"
#include "transfer/UploadTaskToken.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class UploadGate;
class QTimer;

// What the upload queue needs from the rest of the station; tests give fakes.
struct UploadServices {
    // File name (no suffix) from a field-code pattern.
    std::function<QString(const QString &pattern, const SubjectInfo &, const TestInfo &)> fileName;
    // The bytes of a report file of a type (0 to 4); empty when none could be made.
    std::function<QByteArray(const SubjectInfo &, const TestInfo &, int type)> fileBytes;
    // Writes a report file into a local folder; false with a reason.
    std::function<bool(const SubjectInfo &, const TestInfo &, const QString &path, bool flag,
                       QString *reason)>
        writeFile;
    // Whether the test is still stored; a test deleted while its task waits
    // fails its lines instead of uploading a report nobody keeps.
    std::function<bool(const TestInfo &)> testExists;
    // "yyyy-MM-dd hh:mm:ss" of the program clock, the remote row's upload time.
    std::function<QString()> uploadDateTime;
    // Monotonic milliseconds; deadlines are measured on it.
    std::function<qint64()> clock;
};

// The upload tasks of stored tests and their channels, without a widget.
// Each task has up to four lines (HL7 message, main and additional report
// file, remote database row); each worker channel has one pump that sends
// the head of its queue only while nothing is outstanding on it, so a
// channel never has two uploads in flight. Every upload gets a token of its
// own and a deadline counted from its send time; a result whose token is
// not the one outstanding is late and changes nothing. Files for the FTP
// worker go out as implicitly shared bytes, so cancelling a task never
// frees data a worker still reads. A put's deadline counts from when the
// worker begins it; at the deadline a put not begun is withdrawn for good,
// and one under way is asked to stop (it stops while none of its bytes has
// gone) and keeps its channel until the worker's answer, which alone tells
// whether the file was stored. An HL7 message goes through the same kind of
// gate: one withdrawn before the worker wrote it is never sent, one written
// is ended only by the worker's word (its answer, or that none came) or its
// deadline. When an established HL7 link closes the worker opens the next
// one (at once when an engine closes after its answer); what has not gone
// waits for it within the queue's time-out, and fails only when the link
// stays down that long or was never up. Links a proxy accepts and closes
// at once are not reported as up, so they restart no wait. Files for a local folder are
// written one per event-loop turn so a long batch leaves the window
// responsive.
class UploadQueue : public QObject {
    Q_OBJECT
public:
    enum Line { HL7Line, MainFileLine, AdditionalFileLine, DBLine };
    enum Channel { HL7Channel, FTPChannel, DBChannel, LocalChannel };
    enum State { Unused, Waiting, Uploading, Failed, Done };

    static constexpr int lineCount = 4;
    static constexpr int uploadTimeoutMs = 10000;

    explicit UploadQueue(const UploadServices &services, QObject *parent = nullptr);
    ~UploadQueue() override;

    void setTimeoutMs(int ms) { timeoutMs = ms; }

    // A new task for the test; 0 when one is processing for its test number
    // or the settings use no channel. cfg is copied.
    int addTask(const SubjectInfo &subject, const TestInfo &test, const ReportUploadCfg &cfg);

    void setConnected(Channel channel, bool connected);
    bool isConnected(Channel channel) const;
    // A worker's answer for the upload it was given with token.
    void uploadFinished(Channel channel, NItemUploadTask *token, bool ok, const QString &err);
    // The HL7 worker wrote the message it was given with token and its link
    // ended without an answer: the hospital may have it.
    void uploadUnanswered(Channel channel, NItemUploadTask *token);
    // The FTP worker has begun the put it was given with token.
    void uploadStarted(Channel channel, NItemUploadTask *token);
    // Shared with the HL7 and FTP workers, which begin (and FTP stops) their
    // uploads through it; null for the other channels.
    std::shared_ptr<UploadGate> uploadGate(Channel channel) const { return gates[channel]; }
    // Fails every upload whose deadline has passed; run by the queue's own
    // timer, callable by tests with their clock.
    void expireDue();

    void retryHL7(int taskId);
    void retryFile(int taskId);
    void retryDB(int taskId);
    void retryAllFailed();
    void cancelTask(int taskId);
    void cancelAll();
    void removeFinished(int taskId);
    void clearFinished();

    // Read access for the rows and tests.
    bool hasTask(int taskId) const { return tasks.contains(taskId); }
    State lineState(int taskId, Line line) const;
    QString lineError(int taskId, Line line) const;
    SubjectInfo taskSubject(int taskId) const { return tasks.value(taskId).subject; }
    TestInfo taskTest(int taskId) const { return tasks.value(taskId).test; }
    QString mainFilePath(int taskId) const;
    QString additionalFilePath(int taskId) const;
    bool isProcessing(int taskId) const { return processing.contains(taskId); }
    bool isBusy(Channel channel) const;
    int queuedCount(Channel channel) const;
    QList<int> processingTasks() const { return processing; }
    QList<int> finishedTasks() const { return finished; }
    int heldFileBytes() const;

signals:
    void signal_taskAdded(int taskId);
    void signal_lineChanged(int taskId, int line, int state, QString error);
    void signal_taskFinished(int taskId);
    void signal_taskRemoved(int taskId);
    void signal_countsChanged(int processingCount, int finishedCount);

    // To the workers.
    void signal_sendHL7(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString obx5,
                        QString additionData, NItemUploadTask *token, QString controlId);
    void signal_sendFTP(QByteArray data, QString path, NItemUploadTask *token);
    void signal_sendDB(QString tableName, QStringList fieldList, QStringList valueList,
                       NItemUploadTask *token);

private:
    struct Task {
        int id = 0;
        SubjectInfo subject;
        TestInfo test;
        ReportUploadCfg cfg;
        QString mainPath;
        QString additionalPath;
        QString additionData;
        State state[lineCount] = {Unused, Unused, Unused, Unused};
        QString error[lineCount];
        // MSH-10 of the task's result message; kept until an answer comes, so
        // that a message that may have reached the hospital is sent again
        // as itself.
        QString hl7ControlId;
        QByteArray mainBytes; // kept until sent so a retry renders nothing again
        QByteArray additionalBytes;
    };
    struct Job {
        int taskId = 0;
        Line line = HL7Line;
        bool operator==(const Job &other) const
        {
            return taskId == other.taskId && line == other.line;
        }
    };
    struct Pump {
        bool connected = false;
        QList<Job> queue;
        Job current;
        NItemUploadTask *token = nullptr; // null while idle
        qint64 deadline = 0;
        bool begun = false;   // the worker said it began (FTP)
        bool givenUp = false; // asked to stop; waits for the answer (FTP)
        // After an established link was lost: until then the queue's lines
        // wait for the next link (HL7); 0 when not waiting.
        qint64 linkWait = 0;
    };

    void buildPaths(Task &task);
    void queueLine(Task &task, Channel channel, Line line);
    void queueFiles(Task &task);
    void pump(Channel channel);
    bool sendJob(Channel channel, Task &task, Line line);
    void sendHL7(Task &task);
    void sendFTP(Task &task, Line line);
    void sendDB(Task &task);
    void scheduleLocal();
    void writeLocalNext();
    void finishOutstanding(Channel channel, bool ok, const QString &text);
    bool giveUpFtpPut(qint64 now);
    void loseHL7Link(bool wasConnected);
    void takeBackUnbegun(Channel channel);
    void failQueued(Channel channel);
    void setLine(Task &task, Line line, State state, const QString &error = QString());
    void finishTaskIfDone(Task &task);
    void dropFromQueues(int taskId);
    bool isQueuedOrSent(Channel channel, const Job &job) const;
    void armTimer();
    void emitCounts();
    QString failureText(Channel channel, const QString &err) const;
    QString notConnectedText(Channel channel) const;
    QString timeoutText(Channel channel) const;
    QString noAnswerText() const;
    NItemUploadTask *newToken();

    UploadServices services;
    int timeoutMs = uploadTimeoutMs;
    int nextTaskId = 1;
    quintptr nextToken = 1;
    QHash<int, Task> tasks;
    QHash<QString, int> processingByTestNumber;
    QList<int> processing;
    QList<int> finished;
    Pump pumps[4];
    bool localScheduled = false;
    QTimer *deadlineTimer = nullptr;
    std::shared_ptr<UploadGate> gates[4];
};
