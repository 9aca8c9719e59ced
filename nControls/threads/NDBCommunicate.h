#pragma once

#include "subjects/SubjectBatchImport.h"
#include "transfer/RemoteSubjectQuery.h"
#include "transfer/UploadTaskToken.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// The remote database channel: the host system's SQL Server reached through
// ODBC. It probes the server, fetches subjects the host system registered,
// sets their read flag, imports them into the local database and inserts one
// result row per uploaded test. It lives in a thread of its own and owns both
// of its connections there: "clientDB" (ODBC) and "curThreadDB" (the local
// enciphered file, only for the import); they are made on first use in that
// thread and removed when the thread finishes.
//
// Stopping: requestInterruption() on the worker's thread ends a running
// import between rows; a blocked open ends within the login time-out.
class NDBCommunicate : public QObject {
    Q_OBJECT
public:
    static constexpr int kProbeIntervalMs = 5000;
    static constexpr int kRetryPauseMs = 1000;
    // Short enough that stopping the worker waits at most this long for a
    // server that accepts the connection but never answers the login.
    static constexpr int kLoginTimeoutSeconds = 2;
    static constexpr int kImportChunkRows = 250;
    static constexpr int kProgressIntervalMs = 100;

    NDBCommunicate(QString server, QString database, QString userName, QString password,
                   QString driverName = QString(), QObject *parent = nullptr);
    ~NDBCommunicate() override;

    void setSubjectDBMap(QString table, QStringList columns, QString finishCtrl);

    static QString clientConnectionName() { return QStringLiteral("clientDB"); }
    static QString localConnectionName() { return QStringLiteral("curThreadDB"); }

signals:
    void signal_DBConnectState(bool isSucceed);
    void signal_uploadReportFinish(bool isSucceed, NItemUploadTask *item, QString errStr);
    void signal_getClientSubjectErr(QString err);
    void signal_clientSubjectInfoReturn(QList<QStringList> subjectList);
    void signal_subjectInfoReturn(bool isSucceed, QStringList subjectInfoStrList, QString errStr);
    void signal_updateSubjectProcess(int seq, int total, QString str);
    void signal_updateSubjectErrList(int insertCount, int writeCount, QStringList errList);

public slots:
    void onThreadStart();
    void onThreadStop();
    void onDBConnectToServer();
    void onBatchGetClientSubject();
    void onGetAClientSubject(QString number);
    void onSetFlagAfterSave(QString number);
    void onBatchAddToDB(QList<QStringList> dataList);
    void onUploadReport(QString tableName, QStringList fildList, QStringList valueList,
                        NItemUploadTask *item);

private:
    struct ImportCounts {
        int seq = 0;
        int insertCount = 0;
        int writeCount = 0;
        QStringList errList;
    };
    // A stored subject's number as the host system's row holds it (blanks
    // and line breaks included) and as the station stored and shows it.
    struct ReadSubject {
        QString remoteNumber;
        QString storedNumber;
    };

    void checkConnection();
    void reportState(bool connected);
    void restartProbe(int intervalMs);
    bool ensureClientConnection(QString *problem);
    bool checkLocalDb();
    void importChunk(SubjectBatchImport &import, const QList<QStringList> &rows, int firstSeq,
                     int total, ImportCounts &counts, qint64 &lastProgressMs);
    void setReadFlags(const QList<ReadSubject> &subjects, ImportCounts &counts,
                      QStringList &messages);
    void reportProgress(const QList<SubjectBatchImport::RowResult> &results,
                        const QStringList &messages, int total, ImportCounts &counts,
                        qint64 &lastProgressMs);
    void releaseConnections();
    bool stopRequested() const;

    QString server;
    QString database;
    QString userName;
    QString password;
    QString driverName;
    bool isRunning = false;
    QTimer *probeTimer = nullptr;
    RemoteSubjectQuery subjectQuery;
    // Read in the constructor, on the GUI thread: the worker touches no
    // settings file.
    QString localDbPath;
    QString localDbPassword;
    int reportedState = -1; // -1 nothing reported yet, else 0 or 1
};
