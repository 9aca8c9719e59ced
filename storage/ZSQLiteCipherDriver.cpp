/*
 * Opens an SQLite file through the cipher VFS, keys it, and answers Qt's questions about its
 * tables and features. open() turns the option text into flags, gets the handle, then sets the
 * busy timeout and the key before a query can run. Statements, the driver's own included, go
 * through a ZSQLiteCipherResult, which enters itself in m_results when made and leaves it when
 * destroyed. close() relies on that list to finalize the statements before it gives the handle
 * back.
 */
#include "ZSQLiteCipherDriver.h"

#include "CipherVfs.h"
#include "SqliteKey.h"
#include "ZSQLiteCipherResult.h"
#include "common/RegularFile.h"

#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

constexpr int kDefaultBusyTimeout = 5000;

QString escapeName(const QString &identifier)
{
    QString escaped = identifier;
    if (!identifier.isEmpty() && !identifier.startsWith(QLatin1Char('"')) &&
        !identifier.endsWith(QLatin1Char('"'))) {
        // Inner quotes are doubled before the outer ones are added, which would otherwise be
        // doubled too.
        escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
        escaped.prepend(QLatin1Char('"')).append(QLatin1Char('"'));
        escaped.replace(QLatin1Char('.'), QLatin1String("\".\""));
    }
    return escaped;
}

QSqlIndex tableInfo(QSqlQuery &query, const QString &tableName, bool primaryKeyOnly)
{
    QString schema;
    QString table = tableName;
    const int dot = tableName.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        schema = tableName.left(dot + 1);
        table = tableName.mid(dot + 1);
    }
    query.exec(QLatin1String("PRAGMA ") + schema + QLatin1String("table_info (") +
               escapeName(table) + QLatin1Char(')'));
    QSqlIndex index;
    while (query.next()) {
        const bool isPrimaryKey = query.value(5).toInt() != 0;
        if (primaryKeyOnly && !isPrimaryKey)
            continue;
        const QString declaredType = query.value(2).toString().toLower();
        QSqlField field(query.value(1).toString(), zCipherColumnType(declaredType));
        // Only INTEGER PRIMARY KEY is the row id that the engine fills in.
        if (isPrimaryKey && declaredType == QLatin1String("integer"))
            field.setAutoValue(true);
        field.setRequired(query.value(3).toInt() != 0);
        field.setDefaultValue(query.value(4));
        index.append(field);
    }
    return index;
}

struct ConnectOptions {
    int busyTimeout = kDefaultBusyTimeout;
    bool readOnly = false;
    bool sharedCache = false;
};

// Option names must match in case; unknown ones are passed over. A timeout that is not a number
// leaves the default of 5000 ms.
ConnectOptions parseConnectOptions(const QString &text)
{
    static const QLatin1String busyTimeoutPrefix("QSQLITE_BUSY_TIMEOUT=");
    ConnectOptions options;
    // Spaces go first, so "QSQLITE_BUSY_TIMEOUT = 200; QSQLITE_OPEN_READONLY" still yields a
    // timeout of 200 and the read-only flag.
    const QStringList parts = QString(text).remove(QLatin1Char(' ')).split(QLatin1Char(';'));
    for (const QString &option : parts) {
        if (option.startsWith(busyTimeoutPrefix)) {
            bool ok = false;
            const int timeout = option.midRef(busyTimeoutPrefix.size()).toInt(&ok);
            if (ok)
                options.busyTimeout = timeout;
        }
        if (option == QLatin1String("QSQLITE_OPEN_READONLY"))
            options.readOnly = true;
        if (option == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE"))
            options.sharedCache = true;
    }
    return options;
}

} // namespace

ZSQLiteCipherDriver::ZSQLiteCipherDriver(QObject *parent) : QSqlDriver(parent)
{
    qRegisterMetaType<sqlite3 *>("sqlite3*");
    CipherVfs::ensureRegistered();
}

// Takes over a handle that is already open: close(), which the destructor runs too, closes it. No
// key and no busy timeout are set here.
ZSQLiteCipherDriver::ZSQLiteCipherDriver(sqlite3 *connection, QObject *parent)
    : QSqlDriver(parent), m_connection(connection)
{
    qRegisterMetaType<sqlite3 *>("sqlite3*");
    CipherVfs::ensureRegistered();
    setOpen(true);
    setOpenError(false);
}

ZSQLiteCipherDriver::~ZSQLiteCipherDriver()
{
    close();
}

// Named placeholders are denied, so Qt rewrites them as positional ones, which bindValues() fills
// by position. QuerySize is denied as well, in step with the result's size() of -1.
bool ZSQLiteCipherDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool ZSQLiteCipherDriver::open(const QString &db, const QString &, const QString &password,
                               const QString &, int, const QString &connectOptions)
{
    if (isOpen())
        close();
    // SQLite would take an empty path as a request for a temporary database.
    if (db.isEmpty())
        return false;

    const ConnectOptions options = parseConnectOptions(connectOptions);
    // A database file that is itself a symbolic link is refused, never
    // opened through: the engine would otherwise read and write what it
    // names. Links above it are followed (the cipher layer tells the engine
    // only of a link in the file's own place).
    const int mode = SQLITE_OPEN_NOFOLLOW |
        (options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // This switch holds for the whole process and affects connections opened after it, so it is
    // set at every open, off as well as on.
    sqlite3_enable_shared_cache(options.sharedCache ? 1 : 0);
    const int rc =
        sqlite3_open_v2(db.toUtf8().constData(), &m_connection, mode, CipherVfs::vfsName());
    if (rc != SQLITE_OK) {
        // The message is taken before the failed handle is released.
        QString engineMessage = m_connection ? zCipherEngineMessage(m_connection)
                                             : QString::fromUtf8(sqlite3_errstr(rc));
        // The engine says only that it could not open the file; what was
        // found in the file's place says why.
        const RegularFile::Look look =
            RegularFile::look(QFile::encodeName(db).constData(), RegularFile::Links::Refuse);
        // The low byte is the primary code; the higher bits tell the variant.
        // SQLITE_CANTOPEN_SYMLINK is 1550, and 1550 & 0xff is 14, SQLITE_CANTOPEN.
        if ((rc & 0xff) == SQLITE_CANTOPEN &&
            (look.found == RegularFile::Found::Link || look.found == RegularFile::Found::NotAFile))
            engineMessage += QStringLiteral(": ") + RegularFile::reason(look);
        sqlite3_close(m_connection);
        m_connection = nullptr;
        setLastError(QSqlError(tr("Error opening database"), engineMessage,
                               QSqlError::ConnectionError, QString::number(rc)));
        setOpenError(true);
        return false;
    }
    sqlite3_busy_timeout(m_connection, options.busyTimeout);
    setOpen(true);
    setOpenError(false);
    // The key goes in before the first statement, as that one may already read pages of the file.
    // Its length counts UTF-8 bytes, not characters.
    if (!password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(m_connection, key.constData(), key.size());
    }
    return true;
}

void ZSQLiteCipherDriver::close()
{
    if (!isOpen())
        return;
    // sqlite3_close refuses with SQLITE_BUSY while a statement is not finalized. The results stay
    // in the list and can be used again: their next prepare() takes up the handle of the reopened
    // connection.
    for (ZSQLiteCipherResult *result : qAsConst(m_results)) {
        result->finalize();
        result->m_connection = nullptr; // a reopened connection is a new handle
    }
    if (sqlite3_close(m_connection) != SQLITE_OK)
        setLastError(QSqlError(tr("Error closing database"), zCipherEngineMessage(m_connection),
                               QSqlError::ConnectionError));
    m_connection = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *ZSQLiteCipherDriver::createResult() const
{
    return new ZSQLiteCipherResult(this);
}

// Copies a failed query's error to the driver, where QSqlDatabase::lastError() looks for it. The
// failure text arrives marked by QT_TR_NOOP and is translated here, when it is needed.
bool ZSQLiteCipherDriver::runTransactionStatement(const char *sql, const char *failureText)
{
    if (!isOpen() || isOpenError())
        return false;
    QSqlQuery query(createResult());
    if (!query.exec(QLatin1String(sql))) {
        setLastError(QSqlError(tr(failureText), query.lastError().databaseText(),
                               QSqlError::TransactionError, query.lastError().nativeErrorCode()));
        return false;
    }
    return true;
}

bool ZSQLiteCipherDriver::beginTransaction()
{
    return runTransactionStatement("BEGIN", QT_TR_NOOP("Unable to begin transaction"));
}

bool ZSQLiteCipherDriver::commitTransaction()
{
    return runTransactionStatement("COMMIT", QT_TR_NOOP("Unable to commit transaction"));
}

bool ZSQLiteCipherDriver::rollbackTransaction()
{
    return runTransactionStatement("ROLLBACK", QT_TR_NOOP("Unable to rollback transaction"));
}

QStringList ZSQLiteCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen())
        return names;
    // One arg() call replaces both %1, so the main and the temporary schema get the same filter. A
    // request for system tables alone clears the statement, and no query is run.
    QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE %1 "
                                 "UNION ALL SELECT name FROM sqlite_temp_master WHERE %1");
    if ((type & QSql::Tables) && (type & QSql::Views))
        sql = sql.arg(QLatin1String("type='table' OR type='view'"));
    else if (type & QSql::Tables)
        sql = sql.arg(QLatin1String("type='table'"));
    else if (type & QSql::Views)
        sql = sql.arg(QLatin1String("type='view'"));
    else
        sql.clear();

    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (!sql.isEmpty() && query.exec(sql)) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    if (type & QSql::SystemTables)
        names.append(QStringLiteral("sqlite_master"));
    return names;
}

QSqlIndex ZSQLiteCipherDriver::tableFields(const QString &tableName, bool primaryKeyOnly) const
{
    if (!isOpen())
        return QSqlIndex();
    QString table = tableName;
    // A quoted name is bared first, since tableInfo() looks for a schema dot and then does its own
    // quoting.
    if (isIdentifierEscaped(table, QSqlDriver::TableName))
        table = stripDelimiters(table, QSqlDriver::TableName);
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    return tableInfo(query, table, primaryKeyOnly);
}

QSqlIndex ZSQLiteCipherDriver::primaryIndex(const QString &tableName) const
{
    return tableFields(tableName, true);
}

QSqlRecord ZSQLiteCipherDriver::record(const QString &tableName) const
{
    return tableFields(tableName, false);
}

QString ZSQLiteCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    return escapeName(identifier);
}

// The pointer is null while the connection is closed and may differ after a reopening, so callers
// should ask again rather than keep it.
QVariant ZSQLiteCipherDriver::handle() const
{
    return QVariant::fromValue(m_connection);
}
