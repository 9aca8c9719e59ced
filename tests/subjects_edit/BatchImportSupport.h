#pragma once

#include "common/AppGlobals.h"
#include "storage/LocalDatabase.h"
#include "subjects/SubjectBatchImport.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QThread>

// Stands in for the subject page where the batch import meets the database
// worker: the same request and reply signals, re-emitted as the subject page
// does.
class StandInSubjectPage : public QObject {
    Q_OBJECT
signals:
    void signal_batchGetClientSubject();
    void signal_batchAddToDB(QList<QStringList> subjectInfoList);
    void signal_batchGetClientErr(QString err);
    void signal_clientSubjectInfoReturn(QList<QStringList> subjectList);
    void signal_updateSubjectProcess(int seq, int count, QString str);
    void signal_updateSubjectErrList(int insertCount, int writeCount, QStringList errList);
};

// The database worker's local half: in its own thread, on its own
// connection to the enciphered file, it stores the rows it is sent and
// reports each row and the end, as the remote-database worker does.
class ImportWorker : public QObject {
    Q_OBJECT
public:
    // Checks rows with the rule of the station's device category, as the
    // remote-database worker does.
    explicit ImportWorker(const QDateTime &now) : now(now), category(AppGlobals::deviceCategory) {}
    ~ImportWorker() override
    {
        QSqlDatabase::database(QStringLiteral("curThreadDB"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("curThreadDB"));
    }

public slots:
    void onBatchAddToDB(const QList<QStringList> &rows)
    {
        if (!QSqlDatabase::contains(QStringLiteral("curThreadDB")))
            addCipherDatabase(QStringLiteral("curThreadDB"), localDatabasePath(),
                              databasePassword());
        if (!QSqlDatabase::database(QStringLiteral("curThreadDB")).isOpen()) {
            emit signal_getClientSubjectErr(QStringLiteral("打开本地数据库失败"));
            return;
        }
        SubjectBatchImport import(QStringLiteral("curThreadDB"), now, category);
        const int total = rows.size();
        const int stored = import.run(rows, [this, total](const SubjectBatchImport::RowResult &r) {
            emit signal_updateSubjectProcess(r.seq, total, r.text);
        });
        emit signal_updateSubjectErrList(stored, 0, import.errors());
    }

signals:
    void signal_getClientSubjectErr(QString err);
    void signal_updateSubjectProcess(int seq, int count, QString str);
    void signal_updateSubjectErrList(int insertCount, int writeCount, QStringList errList);

private:
    QDateTime now;
    char category;
};

// A row of the remote table in the worker's column order.
inline QStringList importRow(const QString &number, const QString &lastName = QStringLiteral("张"),
                             const QString &name = QStringLiteral("三"),
                             const QString &birthday = QStringLiteral("1980-03-15"),
                             const QString &created = QString())
{
    return {number,
            lastName,
            name,
            QStringLiteral("男"),
            birthday,
            QStringLiteral("13800138000"),
            QStringLiteral("地址"),
            QStringLiteral("110101198003151234"),
            QString(),
            QStringLiteral("备注"),
            created};
}

// Ends a worker thread when the test ends, also when a check failed early.
class WorkerThread : public QThread {
public:
    ~WorkerThread() override
    {
        quit();
        wait();
    }
};
