/*
 * Checks rows of text as subjects and stores them in batches. run() cuts the rows into batches for
 * storeBatch(), which opens a transaction, lets storeRow() turn each row into a RowResult and then
 * has commitBatch() end it. A failed commit changes the batch's successes into failures, so the
 * count and the error texts are taken from the results only afterwards. A refused row does not
 * stop the rows after it.
 */
#include "subjects/SubjectBatchImport.h"

#include "common/GlobalHelpers.h"
#include "subjects/RemoteSubjectFields.h"
#include "subjects/SubjectInputCheck.h"
#include "subjects/SubjectStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

constexpr int kRowFields = 11;

// The context must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup misses and the
// Chinese source text is shown.
QString trImport(const char *text)
{
    return QCoreApplication::translate("SubjectBatchImport", text);
}

// The host system's creation time (its database writes "yyyy-MM-dd
// hh:mm:ss", some only the day). A time that does not read, or lies after
// today, would put the subject out of its place in the newest-first lists.
bool readCreationTime(const QString &text, const QDate &today, QString &createDT,
                      QString &fault)
{
    createDT.clear();
    const QString value = text.trimmed();
    if (value.isEmpty())
        return true;
    // Three forms are tried in turn: seconds, milliseconds, then the day alone. All end up in one
    // form: "2024-03-05" becomes "2024-03-05 00:00:00", and milliseconds are dropped.
    QDateTime time = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QDateTime(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!time.isValid()) {
        fault = trImport(QT_TRANSLATE_NOOP("SubjectBatchImport", "创建时间无效"));
        return false;
    }
    // Only the days are compared, so a time later today still passes.
    if (time.date() > today) {
        fault = trImport(QT_TRANSLATE_NOOP("SubjectBatchImport", "创建时间晚于今天"));
        return false;
    }
    createDT = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return true;
}

} // namespace

// The size is raised to at least 1 because run() advances by it: with 0 its loop would never end.
SubjectBatchImport::SubjectBatchImport(const QString &connection, const QDateTime &now,
                                       char category, int transactionSize)
    : connection(connection), now(now), category(category),
      transactionSize(qMax(1, transactionSize))
{
}

bool SubjectBatchImport::subjectFromRow(const QStringList &row, const QDate &today, char category,
                                        SubjectInfo &subject, QString &createDT, QString &fault)
{
    // The at() calls below reach index 10 and need this check; fields past the eleventh are
    // ignored.
    if (row.size() < kRowFields) {
        fault = trImport(QT_TRANSLATE_NOOP("SubjectBatchImport", "缺少字段"));
        return false;
    }
    subject = SubjectInfo();
    subject.subjectNum = row.at(0).trimmed();
    subject.lastName = row.at(1);
    subject.name = row.at(2);
    subject.setSex(remoteSexIsMale(row.at(3)));
    subject.birthday = remoteBirthdayKey(row.at(4));
    subject.phone = row.at(5);
    subject.addr = row.at(6);
    subject.identity = row.at(7);
    subject.allergy = row.at(8);
    subject.remark = row.at(9);
    // The time is checked before the other fields, so a row with both a bad time and an empty
    // number is refused for the time.
    if (!readCreationTime(row.at(10), today, createDT, fault))
        return false;

    static const struct {
        SubjectInputFault fault;
        const char *text;
    } kFaults[] = {
        {SubjectInputFault::EmptyNumber, QT_TRANSLATE_NOOP("SubjectBatchImport", "缺少受试者ID")},
        {SubjectInputFault::EmptyLastName, QT_TRANSLATE_NOOP("SubjectBatchImport", "缺少姓氏")},
        {SubjectInputFault::EmptyName, QT_TRANSLATE_NOOP("SubjectBatchImport", "缺少名称")},
        {SubjectInputFault::NoBirthday, QT_TRANSLATE_NOOP("SubjectBatchImport", "出生日期无效")},
        {SubjectInputFault::BirthdayTooEarly,
         QT_TRANSLATE_NOOP("SubjectBatchImport", "出生日期早于1900年")},
        {SubjectInputFault::BirthdayInFuture,
         QT_TRANSLATE_NOOP("SubjectBatchImport", "出生日期晚于今天")},
    };
    // The age in years follows from the birthday, as the editor fills it.
    const SubjectInputFault found = checkSubjectInput(subject, category, false, today);
    // None has no entry, so a good row runs through the loop to true. A new fault needs an entry
    // here, or its rows would be accepted.
    for (const auto &f : kFaults) {
        if (f.fault == found) {
            fault = trImport(f.text);
            return false;
        }
    }
    return true;
}

void SubjectBatchImport::storeRow(int seq, const QStringList &row, QList<RowResult> &batch)
{
    RowResult r;
    r.seq = seq;
    // value() gives an empty text for a row without fields, where at() would be out of range; the
    // result is filled before the row is checked.
    r.subjectNum = row.value(0).trimmed();
    SubjectInfo subject;
    QString createDT;
    QString fault;
    if (subjectFromRow(row, now.date(), category, subject, createDT, fault)) {
        bool taken = false;
        // The insert is reached only when the lookup worked and the number is free. Rows without a
        // creation time all get the moment passed to the constructor, so they share it across
        // batches.
        if (!subjectNumberTaken(connection, subject.subjectNum, taken))
            fault = QSqlDatabase::database(connection, false).lastError().text();
        else if (taken)
            fault = trImport(QT_TRANSLATE_NOOP("SubjectBatchImport", "受试者ID已存在"));
        else if (!insertSubject(connection, subject,
                                createDT.isEmpty()
                                    ? now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    : createDT))
            fault = trImport(QT_TRANSLATE_NOOP("SubjectBatchImport", "写入数据库失败"));
    }
    r.inserted = fault.isEmpty();
    // One arg() call with three texts fills the places in a single pass, so a "%1" inside the
    // number or the reason is left as it is.
    r.text = r.inserted
                 ? trImport(QT_TRANSLATE_NOOP("SubjectBatchImport", "受试者ID %1 导入成功"))
                       .arg(r.subjectNum)
                 : trImport(QT_TRANSLATE_NOOP("SubjectBatchImport",
                                              "第 %1 行：受试者ID %2 插入失败，%3"))
                       .arg(QString::number(seq), r.subjectNum, fault);
    batch.append(r);
}

void SubjectBatchImport::commitBatch(QList<RowResult> &batch)
{
    // Passing false keeps a closed connection from being reopened here, as a new one would not
    // hold the transaction to commit.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (db.commit())
        return;
    // Read before rollback(), which can replace the connection's last error.
    const QString reason = db.lastError().text();
    db.rollback();
    for (RowResult &r : batch) {
        // Rows refused earlier keep their own reason; only the successes the commit lost take this
        // one.
        if (!r.inserted)
            continue;
        r.inserted = false;
        r.text = trImport(QT_TRANSLATE_NOOP("SubjectBatchImport",
                                            "第 %1 行：受试者ID %2 插入失败，%3"))
                     .arg(QString::number(r.seq), r.subjectNum, reason);
    }
}

QList<SubjectBatchImport::RowResult> SubjectBatchImport::storeBatch(const QList<QStringList> &rows,
                                                                    int firstSeq)
{
    QList<RowResult> batch;
    // Without a transaction each row is committed on its own.
    const bool inTransaction = QSqlDatabase::database(connection, true).transaction();
    for (int i = 0; i < rows.size(); ++i)
        storeRow(firstSeq + i, rows.at(i), batch);
    if (inTransaction)
        commitBatch(batch);
    // Both members grow with each call and only run() resets them, so a caller using storeBatch()
    // directly collects errors over all its batches.
    for (const RowResult &r : qAsConst(batch)) {
        if (r.inserted)
            ++insertedCount;
        else
            errorTexts.append(r.text);
    }
    return batch;
}

int SubjectBatchImport::run(const QList<QStringList> &rows, const RowReport &report)
{
    insertedCount = 0;
    errorTexts.clear();
    // With 1200 rows and a size of 500 the batches start at 0, 500 and 1000, are numbered from 1,
    // 501 and 1001, and the last holds 200 rows.
    for (int start = 0; start < rows.size(); start += transactionSize) {
        const QList<RowResult> batch = storeBatch(rows.mid(start, transactionSize), start + 1);
        if (report) {
            for (const RowResult &r : batch)
                report(r);
        }
    }
    return insertedCount;
}
