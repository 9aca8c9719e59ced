#include "storage/SubjectListIndexes.h"

#include "storage/SqlHelpers.h"

#include <QStringList>

namespace {

const char kAddTrigger[] = "TSubjectInfoSummaryAdd";
const char kDeleteTrigger[] = "TSubjectInfoSummaryDel";
const char kOrderIndex[] = "TSubjectTestInfoOrder";

// The list reads summary rows in (LastTestDT desc, ModiftDT desc, SubjectId
// desc) order; NULL sorts first ascending, so walking the index backwards
// puts subjects without a test last, the one added (or changed) last first
// among them. Each search index ends with SubjectId so that a search never
// has to read the wide subject row to join its summary.
const char *const kStatements[] = {
    // Files from before the ModiftDT order: index and add trigger anew.
    "DROP INDEX IF EXISTS \"TSubjectTestInfoOrder\";",
    "DROP TRIGGER IF EXISTS \"TSubjectInfoSummaryAdd\";",
    "CREATE INDEX IF NOT EXISTS \"TSubjectTestInfoOrder\" ON TSubjectTestInfo "
    "(LastTestDT, ModiftDT, SubjectId, TestCount);",
    "CREATE INDEX IF NOT EXISTS \"TSubjectInfoNumSearch\" ON TSubjectInfo (SubjectNum, SubjectId);",
    "CREATE INDEX IF NOT EXISTS \"TSubjectInfoNameSearch\" ON TSubjectInfo "
    "(LastName, Name, SubjectId);",
    "CREATE INDEX IF NOT EXISTS \"TSubjectInfoIdentitySearch\" ON TSubjectInfo "
    "(Identity, SubjectId);",
    "CREATE INDEX IF NOT EXISTS \"TSubjectInfoPhoneSearch\" ON TSubjectInfo (Phone, SubjectId);",
    // Summary writers replace the row, so a row made here never conflicts.
    // Milliseconds: two subjects added within one second keep their order.
    "CREATE TRIGGER IF NOT EXISTS \"TSubjectInfoSummaryAdd\" AFTER INSERT ON TSubjectInfo BEGIN "
    "INSERT OR IGNORE INTO TSubjectTestInfo (SubjectId,TestCount,LastTestDT,ModiftDT) VALUES "
    "(new.SubjectId,0,NULL,strftime('%Y-%m-%d %H:%M:%f','now','localtime')); END;",
    "CREATE TRIGGER IF NOT EXISTS \"TSubjectInfoSummaryDel\" AFTER DELETE ON TSubjectInfo BEGIN "
    "DELETE FROM TSubjectTestInfo WHERE SubjectId=old.SubjectId; END;",
    // "+s.SubjectId" drops the column's numeric affinity, so the comparison
    // with the text column of the tests can use its index.
    "INSERT OR IGNORE INTO TSubjectTestInfo (SubjectId,TestCount,LastTestDT,ModiftDT) SELECT "
    "s.SubjectId,(SELECT count(*) FROM TTestDataInfo AS t WHERE t.SubjectId=+s.SubjectId),"
    "(SELECT max(t.TestDateTime) FROM TTestDataInfo AS t WHERE t.SubjectId=+s.SubjectId),"
    "datetime('now','localtime') FROM TSubjectInfo AS s WHERE NOT EXISTS (SELECT 1 FROM "
    "TSubjectTestInfo AS x WHERE x.SubjectId=s.SubjectId);",
    "DELETE FROM TSubjectTestInfo WHERE SubjectId NOT IN (SELECT SubjectId FROM TSubjectInfo);",
};

} // namespace

bool ensureSubjectListIndexes(const QString &connection)
{
    QString found;
    const QString check = QStringLiteral(
        "select count(*) from sqlite_master where (type='trigger' and name in (?,?)) or "
        "(type='index' and name=? and sql like '%ModiftDT%')");
    if (!selectValue(connection, check,
                     {QLatin1String(kAddTrigger), QLatin1String(kDeleteTrigger),
                      QLatin1String(kOrderIndex)},
                     found))
        return false;
    if (found == QLatin1String("3"))
        return true;
    QStringList batch;
    for (const char *statement : kStatements)
        batch << QString::fromLatin1(statement);
    return execSqlBatch(connection, batch);
}

bool keepSubjectListIndexesCached(const QString &connection)
{
    // A negative size is in KiB.
    return execSql(connection, QStringLiteral("PRAGMA cache_size=-32768"));
}
