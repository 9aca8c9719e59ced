#include "storage/DatabaseSchema.h"

#include "common/AppGlobals.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "storage/StatisticsIndexes.h"
#include "storage/SubjectListIndexes.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

namespace {

const QString kConnection = mainConnectionName();
const QString kTempTable = QStringLiteral("tableTmp");

struct TableStatement {
    const char *name;
    const char *statement;
};

// Column order is part of the file format: the migrations recognise an old
// layout by the names found at given positions.
const TableStatement kTables[] = {
    {"TVersion", "CREATE TABLE TVersion (Verison VARCHAR (50));"},
    {"TDeviceInfo", "CREATE TABLE TDeviceInfo (SN CHAR (10) PRIMARY KEY, Alias VARCHAR (200) "
                    "UNIQUE, Category CHAR (1), ConnectCfg VARCHAR (200), LastUsed DATETIME);"},
    {"TSubjectInfo",
     "CREATE TABLE TSubjectInfo (SubjectId STRING PRIMARY KEY DESC NOT NULL, SubjectNum VARCHAR "
     "(200) UNIQUE NOT NULL, LastName VARCHAR (200), Name VARCHAR (200), Sex BOOLEAN, Birthday "
     "DATE, Phone VARCHAR (200), Addr TEXT, Identity VARCHAR (100), Allergy TEXT, Remark TEXT, "
     "CreateDT DATETIME, ModifyDT DATETIME);"},
    {"TTestDataInfo",
     "CREATE TABLE TTestDataInfo (SubjectId CHAR(32) NOT NULL, TestNumber CHAR(21) PRIMARY KEY, "
     "TestDateTime DATETIME, TestDoctor TEXT, TestDoctorName TEXT, TestDevSN CHAR (10), "
     "TestDevCategroy CHAR (1), SubType INT DEFAULT (0), TestData TEXT, DataDesc TEXT, "
     "Diagnosis TEXT, Additional TEXT);"},
    {"TSubjectTestInfo", "CREATE TABLE TSubjectTestInfo (SubjectId STRING PRIMARY KEY, TestCount "
                         "INT, LastTestDT DATETIME, ModiftDT DATETIME);"},
    {"TUserInfo", "CREATE TABLE if not exists TUserInfo (LoginName TEXT PRIMARY KEY, Password "
                  "VARCHAR (20), DispName TEXT, hasElecSig BOOLEAN, LastLogin DATETIME);"},
    {"TDiagnosticTmpl", "CREATE TABLE TDiagnosticTmpl (TestDevCategroy CHAR (1), SubType INT, Seq "
                        "INT, TmplTitle TEXT, TmplContant TEXT, Remark TEXT);"},
};

// "IF NOT EXISTS": a migrated file may already hold some of them.
const char *const kIndexStatements[] = {
    "CREATE INDEX IF NOT EXISTS \"TSubjectInfoId\" ON TSubjectInfo (SubjectId);",
    "CREATE INDEX IF NOT EXISTS \"TTestDataInfoId\" ON TTestDataInfo (SubjectId);",
    "CREATE INDEX IF NOT EXISTS \"TSubjectTestInfoId\" ON TSubjectTestInfo (SubjectId);",
};

// Subjects that already have a summary row keep it.
const char kFillSummary[] =
    "INSERT OR IGNORE INTO TSubjectTestInfo select sData.SubjectId,count(tData.SubjectId),"
    "max(tData.TestDateTime) ,datetime('now','localtime') from TSubjectInfo as sData left join "
    "TTestDataInfo as tData on tData.SubjectId = +sData.SubjectId  group by sData.SubjectId";

const char kInsertUnknownVersion[] = "insert into TVersion (Verison)values('0.0')";

// The migrations copy personal data and drop the copy's source; deleted pages
// are overwritten so that no removed record stays readable in the file.
const char kSecureDelete[] = "PRAGMA secure_delete = ON;";

QStringList userTables()
{
    return QSqlDatabase::database(kConnection, true).tables(QSql::Tables);
}

// Names of the table's columns in their order, read with "PRAGMA table_info".
bool columnNames(const QString &table, QStringList &names)
{
    QList<QStringList> rows;
    if (!selectRows(kConnection, QStringLiteral("PRAGMA table_info(%1)").arg(table), 6, rows))
        return false;
    names.clear();
    for (const QStringList &row : rows)
        names.append(row.at(1));
    return true;
}

QString columnAt(const QStringList &names, int position)
{
    return position < names.size() ? names.at(position) : QString();
}

// Renames the old table to the temporary name, creates the current layout,
// copies the rows with the given INSERT and drops the temporary table, all
// in one transaction.
bool migrateTable(const QString &table, const QStringList &beforeCopy, const QString &copy)
{
    QStringList batch{QString::fromLatin1(kSecureDelete)};
    if (userTables().contains(kTempTable))
        batch << QStringLiteral("DROP TABLE tableTmp;");
    batch << QStringLiteral("ALTER TABLE %1 RENAME TO tableTmp;").arg(table)
          << createTableSql(table) << beforeCopy << copy << QStringLiteral("DROP TABLE tableTmp;");
    return execSqlBatch(kConnection, batch);
}

bool createIfMissing(const QStringList &tables, const QString &table)
{
    return tables.contains(table) || execSql(kConnection, createTableSql(table));
}

} // namespace

QString createTableSql(const QString &table)
{
    for (const TableStatement &t : kTables) {
        if (table == QLatin1String(t.name))
            return QString::fromLatin1(t.statement);
    }
    return QString();
}

double schemaVersionNumber(const QString &version)
{
    // "V2.7.0210802": the letter, then the number, then the 8-digit date part
    // with its dot. The number is a decimal, so "V2.10..." is 2.1, and a text
    // that is no decimal number ("V2.7.1...") reads as 0.
    const int length = version.size() - 9;
    const QString number = length < 0 ? version.mid(1) : version.mid(1, length);
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!decimal.match(number).hasMatch())
        return 0;
    return number.toDouble();
}

int compareSchemaVersions(const QString &stored, const QString &program)
{
    const double a = schemaVersionNumber(stored);
    const double b = schemaVersionNumber(program);
    return a < b ? -1 : a > b ? 1 : 0;
}

void checkDbVersion()
{
    if (!userTables().contains(QStringLiteral("TVersion"))) {
        AppGlobals::dbUpgrade = true;
        if (execSql(kConnection, createTableSql(QStringLiteral("TVersion"))))
            execSql(kConnection, QString::fromLatin1(kInsertUnknownVersion));
        return;
    }
    QString stored;
    if (!selectValue(kConnection, QStringLiteral("select Verison from TVersion"), stored)) {
        AppGlobals::dbUpgrade = true;
        execSql(kConnection, QString::fromLatin1(kInsertUnknownVersion));
        return;
    }
    if (stored == AppGlobals::softwareVersion) {
        AppGlobals::dbUpgrade = false;
        return;
    }
    const int order = compareSchemaVersions(stored, AppGlobals::softwareVersion);
    AppGlobals::dbUpgrade = order < 0;
    if (order > 0)
        showDbError(QStringLiteral("数据库版本高于软件版本，可能会导致软件运行错误"));
}

bool createTables()
{
    const QStringList tables = userTables();
    if (!createIfMissing(tables, QStringLiteral("TDeviceInfo")))
        return false;
    const bool subjectsDone = tables.contains(QStringLiteral("TSubjectInfo"))
                                  ? migrateSubjectInfo()
                                  : createIfMissing(tables, QStringLiteral("TSubjectInfo"));
    if (!subjectsDone)
        return false;
    const bool testsDone = tables.contains(QStringLiteral("TTestDataInfo"))
                               ? migrateTestDataInfo()
                               : createIfMissing(tables, QStringLiteral("TTestDataInfo"));
    if (!testsDone)
        return false;
    if (!createIfMissing(tables, QStringLiteral("TSubjectTestInfo")))
        return false;
    // A migration takes the old table's indexes away with it, and a new file
    // needs them as much as an old one: made at every upgrade.
    if (!createSubjectIndexes() || !ensureSubjectListIndexes(kConnection))
        return false;
    if (!createIfMissing(tables, QStringLiteral("TUserInfo")) ||
        !createIfMissing(tables, QStringLiteral("TDiagnosticTmpl")))
        return false;
    // Only a statistic reads them, and reads by the single join without
    // them: a file where they cannot be made (a full disk) still starts.
    ensureStatisticsIndexes(kConnection);
    if (tables.contains(QStringLiteral("TVersion")) && AppGlobals::dbUpgrade)
        execSql(kConnection, QStringLiteral("update TVersion set Verison=?"),
                {AppGlobals::softwareVersion});
    return true;
}

bool migrateSubjectInfo()
{
    QStringList names;
    if (!columnNames(QStringLiteral("TSubjectInfo"), names))
        return false;
    if (columnAt(names, 2) == QLatin1String("LastName"))
        return true;
    // The old layout kept one name field: its first character becomes the
    // family name, the rest the given name.
    return migrateTable(
        QStringLiteral("TSubjectInfo"), {},
        QStringLiteral("INSERT INTO TSubjectInfo SELECT SubjectId,SubjectNum,subStr(Name,1,1),"
                       "subStr(Name,2,length(Name)-1),Sex,Birthday,Phone,Addr,Identity,Allergy,"
                       "Remark,CreateDT,CreateDT FROM tableTmp"));
}

bool migrateTestDataInfo()
{
    QStringList names;
    if (!columnNames(QStringLiteral("TTestDataInfo"), names))
        return false;
    if (columnAt(names, 8) != QLatin1String("IMPDoctor") ||
        columnAt(names, 9) != QLatin1String("TestIMP"))
        return true;
    // The doctor's display name comes from the accounts; a file without them
    // gets the (empty) account table first, so the copy cannot fail on it.
    return migrateTable(
        QStringLiteral("TTestDataInfo"), {createTableSql(QStringLiteral("TUserInfo"))},
        QStringLiteral("INSERT INTO TTestDataInfo SELECT SubjectId,TestNumber,TestDateTime,"
                       "TestDoctor,DispName,TestDevSN,TestDevCategroy,0,TestData,DataDesc,TestIMP,"
                       "Additional FROM tableTmp left join TUserInfo on "
                       "tableTmp.TestDoctor=TUserInfo.LoginName"));
}

bool createSubjectIndexes()
{
    QStringList batch;
    for (const char *statement : kIndexStatements)
        batch << QString::fromLatin1(statement);
    batch << QString::fromLatin1(kFillSummary);
    return execSqlBatch(kConnection, batch);
}
