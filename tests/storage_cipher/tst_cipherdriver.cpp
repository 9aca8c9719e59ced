/*
 * Holds the cipher driver against Qt's own QSQLITE driver, then checks alone what that driver
 * cannot show: keys, links, refusal texts and the station's settings. The comparing tests run the
 * same steps on the pair from qtAndCipher, write what a caller sees into lists of text, and
 * compare the lists, so the expected values come from Qt at run time. init gives each test a new
 * temporary folder and cleanup drops the named connections, so tests can reuse file and connection
 * names.
 */
#include "CipherTestSupport.h"
#include "common/FolderListing.h"

#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/ZSQLiteCipherDriver.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

// Compared as a whole string, so a change in the wording of the driver's or engine's message shows
// up as a failure.
const QString kNotADatabase = QStringLiteral("file is encrypted or is not a database");

QString describeError(const QSqlError &error)
{
    // Errors that are not set come down to one fixed text, so two drivers agree here whatever
    // strings an unset error carries.
    if (!error.isValid())
        return QStringLiteral("no error");
    return QStringLiteral("error %1 | %2 | %3 | %4")
        .arg(error.driverText(), error.databaseText())
        .arg(int(error.type()))
        .arg(error.nativeErrorCode());
}

// Qt's driver drops the engine's code from transaction errors; ours keeps it,
// so a failed commit can say that the disk is full. Compared without it.
QString describeTransactionError(const QSqlError &error)
{
    // The three-argument constructor leaves the native code empty, so the last part of the line is
    // blank for both drivers.
    return describeError(QSqlError(error.driverText(), error.databaseText(), error.type()));
}

QString describeValue(const QVariant &value)
{
    // The type name and the null mark are part of the text, so an int 1 and a qlonglong 1 differ,
    // as do a null and an empty string. Blobs go in as hex, x'00ff' as QByteArray(00ff), because
    // bytes that are not valid text would be replaced in a plain conversion and could then look
    // alike.
    return QStringLiteral("%1(%2%3)")
        .arg(QString::fromLatin1(value.typeName()),
             value.isNull() ? QStringLiteral("null ") : QString(),
             value.type() == QVariant::ByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                 : value.toString());
}

// Everything a caller can see of one executed query.
QStringList transcript(QSqlQuery &query, bool executed)
{
    // The order matters: the error and columns are noted before a row is fetched, the rows next,
    // and then the error again with the counters. The query is used up afterwards.
    QStringList lines;
    lines << QStringLiteral("exec %1, %2").arg(executed).arg(describeError(query.lastError()));
    lines << QStringLiteral("select %1, active %2").arg(query.isSelect()).arg(query.isActive());
    // Taken once and used for the row width too, so a query without columns adds neither field nor
    // value text.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        lines << QStringLiteral("field %1 %2 %3")
                     .arg(field.name(), QString::fromLatin1(QVariant::typeToName(field.type())))
                     .arg(field.typeID());
    }
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row << describeValue(query.value(i));
        lines << QStringLiteral("row ") + row.join(QLatin1Char(','));
    }
    // Asked a second time because stepping to a later row can fail after exec has reported
    // success.
    lines << QStringLiteral("after rows: %1").arg(describeError(query.lastError()));
    lines << QStringLiteral("affected %1, last id %2")
                 .arg(query.numRowsAffected())
                 .arg(describeValue(query.lastInsertId()));
    return lines;
}

} // namespace

// Qt Test calls init and cleanup around each data row of a test, and a slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestCipherDriver : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void behavesAsQtSqliteDriver_data();
    void behavesAsQtSqliteDriver();
    void transactionsAsQtSqliteDriver();
    void rowCacheNavigationAsQtSqliteDriver_data();
    void rowCacheNavigationAsQtSqliteDriver();
    void passwordEnciphersTheFile();
    void wrongPasswordFailsFirstStatement();
    void emptyPasswordOpensPlainFile();
    void connectOptions_data();
    void connectOptions();
    void openErrors();
    void aLinkIsNeverOpenedThrough_data();
    void aLinkIsNeverOpenedThrough();
    void aFolderReachedThroughALinkIsUsed_data();
    void aFolderReachedThroughALinkIsUsed();
    void aFileThatIsNotARegularFileIsRefusedWithItsReason_data();
    void aFileThatIsNotARegularFileIsRefusedWithItsReason();
    void tablesOfMainAndTemporarySchema();
    void primaryIndexAndRecord();
    void columnNamesLoseQuotesAndPrefixes();
    void escapeIdentifier_data();
    void escapeIdentifier();
    void featuresAndHandles();
    void closeFinalisesLiveResults();
    void twoConnectionsInTwoThreadsWait();
    void localDatabaseSettings();

private:
    // Debian's QSQLITE driver and the cipher driver, each on a file of its own.
    QList<QSqlDatabase> qtAndCipher();
    // Returns a connection that is registered but not opened, so that a test can still set
    // options.
    QSqlDatabase addCipher(const QString &name, const QString &file,
                           const QString &password = QStringLiteral("wuptracHN"));
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced in init, which deletes the folder of the test before; by then cleanup has dropped
    // the connections to its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCipherDriver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCipherDriver::cleanup()
{
    // Works on the names left over from the finished test. Its local QSqlDatabase and QSqlQuery
    // objects are gone by now, which removeDatabase needs, since it must not run while a
    // connection is in use.
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase TestCipherDriver::addCipher(const QString &name, const QString &file,
                                         const QString &password)
{
    // The driver itself: it also reads plain files with an empty password,
    // which the station's own helper refuses to set up.
    if (password.isEmpty()) {
        // QSqlDatabase takes ownership of the driver, so nothing here deletes it.
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver(), name);
        db.setDatabaseName(file);
        return db;
    }
    // When the helper refuses, the caller gets an invalid connection, and its open() fails in the
    // test.
    if (!addCipherDatabase(name, file, password))
        return QSqlDatabase();
    // The second argument keeps the connection closed; by default this call would open it at once.
    return QSqlDatabase::database(name, false);
}

// The order is a rule: Qt's driver comes first, so index 0 of a transcript pair is the expected
// side and index 1 the cipher's. transactionsAsQtSqliteDriver also counts on it to tell when it is
// on the cipher side.
QList<QSqlDatabase> TestCipherDriver::qtAndCipher()
{
    QSqlDatabase qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qt"));
    qt.setDatabaseName(path(QStringLiteral("qt.db")));
    return {qt, addCipher(QStringLiteral("cipher"), path(QStringLiteral("cipher.db")))};
}

void TestCipherDriver::behavesAsQtSqliteDriver_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // The policy travels as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("precision");

    const int high = QSql::HighPrecision;
    // Covers the rows that setup makes, among them one with text in an INTEGER column and a number
    // in a TEXT column, where declared type and stored value disagree.
    QTest::newRow("declared types") << QStringLiteral("SELECT * FROM t") << QVariantList() << high;
    QTest::newRow("table-qualified column names")
        << QStringLiteral("SELECT t.i, \"t\".\"s\" AS \"quoted\" FROM t") << QVariantList() << high;
    // Expressions have no declared type, so the type of the column can only come from the value
    // itself.
    QTest::newRow("storage classes without declared type")
        << QStringLiteral("SELECT 1 AS a, 2.5 AS b, 'x' AS c, x'0102' AS d, NULL AS e")
        << QVariantList() << high;
    // The reverse case: there is no value to look at, so only the declaration can give the type.
    QTest::newRow("empty result keeps its columns")
        << QStringLiteral("SELECT i, s, b FROM t WHERE 0") << QVariantList() << high;
    QTest::newRow("expression over an empty result")
        << QStringLiteral("SELECT max(i) + 1 FROM t WHERE 0") << QVariantList() << high;
    // The values sit at the edges: 1 << 40 and 4000000000 do not fit a signed 32-bit integer, the
    // blob starts with a zero byte and therefore needs its explicit length, and the empty variant
    // is a null that still has a type.
    QTest::newRow("bound values of each type")
        << QStringLiteral("SELECT ? AS a, ? AS b, ? AS c, ? AS d, ? AS e, ? AS f, ? AS g, ? AS h")
        << QVariantList{7,
                        qlonglong(1) << 40,
                        2.25,
                        QStringLiteral("文本"),
                        QByteArray("\x00\x01", 2),
                        QVariant(QVariant::String),
                        true,
                        4000000000u}
        << high;
    // The fraction in 2.75 tells whether the policy reached the driver, since reading it as an
    // integer drops the .75.
    QTest::newRow("low precision 32-bit") << QStringLiteral("SELECT 2.75 AS x, r FROM t")
                                          << QVariantList() << int(QSql::LowPrecisionInt32);
    QTest::newRow("low precision 64-bit") << QStringLiteral("SELECT 2.75 AS x, r FROM t")
                                          << QVariantList() << int(QSql::LowPrecisionInt64);
    // Whether any part of such a text is run shows in the count of u that the test adds to the
    // transcript.
    QTest::newRow("two statements in one text")
        << QStringLiteral("INSERT INTO u(name) VALUES('x'); INSERT INTO u(name) VALUES('y')")
        << QVariantList() << high;
    QTest::newRow("trailing blanks are one statement")
        << QStringLiteral("SELECT count(*) FROM u;  \n ") << QVariantList() << high;
    QTest::newRow("syntax error") << QStringLiteral("SELEC 1") << QVariantList() << high;
    QTest::newRow("missing table")
        << QStringLiteral("SELECT * FROM missing") << QVariantList() << high;
    // Setup has already stored 'first' in the UNIQUE column, so this insert collides.
    QTest::newRow("unique constraint")
        << QStringLiteral("INSERT INTO u(name) VALUES('first')") << QVariantList() << high;
    QTest::newRow("last insert id") << QStringLiteral("INSERT INTO u(name) VALUES(?)")
                                    << QVariantList{QStringLiteral("new")} << high;
    QTest::newRow("rows affected")
        << QStringLiteral("UPDATE t SET s = s || '!'") << QVariantList() << high;
    // One placeholder and two values.
    QTest::newRow("parameter count mismatch")
        << QStringLiteral("SELECT ? AS a") << QVariantList{1, 2} << high;
    // The argument is the smallest 64-bit integer, which has no positive counterpart. SQLite can
    // prepare this statement and raises the overflow only when it runs.
    QTest::newRow("runtime error while stepping")
        << QStringLiteral("SELECT abs(-9223372036854775807 - 1)") << QVariantList() << high;
}

void TestCipherDriver::behavesAsQtSqliteDriver()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, precision);

    QStringList transcripts[2];
    int side = 0;
    for (QSqlDatabase db : qtAndCipher()) {
        QVERIFY(db.open());
        QSqlQuery setup(db);
        // The statements are the same on both sides, so any difference in the transcripts comes
        // from the drivers. The third insert puts values into columns of another type on purpose;
        // SQLite stores them, as column types are only a preference.
        for (const char *statement :
             {"CREATE TABLE t(i INTEGER, r REAL, s TEXT, b BLOB, n NUMERIC(10,2), v VARCHAR(20), "
              "d DOUBLE, f FLOAT, k INT)",
              "INSERT INTO t VALUES(1, 1.5, 'one', x'00ff', 12.34, 'vc', 2.5, 3.5, 4)",
              "INSERT INTO t VALUES(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
              "INSERT INTO t VALUES('text in int', 7, 8, 'text in blob', 'n', 9, 'd', 'f', 1.25)",
              "CREATE TABLE u(k INTEGER PRIMARY KEY, name TEXT UNIQUE)",
              "INSERT INTO u(name) VALUES('first')"})
            QVERIFY2(setup.exec(QLatin1String(statement)), qPrintable(setup.lastError().text()));
        QSqlQuery query(db);
        query.setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy(precision));
        bool executed = false;
        // Rows without values take the direct exec(sql) path and the others prepare, bind and
        // exec, so the data table covers both ways into the driver.
        if (values.isEmpty()) {
            executed = query.exec(sql);
        } else {
            QVERIFY(query.prepare(sql));
            for (const QVariant &value : values)
                query.addBindValue(value);
            executed = query.exec();
        }
        // side moves on here, which is why the count below is appended at side - 1.
        transcripts[side++] = transcript(query, executed);
        // Counted after the statement under test, so an insert that took effect in spite of a
        // reported error is seen.
        QSqlQuery count(QStringLiteral("SELECT count(*) FROM u"), db);
        QVERIFY(count.next());
        transcripts[side - 1] << QStringLiteral("u rows %1").arg(count.value(0).toInt());
    }
    QCOMPARE(transcripts[1], transcripts[0]);
}

// Walks through each misuse as well as the normal path: begin on a closed connection, commit
// without begin, a second begin, a second rollback. The outcomes are recorded, not judged, and
// must match Qt's.
void TestCipherDriver::transactionsAsQtSqliteDriver()
{
    QStringList transcripts[2];
    int side = 0;
    for (QSqlDatabase db : qtAndCipher()) {
        QStringList &lines = transcripts[side++];
        lines << QStringLiteral("closed begin %1").arg(db.transaction());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE t(v)")));
        lines << QStringLiteral("commit without begin %1 %2")
                     .arg(db.commit())
                     .arg(describeTransactionError(db.lastError()));
        // side was raised at the top of the loop, so 2 means the cipher driver. Here the native
        // code that describeTransactionError leaves out is checked by itself; 1 is SQLITE_ERROR.
        if (side == 2)
            QCOMPARE(db.lastError().nativeErrorCode(), QStringLiteral("1"));
        lines << QStringLiteral("begin %1").arg(db.transaction());
        lines << QStringLiteral("begin again %1 %2")
                     .arg(db.transaction())
                     .arg(describeTransactionError(db.lastError()));
        query.exec(QStringLiteral("INSERT INTO t VALUES(1)"));
        lines << QStringLiteral("rollback %1").arg(db.rollback());
        lines << QStringLiteral("rollback again %1 %2")
                     .arg(db.rollback())
                     .arg(describeTransactionError(db.lastError()));
        lines << QStringLiteral("begin %1").arg(db.transaction());
        query.exec(QStringLiteral("INSERT INTO t VALUES(2)"));
        lines << QStringLiteral("commit %1").arg(db.commit());
        // Shows what the transactions left behind: 1 was inserted before the rollback and 2 before
        // the commit, so working transactions leave just 2.
        query.exec(QStringLiteral("SELECT group_concat(v) FROM t"));
        query.next();
        lines << query.value(0).toString();
    }
    QCOMPARE(transcripts[1], transcripts[0]);
}

void TestCipherDriver::rowCacheNavigationAsQtSqliteDriver_data()
{
    QTest::addColumn<bool>("forwardOnly");
    QTest::newRow("scrollable") << false;
    QTest::newRow("forward only") << true;
}

void TestCipherDriver::rowCacheNavigationAsQtSqliteDriver()
{
    QFETCH(bool, forwardOnly);
    QStringList transcripts[2];
    int side = 0;
    for (QSqlDatabase db : qtAndCipher()) {
        QVERIFY(db.open());
        QSqlQuery query(db);
        // More rows than the cache's first allocation of 128.
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE t AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 300) SELECT i, 'row ' || i AS s FROM n")));
        // Set before exec, because the result decides by it whether to keep rows for going back.
        query.setForwardOnly(forwardOnly);
        QVERIFY(query.exec(QStringLiteral("SELECT i, s FROM t ORDER BY i")));
        QStringList &lines = transcripts[side++];
        // The step is an argument and so has already run when the body reads at() and value(1);
        // the line shows the position after the move, along with whether the move succeeded.
        auto note = [&](const char *step, bool ok) {
            lines << QStringLiteral("%1 %2 at %3 value %4")
                         .arg(QLatin1String(step))
                         .arg(ok)
                         .arg(query.at())
                         .arg(query.value(1).toString());
        };
        // Positions run from 0 to 299. On the scrollable query, seek 150 and previous lead to 149
        // and the relative step to 169; forward-only queries cannot go back, and the transcript
        // records how each driver answers that. The last steps try the final row, one beyond it
        // and the place before the first.
        note("next", query.next());
        note("seek 200", query.seek(200));
        note("seek 150", query.seek(150));
        note("previous", query.previous());
        note("seek +20 relative", query.seek(20, true));
        note("last", query.last());
        note("first", query.first());
        note("seek 299", query.seek(299));
        note("next past end", query.next());
        note("seek 300", query.seek(300));
        note("seek -1", query.seek(-1));
    }
    QCOMPARE(transcripts[1], transcripts[0]);
}

void TestCipherDriver::passwordEnciphersTheFile()
{
    const QString file = path(QStringLiteral("station.db"));
    {
        QSqlDatabase db = addCipher(QStringLiteral("cipher"), file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE t(v TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO t VALUES('visible text')")));
        // The connection is closed before the bytes are examined, so the file is complete on disk.
        db.close();
    }
    QVERIFY(!containsPlainHeader(file));
    QVERIFY(!fileBytes(file).contains("visible text"));
    // An empty result means success: the script printed nothing, while a failure would return text
    // starting with "FAILED". The independent program can decipher the file, so the driver's
    // format is not merely consistent with itself.
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("wuptracHN"), file,
                           path(QStringLiteral("plain.db"))}),
             QString());
    QCOMPARE(plainIntegrity(path(QStringLiteral("plain.db"))), QStringLiteral("ok"));
}

void TestCipherDriver::wrongPasswordFailsFirstStatement()
{
    const QString file = path(QStringLiteral("station.db"));
    {
        QSqlDatabase db = addCipher(QStringLiteral("right"), file);
        QVERIFY(db.open());
        // The table gives the file pages written under the right key; on an empty file there would
        // be nothing for the wrong one to fail on.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t(v)")));
    }
    QSqlDatabase db = addCipher(QStringLiteral("wrong"), file, QStringLiteral("another"));
    // Opening succeeds even with the wrong key, because a page has to be read before the key can
    // prove wrong. Code that wants to test a password must therefore run a statement.
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(!query.exec(QStringLiteral("SELECT * FROM t")));
    QCOMPARE(query.lastError().driverText(), QStringLiteral("Unable to execute statement"));
    QCOMPARE(query.lastError().databaseText(), kNotADatabase);
    // The failure is not visible here: tables() gives an empty list, the same as for a database
    // without tables.
    QCOMPARE(db.tables(), QStringList());
}

void TestCipherDriver::emptyPasswordOpensPlainFile()
{
    const QString plainByQt = path(QStringLiteral("qt.db"));
    {
        // The file is made by Qt's driver, so it is an ordinary SQLite file that owes nothing to
        // the cipher code.
        QSqlDatabase qt =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qt"));
        qt.setDatabaseName(plainByQt);
        QVERIFY(qt.open());
        QVERIFY(QSqlQuery(qt).exec(QStringLiteral("CREATE TABLE t(v)")));
    }
    // The station's helper refuses an empty password and leaves no connection name behind, which
    // is why addCipher goes to the driver directly for this case.
    QVERIFY(!addCipherDatabase(QStringLiteral("station"), plainByQt, QString()));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("station")));
    QSqlDatabase db = addCipher(QStringLiteral("cipher"), plainByQt, QString());
    QVERIFY(db.open());
    QCOMPARE(db.tables(), QStringList{QStringLiteral("t")});
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE mine(v)")));
    db.close();
    // Checked after the driver has written its own table, so writing without a password keeps the
    // file plain.
    QVERIFY(containsPlainHeader(plainByQt));
    QCOMPARE(plainIntegrity(plainByQt), QStringLiteral("ok"));
}

void TestCipherDriver::connectOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("busyTimeout");
    QTest::addColumn<bool>("readOnly");
    // Without options the driver waits up to 5000 ms for a lock.
    QTest::newRow("none") << QString() << 5000 << false;
    QTest::newRow("blanks around the parts")
        << QStringLiteral(" QSQLITE_BUSY_TIMEOUT = 100 ; QSQLITE_OPEN_READONLY ") << 100 << true;
    // A value that is no number leaves the default in place and does not become 0.
    QTest::newRow("timeout not a number")
        << QStringLiteral("QSQLITE_BUSY_TIMEOUT=abc") << 5000 << false;
    // The lower-case option is ignored, so the connection stays writable, while the correctly
    // spelled time-out after it still counts.
    QTest::newRow("case matters") << QStringLiteral("qsqlite_open_readonly;QSQLITE_BUSY_TIMEOUT=7")
                                  << 7 << false;
    QTest::newRow("shared cache and unknown options")
        << QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE;FOO=1") << 5000 << false;
}

void TestCipherDriver::connectOptions()
{
    QFETCH(QString, options);
    QFETCH(int, busyTimeout);
    QFETCH(bool, readOnly);
    const QString file = path(QStringLiteral("station.db"));
    {
        // The file and its table must exist beforehand, since a read-only connection can create
        // neither.
        QSqlDatabase create = addCipher(QStringLiteral("create"), file);
        QVERIFY(create.open());
        QVERIFY(QSqlQuery(create).exec(QStringLiteral("CREATE TABLE t(v)")));
    }
    QSqlDatabase db = addCipher(QStringLiteral("cipher"), file);
    // Options are read while opening, so they have to be set before open().
    db.setConnectOptions(options);
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("PRAGMA busy_timeout")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), busyTimeout);
    auto *handle = db.driver()->handle().value<sqlite3 *>();
    // Asks the engine itself, and the insert below then confirms it in practice.
    QCOMPARE(sqlite3_db_readonly(handle, "main"), readOnly ? 1 : 0);
    QCOMPARE(query.exec(QStringLiteral("INSERT INTO t VALUES(1)")), !readOnly);
    // The shared cache is a setting of the whole process, so it is switched off again for the
    // tests that follow.
    sqlite3_enable_shared_cache(0);
}

void TestCipherDriver::openErrors()
{
    // An empty file name must not open; SQLite alone would take it as a request for a temporary
    // database.
    QSqlDatabase noName = addCipher(QStringLiteral("noname"), QString());
    QVERIFY(!noName.open());

    // The engine creates a missing file but not a missing folder, so this open fails inside the
    // engine and brings its message along.
    QSqlDatabase missing =
        addCipher(QStringLiteral("missing"), path(QStringLiteral("no/such/dir/station.db")));
    QVERIFY(!missing.open());
    QVERIFY(missing.isOpenError());
    QCOMPARE(missing.lastError().driverText(), QStringLiteral("Error opening database"));
    QCOMPARE(missing.lastError().databaseText(), QStringLiteral("unable to open database file"));
    QCOMPARE(missing.lastError().type(), QSqlError::ConnectionError);
    QVERIFY(!missing.transaction());
}

// A database file or journal that is a symbolic link: the engine neither
// opens nor changes what it names (its bytes and its mode stay).
void TestCipherDriver::aLinkIsNeverOpenedThrough_data()
{
    // The name that will be the link; its target is elsewhere.db in both cases.
    QTest::addColumn<QString>("linked");
    QTest::newRow("database") << "station.db";
    QTest::newRow("rollback journal") << "station.db-journal";
}

void TestCipherDriver::aLinkIsNeverOpenedThrough()
{
    QFETCH(QString, linked);
    const QString file = path(QStringLiteral("station.db"));
    const QString victim = path(QStringLiteral("elsewhere.db"));
    // Both files start as real enciphered databases under the same password, so a driver that
    // followed the link would find content it could read and change.
    for (const QString &made : {victim, file}) {
        {
            QSqlDatabase db = addCipher(QStringLiteral("maker"), made);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t(v TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    }
    // In the journal case the real database stays and only its journal name is a link. In the
    // other case the file has to go first, as QFile::link does not replace an existing name.
    if (linked == QLatin1String("station.db"))
        QVERIFY(QFile::remove(file));
    // Group and others get read permission so that a change of mode, for example to 0600, would be
    // noticed at the end.
    QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0644) == 0);
    const QByteArray before = fileBytes(victim);
    QVERIFY(QFile::link(victim, path(linked)));

    QSqlDatabase db = addCipher(QStringLiteral("cipher"), file);
    bool wrote = false;
    if (db.open()) {
        QSqlQuery query(db);
        wrote = query.exec(QStringLiteral("CREATE TABLE u(v TEXT)"));
        db.close();
    }
    if (linked == QLatin1String("station.db"))
        QVERIFY(!db.isOpen() && db.isOpenError());
    // With a linked journal the statement may succeed or fail, and both are accepted; what counts
    // is that the target is untouched, as the comparisons below show.
    QVERIFY(!wrote || linked != QLatin1String("station.db"));
    QCOMPARE(fileBytes(victim), before);
    QCOMPARE(QFileInfo(victim).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::ReadGroup | QFile::ReadOther);
}

// A data folder on another disk, reached through a link to it or to a folder
// above it: the database is made, written in transactions and read again.
void TestCipherDriver::aFolderReachedThroughALinkIsUsed_data()
{
    QTest::addColumn<QString>("linkTo");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("folder");
    // The link paths are relative to the test folder, and disk/data is the real folder in each
    // row.
    QTest::newRow("the folder is a link") << "disk/data" << "data" << "data";
    QTest::newRow("a folder above is a link") << "disk" << "mnt" << "mnt/data";
    QTest::newRow("both") << "disk" << "mnt" << "mnt/again";
}

void TestCipherDriver::aFolderReachedThroughALinkIsUsed()
{
    QFETCH(QString, linkTo);
    QFETCH(QString, link);
    QFETCH(QString, folder);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("disk/data")));
    QVERIFY(QFile::link(path(linkTo), path(link)));
    // Since mnt leads to disk, this link is really created as disk/again and points back through
    // mnt, so two links must be resolved to reach the folder.
    if (folder == QLatin1String("mnt/again"))
        QVERIFY(QFile::link(path(QStringLiteral("mnt/data")), path(folder)));
    const QString file = QDir(path(folder)).filePath(QStringLiteral("station.db"));
    // The first round creates the database and the second opens it again, so the list grows from
    // "0" to "0,1"; a second file made elsewhere would show up as "1".
    for (int round = 0; round < 2; ++round) {
        {
            QSqlDatabase db = addCipher(QStringLiteral("cipher"), file);
            QVERIFY2(db.open(), qPrintable(describeError(db.lastError())));
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t(v INTEGER)")));
            QVERIFY(db.transaction());
            QVERIFY(query.exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(round)));
            QVERIFY(db.commit());
            QVERIFY(query.exec(QStringLiteral("SELECT group_concat(v) FROM t")) && query.next());
            QCOMPARE(query.value(0).toString(), round == 0 ? QStringLiteral("0")
                                                           : QStringLiteral("0,1"));
            db.close();
        }
        // Frees the name for the next round; the block above has ended, so no object still uses
        // the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("cipher"));
    }
    // Reached by the direct path, the file must be a regular one in the real folder.
    QVERIFY(QFileInfo(path(QStringLiteral("disk/data/station.db"))).isFile());
    QVERIFY(!QFileInfo(path(QStringLiteral("disk/data/station.db"))).isSymLink());
}

// The database file itself a link (to nothing, to a file, to a folder) or a
// FIFO: the open fails at once, says why, and the folder stays as it was.
void TestCipherDriver::aFileThatIsNotARegularFileIsRefusedWithItsReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The reasons are user-facing texts, "it is a symbolic link" and "it is not a regular file",
    // and a link is named as such whatever it points to.
    QTest::newRow("dangling link") << "dangling" << "它是符号链接";
    QTest::newRow("link to a file") << "file" << "它是符号链接";
    QTest::newRow("link to a folder") << "folder" << "它是符号链接";
    QTest::newRow("FIFO") << "fifo" << "它不是普通文件";
}

void TestCipherDriver::aFileThatIsNotARegularFileIsRefusedWithItsReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data/elsewhere")));
    const QString data = path(QStringLiteral("data"));
    const QString file = path(QStringLiteral("data/station.db"));
    {
        QFile own(path(QStringLiteral("data/elsewhere.db")));
        // 13 is the length of the text, so a short write would stop the test here.
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("someone's own") == 13);
    }
    // data/gone.db is never created, so a driver that followed the link would make it and the
    // folder listing would change.
    if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(path(QStringLiteral("data/gone.db")), file));
    else if (kind == QLatin1String("file"))
        QVERIFY(QFile::link(path(QStringLiteral("data/elsewhere.db")), file));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QFile::link(path(QStringLiteral("data/elsewhere")), file));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    // Taken after the link or FIFO is in place and before the open, so the later comparison shows
    // just what the open did. The folder that one of the links points to is watched separately.
    const QStringList before = folderListing(data);
    const QStringList inside = folderListing(path(QStringLiteral("data/elsewhere")));

    QSqlDatabase db = addCipher(QStringLiteral("cipher"), file);
    QVERIFY(!db.open());
    QVERIFY(db.isOpenError());
    // Only the reason is looked for, so the rest of the message may change freely.
    QVERIFY2(db.lastError().databaseText().contains(reason),
             qPrintable(describeError(db.lastError())));
    QCOMPARE(folderListing(data), before);
    QCOMPARE(folderListing(path(QStringLiteral("data/elsewhere"))), inside);
    QCOMPARE(fileBytes(path(QStringLiteral("data/elsewhere.db"))), QByteArray("someone's own"));
}

void TestCipherDriver::tablesOfMainAndTemporarySchema()
{
    QSqlDatabase db = addCipher(QStringLiteral("cipher"), path(QStringLiteral("station.db")));
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t1(v)")));
    QVERIFY(query.exec(QStringLiteral("CREATE TEMP TABLE t2(v)")));
    QVERIFY(query.exec(QStringLiteral("CREATE VIEW v1 AS SELECT * FROM t1")));
    // Temporary tables live in a schema of their own, so finding t2 shows that both schemas are
    // read.
    QCOMPARE(db.tables(QSql::Tables), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    QCOMPARE(db.tables(QSql::Views), QStringList{QStringLiteral("v1")});
    // The order is compared too: entries of the main schema, then temporary ones, then
    // sqlite_master, which appears once although there are two schemas.
    QCOMPARE(db.tables(QSql::AllTables),
             (QStringList{QStringLiteral("t1"), QStringLiteral("v1"), QStringLiteral("t2"),
                          QStringLiteral("sqlite_master")}));
    QCOMPARE(db.tables(QSql::SystemTables), QStringList{QStringLiteral("sqlite_master")});
}

void TestCipherDriver::primaryIndexAndRecord()
{
    QSqlDatabase db = addCipher(QStringLiteral("cipher"), path(QStringLiteral("station.db")));
    QVERIFY(db.open());
    QVERIFY(QSqlQuery(db).exec(
        QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY, code INT NOT NULL DEFAULT 5, "
                       "amount NUMERIC(8,2), pic BLOB, name VARCHAR(20))")));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE k(a INT, b TEXT, PRIMARY KEY(a, b))")));

    // The name is passed with its quotes, which have to be removed before the lookup.
    const QSqlRecord record = db.record(QStringLiteral("\"p\""));
    QCOMPARE(record.count(), 5);
    // Follows the declarations in order: INTEGER and INT give Int, NUMERIC(8,2) gives Double, BLOB
    // gives ByteArray and VARCHAR(20) gives String.
    const QVariant::Type types[] = {QVariant::Int, QVariant::Int, QVariant::Double,
                                    QVariant::ByteArray, QVariant::String};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(record.field(i).type(), types[i]);
    QVERIFY(record.field(QStringLiteral("id")).isAutoValue());
    QCOMPARE(record.field(QStringLiteral("code")).requiredStatus(), QSqlField::Required);
    QCOMPARE(record.field(QStringLiteral("code")).defaultValue().toString(), QStringLiteral("5"));

    // Here the name carries its schema, which must be split off to find table p.
    const QSqlIndex single = db.primaryIndex(QStringLiteral("main.p"));
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.fieldName(0), QStringLiteral("id"));
    const QSqlIndex composite = db.primaryIndex(QStringLiteral("k"));
    QCOMPARE(composite.count(), 2);
    QVERIFY(!composite.field(0).isAutoValue()); // INT PRIMARY KEY is not the row id
    // An unknown table gives an empty record.
    QVERIFY(db.record(QStringLiteral("missing")).isEmpty());
}

// Qt's SQLite driver of the station's time cut column names at their last dot;
// the one in Debian no longer does, so this is checked on its own.
void TestCipherDriver::columnNamesLoseQuotesAndPrefixes()
{
    QSqlDatabase db = addCipher(QStringLiteral("cipher"), path(QStringLiteral("station.db")));
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t(v INTEGER)")));
    // The first column has no alias, so SQLite names it after its text, "2.5", and the cut at the
    // last dot leaves "5"; "a.b" becomes "b" in the same way.
    QVERIFY(query.exec(QStringLiteral("SELECT 2.5, v AS \"a.b\", \"v\" FROM t")));
    const QSqlRecord record = query.record();
    QCOMPARE(record.count(), 3);
    QCOMPARE(record.fieldName(0), QStringLiteral("5"));
    QCOMPARE(record.fieldName(1), QStringLiteral("b"));
    QCOMPARE(record.fieldName(2), QStringLiteral("v"));
    // The quoted name still refers to the real column, so its declared type is kept.
    QCOMPARE(record.field(2).type(), QVariant::Int);
    QCOMPARE(record.field(0).typeID(), -1); // no row, no storage class
}

void TestCipherDriver::escapeIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << QStringLiteral("name") << QStringLiteral("\"name\"");
    // A dot separates two identifiers, and each part gets its own quotes.
    QTest::newRow("schema and table")
        << QStringLiteral("main.t") << QStringLiteral("\"main\".\"t\"");
    // A quote inside a name is doubled, as SQL requires, so it cannot end the identifier early.
    QTest::newRow("inner quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
    // A name that already has its quotes is left alone, so escaping twice does no harm.
    QTest::newRow("already quoted") << QStringLiteral("\"q\"") << QStringLiteral("\"q\"");
    // An empty name stays empty and does not turn into a pair of quotes.
    QTest::newRow("empty") << QString() << QString();
}

void TestCipherDriver::escapeIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    // No connection is opened, as quoting works on the text alone.
    ZSQLiteCipherDriver driver;
    QCOMPARE(driver.escapeIdentifier(name, QSqlDriver::TableName), escaped);
}

void TestCipherDriver::featuresAndHandles()
{
    ZSQLiteCipherDriver driver;
    for (auto feature :
         {QSqlDriver::Transactions, QSqlDriver::BLOB, QSqlDriver::Unicode,
          QSqlDriver::PreparedQueries, QSqlDriver::PositionalPlaceholders, QSqlDriver::LastInsertId,
          QSqlDriver::SimpleLocking, QSqlDriver::LowPrecisionNumbers, QSqlDriver::FinishQuery})
        QVERIFY(driver.hasFeature(feature));
    for (auto feature :
         {QSqlDriver::QuerySize, QSqlDriver::NamedPlaceholders, QSqlDriver::BatchOperations,
          QSqlDriver::EventNotifications, QSqlDriver::MultipleResultSets, QSqlDriver::CancelQuery})
        QVERIFY(!driver.hasFeature(feature));

    QSqlDatabase db = addCipher(QStringLiteral("cipher"), path(QStringLiteral("station.db")));
    QVERIFY(db.open());
    // Callers that take the handle out of the variant depend on this exact type name, so it is
    // part of the driver's interface.
    QCOMPARE(db.driver()->handle().typeName(), "sqlite3*");
    QVERIFY(db.driver()->handle().value<sqlite3 *>());
    QSqlQuery query(QStringLiteral("SELECT 1"), db);
    QCOMPARE(query.result()->handle().typeName(), "sqlite3_stmt*");
    // Goes with the missing QuerySize feature: the number of rows is not known in advance.
    QCOMPARE(query.size(), -1);

    // A driver around a connection that is open already.
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
    // The driver counts as open from the start, so no open() call is needed before the query.
    // QSqlDatabase owns it from addDatabase on.
    auto *wrapping = new ZSQLiteCipherDriver(raw);
    QVERIFY(wrapping->isOpen());
    QSqlDatabase wrapped = QSqlDatabase::addDatabase(wrapping, QStringLiteral("wrapped"));
    QSqlQuery onWrapped(QStringLiteral("SELECT 40 + 2"), wrapped);
    QVERIFY(onWrapped.next());
    QCOMPARE(onWrapped.value(0).toInt(), 42);
}

void TestCipherDriver::closeFinalisesLiveResults()
{
    QSqlDatabase db = addCipher(QStringLiteral("cipher"), path(QStringLiteral("station.db")));
    QVERIFY(db.open());
    QSqlQuery query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < 5) SELECT i FROM n"),
                    db);
    // One of five rows has been fetched, so the statement is still in progress when the connection
    // is closed. sqlite3_close refuses to close while statements are unfinalised, so the driver
    // has to finalise them first.
    QVERIFY(query.next());
    QSqlQuery update(QStringLiteral("CREATE TABLE t(v)"), db);
    db.close();
    // A refused close would leave its error here.
    QVERIFY(!db.lastError().isValid());
    QVERIFY(!db.isOpen());
    // Results that outlive the connection hold no handle of it.
    QCOMPARE(update.numRowsAffected(), -1);
    QVERIFY(!update.lastInsertId().isValid());
    QVERIFY(!query.next());
    // The same connection can be opened again, even with the two old query objects still alive.
    QVERIFY(db.open());
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("SELECT 1")));
}

// Each connection lives in its own thread, as the GUI's "sqlite3" and the
// transfer worker's "curThreadDB" do.
void TestCipherDriver::twoConnectionsInTwoThreadsWait()
{
    const QString file = path(QStringLiteral("station.db"));
    {
        QSqlDatabase db = addCipher(QStringLiteral("setup"), file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t(v)")));
    }
    // The worker below uses a different name, and this connection must not remain open on the file
    // beside it.
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    // Runs in the worker: takes the write lock, signals, holds the lock for holdMs and commits.
    // *ok is true only if all three statements succeeded, and it may be read only after join().
    auto holdLock = [file](int holdMs, std::promise<void> *holding, bool *ok) {
        {
            // Created inside the thread, because Qt allows a connection to be used only in the
            // thread that made it. The inner block destroys the query and the connection object
            // before removeDatabase.
            QSqlDatabase db;
            if (addCipherDatabase(QStringLiteral("curThreadDB"), file, QStringLiteral("wuptracHN")))
                db = QSqlDatabase::database(QStringLiteral("curThreadDB"));
            QSqlQuery query(db);
            *ok = query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                  query.exec(QStringLiteral("INSERT INTO t VALUES('worker')"));
            // Signalled even when the statements failed, or the main thread would wait for ever.
            holding->set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            *ok = query.exec(QStringLiteral("COMMIT")) && *ok;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("curThreadDB"));
    };

    // Within the busy time-out: the GUI-side insert waits for the worker.
    QSqlDatabase db = addCipher(QStringLiteral("sqlite3"), file);
    QVERIFY(db.open());
    std::promise<void> holding;
    bool workerOk = false;
    // 300 ms of holding is well within the default wait of 5000 ms.
    std::thread worker(holdLock, 300, &holding, &workerOk);
    // From here on the worker has its lock, so the insert below really meets it.
    holding.get_future().wait();
    QSqlQuery query(db);
    const bool inserted = query.exec(QStringLiteral("INSERT INTO t VALUES('gui')"));
    // Joined before any QVERIFY, since a failing check returns from the function and destroying a
    // thread that is still joinable ends the program.
    worker.join();
    QVERIFY2(inserted, qPrintable(query.lastError().text()));
    QVERIFY(workerOk);
    QVERIFY(query.exec(QStringLiteral("SELECT group_concat(v) FROM t")));
    QVERIFY(query.next());
    // The order proves the wait: the worker's row was committed first.
    QCOMPARE(query.value(0).toString(), QStringLiteral("worker,gui"));

    // Beyond a short time-out the statement fails with the engine's busy error.
    db.close();
    // The new time-out takes effect with the next open. 50 ms is far below the 2000 ms the second
    // worker holds its lock, so the wait must run out.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
    QVERIFY(db.open());
    std::promise<void> holdingLong;
    std::thread longWorker(holdLock, 2000, &holdingLong, &workerOk);
    holdingLong.get_future().wait();
    QSqlQuery blocked(db);
    const bool blockedInserted = blocked.exec(QStringLiteral("INSERT INTO t VALUES('late')"));
    longWorker.join();
    QVERIFY(!blockedInserted);
    QCOMPARE(blocked.lastError().databaseText(), QStringLiteral("database is locked"));
    // The blocked insert did not disturb the worker, whose commit still went through.
    QVERIFY(workerOk);
}

void TestCipherDriver::localDatabaseSettings()
{
    AppGlobals::appDir = m_dir->path() + QLatin1Char('/');
    AppGlobals::configDir = path(QStringLiteral("config")) + QLatin1Char('/');
    QCOMPARE(localDatabasePath(), path(QStringLiteral("database.db")));
    // No settings file exists yet, so this is the built-in default.
    QCOMPARE(databasePassword(), QStringLiteral("wuptracHN"));
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("config"))));
        SettingsFile settings(path(QStringLiteral("config/system.ini")));
        settings.setValue(QStringLiteral("Database/Password"), QStringLiteral("新密码"));
    }
    // The same call now gives the value from the file, so the password is not fixed by the first
    // call.
    QCOMPARE(databasePassword(), QStringLiteral("新密码"));

    QVERIFY(addCipherDatabase(QStringLiteral("sqlite3"), localDatabasePath(), databasePassword()));
    // Fetched without opening, so the next check shows that the helper only registers the
    // connection.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("sqlite3"), false);
    QVERIFY(!db.isOpen());
    QVERIFY(qobject_cast<ZSQLiteCipherDriver *>(db.driver()));
    QCOMPARE(db.databaseName(), localDatabasePath());
    QCOMPARE(db.password(), QStringLiteral("新密码"));
    QVERIFY(db.open());
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t(v)")));
    db.close();
    // The password is not ASCII here, so this also shows that the driver and the independent
    // program turn such a password into the same key.
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("新密码"),
                           localDatabasePath(), path(QStringLiteral("plain.db"))}),
             QString());
}

QTEST_GUILESS_MAIN(TestCipherDriver)
#include "tst_cipherdriver.moc"
