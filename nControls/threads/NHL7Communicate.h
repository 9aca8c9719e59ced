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
class NHL7Communicate : public QObject, public Hl7Messages {
    Q_OBJECT
public:
    // Pause before another attempt after a refused or failed connection.
    static constexpr int retryPauseMs = 1000;
    // Longest wait for one connection attempt to be established.
    static constexpr int connectTimeoutMs = 10000;
    // Requests kept while the link is down, sent once it is up.
    static constexpr int maxWaitingMessages = 32;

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
    // The asker has given up on the look-up of that number: it is not sent
    // if it still waits for the link, and a late reply to it is ignored.
    void onCancelSubjectInfo(QString subjectNumber);
    void onUploadReport(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                        QString additionData, NItemUploadTask *item);
    void onDataRead();

private:
    // Framed requests kept while the link is down; a look-up names its
    // subject number so that it can be withdrawn.
    struct WaitingMessage {
        QByteArray frame;
        bool isQuery;
        QString queryNumber;
    };

    void connectLoop();
    void scheduleRetry();
    void onConnected();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onConnectTimeout();
    void send(const WaitingMessage &message);
    void releaseSocket();

    // cut: the head of a reply too long to take, which fails its request.
    void parseReply(const QByteArray &frame, bool cut);
    void dispatchQueryReply(const QStringList &segments, bool cut);
    void dispatchFoundSubject(const SubjectInfo &subject);
    void dispatchAckReply(const QStringList &segments, const QString &type, bool cut);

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
    QList<WaitingMessage> waitingMessages;

    // The one result message and the one look-up awaiting their replies.
    QString resultControlId;
    bool resultOutstanding = false;
    QString queryTagSent;
    QString queryNumberSent;
    bool queryOutstanding = false;
};
