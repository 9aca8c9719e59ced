/*
 * Tests how the station's database file is created, checked for its version and migrated, on a
 * real enciphered file. init opens a new DatabaseFixture for each test; the createOld helpers and
 * setStoredVersion then build an earlier file with plain SQL. checkDbVersion compares the stored
 * version with the program's and sets AppGlobals::dbUpgrade, after which createTables builds or
 * migrates the tables. Results are read back through the fixture, and messages meant for the
 * operator are collected in its shownTexts.
 */
#include "DatabaseFixture.h"

#include "common/AppGlobals.h"
#include "storage/DatabaseSchema.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Kept in alphabetical order, because verifyCurrentFile compares it with the sorted table list. A
// new table has to be inserted at its sorted place.
const QStringList kAllTables{"TDeviceInfo",   "TDiagnosticTmpl", "TSubjectInfo", "TSubjectTestInfo",
                             "TTestDataInfo", "TUserInfo",       "TVersion"};

// Layouts written by earlier versions of the station: one name field in
// TSubjectInfo; IMPDoctor and TestIMP in TTestDataInfo, no display name.
const char kOldSubjectInfo[] =
    "CREATE TABLE TSubjectInfo (SubjectId STRING PRIMARY KEY DESC NOT NULL, SubjectNum VARCHAR "
    "(200) UNIQUE NOT NULL, Name VARCHAR (200), Sex BOOLEAN, Birthday DATE, Phone VARCHAR (200), "
    "Addr TEXT, Identity VARCHAR (100), Allergy TEXT, Remark TEXT, CreateDT DATETIME)";
// Eleven columns against twelve in the current layout. createOldTests inserts by position, so the
// column order here has to match its value lists.
const char kOldTestDataInfo[] =
    "CREATE TABLE TTestDataInfo (SubjectId CHAR(32) NOT NULL, TestNumber CHAR(21) PRIMARY KEY, "
    "TestDateTime DATETIME, TestDoctor TEXT, TestDevSN CHAR (10), TestDevCategroy CHAR (1), "
    "TestData TEXT, DataDesc TEXT, IMPDoctor TEXT, TestIMP TEXT, Additional TEXT)";

} // namespace

class TestDatabaseSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> db;

    QStringList sortedTables()
    {
        QStringList t = db->tables();
        t.sort();
        return t;
    }
    // Gives "index on table" strings sorted by name. The sqlite_autoindex entries are left out:
    // SQLite makes them itself for PRIMARY KEY and UNIQUE columns, so they say nothing about the
    // indexes created by name.
    QStringList indexes()
    {
        QStringList names;
        for (const QStringList &row :
             db->rows("select name || ' on ' || tbl_name from sqlite_master where type='index' "
                      "and name not like 'sqlite_autoindex%' order by name"))
            names.append(row.first());
        return names;
    }
    // Two subjects whose names test the later split into LastName and Name, one Chinese and one
    // Latin. As in the other helpers, a failed QVERIFY returns from the helper only: the calling
    // test is marked as failed but runs on.
    void createOldSubjects()
    {
        QVERIFY(db->run(kOldSubjectInfo));
        QVERIFY(db->run("insert into TSubjectInfo values ('s1', 'N1', '张小明', 1, '20000101', "
                        "'123', 'addr', 'id1', 'none', 'r1', '2020-01-01 08:00:00')"));
        QVERIFY(db->run("insert into TSubjectInfo values ('s2', 'N2', 'Ann', 0, '19900101', '', "
                        "'', '', '', '', '2020-02-01 09:00:00')"));
        // The current layout has an index of the same name. Index names are unique within a SQLite
        // database, so the migration has to end with this name on the rebuilt table, which
        // verifyCurrentFile checks.
        QVERIFY(db->run("CREATE INDEX \"TSubjectInfoId\" ON TSubjectInfo (SubjectId);"));
    }
    // Both tests belong to s1. T1 names the doctor 'doc', whom createOldUsers adds, while T2 names
    // 'nobody', who has no account, so one migration covers a display name that is found and one
    // that is not. The later date on T2 is the one expected as LastTestDT.
    void createOldTests()
    {
        QVERIFY(db->run(kOldTestDataInfo));
        QVERIFY(db->run("insert into TTestDataInfo values ('s1', 'T1', '2020-03-01 10:00:00', "
                        "'doc', 'A1234567', 'A', 'data1', 'desc1', 'imp', 'diag1', 'add1')"));
        QVERIFY(db->run("insert into TTestDataInfo values ('s1', 'T2', '2020-04-01 10:00:00', "
                        "'nobody', 'C12345', 'C', 'data2', 'desc2', '', 'diag2', '')"));
    }
    void createOldUsers()
    {
        QVERIFY(db->run(createTableSql("TUserInfo")));
        QVERIFY(db->run("insert into TUserInfo values ('doc', 'pw', 'Dr. Wang', 0, NULL)"));
    }
    // Writes the single version row that checkDbVersion will read. Tests that skip this helper
    // start without a TVersion table or, in versionTableWithoutRows, with an empty one.
    void setStoredVersion(const QString &version)
    {
        QVERIFY(db->run(createTableSql("TVersion")));
        QVERIFY(db->run("insert into TVersion values (?)", {version}));
    }
    // For files whose stored version is older than the program's. checkDbVersion has to run first,
    // since it sets dbUpgrade from the stored version; createTables then has to succeed.
    void upgrade()
    {
        checkDbVersion();
        QVERIFY(AppGlobals::dbUpgrade);
        QVERIFY(createTables());
    }
    // What a file must look like after createTables, whether it was new or migrated: the same
    // tables, indexes and triggers, and the program's version stored.
    void verifyCurrentFile()
    {
        QCOMPARE(sortedTables(), kAllTables);
        QCOMPARE(indexes(), QStringList({"TSubjectInfoId on TSubjectInfo",
                                         "TSubjectInfoIdentitySearch on TSubjectInfo",
                                         "TSubjectInfoNameSearch on TSubjectInfo",
                                         "TSubjectInfoNumSearch on TSubjectInfo",
                                         "TSubjectInfoPhoneSearch on TSubjectInfo",
                                         "TSubjectInfoStatistics on TSubjectInfo",
                                         "TSubjectTestInfoId on TSubjectTestInfo",
                                         "TSubjectTestInfoOrder on TSubjectTestInfo",
                                         "TTestDataInfoId on TTestDataInfo",
                                         "TTestDataInfoStatistics on TTestDataInfo",
                                         "TTestDataInfoTime on TTestDataInfo"}));
        QCOMPARE(db->rows("select name from sqlite_master where type='trigger' order by name"),
                 QList<QStringList>({{"TSubjectInfoSummaryAdd"}, {"TSubjectInfoSummaryDel"}}));
        QCOMPARE(db->rows("select Verison from TVersion"), QList<QStringList>{{"V2.7.0210802"}});
        // Reads back the version just written. dbUpgrade has to end up false, otherwise the next
        // start would ask for the same upgrade again.
        checkDbVersion();
        QVERIFY(!AppGlobals::dbUpgrade);
    }

private slots:
    void init()
    {
        db = std::make_unique<DatabaseFixture>();
        QVERIFY(db->open());
        // A global that outlives the fixture. Without the reset, a true left by the previous test
        // could pass for the result of this one.
        AppGlobals::dbUpgrade = false;
    }
    // The old fixture must be gone before init builds the next. make_unique constructs the new
    // fixture before the assignment destroys the old one, whose destructor would then clear the
    // error presenter the new one had just set.
    void cleanup() { db.reset(); }

    void tableColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // name:declared type:not null:primary key, in column order.
        QTest::newRow("TVersion") << "TVersion" << QStringList{"Verison:VARCHAR (50):0:0"};
        // Not null is 0 although SN is the primary key: SQLite reports the flag only where NOT
        // NULL is declared, apart from the key itself. SubjectId in TSubjectInfo declares both and
        // so reads 1:1.
        QTest::newRow("TDeviceInfo")
            << "TDeviceInfo"
            << QStringList{"SN:CHAR (10):0:1", "Alias:VARCHAR (200):0:0", "Category:CHAR (1):0:0",
                           "ConnectCfg:VARCHAR (200):0:0", "LastUsed:DATETIME:0:0"};
        QTest::newRow("TSubjectInfo") << "TSubjectInfo"
                                      << QStringList{"SubjectId:STRING:1:1",
                                                     "SubjectNum:VARCHAR (200):1:0",
                                                     "LastName:VARCHAR (200):0:0",
                                                     "Name:VARCHAR (200):0:0",
                                                     "Sex:BOOLEAN:0:0",
                                                     "Birthday:DATE:0:0",
                                                     "Phone:VARCHAR (200):0:0",
                                                     "Addr:TEXT:0:0",
                                                     "Identity:VARCHAR (100):0:0",
                                                     "Allergy:TEXT:0:0",
                                                     "Remark:TEXT:0:0",
                                                     "CreateDT:DATETIME:0:0",
                                                     "ModifyDT:DATETIME:0:0"};
        // Declared types are compared letter for letter, spaces included, so CHAR(32) and CHAR
        // (10) are different texts here.
        QTest::newRow("TTestDataInfo") << "TTestDataInfo"
                                       << QStringList{"SubjectId:CHAR(32):1:0",
                                                      "TestNumber:CHAR(21):0:1",
                                                      "TestDateTime:DATETIME:0:0",
                                                      "TestDoctor:TEXT:0:0",
                                                      "TestDoctorName:TEXT:0:0",
                                                      "TestDevSN:CHAR (10):0:0",
                                                      "TestDevCategroy:CHAR (1):0:0",
                                                      "SubType:INT:0:0",
                                                      "TestData:TEXT:0:0",
                                                      "DataDesc:TEXT:0:0",
                                                      "Diagnosis:TEXT:0:0",
                                                      "Additional:TEXT:0:0"};
        QTest::newRow("TSubjectTestInfo")
            << "TSubjectTestInfo"
            << QStringList{"SubjectId:STRING:0:1", "TestCount:INT:0:0", "LastTestDT:DATETIME:0:0",
                           "ModiftDT:DATETIME:0:0"};
        QTest::newRow("TUserInfo")
            << "TUserInfo"
            << QStringList{"LoginName:TEXT:0:1", "Password:VARCHAR (20):0:0", "DispName:TEXT:0:0",
                           "hasElecSig:BOOLEAN:0:0", "LastLogin:DATETIME:0:0"};
        QTest::newRow("TDiagnosticTmpl")
            << "TDiagnosticTmpl"
            << QStringList{
                   "TestDevCategroy:CHAR (1):0:0", "SubType:INT:0:0",      "Seq:INT:0:0",
                   "TmplTitle:TEXT:0:0",           "TmplContant:TEXT:0:0", "Remark:TEXT:0:0"};
    }
    void tableColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        const QString sql = createTableSql(table);
        QVERIFY(sql.endsWith(';'));
        QVERIFY(db->run(sql));
        QStringList actual;
        // table_info returns cid, name, type, notnull, default and pk. The default is skipped, and
        // pk, which is a position within the key, is reduced to 0 or 1. The row 1, SubjectNum,
        // VARCHAR (200), 1, NULL, 0 becomes "SubjectNum:VARCHAR (200):1:0".
        for (const QStringList &r : db->rows("PRAGMA table_info(" + table + ")"))
            actual << r.at(1) + ":" + r.at(2) + ":" + r.at(3) + ":" + (r.at(5) == "0" ? "0" : "1");
        QCOMPARE(actual, columns);
    }

    // Table names are case-sensitive, and an unknown one gives an empty string instead of a
    // statement. "if not exists" lets the statement run on a file that already has the table.
    void unknownTableNames()
    {
        QCOMPARE(createTableSql("tversion"), QString());
        QCOMPARE(createTableSql("TFoo"), QString());
        QVERIFY(createTableSql("TUserInfo").startsWith("CREATE TABLE if not exists TUserInfo ("));
    }

    // The order is that of the stored version against the program's: -1 for older, 0 for equal, 1
    // for newer. Only the number counts, so two dates under 2.7 are equal. Text that gives no
    // number counts as 0 and is therefore older.
    void versionOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("order");
        QTest::newRow("same") << "V2.7.0210802" << 0;
        QTest::newRow("same number, other date") << "V2.7.0190101" << 0;
        QTest::newRow("older minor") << "V2.6.0200101" << -1;
        QTest::newRow("older major") << "V1.9.0200101" << -1;
        QTest::newRow("newer minor") << "V2.8.0210101" << 1;
        // A decimal: 2.10 is 2.1, older than 2.7.
        QTest::newRow("two-digit minor reads as a decimal") << "V2.10.0210101" << -1;
        QTest::newRow("decimal above") << "V2.75.0210101" << 1;
        QTest::newRow("three fields are no decimal") << "V2.7.1.0210101" << -1;
        QTest::newRow("short text") << "V3" << 1;
        QTest::newRow("unknown") << "0.0" << -1;
        QTest::newRow("garbage") << "Vx.y.0210101" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    // The rows agree with dropping the first character and, from nine characters on, the last
    // eight as well. "V2.7.0210802" leaves "2.7"; "V12345678" leaves nothing and gives 0; "V3" is
    // too short for a date and gives 3. "2.7.1" is not a decimal, so it gives 0 too.
    void versionNumber_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<double>("number");
        QTest::newRow("program") << "V2.7.0210802" << 2.7;
        QTest::newRow("unknown") << "0.0" << 0.0;
        QTest::newRow("two-digit minor") << "V2.10.0210802" << 2.1;
        QTest::newRow("three fields") << "V2.7.1.0210802" << 0.0;
        QTest::newRow("exactly nine") << "V12345678" << 0.0;
        QTest::newRow("shorter than nine") << "V3" << 3.0;
    }
    void versionNumber()
    {
        QFETCH(QString, version);
        QFETCH(double, number);
        QCOMPARE(schemaVersionNumber(version), number);
    }

    // The expected orders assume that softwareVersion reads as 2.7. Raising the program's number
    // means going through these rows again, as well as those of storedVersions.
    void versionOrder()
    {
        QFETCH(QString, stored);
        QFETCH(int, order);
        QCOMPARE(compareSchemaVersions(stored, AppGlobals::softwareVersion), order);
    }

    void newFileGetsEveryTableAndIndex()
    {
        checkDbVersion();
        QVERIFY(AppGlobals::dbUpgrade);
        // On a file without TVersion, checkDbVersion itself creates the table and stores "0.0",
        // which is older than the program's version. createTables later replaces it with the
        // current one.
        QCOMPARE(db->rows("select Verison from TVersion"), QList<QStringList>{{"0.0"}});
        QVERIFY(createTables());
        verifyCurrentFile();
        QVERIFY(db->shownTexts.isEmpty());
    }

    void fileIsEnciphered()
    {
        checkDbVersion();
        QVERIFY(createTables());
        QVERIFY(db->run("insert into TSubjectInfo (SubjectId, SubjectNum, Name) values ('s', "
                        "'n', 'PlainNameMarker')"));
        // The file is read raw, so the connection is closed first. Each check looks for something
        // a plain SQLite file would show: its header text, the inserted value, and the table name
        // inside the stored CREATE statement.
        db->close();
        QFile file(db->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("PlainNameMarker"));
        QVERIFY(!bytes.contains("TSubjectInfo"));
    }

    // Another key (or no database at all): the table list comes back empty,
    // and every step reports the engine's reason.
    void fileThatCannotBeRead()
    {
        checkDbVersion();
        QVERIFY(createTables());
        // Opening succeeds even with the wrong key, because SQLite does not read the file until a
        // statement needs it. The failure appears in the calls below.
        QVERIFY(db->open("another password"));
        db->shownTexts.clear();
        checkDbVersion();
        QVERIFY(AppGlobals::dbUpgrade);
        QVERIFY(!createTables());
        QCOMPARE(db->shownTexts.size(), 2);
        for (const QString &text : db->shownTexts)
            QVERIFY2(text.contains("not a database"), qPrintable(text));
        // Back to the fixture's default password: the version is still readable, so the failed
        // attempts have not overwritten it.
        QVERIFY(db->open());
        QCOMPARE(db->rows("select Verison from TVersion"), QList<QStringList>{{"V2.7.0210802"}});
    }

    // An empty TVersion is treated as a file in need of an upgrade, without a message to the
    // operator.
    void versionTableWithoutRows()
    {
        QVERIFY(db->run(createTableSql("TVersion")));
        checkDbVersion();
        QVERIFY(AppGlobals::dbUpgrade);
        QVERIFY(db->shownTexts.isEmpty());
        QVERIFY(createTables());
        verifyCurrentFile();
    }

    // Upgrade and warning exclude each other: an older file is upgraded silently, a newer one is
    // left alone with a warning. "V2.10" reads as 2.1 and so lands on the older side.
    void storedVersions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<bool>("warned");
        QTest::newRow("current") << "V2.7.0210802" << false << false;
        QTest::newRow("same number") << "V2.7.0200101" << false << false;
        QTest::newRow("older") << "V2.6.0200101" << true << false;
        QTest::newRow("newer") << "V2.8.0220101" << false << true;
        QTest::newRow("two-digit minor reads as 2.1") << "V2.10.0220101" << true << false;
        QTest::newRow("three fields read as 0") << "V2.7.1.0220101" << true << false;
    }
    void storedVersions()
    {
        QFETCH(QString, stored);
        QFETCH(bool, upgrade);
        QFETCH(bool, warned);
        setStoredVersion(stored);
        QVERIFY(db->run(createTableSql("TSubjectInfo")));
        QVERIFY(db->run("insert into TSubjectInfo (SubjectId, SubjectNum) values ('s', 'n')"));
        // The snapshot is taken with the connection closed, so that it holds the complete file.
        // The QFile is closed afterwards because the same object is opened again below.
        db->close();
        QFile file(db->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(db->open());

        checkDbVersion();
        QCOMPARE(AppGlobals::dbUpgrade, upgrade);
        QCOMPARE(db->shownTexts, warned
                                     ? QStringList{"数据库版本高于软件版本，可能会导致软件运行错误"}
                                     : QStringList());
        // Without an upgrade, checking the version must not write at all, so the file has to match
        // byte for byte. This includes the newer file that caused the warning.
        if (!upgrade) {
            db->close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before); // left untouched
        }
    }

    void subjectMigrationKeepsEveryRow()
    {
        setStoredVersion("V2.5.0200101");
        createOldSubjects();
        // The test table already has the current layout, so only the subjects need migrating. Its
        // one row should give s1 a count of 1, while s2 gets a summary row with count 0 and no
        // date.
        QVERIFY(db->run(createTableSql("TTestDataInfo")));
        QVERIFY(db->run("insert into TTestDataInfo (SubjectId, TestNumber, TestDateTime) values "
                        "('s1', 'T9', '2021-01-01 00:00:00')"));
        upgrade();
        // The first character of the old name becomes LastName and the rest Name: "Ann" gives "A"
        // and "nn". Characters are counted, not bytes, as 张 takes three bytes in UTF-8. ModifyDT,
        // which the old layout lacks, starts as a copy of CreateDT.
        QCOMPARE(
            db->rows("select SubjectId, SubjectNum, LastName, Name, Sex, Birthday, Phone, "
                     "Addr, Identity, Allergy, Remark, CreateDT, ModifyDT from TSubjectInfo "
                     "order by SubjectId"),
            QList<QStringList>({{"s1", "N1", "张", "小明", "1", "20000101", "123", "addr", "id1",
                                 "none", "r1", "2020-01-01 08:00:00", "2020-01-01 08:00:00"},
                                {"s2", "N2", "A", "nn", "0", "19900101", "", "", "", "", "",
                                 "2020-02-01 09:00:00", "2020-02-01 09:00:00"}}));
        QCOMPARE(db->rows("select SubjectId, TestCount, LastTestDT from TSubjectTestInfo order by "
                          "SubjectId"),
                 QList<QStringList>({{"s1", "1", "2021-01-01 00:00:00"}, {"s2", "0", "<NULL>"}}));
        QVERIFY(!db->tables().contains("tableTmp"));
        verifyCurrentFile();
    }

    // Varies what the migration finds beside the old test table: no account table to take doctor
    // names from, a subject table that is old as well, or a tableTmp already in the file.
    void testMigrationKeepsEveryRow_data()
    {
        QTest::addColumn<bool>("withUsers");
        QTest::addColumn<bool>("oldSubjects");
        QTest::addColumn<bool>("leftoverTemp");
        QTest::newRow("with accounts") << true << false << false;
        QTest::newRow("both tables old") << true << true << false;
        QTest::newRow("left-over temporary table") << true << false << true;
        QTest::newRow("without accounts") << false << false << false;
    }
    void testMigrationKeepsEveryRow()
    {
        QFETCH(bool, withUsers);
        QFETCH(bool, oldSubjects);
        QFETCH(bool, leftoverTemp);
        setStoredVersion("V2.5.0200101");
        if (oldSubjects) {
            createOldSubjects();
        } else {
            QVERIFY(db->run(createTableSql("TSubjectInfo")));
            QVERIFY(
                db->run("insert into TSubjectInfo (SubjectId, SubjectNum) values ('s1', 'N1')"));
        }
        createOldTests();
        if (withUsers)
            createOldUsers();
        // Its single column matches neither layout, so a migration that reused this table instead
        // of replacing it would fail.
        if (leftoverTemp)
            QVERIFY(db->run("create table tableTmp (x)"));
        upgrade();
        // Applies to T1 alone. T2 has no matching account and expects NULL in both cases.
        const QString doctorName = withUsers ? "Dr. Wang" : "<NULL>";
        // "select *" also checks the column order. TestIMP arrives as Diagnosis, the IMPDoctor
        // value 'imp' is dropped, and SubType, unknown to the old layout, becomes 0. The empty
        // Additional of T2 must stay empty and not turn into NULL.
        QCOMPARE(db->rows("select * from TTestDataInfo order by TestNumber"),
                 QList<QStringList>({{"s1", "T1", "2020-03-01 10:00:00", "doc", doctorName,
                                      "A1234567", "A", "0", "data1", "desc1", "diag1", "add1"},
                                     {"s1", "T2", "2020-04-01 10:00:00", "nobody", "<NULL>",
                                      "C12345", "C", "0", "data2", "desc2", "diag2", ""}}));
        QCOMPARE(db->rows("select TestCount, LastTestDT from TSubjectTestInfo where "
                          "SubjectId='s1'"),
                 QList<QStringList>({{"2", "2020-04-01 10:00:00"}}));
        QVERIFY(!db->tables().contains("tableTmp"));
        QVERIFY(db->shownTexts.isEmpty());
        verifyCurrentFile();
    }

    // A migration that fails is undone as a whole and retried at the next start.
    void failedMigrationLeavesOldLayout()
    {
        setStoredVersion("V2.5.0200101");
        // Two subjects with one number cannot go into the current layout,
        // whose SubjectNum is UNIQUE.
        QVERIFY(db->run("CREATE TABLE TSubjectInfo (SubjectId, SubjectNum, Name, Sex, Birthday, "
                        "Phone, Addr, Identity, Allergy, Remark, CreateDT)"));
        QVERIFY(db->run("insert into TSubjectInfo values ('s1', 'N1', '张三', 1, '', '', '', '', "
                        "'', '', ''), ('s2', 'N1', '李四', 1, '', '', '', '', '', '', '')"));
        checkDbVersion();
        QVERIFY(AppGlobals::dbUpgrade);
        QVERIFY(!createTables());
        QCOMPARE(db->shownTexts.size(), 1);
        // The single message begins with the statement that failed, here the copy into the new
        // subject table.
        QVERIFY(db->shownTexts.first().startsWith("INSERT INTO TSubjectInfo SELECT"));
        QCOMPARE(db->value("select count(*) from TSubjectInfo"), QString("2"));
        // The third column tells the layouts apart: Name in the old one, LastName in the current
        // one.
        QCOMPARE(db->rows("PRAGMA table_info(TSubjectInfo)").at(2).at(1), QString("Name"));
        QVERIFY(!db->tables().contains("tableTmp"));
        // Tables the file did not have before must not remain either. With the old version number
        // still stored, the next checkDbVersion asks for the upgrade again.
        QVERIFY(!db->tables().contains("TUserInfo"));
        QCOMPARE(db->rows("select Verison from TVersion"), QList<QStringList>{{"V2.5.0200101"}});
    }

    // Layouts too short to tell by their column names: the subject table is
    // taken for an old one, its copy fails and is reported; nothing is lost.
    void tooShortOldTablesAreNotReadOutOfBounds()
    {
        // An old version is needed here so that checkDbVersion asks for the upgrade and
        // createTables has to examine the two-column table.
        setStoredVersion("V2.5.0200101");
        QVERIFY(db->run("create table TSubjectInfo (SubjectId, SubjectNum)"));
        QVERIFY(db->run("insert into TSubjectInfo values ('s1', 'N1')"));
        checkDbVersion();
        QVERIFY(!createTables());
        QCOMPARE(db->shownTexts.size(), 1);
        QCOMPARE(db->rows("select * from TSubjectInfo"), QList<QStringList>({{"s1", "N1"}}));
    }
};

// The .moc include below has to stay, because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestDatabaseSchema)
#include "tst_databaseschema.moc"
