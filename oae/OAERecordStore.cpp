/*
 * Keeps OAE records in TTestDataInfo, where the SubjectId alone tells a cached record from an
 * assigned one. storeRecords puts records in under UnassignedId, assign and unassign move them
 * between that id and a subject, and deleteCached removes them only while they are unassigned. The
 * changes carry their condition in the SQL itself, so a record altered in the meantime is left
 * alone. As a statement that matches no row still succeeds, those three then read the record back
 * to learn the outcome.
 */
#include "oae/OAERecordStore.h"

#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "storage/TestStorage.h"

#include <QSet>

namespace OAERecordStore {

const QString UnassignedId = QStringLiteral("00000000");

namespace {

const QString Connection = mainConnectionName();
// Well under SQLite's limit of bound values in one statement.
constexpr int LookupChunk = 500;

// Every new row starts under UnassignedId, which is what makes it part of the cache. The record id
// goes into Additional, where loadCached reads it back.
SqlStatement insertStatement(const OAEDataInfo &r, const QString &deviceSN, char category)
{
    return {QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                           "TestDevSN,TestDevCategroy,TestData,DataDesc,Additional)"
                           "values(?,?,?,?,?,?,?,?)"),
            {UnassignedId, r.testNumber, r.recordTime, deviceSN, QString(QLatin1Char(category)),
             r.toText(), r.dataDesc(), r.recordId}};
}

bool storedTestNumbers(const QStringList &numbers, QSet<QString> &stored)
{
    // 1200 numbers are asked for in chunks of 500, 500 and 200; mid() cuts the last one short by
    // itself. The number of question marks must equal the number of bound values.
    for (int from = 0; from < numbers.size(); from += LookupChunk) {
        const QStringList chunk = numbers.mid(from, LookupChunk);
        QStringList marks;
        QVariantList values;
        for (const QString &n : chunk) {
            marks << QStringLiteral("?");
            values << n;
        }
        QStringList found;
        const QString sql = QStringLiteral("select TestNumber from TTestDataInfo where TestNumber "
                                           "in (%1)")
                                .arg(marks.join(QLatin1Char(',')));
        // False with an empty list is taken as no match in this chunk, and the loop goes on.
        if (!selectColumn(Connection, sql, values, found) && !found.isEmpty())
            return false; // the driver's message was appended: the query failed
        for (const QString &n : found)
            stored.insert(n);
    }
    return true;
}

QString storedSubjectOf(const QString &testNumber, bool &exists)
{
    QString id;
    exists = selectValue(Connection,
                         QStringLiteral("select SubjectId from TTestDataInfo where TestNumber=?"),
                         {testNumber}, id);
    return id;
}

} // namespace

bool loadCached(char category, QList<CachedOAERecord> &records)
{
    QList<QStringList> rows;
    if (!selectRows(Connection,
                    QStringLiteral("select TestNumber,TestDateTime,TestDevSN,TestData,Additional "
                                   "from TTestDataInfo where TestDevCategroy=? and SubjectId=?"),
                    {QString(QLatin1Char(category)), UnassignedId}, 5, rows))
        return false;
    // Records are appended to what the list already holds, so a caller that wants a fresh list
    // must empty it first.
    records.reserve(records.size() + rows.size());
    for (const QStringList &row : rows) {
        CachedOAERecord cached;
        cached.record = OAEDataInfo(row.at(3));
        // The columns override whatever the parsed text gave. Sixteen characters keep the time to
        // the minute: "2020-01-02 14:00:30" becomes "2020-01-02 14:00", the form
        // isReceivableRecord accepts.
        cached.record.recordTime = row.at(1).left(16);
        cached.record.testNumber = row.at(0);
        cached.record.recordId = row.at(4);
        cached.deviceSN = row.at(2);
        records.append(cached);
    }
    return true;
}

bool loadMatched(const QString &deviceSN, QHash<QString, OAEMatchEntry> &matched)
{
    QList<QStringList> rows;
    if (!selectRows(Connection,
                    QStringLiteral("select SubjectId,TestNumber,TestDoctor,TestDoctorName from "
                                   "TTestDataInfo where TestDevSN=? and SubjectId!=?"),
                    {deviceSN, UnassignedId}, 4, rows))
        return false;
    // Cleared only once the query has succeeded, so a failed load leaves the caller's map as it
    // was.
    matched.clear();
    for (const QStringList &row : rows)
        matched.insert(row.at(1), {row.at(0), row.at(2), row.at(3)});
    return true;
}

StoreOutcome storeRecords(const QList<OAEDataInfo> &records, const QString &deviceSN,
                          char category)
{
    StoreOutcome outcome;
    // Sized before the early return, so isStored has one entry per record whatever happens later.
    outcome.isStored.fill(false, records.size());
    if (records.isEmpty())
        return outcome;
    QStringList numbers;
    for (const OAEDataInfo &r : records)
        numbers << r.testNumber;
    QSet<QString> taken;
    storedTestNumbers(numbers, taken);

    QList<SqlStatement> inserts;
    // Maps each insert back to its record, since skipped duplicates shift the positions. For
    // records A, B, A with B already stored, only index 0 is inserted: isStored ends as true,
    // false, false and duplicates holds B and A.
    QList<int> insertIndexes;
    for (int i = 0; i < records.size(); ++i) {
        const OAEDataInfo &r = records.at(i);
        if (taken.contains(r.testNumber)) {
            outcome.duplicates << r.testNumber;
            continue;
        }
        taken.insert(r.testNumber); // a second record of this number in the same reply
        inserts << insertStatement(r, deviceSN, category);
        insertIndexes << i;
    }
    // All new records in one transaction; only when that fails is each one
    // tried alone, so the good ones are still stored.
    if (inserts.isEmpty() || execSqlBatch(Connection, inserts)) {
        outcome.stored = inserts.size();
        for (int i : qAsConst(insertIndexes))
            outcome.isStored[i] = true;
        return outcome;
    }
    // The failed batch left nothing behind, so the count starts from 0 here and each insert is run
    // again with its own result.
    for (int k = 0; k < inserts.size(); ++k) {
        const int i = insertIndexes.at(k);
        if (execSql(Connection, inserts.at(k).text, inserts.at(k).values)) {
            ++outcome.stored;
            outcome.isStored[i] = true;
        } else {
            outcome.failed << records.at(i).testNumber;
        }
    }
    return outcome;
}

MatchResult assign(const QString &testNumber, const QString &subjectId, const QString &doctor,
                   const QString &doctorName)
{
    QString found;
    // No row and no text in found means the subject does not exist; text in found means that the
    // query failed.
    if (!selectValue(Connection,
                     QStringLiteral("select SubjectId from TSubjectInfo where SubjectId=?"),
                     {subjectId}, found))
        return found.isEmpty() ? MatchResult::SubjectGone : MatchResult::Failed;
    // The conditions make the update touch nothing when the record is gone
    // or already assigned; the read-back below tells which happened.
    const QList<SqlStatement> batch = {
        {QStringLiteral("update TTestDataInfo set SubjectId=?,TestDoctor=?,TestDoctorName=? "
                        "where TestNumber=? and SubjectId=? and exists (select 1 from "
                        "TSubjectInfo where SubjectId=?)"),
         {subjectId, doctor, doctorName, testNumber, UnassignedId, subjectId}},
        subjectSummaryRefreshStatement(subjectId)};
    // The update and the summary refresh go in one batch, in this order, so that the summary is
    // worked out from the new assignment.
    if (!execSqlBatch(Connection, batch))
        return MatchResult::Failed;
    bool exists = false;
    const QString now = storedSubjectOf(testNumber, exists);
    if (!exists)
        return MatchResult::RecordGone;
    // A record that already belonged to this subject also ends as Done, although the update
    // matched nothing and its doctor stayed as it was. One held by another subject comes back as
    // RecordGone.
    return now == subjectId ? MatchResult::Done : MatchResult::RecordGone;
}

// The doctor fields are emptied together with the assignment, so a cached record carries none. If
// the record has moved on to another subject, the update matches nothing and the read-back gives
// RecordGone; one that was already unassigned gives Done.
MatchResult unassign(const QString &testNumber, const QString &formerSubjectId)
{
    const QList<SqlStatement> batch = {
        {QStringLiteral("update TTestDataInfo set SubjectId=?,TestDoctor='',TestDoctorName='' "
                        "where TestNumber=? and SubjectId=?"),
         {UnassignedId, testNumber, formerSubjectId}},
        subjectSummaryRefreshStatement(formerSubjectId)};
    if (!execSqlBatch(Connection, batch))
        return MatchResult::Failed;
    bool exists = false;
    const QString now = storedSubjectOf(testNumber, exists);
    return exists && now == UnassignedId ? MatchResult::Done : MatchResult::RecordGone;
}

// An assigned record survives the delete and is found again, which gives false. A number that was
// never stored gives true.
bool deleteCached(const QString &testNumber)
{
    if (!execSql(Connection,
                 QStringLiteral("delete from TTestDataInfo where TestNumber=? and SubjectId=?"),
                 {testNumber, UnassignedId}))
        return false;
    QString id;
    // No row (false, nothing read) is the only proof of the deletion.
    return !selectValue(Connection,
                        QStringLiteral("select SubjectId from TTestDataInfo where TestNumber=?"),
                        {testNumber}, id) &&
           id.isEmpty();
}

SubjectInfo loadSubject(const QString &subjectId)
{
    QList<QStringList> rows;
    // The left join keeps a subject that has no summary row yet. The 13 columns are handed to
    // SubjectInfo::fromRow by position, so their order here must stay in step with it.
    selectRows(Connection,
               QStringLiteral("select s.SubjectId,s.SubjectNum,s.LastName,s.Name,s.Sex,s.Birthday,"
                              "s.Phone,s.Addr,s.Identity,s.Allergy,s.Remark,t.TestCount,"
                              "t.LastTestDT from TSubjectInfo as s left join TSubjectTestInfo as t "
                              "on t.SubjectId=s.SubjectId where s.SubjectId=?"),
               {subjectId}, 13, rows);
    return rows.isEmpty() ? SubjectInfo() : SubjectInfo::fromRow(rows.first());
}

bool subjectName(const QString &subjectId, QString &name)
{
    name.clear();
    return selectValue(Connection, QStringLiteral("select Name from TSubjectInfo where SubjectId=?"),
                       {subjectId}, name);
}

} // namespace OAERecordStore
