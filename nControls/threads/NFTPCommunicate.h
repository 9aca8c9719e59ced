#pragma once

#include "transfer/UploadTaskToken.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <curl/system.h>

#include <memory>

class UploadGate;
class QTimer;

// The FTP channel: keeps one logged-in control connection to the practice's
// FTP server (libcurl keeps it open in the worker's handle between
// requests) and stores report files on it with a binary put. It lives in a
// thread of its own and reports the connection state and each upload's
// outcome by signals.
//
// While logged in, a NOOP every kKeepAliveMs notices a server that went
// away; while not, a new login is tried after kReconnectPauseMs. Only
// changes of the state are signalled. An upload taken while not logged in
// waits for the next successful login; a newer one takes its place, and the
// one replaced ends as failed.
//
// Stopping: requestInterruption() on the worker's thread ends a login or a
// put that is under way within a second.
//
// With a put gate, a put the queue has withdrawn is never begun, and one it
// gives up while under way stops within a second if none of its bytes has
// gone yet; after that the server may have the file, and only its answer
// tells. A put that fails once its bytes began to go (an answer late or
// lost, a server that stopped reading) is judged by the file's size on the
// server: the whole size is stored; a cut file is removed where the server
// allows.
class NFTPCommunicate : public QObject {
    Q_OBJECT
public:
    static constexpr int kReconnectPauseMs = 1000;
    static constexpr int kKeepAliveMs = 5000;
    static constexpr int kConnectTimeoutSeconds = 10;
    static constexpr int kDefaultStallSeconds = 30;

    NFTPCommunicate(QString serverIP, int serverPort, QString userName, QString password,
                    QObject *parent = nullptr);
    ~NFTPCommunicate() override;

    // A put or a reply that makes no progress for this long fails.
    void setStallTimeout(int seconds);
    // Before the move to the worker's thread.
    void setPutGate(std::shared_ptr<UploadGate> gate);

signals:
    void signal_FTPConnectState(bool isSucceed);
    // The put of that upload has begun: the queue counts its time from here.
    void signal_uploadStarted(NItemUploadTask *item);
    void signal_uploadReportFinish(bool isSucceed, NItemUploadTask *item, QString errStr);

public slots:
    void onThreadStart();
    void onThreadStop();
    void onFTPConnectToServer();
    // The bytes are shared with the queue and never changed, so they stay
    // valid for as long as curl reads them, whatever the queue does meanwhile.
    void onUploadReport(QByteArray data, QString path, NItemUploadTask *item);

private:
    void connectFtp();
    void startPut();
    void finishPut(bool ok, const QString &error);
    bool perform(QString *error);
    bool judgeByStoredSize();
    bool storedWhole();
    void removeCutFile();
    void prepareHandle();
    void setLoggedIn(bool loggedIn);

    static int progress(void *worker, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent);
    static size_t readPending(char *buffer, size_t size, size_t count, void *worker);
    static size_t discardReply(char *buffer, size_t size, size_t count, void *worker);

    QString serverIP;
    int serverPort = 21;
    QString userName;
    QString password;
    bool running = false;
    QTimer *reconnectTimer = nullptr;
    void *curl = nullptr; // CURL*, made in the worker's thread
    bool hasPending = false;
    QByteArray pendingData;
    qint64 pendingOffset = 0;
    NItemUploadTask *pendingTask = nullptr;
    QString pendingPath;
    bool putRunning = false;
    std::shared_ptr<UploadGate> gate;
    bool loggedIn = false;
    int reportedState = -1;
    int stallSeconds = kDefaultStallSeconds;
};
