// Writes to an enciphered database until it is killed, and reports on stdout
// what it has committed: "commit N" after transaction N, "rekey N" after the
// N-th change of key. The crash test kills it at random moments.
//
// usage: cipher_crash_writer write FILE PASSWORD
//        cipher_crash_writer rekey FILE PASSWORD OTHERPASSWORD
#include "storage/SqliteKey.h"
#include "storage/ZSQLiteCipherDriver.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kRowsPerTransaction = 20;
constexpr int kKeptTransactions = 30;

bool run(QSqlQuery &query, const QString &sql)
{
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

int writeTransactions(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // A small page cache spills changed pages into the file before commit.
    if (!run(query, QStringLiteral("PRAGMA cache_size=8")) ||
        !run(query, QStringLiteral("CREATE TABLE IF NOT EXISTS counter(n INTEGER)")) ||
        !run(query, QStringLiteral("CREATE TABLE IF NOT EXISTS rows(tx INTEGER, i INTEGER, "
                                   "payload BLOB)")) ||
        !run(query, QStringLiteral("CREATE INDEX IF NOT EXISTS rows_tx ON rows(tx)")) ||
        !run(query, QStringLiteral("INSERT INTO counter SELECT 0 WHERE NOT EXISTS "
                                   "(SELECT 1 FROM counter)")) ||
        !run(query, QStringLiteral("SELECT n FROM counter")) || !query.next())
        return 2;
    for (int tx = query.value(0).toInt() + 1;; ++tx) {
        if (!db.transaction())
            return 3;
        for (int i = 0; i < kRowsPerTransaction; ++i) {
            query.prepare(QStringLiteral("INSERT INTO rows VALUES(?, ?, randomblob(?))"));
            query.addBindValue(tx);
            query.addBindValue(i);
            query.addBindValue(200 + (tx * 37 + i * 11) % 900);
            if (!query.exec())
                return 4;
        }
        if (!run(query,
                 QStringLiteral("DELETE FROM rows WHERE tx <= %1").arg(tx - kKeptTransactions)) ||
            !run(query, QStringLiteral("UPDATE counter SET n = %1").arg(tx)) || !db.commit())
            return 5;
        std::printf("commit %d\n", tx);
        std::fflush(stdout);
    }
}

int changeKeys(QSqlDatabase &db, QByteArray current, QByteArray other)
{
    sqlite3 *handle = db.driver()->handle().value<sqlite3 *>();
    for (int count = 1;; ++count) {
        if (sqlite3_rekey(handle, other.constData(), other.size()) != SQLITE_OK)
            return 6;
        std::printf("rekey %d\n", count);
        std::fflush(stdout);
        std::swap(current, other);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 1;
    QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver(), QStringLiteral("crash"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[2]));
    db.setPassword(QString::fromUtf8(argv[3]));
    if (!db.open())
        return 1;
    const QByteArray mode(argv[1]);
    if (mode == "write")
        return writeTransactions(db);
    if (mode == "rekey" && argc > 4)
        return changeKeys(db, QByteArray(argv[3]), QByteArray(argv[4]));
    return 1;
}
