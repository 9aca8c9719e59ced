/*
 * Runs one SQLite statement for a query and turns its rows into Qt values. prepare() compiles the
 * text; exec() resets and binds it and at once steps to the first row, which waits in m_firstRow.
 * The first gotoNext() hands out that row and later ones step the engine, both by way of
 * fetchNext(). m_columns is filled by the first successful step and decides whether the statement
 * counts as a select. When the driver closes, it finalizes the statement and clears m_connection,
 * and prepare() must come before the next exec().
 */
#include "ZSQLiteCipherResult.h"

#include "ZSQLiteCipherDriver.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

namespace {

// Looks the text up in the translation context of Qt's own SQLite driver, so translations made for
// that driver serve here too.
QString resultText(const char *text)
{
    return QCoreApplication::translate("QSQLiteResult", text);
}

// Expects UTF-16 ended by a zero; a null pointer gives a null string, as for the declared type of
// an expression.
QString engineText(const void *utf16)
{
    return QString(reinterpret_cast<const QChar *>(utf16));
}

} // namespace

// Compares the whole declared type, except that numeric may carry a precision: NUMERIC(10,2) gives
// Double. Anything not listed is a String, so VARCHAR(20) and BIGINT are too.
QVariant::Type zCipherColumnType(const QString &declaredType)
{
    const QString type = declaredType.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QVariant::Int;
    if (type == QLatin1String("double") || type == QLatin1String("float") ||
        type == QLatin1String("real") || type.startsWith(QLatin1String("numeric")))
        return QVariant::Double;
    if (type == QLatin1String("blob"))
        return QVariant::ByteArray;
    return QVariant::String;
}

QString zCipherEngineMessage(sqlite3 *connection)
{
    // The mask drops the extended part of the code, so that variants of SQLITE_NOTADB get the same
    // text.
    if ((sqlite3_errcode(connection) & 0xff) == SQLITE_NOTADB)
        return QStringLiteral("file is encrypted or is not a database");
    return engineText(sqlite3_errmsg16(connection));
}

// Positions count from 1. A null QString is a null variant as well and is stored as NULL, while an
// empty but not null one is stored as empty text.
int zCipherBindValue(sqlite3_stmt *statement, int position, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, position);
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes, which are gone when this function
        // returns; the text below needs it for the same reason.
        return sqlite3_bind_blob(statement, position, bytes.constData(), bytes.size(),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    // An unsigned int above 2147483647 would not fit the 32-bit call.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    // Types not named above, such as dates and quint64, are stored as their toString() text. The
    // length is given in bytes, two for each QChar.
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, position, text.utf16(),
                                   text.size() * int(sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

ZSQLiteCipherResult::ZSQLiteCipherResult(const ZSQLiteCipherDriver *driver)
    : ZSqliteCipherCachedResult(driver), m_connection(driver->m_connection)
{
    // Entering the list lets the driver's close() finalize this statement. The cast is needed
    // because createResult() is const and passes a const driver.
    const_cast<ZSQLiteCipherDriver *>(driver)->m_results.append(this);
}

ZSQLiteCipherResult::~ZSQLiteCipherResult()
{
    // A result can outlive its driver; then there is no list to leave.
    if (ZSQLiteCipherDriver *owner = cipherDriver())
        owner->m_results.removeOne(this);
    cleanupStatement();
}

ZSQLiteCipherDriver *ZSQLiteCipherResult::cipherDriver() const
{
    return const_cast<ZSQLiteCipherDriver *>(static_cast<const ZSQLiteCipherDriver *>(driver()));
}

QVariant ZSQLiteCipherResult::handle() const
{
    return QVariant::fromValue(m_statement);
}

// The pointer is cleared so that a second call, for instance from the destructor after the driver
// has closed, does nothing.
void ZSQLiteCipherResult::finalize()
{
    if (!m_statement)
        return;
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

void ZSQLiteCipherResult::cleanupStatement()
{
    finalize();
    m_columns.clear();
    m_skippedStatus = false;
    m_skipRow = false;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    cleanup();
}

// The message is read from the connection's latest error, so call this before another engine call
// can replace it.
void ZSQLiteCipherResult::setEngineError(const QString &text, QSqlError::ErrorType type, int code)
{
    setLastError(QSqlError(text, zCipherEngineMessage(m_connection), type, QString::number(code)));
}

bool ZSQLiteCipherResult::reset(const QString &query)
{
    if (!prepare(query))
        return false;
    return exec();
}

bool ZSQLiteCipherResult::prepare(const QString &query)
{
    if (!driver() || !driver()->isOpen() || driver()->isOpenError())
        return false;
    // The connection may have been reopened since this result was made.
    m_connection = cipherDriver()->m_connection;
    // The old statement must go before its pointer is overwritten below, or it would leak and keep
    // the connection from closing.
    cleanupStatement();
    setSelect(false);

    const void *tail = nullptr;
    // The length includes the closing zero, which spares the engine a copy of the text.
    const int rc =
        sqlite3_prepare16_v2(m_connection, query.constData(),
                             (query.size() + 1) * int(sizeof(QChar)), &m_statement, &tail);
    if (rc != SQLITE_OK) {
        setEngineError(resultText("Unable to execute statement"), QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    // The engine compiles just the first statement and points tail at the rest. "select 1; "
    // passes, since blanks are trimmed, but "select 1; select 2" is refused, as is a comment after
    // the semicolon.
    if (tail && !engineText(tail).trimmed().isEmpty()) {
        setEngineError(resultText("Unable to execute multiple statements at a time"),
                       QSqlError::StatementError, SQLITE_MISUSE);
        finalize();
        return false;
    }
    return true;
}

bool ZSQLiteCipherResult::bindValues()
{
    const QVector<QVariant> &values = boundValues();
    const int parameterCount = sqlite3_bind_parameter_count(m_statement);
    // Too few values would leave parameters silently NULL, so a mismatch fails before the
    // statement runs.
    if (parameterCount != values.count()) {
        setLastError(QSqlError(resultText("Parameter count mismatch"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < parameterCount; ++i) {
        const int rc = zCipherBindValue(m_statement, i + 1, values.at(i));
        if (rc != SQLITE_OK) {
            setEngineError(resultText("Unable to bind parameters"), QSqlError::StatementError, rc);
            finalize();
            return false;
        }
    }
    return true;
}

bool ZSQLiteCipherResult::exec()
{
    m_skippedStatus = false;
    m_skipRow = false;
    m_columns.clear();
    clearValues();
    // The error must be empty before the first fetch, because it is what tells a failure from an
    // empty result below.
    setLastError(QSqlError());

    // Values can be bound only to a statement that is not in the middle of a run, so an earlier
    // run is ended first.
    const int rc = sqlite3_reset(m_statement);
    if (rc != SQLITE_OK) {
        setEngineError(resultText("Unable to reset statement"), QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    if (!bindValues())
        return false;

    // For an insert or update this step is the whole execution. For a select it brings errors out
    // now rather than at the first next(), and the row is kept for that call.
    m_skippedStatus = fetchNext(m_firstRow, 0, true);
    if (lastError().isValid()) {
        setSelect(false);
        setActive(false);
        return false;
    }
    // A select without rows still has columns, since fetchNext() describes them at SQLITE_DONE
    // too.
    setSelect(!m_columns.isEmpty());
    setActive(true);
    return true;
}

void ZSQLiteCipherResult::initColumns(bool emptyResult)
{
    const int columnCount = sqlite3_column_count(m_statement);
    // Statements that return no rows, such as an insert, leave m_columns empty and so do not count
    // as a select.
    if (columnCount <= 0)
        return;
    init(columnCount);
    for (int i = 0; i < columnCount; ++i) {
        // Quotes and any prefix up to the last dot are dropped: "s"."Name" becomes Name.
        QString name = engineText(sqlite3_column_name16(m_statement, i)).remove(QLatin1Char('"'));
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.mid(dot + 1);
        const QString declaredType = engineText(sqlite3_column_decltype16(m_statement, i));
        // The storage class is undefined for an empty result.
        const int storageClass = emptyResult ? -1 : sqlite3_column_type(m_statement, i);
        QVariant::Type type = QVariant::Invalid;
        // An expression such as count(*) has no declared type and takes that of the first row's
        // value. With a NULL there, or no row at all, the type stays Invalid.
        if (!declaredType.isEmpty()) {
            type = zCipherColumnType(declaredType);
        } else {
            switch (storageClass) {
            case SQLITE_INTEGER:
                type = QVariant::Int;
                break;
            case SQLITE_FLOAT:
                type = QVariant::Double;
                break;
            case SQLITE_BLOB:
                type = QVariant::ByteArray;
                break;
            case SQLITE_TEXT:
                type = QVariant::String;
                break;
            default:
                break;
            }
        }
        QSqlField field(name, type);
        field.setSqlType(storageClass);
        m_columns.append(field);
    }
}

// Goes by the storage class of each value, not the column's declared type, since SQLite may hold
// different classes in one column. Blobs and texts are copied, as the engine's buffers last only
// until the next step.
void ZSQLiteCipherResult::copyRow(ValueCache &values, int index)
{
    for (int i = 0; i < m_columns.count(); ++i) {
        QVariant &value = values[i + index];
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_BLOB:
            value = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, i)),
                               sqlite3_column_bytes(m_statement, i));
            break;
        case SQLITE_INTEGER:
            value = qint64(sqlite3_column_int64(m_statement, i));
            break;
        case SQLITE_FLOAT:
            // The precision policy affects floating values alone; integers are handed out in full
            // 64 bits.
            switch (numericalPrecisionPolicy()) {
            case QSql::LowPrecisionInt32:
                value = sqlite3_column_int(m_statement, i);
                break;
            case QSql::LowPrecisionInt64:
                value = qint64(sqlite3_column_int64(m_statement, i));
                break;
            default:
                value = sqlite3_column_double(m_statement, i);
                break;
            }
            break;
        case SQLITE_NULL:
            // A NULL becomes a null variant of type String, whatever the column's type.
            value = QVariant(QVariant::String);
            break;
        default:
            // The engine gives the length in bytes: "AB" is 4 bytes, and 4 / 2 makes 2 characters.
            value = QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(m_statement, i)),
                            sqlite3_column_bytes16(m_statement, i) / int(sizeof(QChar)));
            break;
        }
    }
}

// Returns true when there is a row. False means the end or a failure, which lastError() tells
// apart.
bool ZSQLiteCipherResult::fetchNext(ValueCache &values, int index, bool initialFetch)
{
    if (m_skipRow) {
        // exec() fetched this row already.
        m_skipRow = false;
        // A negative index asks for no copy, yet here it is raised to 0 and the row is written
        // from slot 0.
        for (int i = 0; i < m_firstRow.count(); ++i)
            values[i + qMax(index, 0)] = m_firstRow.at(i);
        return m_skippedStatus;
    }
    // Set before the step, so that the next call replays this outcome, row or end, instead of
    // stepping past it.
    m_skipRow = initialFetch;
    if (initialFetch) {
        m_firstRow.clear();
        // copyRow() writes by index, so the slots must exist before the step.
        m_firstRow.resize(m_statement ? sqlite3_column_count(m_statement) : 0);
    }
    // Blank SQL compiles without error to a null statement, which ends here with "No query".
    if (!m_statement) {
        setLastError(QSqlError(resultText("Unable to fetch row"), resultText("No query"),
                               QSqlError::ConnectionError));
        setAt(QSql::AfterLastRow);
        return false;
    }

    int rc = sqlite3_step(m_statement);
    switch (rc) {
    case SQLITE_ROW:
        if (m_columns.isEmpty())
            initColumns(false);
        // A negative index moves on one row without copying it.
        if (index < 0 && !initialFetch)
            return true;
        copyRow(values, index);
        return true;
    case SQLITE_DONE:
        if (m_columns.isEmpty())
            initColumns(true);
        setAt(QSql::AfterLastRow);
        // Ends the run at once, which gives up its read lock instead of holding it until the query
        // is destroyed.
        sqlite3_reset(m_statement);
        return false;
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
        // The generic code; the reset gives the specific error.
        rc = sqlite3_reset(m_statement);
        setEngineError(resultText("Unable to fetch row"), QSqlError::ConnectionError, rc);
        setAt(QSql::AfterLastRow);
        return false;
    // SQLITE_BUSY, for one, lands here when the busy timeout has run out. The message is taken
    // before the reset.
    default:
        setEngineError(resultText("Unable to fetch row"), QSqlError::ConnectionError, rc);
        sqlite3_reset(m_statement);
        setAt(QSql::AfterLastRow);
        return false;
    }
}

bool ZSQLiteCipherResult::gotoNext(ValueCache &cache, int index)
{
    return fetchNext(cache, index, false);
}

// SQLite finds rows as it steps, so their number is unknown beforehand.
int ZSQLiteCipherResult::size()
{
    return -1;
}

// The count belongs to the connection's latest insert, update or delete, not to this statement, so
// read it before another query changes it.
int ZSQLiteCipherResult::numRowsAffected()
{
    return m_connection ? sqlite3_changes(m_connection) : -1;
}

QVariant ZSQLiteCipherResult::lastInsertId() const
{
    if (isActive() && m_connection) {
        const qint64 id = sqlite3_last_insert_rowid(m_connection);
        // The engine reports 0 when the connection has not inserted a row yet; that gives an
        // invalid variant.
        if (id)
            return id;
    }
    return QVariant();
}

QSqlRecord ZSQLiteCipherResult::record() const
{
    if (!isActive() || !isSelect())
        return QSqlRecord();
    return m_columns;
}

// Releases the locks but keeps the compiled statement and its bindings, so exec() can run it again
// without prepare().
void ZSQLiteCipherResult::detachFromResultSet()
{
    if (m_statement)
        sqlite3_reset(m_statement);
}
