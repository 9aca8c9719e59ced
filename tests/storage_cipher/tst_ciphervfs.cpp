/*
 * Drives an enciphering storage layer under SQLite and checks what it leaves on disk, mostly
 * without trusting the layer itself. The usual path is to write a database through a keyed
 * RawConnection, close it, have runReference decipher the file separately, and then check the
 * plain result with plainIntegrity or an unkeyed connection. Other tests go the opposite way, or
 * damage, rekey or block the files and look at the error text and at what survived. The tests
 * share the table built by fillTable and a temporary folder that is new for each test and each
 * data row, so none depends on another's files.
 */
#include "CipherTestSupport.h"

#include "storage/CipherVfs.h"
#include "storage/SqliteKey.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The engine's own text; the Qt driver reports it in the station's words.
const QString kNotADatabase = QStringLiteral("file is not a database");
} // namespace

// Qt Test calls the private slots as tests in declaration order, apart from init and the slots
// ending in _data, which supply the rows for the test of the same name. A new test has to be
// declared under private slots to run at all.
class TestCipherVfs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writtenFileDeciphersIndependently_data();
    void writtenFileDeciphersIndependently();
    void independentlyEncipheredFileOpens_data();
    void independentlyEncipheredFileOpens();
    void wrongKeyFailsFirstStatement();
    void keyLengths_data();
    void keyLengths();
    void hotJournalRestoresCommittedState_data();
    void hotJournalRestoresCommittedState();
    void rekeyMovesEveryPage_data();
    void rekeyMovesEveryPage();
    void pragmaKeyAndRekey();
    void failedRekeyKeepsOldKey();
    void rekeyInsideTransactionIsRefused();
    void attachedDatabaseKeys();
    void walAndMemoryMappingAreRefused();
    void vacuumKeepsTheCipher();
    void badInput_data();
    void badInput();
    void filesBesideTheDatabaseAreOpenedOnlyWhenRegular_data();
    void filesBesideTheDatabaseAreOpenedOnlyWhenRegular();

private:
    // Builds a name inside the current folder without creating anything. The result is good only
    // until the next init, which replaces the folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void fillTable(RawConnection &db, int rows);

    // Owns the folder of the running test. Assigning a new one destroys the old object, which
    // deletes its folder with the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test runs this before each test function and again before each data row, so names such as
// station.db can be used again without meeting an earlier file.
void TestCipherVfs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Appends rows in one transaction, creating the table and index on the first call only. It can
// therefore be called again on a filled database, and the row counts add up. Names start again
// from 'subject 0' on each call, which the index accepts because it is not unique.
void TestCipherVfs::fillTable(RawConnection &db, int rows)
{
    QCOMPARE(db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, "
                                    "name TEXT, data BLOB)")),
             SQLITE_OK);
    QCOMPARE(db.exec(QStringLiteral("BEGIN")), SQLITE_OK);
    // Each 50th row, starting with the first, gets a 9000-byte blob, which does not fit in a page
    // of 8192 bytes or less and so spreads over overflow pages; the others get 60 bytes. 300 rows
    // contain six large blobs, for i = 0, 50, 100, 150, 200 and 250.
    for (int i = 0; i < rows; ++i)
        QCOMPARE(db.exec(QStringLiteral("INSERT INTO t(name, data) VALUES('subject %1', "
                                        "randomblob(%2))")
                             .arg(i)
                             .arg(i % 50 == 0 ? 9000 : 60)),
                 SQLITE_OK);
    QCOMPARE(db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS t_name ON t(name)")), SQLITE_OK);
    QCOMPARE(db.exec(QStringLiteral("COMMIT")), SQLITE_OK);
}

void TestCipherVfs::writtenFileDeciphersIndependently_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("512") << 512;
    QTest::newRow("1024") << 1024;
    // Zero means that the test sets no page size and expects the engine's default of 4096.
    QTest::newRow("4096 (default)") << 0;
    QTest::newRow("8192") << 8192;
    QTest::newRow("65536") << 65536;
}

// Writes through the layer, deciphers with the reference tool and compares the content. The inner
// block closes the connection first, so the reference reads a finished file.
void TestCipherVfs::writtenFileDeciphersIndependently()
{
    QFETCH(int, pageSize);
    const QString file = path(QStringLiteral("station.db"));
    {
        RawConnection db(file, "wuptracHN");
        if (pageSize)
            QCOMPARE(db.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize)), SQLITE_OK);
        fillTable(db, 400);
        // Deleting and then inserting again makes the layer rewrite existing pages, not just
        // append new ones.
        QCOMPARE(db.exec(QStringLiteral("DELETE FROM t WHERE id % 3 = 0")), SQLITE_OK);
        fillTable(db, 100);
    }
    QVERIFY(!containsPlainHeader(file));
    const QString plain = path(QStringLiteral("plain.db"));
    // An empty string from runReference counts as success; on failure the comparison prints
    // whatever text came back.
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("wuptracHN"), file, plain}),
             QString());
    QCOMPARE(plainIntegrity(plain), QStringLiteral("ok"));
    RawConnection check(plain, QByteArray(), false);
    // Ids 1 to 400 contain 133 multiples of 3, so 267 rows survive the DELETE and the second fill
    // brings them to 367.
    QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 367);
    QCOMPARE(check.scalar(QStringLiteral("PRAGMA page_size")).toInt(), pageSize ? pageSize : 4096);
}

void TestCipherVfs::independentlyEncipheredFileOpens_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("1024") << 1024;
    QTest::newRow("4096") << 4096;
    QTest::newRow("16384") << 16384;
}

// The reverse direction: a plain database is enciphered by the reference tool and must then open
// through the layer.
void TestCipherVfs::independentlyEncipheredFileOpens()
{
    QFETCH(int, pageSize);
    const QString plain = path(QStringLiteral("plain.db"));
    {
        RawConnection db(plain, QByteArray(), false);
        QCOMPARE(db.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize)), SQLITE_OK);
        fillTable(db, 300);
    }
    const QString file = path(QStringLiteral("station.db"));
    QCOMPARE(runReference({QStringLiteral("encipher"), QStringLiteral("密码 pw"), plain, file}),
             QString());
    QVERIFY(!containsPlainHeader(file));
    // The reference takes the key as text and the connection takes bytes, so both must agree on
    // UTF-8. This key has nine bytes: three for each Chinese character, then a space, p and w.
    RawConnection db(file, QStringLiteral("密码 pw").toUtf8());
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 300);
    // This connection was not told a page size, so the layer and the engine have to find it from
    // the enciphered file alone.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), pageSize);
    // Written again through the layer, the file still deciphers independently.
    fillTable(db, 50);
    const QString back = path(QStringLiteral("back.db"));
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("密码 pw"), file, back}),
             QString());
    QCOMPARE(plainIntegrity(back), QStringLiteral("ok"));
}

// SQLite reads the file only when a statement needs it, so opening with a wrong key reports
// nothing and the first SELECT fails. A failed scalar gives an invalid QVariant, which keeps a
// failure apart from a count of zero.
void TestCipherVfs::wrongKeyFailsFirstStatement()
{
    const QString file = path(QStringLiteral("station.db"));
    {
        RawConnection db(file, "right");
        fillTable(db, 20);
    }
    RawConnection db(file, "wrong");
    QVERIFY(db.errorText().isEmpty());
    QVERIFY(!db.scalar(QStringLiteral("SELECT count(*) FROM t")).isValid());
    QCOMPARE(db.errorText(), kNotADatabase);
}

// key writes the file and sameKey opens it again; the two differ only in the 40-byte row.
void TestCipherVfs::keyLengths_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("sameKey");
    QTest::addColumn<bool>("plainFile");
    QTest::newRow("0 bytes: plain") << QByteArray() << QByteArray() << true;
    QTest::newRow("1 byte") << QByteArray("k") << QByteArray("k") << false;
    QTest::newRow("32 bytes") << QByteArray(32, 'q') << QByteArray(32, 'q') << false;
    // The two keys share 32 bytes and differ in the last eight, so the file opens only if the rest
    // of the key is ignored.
    QTest::newRow("40 bytes: the first 32 count")
        << QByteArray(32, 'q') + "12345678" << QByteArray(32, 'q') + "abcdefgh" << false;
}

// An empty key must leave an ordinary SQLite file with its readable header, while the other rows
// must hide it.
void TestCipherVfs::keyLengths()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, sameKey);
    QFETCH(bool, plainFile);
    const QString file = path(QStringLiteral("station.db"));
    {
        RawConnection db(file, key);
        fillTable(db, 30);
    }
    QCOMPARE(containsPlainHeader(file), plainFile);
    RawConnection db(file, sameKey);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 30);
    if (!plainFile) {
        // The reference gets sameKey, so in the 40-byte row it too must stop at 32 bytes to
        // decipher a file written with key.
        QCOMPARE(runReference({QStringLiteral("decipher"), QString::fromLatin1(sameKey), file,
                               path(QStringLiteral("plain.db"))}),
                 QString());
        QCOMPARE(plainIntegrity(path(QStringLiteral("plain.db"))), QStringLiteral("ok"));
    }
}

void TestCipherVfs::hotJournalRestoresCommittedState_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("delete") << QStringLiteral("delete") << 4096;
    QTest::newRow("truncate, 512-byte pages") << QStringLiteral("truncate") << 512;
    QTest::newRow("persist, 16384-byte pages") << QStringLiteral("persist") << 16384;
}

// A copy of the file and its journal taken in the middle of a transaction is
// what a killed process leaves behind.
void TestCipherVfs::hotJournalRestoresCommittedState()
{
    QFETCH(QString, journalMode);
    QFETCH(int, pageSize);
    const QString file = path(QStringLiteral("station.db"));
    RawConnection db(file, "wuptracHN");
    // The page size comes before the first table so that it takes effect. A cache of five pages is
    // far smaller than the table, which forces changed pages into the file before the commit.
    QCOMPARE(db.exec(QStringLiteral("PRAGMA page_size=%1; PRAGMA journal_mode=%2; "
                                    "PRAGMA cache_size=5")
                         .arg(pageSize)
                         .arg(journalMode)),
             SQLITE_OK);
    fillTable(db, 300);
    // The journal keeps the old content of pages about to change. Putting a known word in each
    // committed row means that the next transaction would show it in the journal if those pages
    // were stored in the clear.
    QCOMPARE(db.exec(QStringLiteral("UPDATE t SET name='MARKERTEXT' || id")), SQLITE_OK);
    // All names joined into one string, so a single row left unrestored makes the later comparison
    // fail.
    const QString committed =
        db.scalar(QStringLiteral("SELECT group_concat(name) FROM t")).toString();
    QCOMPARE(db.exec(QStringLiteral("BEGIN")), SQLITE_OK);
    QCOMPARE(db.exec(QStringLiteral("UPDATE t SET name='changed', data=randomblob(100)")),
             SQLITE_OK);
    // The small cache has spilled changed pages into the file by now.
    const QString crashed = path(QStringLiteral("crashed.db"));
    // The copies are files of their own, so the locks db still holds on the original do not cover
    // them. SQLite can then take the copied journal as one left by a dead process and roll it
    // back.
    QVERIFY(QFile::copy(file, crashed));
    QVERIFY(QFile::copy(file + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
    QCOMPARE(db.exec(QStringLiteral("ROLLBACK")), SQLITE_OK);

    const QByteArray journal = fileBytes(crashed + QStringLiteral("-journal"));
    // The size check shows that the journal holds saved pages; without it, the search for the
    // marker could pass on a nearly empty file.
    QVERIFY(journal.size() > 4096);
    QVERIFY(!journal.contains("MARKERTEXT"));
    // After the ROLLBACK the original is back in its committed state, so a difference shows that
    // the copy did catch uncommitted pages.
    QVERIFY(fileBytes(crashed) != fileBytes(file));

    RawConnection reopened(crashed, "wuptracHN");
    // The first statement triggers the rollback from the journal. Appending the error text puts
    // the engine's reason in the test output if that fails.
    QCOMPARE(reopened.scalar(QStringLiteral("PRAGMA integrity_check")).toString() +
                 reopened.errorText(),
             QStringLiteral("ok"));
    QCOMPARE(reopened.scalar(QStringLiteral("SELECT group_concat(name) FROM t")).toString(),
             committed);
    // The new connection works in SQLite's default delete mode, whatever mode the row used for
    // writing, so the journal is removed once it has been played back.
    QVERIFY(!QFile::exists(crashed + QStringLiteral("-journal")));
}

void TestCipherVfs::rekeyMovesEveryPage_data()
{
    QTest::addColumn<QByteArray>("oldKey");
    QTest::addColumn<QByteArray>("newKey");
    QTest::newRow("new key") << QByteArray("old") << QByteArray("new");
    // An empty new key turns the file back into a plain one.
    QTest::newRow("to plain") << QByteArray("old") << QByteArray();
    QTest::newRow("plain to enciphered") << QByteArray() << QByteArray("new");
}

void TestCipherVfs::rekeyMovesEveryPage()
{
    QFETCH(QByteArray, oldKey);
    QFETCH(QByteArray, newKey);
    const QString file = path(QStringLiteral("station.db"));
    {
        RawConnection db(file, oldKey);
        fillTable(db, 300);
        // Runs on a filled database with no transaction open; a rekey inside one is refused, as a
        // later test shows.
        QCOMPARE(sqlite3_rekey(db.handle(), newKey.constData(), newKey.size()), SQLITE_OK);
        // The same connection goes on under the new key.
        fillTable(db, 10);
        // 300 rows written under the old key and 10 under the new one, all read through the same
        // connection.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 310);
    }
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    QCOMPARE(containsPlainHeader(file), newKey.isEmpty());
    // With an empty new key the file is already plain and is checked directly; otherwise the
    // reference deciphers it first.
    QString plain = file;
    if (!newKey.isEmpty()) {
        plain = path(QStringLiteral("plain.db"));
        QCOMPARE(
            runReference({QStringLiteral("decipher"), QString::fromLatin1(newKey), file, plain}),
            QString());
    }
    QCOMPARE(plainIntegrity(plain), QStringLiteral("ok"));
    RawConnection reopened(file, newKey);
    QCOMPARE(reopened.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 310);
    // The old key must no longer open the file. When the old key was empty this is skipped, and
    // the header check above covers that case.
    if (!oldKey.isEmpty()) {
        RawConnection old(file, oldKey);
        QVERIFY(!old.scalar(QStringLiteral("SELECT count(*) FROM t")).isValid());
    }
}

void TestCipherVfs::pragmaKeyAndRekey()
{
    const QString file = path(QStringLiteral("station.db"));
    {
        RawConnection db(file, QByteArray(), false);
        // The key has to be set before any statement reads or writes the file, since the
        // connection was opened without one.
        QCOMPARE(db.exec(QStringLiteral("PRAGMA key='first'")), SQLITE_OK);
        fillTable(db, 50);
        QCOMPARE(db.exec(QStringLiteral("PRAGMA rekey='second'")), SQLITE_OK);
        // 'zz' is not hexadecimal. The refusal must leave the key alone, which is proved below
        // when the file opens with the bytes of "second".
        QCOMPARE(db.exec(QStringLiteral("PRAGMA hexrekey='zz'")), SQLITE_ERROR);
        QCOMPARE(db.errorText(), QStringLiteral("the key is not a hexadecimal text"));
    }
    RawConnection db(file, QByteArray(), false);
    QCOMPARE(db.exec(QStringLiteral("PRAGMA hexkey='7365636f6e64'")), SQLITE_OK); // "second"
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 50);
    QCOMPARE(db.exec(QStringLiteral("PRAGMA hexrekey='7468697264'")), SQLITE_OK); // "third"
    // Opened while db is still connected: the rekey must have committed and released its locks for
    // this one to read.
    RawConnection third(file, "third");
    QCOMPARE(third.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 50);
}

// Breaks a rekey part of the way through and checks that the database returns to the old key as a
// whole, with no mix of pages under two keys.
void TestCipherVfs::failedRekeyKeepsOldKey()
{
    const QString file = path(QStringLiteral("station.db"));
    RawConnection db(file, "old");
    fillTable(db, 300);
    // Makes the rekey fail after five pages. The six 9000-byte blobs alone take more than 13 pages
    // of 4096 bytes, so the failure comes in the middle of the file.
    CipherVfs::failRekeyAfterPages(5);
    std::string error;
    const int rc = CipherVfs::rekeyDatabase(db.handle(), "main", "new", 3, &error);
    // Switched off before any check, because a failing QVERIFY leaves the function at once. The
    // setting is made without naming a connection, so it could otherwise reach later tests.
    CipherVfs::failRekeyAfterPages(-1);
    QVERIFY(rc != SQLITE_OK);
    QCOMPARE(QString::fromStdString(error),
             QStringLiteral("a page could not be rewritten under the new key"));
    // A missing journal shows that the broken rekey was rolled back to the end and left nothing
    // for the next connection to recover.
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The same connection must still write under the old key; the new row makes 301.
    fillTable(db, 1);
    RawConnection reopened(file, "old");
    QCOMPARE(reopened.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 301);
}

void TestCipherVfs::rekeyInsideTransactionIsRefused()
{
    RawConnection db(path(QStringLiteral("station.db")), "old");
    fillTable(db, 10);
    QCOMPARE(db.exec(QStringLiteral("BEGIN")), SQLITE_OK);
    QCOMPARE(db.exec(QStringLiteral("PRAGMA rekey='new'")), SQLITE_ERROR);
    QCOMPARE(db.errorText(), QStringLiteral("cannot change the key inside a transaction"));
    // COMMIT succeeds only while a transaction is open, so this shows that the refused rekey did
    // not end it.
    QCOMPARE(db.exec(QStringLiteral("COMMIT")), SQLITE_OK);
}

void TestCipherVfs::attachedDatabaseKeys()
{
    RawConnection db(path(QStringLiteral("station.db")), "main key");
    fillTable(db, 5);
    const QString inherited = path(QStringLiteral("inherited.db"));
    const QString own = path(QStringLiteral("own.db"));
    // No key is given here, so the attached file takes the key of the main database; the reference
    // deciphers it below with "main key".
    QCOMPARE(db.exec(QStringLiteral("ATTACH '%1' AS a1").arg(inherited)), SQLITE_OK);
    // QString::arg replaces only the lowest-numbered marker, here %1, so %20 survives and is
    // decoded in the URI as a space, giving the key "own key". A second arg call would overwrite
    // the %20.
    QCOMPARE(db.exec(QStringLiteral("ATTACH 'file:%1?key=own%20key' AS a2").arg(own)), SQLITE_OK);
    // The unqualified t is the table in the main database, so its five rows are read under one key
    // and written under another.
    QCOMPARE(db.exec(QStringLiteral("CREATE TABLE a1.x(v); INSERT INTO a1.x VALUES('inherited');"
                                    "CREATE TABLE a2.y(v); INSERT INTO a2.y SELECT name FROM t")),
             SQLITE_OK);
    QCOMPARE(db.exec(QStringLiteral("DETACH a1; DETACH a2")), SQLITE_OK);

    QVERIFY(!containsPlainHeader(inherited));
    QVERIFY(!containsPlainHeader(own));
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("main key"), inherited,
                           path(QStringLiteral("p1.db"))}),
             QString());
    QCOMPARE(plainIntegrity(path(QStringLiteral("p1.db"))), QStringLiteral("ok"));
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("own key"), own,
                           path(QStringLiteral("p2.db"))}),
             QString());
    RawConnection check(path(QStringLiteral("p2.db")), QByteArray(), false);
    QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM y")).toInt(), 5);
}

void TestCipherVfs::walAndMemoryMappingAreRefused()
{
    RawConnection db(path(QStringLiteral("station.db")), "key");
    fillTable(db, 5);
    QCOMPARE(db.exec(QStringLiteral("PRAGMA journal_mode=WAL")), SQLITE_ERROR);
    QCOMPARE(db.errorText(),
             QStringLiteral("cannot use WAL journal mode on an enciphered database"));
    QCOMPARE(db.exec(QStringLiteral("PRAGMA mmap_size=1048576")), SQLITE_ERROR);
    QCOMPARE(db.errorText(),
             QStringLiteral("cannot use memory-mapped I/O on an enciphered database"));
    // The refusal must leave the earlier journal mode in force.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    // Zero turns memory mapping off, so it is accepted where a positive size is not.
    QCOMPARE(db.exec(QStringLiteral("PRAGMA mmap_size=0")), SQLITE_OK);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 5);
}

void TestCipherVfs::vacuumKeepsTheCipher()
{
    const QString file = path(QStringLiteral("station.db"));
    RawConnection db(file, "key");
    fillTable(db, 300);
    // VACUUM rebuilds the whole database, so the surviving pages are written anew and must be
    // enciphered again. Of 300 rows, ids 1 to 100 remain.
    QCOMPARE(db.exec(QStringLiteral("DELETE FROM t WHERE id > 100; VACUUM")), SQLITE_OK);
    QCOMPARE(runReference({QStringLiteral("decipher"), QStringLiteral("key"), file,
                           path(QStringLiteral("plain.db"))}),
             QString());
    QCOMPARE(plainIntegrity(path(QStringLiteral("plain.db"))), QStringLiteral("ok"));
    // Pages are enciphered whole, so the page size of an enciphered file
    // cannot change in place; the attempt fails and leaves the file as it was.
    QCOMPARE(db.exec(QStringLiteral("PRAGMA page_size=8192; VACUUM")), SQLITE_ERROR);
    QCOMPARE(db.errorText(),
             QStringLiteral("cannot change the page size of an enciphered database"));
    // Asking for the size the file already has is no change, so this VACUUM goes through.
    QCOMPARE(db.exec(QStringLiteral("PRAGMA page_size=4096; VACUUM")), SQLITE_OK);
    RawConnection reopened(file, "key");
    QCOMPARE(reopened.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
    QCOMPARE(reopened.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 100);
    QCOMPARE(reopened.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 4096);
}

void TestCipherVfs::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedError"); // empty: any error or a failed check
    const QString notADatabase = kNotADatabase;
    QTest::newRow("random bytes") << QStringLiteral("random") << notADatabase;
    QTest::newRow("page size the header does not allow")
        << QStringLiteral("pagesize") << notADatabase;
    QTest::newRow("truncated to 50 bytes") << QStringLiteral("short") << QString();
    QTest::newRow("truncated in a page") << QStringLiteral("truncated") << QString();
    QTest::newRow("empty key on an enciphered file") << QStringLiteral("nokey") << notADatabase;
}

// Prepares one kind of unusable file per row, then checks that reading it gives an error or a
// failed integrity check and does not alter a byte of it.
void TestCipherVfs::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedError);
    const QString file = path(QStringLiteral("station.db"));
    QByteArray key("key");
    if (kind == QLatin1String("random")) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Three whole pages of noise, so the content and not an odd length is what makes the file
        // unreadable.
        QByteArray noise(3 * 4096, '\0');
        for (char &c : noise)
            c = char(QRandomGenerator::global()->generate());
        out.write(noise);
    } else if (kind == QLatin1String("pagesize")) {
        const QString plain = path(QStringLiteral("plain.db"));
        {
            RawConnection db(plain, QByteArray(), false);
            fillTable(db, 20);
        }
        QByteArray bytes = fileBytes(plain);
        // SQLite stores the page size at offset 16 with the high byte first: 0x03E8 is 1000, which
        // is not a power of two and so not allowed.
        bytes[16] = char(0x03); // 1000 bytes
        bytes[17] = char(0xE8);
        QFile out(plain);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed by hand because the reference reads the file while out is still in scope;
        // unflushed bytes would be missing.
        out.close();
        // The last argument matches the 4096-byte pages the file was really written with, which
        // its header no longer states.
        QCOMPARE(runReference({QStringLiteral("encipher"), QString::fromLatin1(key), plain, file,
                               QStringLiteral("4096")}),
                 QString());
    } else {
        {
            RawConnection db(file, key);
            fillTable(db, 200);
        }
        // 50 bytes is less than SQLite's 100-byte header, while 13288 bytes ends 1000 bytes into
        // the fourth page. Four large blobs among the 200 rows make the file longer than that, so
        // both calls shorten it.
        if (kind == QLatin1String("short"))
            QVERIFY(QFile::resize(file, 50));
        else if (kind == QLatin1String("truncated"))
            QVERIFY(QFile::resize(file, 4096 * 3 + 1000));
        else
            key.clear();
    }
    const QByteArray before = fileBytes(file);
    {
        RawConnection db(file, key);
        const QVariant count = db.scalar(QStringLiteral("SELECT count(*) FROM t"));
        // Saved before the integrity check runs, because that statement can replace the error
        // text.
        const QString countError = db.errorText();
        const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        // A shortened file may still answer the count if no missing page is needed, so there
        // either an error or a failed integrity check is accepted.
        if (!expectedError.isEmpty())
            QCOMPARE(countError, expectedError);
        else
            QVERIFY(!countError.isEmpty() || integrity != QLatin1String("ok"));
    }
    // Reading with a bad key or bad content must not lead the engine to write, for instance by
    // treating the file as a new database.
    QCOMPARE(fileBytes(file), before);
}


void TestCipherVfs::filesBesideTheDatabaseAreOpenedOnlyWhenRegular_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keyed");
    // Rows with wal set are unkeyed because an enciphered database refuses WAL mode.
    QTest::addColumn<bool>("wal");
    QTest::newRow("FIFO as the journal") << "-journal" << "fifo" << true << false;
    QTest::newRow("FIFO as the journal of a plain file") << "-journal" << "fifo" << false << false;
    QTest::newRow("folder as the journal") << "-journal" << "folder" << true << false;
    QTest::newRow("link as the journal") << "-journal" << "link" << true << false;
    QTest::newRow("FIFO as the WAL of a plain file") << "-wal" << "fifo" << false << false;
    QTest::newRow("FIFO as the shared memory of a WAL file") << "-shm" << "fifo" << false << true;
    QTest::newRow("folder as the shared memory of a WAL file")
        << "-shm" << "folder" << false << true;
}

// The engine opens the journal read-only to see whether it is hot, before
// any statement of the connection can run: opened as usual, a FIFO there
// waits for a writer for ever. Opened without waiting and refused, it makes
// the statement fail and stays as it was.
void TestCipherVfs::filesBesideTheDatabaseAreOpenedOnlyWhenRegular()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    QFETCH(bool, keyed);
    QFETCH(bool, wal);
    const QString file = path(QStringLiteral("station.db"));
    const QByteArray key = keyed ? QByteArray("key") : QByteArray();
    {
        // Closing the last connection removes the journal, WAL and shared-memory files, which
        // frees the name for the intruder. WAL mode itself is recorded in the database and stays
        // on for the next connection.
        RawConnection db(file, key, keyed);
        fillTable(db, 20);
        if (wal)
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString(),
                     QStringLiteral("wal"));
    }
    const QString beside = file + suffix;
    QVERIFY(!QFileInfo::exists(beside));
    const QByteArray name = QFile::encodeName(beside);
    // The link points to the database next to it, so its target is a regular file; it is refused
    // only if the link itself is examined.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(beside));
    else
        QCOMPARE(::symlink("station.db", name.constData()), 0);
    // lstat describes a link itself and not its target, so the later comparison would notice a
    // link being replaced.
    struct stat before {};
    QCOMPARE(::lstat(name.constData(), &before), 0);

    // In a child process, so that an engine waiting on the FIFO fails the
    // test instead of holding it: the child is killed after a bound far
    // above the milliseconds the statement takes.
    const pid_t child = ::fork();
    // The child reports only through its exit status, 0 if the statement worked and 1 if it
    // failed. A QCOMPARE here would return into a second copy of the test run. _exit skips
    // destructors, so the child does not delete the temporary folder the parent still uses.
    if (child == 0) {
        RawConnection db(file, key, keyed);
        const int rc = db.exec(QStringLiteral("SELECT count(*) FROM t"));
        ::_exit(rc == SQLITE_OK ? 0 : 1);
    }
    QVERIFY(child > 0);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid gives 0 while the child is running, so this looks every 20 ms for up
    // to 60 seconds.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && clock.elapsed() < 60000)
        QThread::msleep(20);
    // Still zero means the time ran out. The second waitpid collects the killed child so that no
    // zombie remains.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the engine waited on the file beside the database");
    }
    // A child ended by a signal, such as a crash, must not pass as a refused statement, so a
    // normal exit is required before the status is read.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // The same mode and inode number mean that the intruder was neither deleted nor replaced by a
    // file of the engine's own.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    // Nothing was lost: without the intruder the file opens as before.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(beside).removeRecursively());
    else
        QCOMPARE(::unlink(name.constData()), 0);
    RawConnection reopened(file, key, keyed);
    QCOMPARE(reopened.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 20);
}

// These tests need only a core application, without a display. The moc include that follows is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCipherVfs)
#include "tst_ciphervfs.moc"
