#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "transfer/Hl7Messages.h"
#include "transfer/MllpReceiver.h"
#include "transfer/RepeatedLogLines.h"
#include "transfer/UploadTaskToken.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpSocket;
class QTimer;
class UploadGate;

// The HL7 link to a hospital system over one TCP connection with MLLP
// framing: subject look-ups (QBP^Q21 -> RSP^K21) and result messages
// (ORU^R01 -> ACK^R01). It lives in a thread of its own and is reached only
// through queued signals. Nothing in it blocks: connection attempts are
// retried on a timer, so a stop request or the thread's end is served at once.
// A link that carried an answer and then closed (an engine may close after
// each answer) is opened again at once; one that closed before any answer
// is a failed attempt, tried again after the pause. After a link's first
// answer nothing more is written on it until it has stayed open for a
// settle time: an engine that closes after its answers never gets a
// message into a link it is closing. Requests that come meanwhile wait;
// a result is written only through the queue's gate, so one whose line
// the page has failed never reaches the peer. Before the first link,
// requests fail at once.
class NHL7Communicate : public QObject, public Hl7Messages {
    Q_OBJECT
public:
    // Pause before another attempt after a refused or failed connection.
    static constexpr int retryPauseMs = 1000;
    // Longest wait for one connection attempt to be established.
    static constexpr int connectTimeoutMs = 10000;
    // Written result messages kept to be sent again as themselves.
    static constexpr int maxResendable = 64;
    // How long a link is watched after its first answer for the engine's
    // close before anything more is written on it.
    static constexpr int settleMs = 500;
    // A close later than this after a link's first answer is an idle
    // close, not the engine's habit.
    static constexpr int lateCloseMs = 2000;
    // Times a look-up is written before a link lost without its answer
    // fails it.
    static constexpr int maxQueryWrites = 2;

    // Upload task rows travel through the worker only as tokens.
    NHL7Communicate(const QString &serverIP, int serverPort, const QString &sendApp,
                    const QString &recvApp, QObject *parent = nullptr);
    ~NHL7Communicate() override;

    // Set before the worker moves to its thread.
    void setUploadGate(std::shared_ptr<UploadGate> uploadGate) { gate = std::move(uploadGate); }

signals:
    void signal_HL7ConnectState(bool isSucceed);
    void signal_subjectInfoReturn(bool isSucceed, SubjectInfo subject, QString errStr);
    void signal_uploadFinish(bool isSucceed, NItemUploadTask *item, QString errStr);
    // The result message was written and its link ended without an answer.
    void signal_uploadUnanswered(NItemUploadTask *item);

public slots:
    void onThreadStart();
    void onThreadStop();
    void onHL7ConnectToServer();
    void onGetSubjectInfo(QString subjectNumber);
    // The asker has given up on the look-up of that number: a late reply
    // to it is ignored.
    void onCancelSubjectInfo(QString subjectNumber);
    // controlId: MSH-10; a message already written under it is sent again
    // as it went. Empty: a new one.
    void onUploadReport(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                        QString additionData, NItemUploadTask *item, QString controlId);
    void onDataRead();

private:
    struct ResultRequest {
        SubjectInfo subject;
        TestInfo test;
        QString obr4;
        QString box5;
        QString additionData;
        NItemUploadTask *item = nullptr;
        QString controlId;
    };

    void connectLoop();
    void scheduleRetry();
    void attemptFailed();
    // Whether the next message may be written now; false when it must wait.
    bool writable();
    bool peerHasClosed() const;
    // Ends the link and opens the next; engineClosed: the engine had closed
    // it, which tells its habit.
    void reopen(bool engineClosed);
    void writeHeld();
    void noteAnswer();
    void onSettled();
    void sendResult(const ResultRequest &request);
    QByteArray messageFor(const ResultRequest &request, const QString &controlId);
    void sendQuery(const QString &subjectNumber, int writes);
    void failQuery(const QString &subjectNumber);
    void onConnected();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onConnectTimeout();
    void releaseSocket();

    // cut: the head of a reply too long to take, which fails its request.
    void parseReply(const QByteArray &frame, bool cut);
    void dispatchQueryReply(const QStringList &segments, bool cut);
    void dispatchFoundSubject(const SubjectInfo &subject);
    // cutControlId: the beginning of an MSA-2 that the size limit cut.
    void dispatchAckReply(const QStringList &segments, const QString &type, bool cut,
                          const QString &cutControlId);
    bool answersResultSent(const QString &controlId, bool idCut, const QString &type);
    void forgetSent();

    QTcpSocket *socket = nullptr;
    QString serverIP;
    int serverPort = 0;
    bool running = false;
    MllpReceiver rxBuffer;
    RepeatedLogLines ignoredLines;
    NItemUploadTask *currentTask = nullptr;
    std::shared_ptr<UploadGate> gate;

    QTimer *retryTimer = nullptr;
    QTimer *connectTimer = nullptr;
    QTimer *settleTimer = nullptr;
    bool connected = false;
    bool everConnected = false;
    // Requests that came while nothing could be written.
    QList<ResultRequest> heldResults;
    QString heldQuery;
    int heldQueryWrites = 0; // times the held look-up went on links lost
    // This link carried an answer; it has stayed open for the settle time
    // after its first one.
    bool linkAnswered = false;
    bool linkKept = false;
    QElapsedTimer firstAnswer;
    // How long after a link's first answer the engine closed it, when it
    // did so on the last link that showed its habit; -1 when it kept it.
    qint64 engineClosesAfterMs = -1;
    bool closingOurselves = false;
    // Written result messages by control id, oldest first.
    QList<QPair<QString, QByteArray>> resendable;

    // The one result message and the one look-up awaiting their replies.
    QString resultControlId;
    bool resultOutstanding = false;
    // Control ids of the result messages sent on this link and not yet
    // answered, oldest first. A result is written only while it is empty:
    // else the link is reopened first, so that an answer naming no message
    // can always be attributed.
    QStringList unansweredResults;
    QString queryTagSent;
    QString queryNumberSent;
    int queryWrites = 0;
    bool queryOutstanding = false;
};
