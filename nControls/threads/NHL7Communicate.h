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
// Engines differ in what they do with a link after an answer: some keep it,
// some close it. Until a link has shown the engine's habit, one message at
// a time, look-ups included, and a second one only once the link has stayed
// open a settle time after its first answer. An engine that answers a
// second message on a link keeps its links: later links take messages at
// once. One that closes with a second message unanswered takes one message
// a link: the link is reopened after each answer. On a link not known to
// keep, a look-up may go beside a message left unanswered a while (its
// asker waits for it); a result never does: it waits for the link, since
// an engine that closes after its answer would read it and answer nothing.
// A link closed silently with nothing written, a while after it was
// accepted, is an idle close: it teaches nothing and is reopened, whatever
// the engine's idle time-out. Only an answer (a whole frame) shows the
// engine alive: a link the engine closes without one, at once after
// accepting it (a proxy whose engine is down), after bytes that are no
// answer (a banner, a proxy's error text) or soon after a message was
// written, is a failed attempt: the next attempt follows after the pause,
// and the page hears of a link, and anything is written on it, only once
// one has stayed open a moment. A result is written only through the
// queue's gate, so one whose line the page has failed never reaches the
// peer. Before the first link, requests fail at once.
class NHL7Communicate : public QObject, public Hl7Messages {
    Q_OBJECT
public:
    // Pause before another attempt after a refused or failed connection.
    static constexpr int retryPauseMs = 1000;
    // Longest wait for one connection attempt to be established.
    static constexpr int connectTimeoutMs = 10000;
    // Written result messages kept to be sent again as themselves.
    static constexpr int maxResendable = 64;
    // How long a link that has not shown the engine's habit waits after
    // its first answer before a second message.
    static constexpr int settleMs = 500;
    // A link the engine closes this soon after accepting it, with nothing
    // heard, was closed at once (a proxy whose engine is down): a failed
    // attempt, never an idle close. A link opened after a failed attempt
    // counts once it has stayed open this long.
    static constexpr int closedAtOnceMs = 100;
    // How long a look-up waits for the answer to the message before it on
    // a link not known to keep; then it goes beside it.
    static constexpr int answerWaitMs = 3000;
    // Times a request is written before a link lost without its answer
    // fails it.
    static constexpr int maxWrites = 2;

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
    // What the engine does with a link after an answer, as far as shown.
    enum class Habit { Unknown, KeepsLinks, OneALink };

    void connectLoop();
    void scheduleRetry();
    void attemptFailed();
    // Whether the next message (a result or a look-up) may be written now;
    // false when it must wait.
    bool writable(bool result);
    // The next message needs a link of its own.
    bool needsNewLink() const;
    bool peerHasClosed() const;
    // Ends the link and opens the next; engineClosed: the engine had closed
    // it, which tells its habit.
    void reopen(bool engineClosed);
    void writeHeld();
    void writeHeldLater();
    void noteAnswer();
    // The engine's reply to the look-up, counted once.
    void noteQueryReply();
    // A message written on the link still waits for the engine's reply.
    bool awaitingAnswer() const;
    void onSettled();
    void sendResult(const ResultRequest &request);
    QByteArray messageFor(const ResultRequest &request, const QString &controlId);
    void sendQuery(const QString &subjectNumber, int writes);
    void failQuery(const QString &subjectNumber);
    void onConnected();
    void showLink();
    void onShowTimeout();
    void onDisconnected();
    void learnFromClose(bool failedAttempt);
    void endQueryOnLostLink();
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
    QTimer *showTimer = nullptr;
    QTimer *besideTimer = nullptr;
    bool connected = false;
    bool everConnected = false;
    // Requests that came while nothing could be written.
    QList<ResultRequest> heldResults;
    QString heldQuery;
    int heldQueryWrites = 0; // times the held look-up went on links lost

    Habit habit = Habit::Unknown;
    // The habit was guessed from the last close; an outage right after it
    // (the next attempt failing) takes the guess back.
    bool habitGuessed = false;
    Habit habitBeforeGuess = Habit::Unknown;
    // The last link that taught anything was a failed attempt: the next
    // must stay open a moment before it counts.
    bool lastLinkFailed = false;
    // This link: the page knows of it; messages written; answers; the
    // engine sent a whole frame; it has stayed open for the settle time
    // after its first answer.
    bool linkShown = false;
    int linkWrites = 0;
    int linkAnswers = 0;
    bool linkHeard = false;
    bool linkSpoke = false; // any byte came, a frame or not
    bool linkSettled = false;
    QElapsedTimer linkOpened;
    QElapsedTimer firstAnswer; // on this link, while the habit is unknown
    QElapsedTimer lastWrite;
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
    bool queryReplied = false; // the engine replied to it, answering the asker or not
};
