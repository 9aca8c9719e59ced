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
#include <QString>
#include <QStringList>

class QTcpSocket;
class QTimer;

// The HL7 link to a hospital system over one TCP connection with MLLP
// framing: subject look-ups (QBP^Q21 -> RSP^K21) and result messages
// (ORU^R01 -> ACK^R01). It lives in a thread of its own and is reached only
// through queued signals. Nothing in it blocks: connection attempts are
// retried on a timer, so a stop request or the thread's end is served at once.
// A request is sent when it arrives or never: one that finds the link down
// is answered at once as failed, so nothing the page has failed can reach
// the peer later.
class NHL7Communicate : public QObject, public Hl7Messages {
    Q_OBJECT
public:
    // Pause before another attempt after a refused or failed connection.
    static constexpr int retryPauseMs = 1000;
    // Longest wait for one connection attempt to be established.
    static constexpr int connectTimeoutMs = 10000;
    // Result messages sent on one link whose answers are still followed.
    static constexpr int maxUnansweredResults = 64;

    // Upload task rows travel through the worker only as tokens.
    NHL7Communicate(const QString &serverIP, int serverPort, const QString &sendApp,
                    const QString &recvApp, QObject *parent = nullptr);
    ~NHL7Communicate() override;

signals:
    void signal_HL7ConnectState(bool isSucceed);
    void signal_subjectInfoReturn(bool isSucceed, SubjectInfo subject, QString errStr);
    void signal_uploadFinish(bool isSucceed, NItemUploadTask *item, QString errStr);

public slots:
    void onThreadStart();
    void onThreadStop();
    void onHL7ConnectToServer();
    void onGetSubjectInfo(QString subjectNumber);
    // The asker has given up on the look-up of that number: a late reply
    // to it is ignored.
    void onCancelSubjectInfo(QString subjectNumber);
    void onUploadReport(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                        QString additionData, NItemUploadTask *item);
    void onDataRead();

private:
    void connectLoop();
    void scheduleRetry();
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

    QTimer *retryTimer = nullptr;
    QTimer *connectTimer = nullptr;
    bool connected = false;

    // The one result message and the one look-up awaiting their replies.
    QString resultControlId;
    bool resultOutstanding = false;
    // Control ids of the result messages sent on this link and not yet
    // answered by name, oldest first; lostTrack: more went unanswered than
    // the list holds.
    QStringList unansweredResults;
    bool lostTrack = false;
    QString queryTagSent;
    QString queryNumberSent;
    bool queryOutstanding = false;
};
