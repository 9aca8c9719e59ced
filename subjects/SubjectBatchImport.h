#pragma once

#include "common/SubjectInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stores the subjects taken over from the hospital's database: one row of
// eleven texts each (number, family name, given name, sex text, birthday as
// yyyy-MM-dd, phone, address, identity number, allergy, remark, creation
// time). Runs on whichever thread owns the connection, normally the remote
// database worker's "curThreadDB".
//
// Each row is stored whole or not at all. Rows are written in transactions
// of transactionSize rows so that the enciphered file is synced once per
// batch instead of once per subject; a row is reported only after its
// transaction committed, so a success is never reported for a row a failed
// commit took back.
class SubjectBatchImport {
public:
    static constexpr int kDefaultTransactionSize = 500;

    struct RowResult {
        int seq = 0; // from 1, in the order of the rows given
        bool inserted = false;
        QString subjectNum;
        QString text; // success or the reason, naming the row
    };
    using RowReport = std::function<void(const RowResult &)>;

    // category is the station's device category: a row is checked with the
    // subject editor's rule for it.
    SubjectBatchImport(const QString &connection, const QDateTime &now, char category,
                       int transactionSize = kDefaultTransactionSize);

    // Stores the rows; report is called once per row, in order. Returns the
    // number of subjects stored.
    int run(const QList<QStringList> &rows, const RowReport &report);

    // Stores the rows in one transaction and returns their results once it
    // committed, numbered from firstSeq; run() and the remote database
    // worker, which marks the stored rows read between batches, use it.
    QList<RowResult> storeBatch(const QList<QStringList> &rows, int firstSeq);

    // The texts of the rows that were not stored, in order.
    QStringList errors() const { return errorTexts; }

    // A row as a subject; false with the reason when a field is missing or
    // unusable, the way the subject editor of a station of that device
    // category refuses it. createDT is the row's creation time as stored
    // ("yyyy-MM-dd HH:mm:ss"), empty when the row gives none.
    static bool subjectFromRow(const QStringList &row, const QDate &today, char category,
                               SubjectInfo &subject, QString &createDT, QString &fault);

private:
    void storeRow(int seq, const QStringList &row, QList<RowResult> &batch);
    void commitBatch(QList<RowResult> &batch);

    QString connection;
    QDateTime now;
    char category;
    int transactionSize;
    int insertedCount = 0;
    QStringList errorTexts;
};
