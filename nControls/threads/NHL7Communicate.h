#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "transfer/Hl7Messages.h"
#include "transfer/MllpReceiver.h"
#include "transfer/RepeatedLogLines.h"
#include "transfer/UploadTaskToken.h"

#include <QAbstractSocket>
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
// After an established link closes (an engine may close after each answer)
// the next one is opened at once, and requests that come meanwhile wait for
// it; a result is written only through the queue's gate, so one whose line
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
    bool writable();
    bool peerHasClosed() const;
    void reopen();
    void sendResult(const ResultRequest &request);
    QByteArray messageFor(const ResultRequest &request, const QString &controlId);
    void sendQuery(const QString &subjectNumber);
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
    bool connected = false;
    bool everConnected = false;
    // An established link was lost and the next is being opened; a failed
    // attempt ends it.
    bool reopening = false;
    // Requests that came while the link was being reopened.
    QList<ResultRequest> heldResults;
    QString heldQuery;
    // The last thing on the link was a result's answer; the peer has been
    // seen closing a link right after one.
    bool answerLast = false;
    bool peerClosesAfterAnswers = false;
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
    bool queryOutstanding = false;
};
