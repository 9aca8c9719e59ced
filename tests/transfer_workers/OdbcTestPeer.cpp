/*
 * Writes a private unixODBC configuration into a temporary folder and points this process's
 * environment at it. exec() and rows() bypass ODBC: each opens the SQLite file directly and closes
 * it before returning, so no connection outlives a call.
 */
#include "OdbcTestPeer.h"

#include "tsql_compat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

namespace {

QString driverLibrary(const char *file)
{
    // The first folder holding the file wins; an empty result tells the constructor the driver is
    // missing.
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                            "/usr/lib/odbc/"}) {
        const QString path = QString::fromLatin1(dir) + QString::fromLatin1(file);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

OdbcTestPeer::OdbcTestPeer()
{
    const QString sqliteDriver = driverLibrary("libsqlite3odbc.so");
    const QString freeTds = driverLibrary("libtdsodbc.so");
    if (sqliteDriver.isEmpty() || freeTds.isEmpty()) {
        setupProblem = QStringLiteral("libsqliteodbc or tdsodbc is not installed");
        return;
    }
    QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text)) {
        setupProblem = QStringLiteral("cannot write odbcinst.ini");
        return;
    }
    QTextStream out(&ini);
    out << "[" << kSqliteDriver << "]\nDriver=" << sqliteDriver << "\n\n"
        << "[" << kFreeTdsDriver << "]\nDriver=" << freeTds << "\n";
#ifdef TONVELA_NOCOUNT_ODBC
    noCountDriver = QFileInfo::exists(QStringLiteral(TONVELA_NOCOUNT_ODBC));
    if (noCountDriver)
        out << "\n[" << kNoCountDriver << "]\nDriver=" << TONVELA_NOCOUNT_ODBC << "\n";
#endif
    ini.close();
    // Opening for writing is enough to create the empty file that ODBCINI names below.
    QFile(dir.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
    // ODBCSYSINI names the folder and ODBCINSTINI the file within it.
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
    if (registerTsqlCompat() != SQLITE_OK)
        setupProblem = QStringLiteral("cannot register the CONVERT functions");
}

bool OdbcTestPeer::exec(const QString &sql, const QStringList &values)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(databasePath()).constData(), &db) == SQLITE_OK;
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in sql is compiled; text after its semicolon is not run.
    ok = ok && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < values.size(); ++i) {
        const QByteArray text = values.at(i).toUtf8();
        // SQLite counts parameters from 1, so values.at(0) fills the first one. SQLITE_TRANSIENT
        // makes SQLite copy the text, which is destroyed at the end of each pass.
        sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
    // A statement that yields a row, such as "select 1", stops at SQLITE_ROW and so returns false.
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    // Finalizing comes first, as sqlite3_close() refuses a connection with open statements; a null
    // statement is ignored.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

QList<QStringList> OdbcTestPeer::rows(const QString &sql)
{
    QList<QStringList> result;
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    // A failed open or prepare gives an empty list, just like a query without rows.
    if (sqlite3_open(QFile::encodeName(databasePath()).constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                // The marker keeps NULL distinct from an empty text.
                row.append(text ? QString::fromUtf8(text) : QStringLiteral("<NULL>"));
            }
            result.append(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}
