/*
 * Runs SQL on a named connection and returns the rows as text, sending failures to one replaceable
 * presenter. The QSqlQuery helpers meet in runQuery, which binds the values; readEngineRows goes
 * past Qt's query class and steps the engine's statement itself. Failed statements pass through
 * reportFailure and failed commits through commitFailureText, and both end in showDbError. The
 * presenter is shared by the whole process and has no lock, so it should be installed and replaced
 * on the GUI thread.
 */
#include "storage/SqlHelpers.h"

#include "common/AppGlobals.h"
#include "storage/ZSQLiteCipherDriver.h"
#include "storage/ZSQLiteCipherResult.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <thread>

namespace {

// A function-local static is built at its first use, so a presenter can be set however early the
// call comes. Until then the function is empty and showDbError shows nothing.
DbErrorPresenter &errorPresenter()
{
    static DbErrorPresenter presenter;
    return presenter;
}

// The driver's text says which step failed, the engine's text why; the
// operator needs both to tell a locked file from a broken statement.
QString errorDetail(const QSqlError &error)
{
    const QString engine = error.databaseText();
    if (engine.isEmpty() || engine == error.driverText())
        return error.driverText();
    return error.driverText() + QLatin1Char('\n') + engine;
}

// The engine's result codes for a full disk and for a failed disk write:
// the operator is told that, and that nothing was stored.
const int kEngineFull = 13;
const int kEngineIoError = 10;

QString diskFailureText(const QSqlError &error)
{
    // The engine may report an extended code whose low byte is the primary one: 778 & 0xff gives
    // 10, a disk error. A missing code reads as 0 and matches neither case.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == kEngineFull)
        return QCoreApplication::translate("QObject", "磁盘已满，数据未保存。");
    if (code == kEngineIoError)
        return QCoreApplication::translate("QObject", "无法写入磁盘，数据未保存。");
    return QString();
}

// A disk failure replaces the general commit message, since it already says that nothing was
// stored.
QString commitFailureText(const QSqlError &error)
{
    const QString disk = diskFailureText(error);
    return disk.isEmpty() ? QCoreApplication::translate("QObject", "提交错误 ") + error.driverText()
                          : disk;
}

// Builds the box text in the order disk message, if there is one, then statement, then error
// detail, with a blank line between them. The bound values are not part of it.
void reportFailure(const QString &sql, const QSqlError &error)
{
    const QString disk = diskFailureText(error);
    showDbError((disk.isEmpty() ? QString() : disk + QLatin1String("\n\n")) + sql +
                QLatin1String("\n\n") + errorDetail(error));
}

// A null QString is the empty text, as it was when values were written into
// the statement text; only an invalid QVariant binds NULL.
QVariant boundValue(const QVariant &value)
{
    if (value.type() == QVariant::String && value.toString().isNull())
        return QVariant(QLatin1String(""));
    return value;
}

// Without values the text runs as it is; with values it is prepared and the
// values are bound in order to its "?" placeholders.
bool runQuery(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // Text run without values must not contain placeholders, as nothing is bound to them here.
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(boundValue(value));
    return query.exec();
}

QString fieldText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Runs a query that returns rows; on failure shows the box and hands the
// driver's message back through errorText.
bool runSelect(QSqlQuery &query, const QString &sql, const QVariantList &values, QString &errorText)
{
    // Must be set before the query runs. The rows are then read once from first to last, and Qt
    // need not cache those already passed.
    query.setForwardOnly(true);
    if (runQuery(query, sql, values))
        return true;
    errorText = query.lastError().driverText();
    reportFailure(sql, query.lastError());
    return false;
}

// Opens the connection if it is still closed. A failure to open is not reported here; it shows up
// when the caller uses the connection.
QSqlDatabase openedDatabase(const QString &connection)
{
    return QSqlDatabase::database(connection, true);
}

// Expects the caller to have begun the transaction, and ends it on each path by commit or
// rollback.
bool runBatchInTransaction(QSqlDatabase &db, const QList<SqlStatement> &statements)
{
    {
        // The inner block destroys the query before the commit, so no statement of this batch is
        // still active on the connection.
        QSqlQuery query(db);
        for (const SqlStatement &statement : statements) {
            if (!runQuery(query, statement.text, statement.values)) {
                // Copied first, because finishing the query and rolling back may replace the error
                // that is to be shown.
                const QSqlError error = query.lastError();
                query.finish();
                // Rolled back before the box waits for the operator, so no
                // lock is held on the file meanwhile.
                db.rollback();
                reportFailure(statement.text, error);
                return false;
            }
            query.finish();
        }
    }
    if (db.commit())
        return true;
    // Read before the rollback, whose own failure would otherwise take the place of the commit's
    // error.
    const QSqlError reason = db.lastError();
    // A commit that cannot write has already been undone by the engine; the
    // rollback then only finds no transaction, which is not the cause.
    db.rollback();
    showDbError(commitFailureText(reason) + QLatin1String("\n\n") + reason.databaseText());
    return false;
}

} // namespace

bool execSql(const QString &connection, const QString &sql)
{
    return execSql(connection, sql, QVariantList());
}

bool execSql(const QString &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(openedDatabase(connection));
    if (runQuery(query, sql, values))
        return true;
    reportFailure(sql, query.lastError());
    return false;
}

bool selectValue(const QString &connection, const QString &sql, QString &value)
{
    return selectValue(connection, sql, QVariantList(), value);
}

bool selectValue(const QString &connection, const QString &sql, const QVariantList &values,
                 QString &value)
{
    QSqlQuery query(openedDatabase(connection));
    if (!runSelect(query, sql, values, value))
        return false;
    // A query without rows is no error: value keeps what the caller put there and no box opens.
    if (!query.next())
        return false;
    value = fieldText(query.value(0));
    return true;
}

bool selectColumn(const QString &connection, const QString &sql, QStringList &values)
{
    return selectColumn(connection, sql, QVariantList(), values);
}

bool selectColumn(const QString &connection, const QString &sql, const QVariantList &values,
                  QStringList &column)
{
    QSqlQuery query(openedDatabase(connection));
    QString error;
    if (!runSelect(query, sql, values, error)) {
        column.append(error);
        return false;
    }
    // Cleared only once the query has run, so after a failure the caller still has its earlier
    // entries, with the message behind them.
    column.clear();
    while (query.next())
        column.append(fieldText(query.value(0)));
    return !column.isEmpty();
}

bool selectRowsFlat(const QString &connection, const QString &sql, int fieldCount,
                    QStringList &values)
{
    return selectRowsFlat(connection, sql, QVariantList(), fieldCount, values);
}

bool selectRowsFlat(const QString &connection, const QString &sql, const QVariantList &values,
                    int fieldCount, QStringList &flat)
{
    QSqlQuery query(openedDatabase(connection));
    QString error;
    if (!runSelect(query, sql, values, error)) {
        flat.append(error);
        return false;
    }
    flat.clear();
    while (query.next()) {
        // Field f of row r lands at r * fieldCount + f, both counted from 0: with 3 fields, field
        // 2 of row 1 is entry 5. NULL fields add an empty text, so the positions hold.
        for (int i = 0; i < fieldCount; ++i)
            flat.append(fieldText(query.value(i)));
    }
    return true;
}

bool selectRows(const QString &connection, const QString &sql, int fieldCount,
                QList<QStringList> &rows)
{
    return selectRows(connection, sql, QVariantList(), fieldCount, rows);
}

bool selectRows(const QString &connection, const QString &sql, const QVariantList &values,
                int fieldCount, QList<QStringList> &rows)
{
    rows.clear();
    QSqlQuery query(openedDatabase(connection));
    QString error;
    if (!runSelect(query, sql, values, error))
        return false;
    while (query.next()) {
        QStringList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row.append(fieldText(query.value(i)));
        rows.append(row);
    }
    return true;
}

namespace {

// Looks the text up in the translation context of Qt's own SQLite driver, so both ways of reading
// can show the same wording. Without a translation the text comes back as it is.
QString engineResultText(const char *text)
{
    return QCoreApplication::translate("QSQLiteResult", text);
}

// Ends a read of engine rows that failed: the statement goes, the box shows
// the statement and why, as a failed query of the driver is shown.
bool engineReadFailed(const QString &sql, sqlite3 *engine, sqlite3_stmt *statement,
                      const char *step, int code)
{
    // The engine's message belongs to its latest call, so it is taken before the statement is
    // finalized. Finalizing a null statement, as after a failed prepare, does nothing.
    const QSqlError error(engineResultText(step), zCipherEngineMessage(engine),
                          QSqlError::StatementError, QString::number(code));
    sqlite3_finalize(statement);
    reportFailure(sql, error);
    return false;
}

} // namespace

bool readEngineRows(const QString &connection, const QString &sql, const QVariantList &values,
                    int fieldCount, const std::function<void(const EngineField *fields)> &row)
{
    QSqlDatabase db = openedDatabase(connection);
    // The driver's type is checked before its handle is read as an engine pointer; a closed
    // connection or another driver gives null and ends in the error below.
    sqlite3 *engine = db.isOpen() && qobject_cast<ZSQLiteCipherDriver *>(db.driver())
                          ? db.driver()->handle().value<sqlite3 *>()
                          : nullptr;
    if (!engine) {
        reportFailure(sql, QSqlError(engineResultText("Unable to execute statement"),
                                     QStringLiteral("not a connection of the station's database"),
                                     QSqlError::ConnectionError));
        return false;
    }
    sqlite3_stmt *statement = nullptr;
    const void *tail = nullptr;
    // The length is in bytes and includes the terminating zero: 10 characters give 22 bytes. Only
    // the first statement of the text is compiled; tail then points behind it.
    int rc = sqlite3_prepare16_v2(engine, sql.constData(), (sql.size() + 1) * int(sizeof(QChar)),
                                  &statement, &tail);
    if (rc != SQLITE_OK)
        return engineReadFailed(sql, engine, statement, "Unable to execute statement", rc);
    // Anything but white space behind the first statement is refused, since it would silently not
    // run: "select 1; " passes, "select 1; select 2" does not.
    if (tail && !QString(static_cast<const QChar *>(tail)).trimmed().isEmpty())
        return engineReadFailed(sql, engine, statement,
                                "Unable to execute multiple statements at a time", SQLITE_MISUSE);
    // Too few values would leave placeholders NULL, and too few columns would have the loop read
    // fields the row does not have. Extra columns are allowed and ignored.
    if (sqlite3_bind_parameter_count(statement) != values.size() ||
        sqlite3_column_count(statement) < fieldCount)
        return engineReadFailed(sql, engine, statement, "Parameter count mismatch", SQLITE_RANGE);
    for (int i = 0; i < values.size(); ++i) {
        // The engine counts parameters from 1, the list from 0.
        rc = zCipherBindValue(statement, i + 1, boundValue(values.at(i)));
        if (rc != SQLITE_OK)
            return engineReadFailed(sql, engine, statement, "Unable to bind parameters", rc);
    }
    // Both vectors are reused for each row. numbers owns the text of floating-point fields,
    // because fields only holds pointers; its entries must stay untouched until row() has
    // returned.
    QVector<EngineField> fields(fieldCount);
    QVector<QByteArray> numbers(fieldCount);
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < fieldCount; ++i) {
            EngineField &field = fields[i];
            // The storage class is asked before the text is fetched, as the engine leaves it
            // undefined after a conversion.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL:
                // Resets what the previous row left in this field. The continue goes on to the
                // next column and skips the text read below the switch.
                field = EngineField();
                continue;
            case SQLITE_FLOAT:
                // The engine's own text keeps fifteen digits and a ".0"; the
                // other helpers give the shortest text of the number.
                numbers[i] = QVariant(sqlite3_column_double(statement, i)).toString().toUtf8();
                field.data = numbers.at(i).constData();
                field.size = numbers.at(i).size();
                field.kind = EngineField::Float;
                continue;
            case SQLITE_INTEGER:
                field.kind = EngineField::Integer;
                break;
            case SQLITE_BLOB:
                field.kind = EngineField::Blob;
                break;
            default:
                field.kind = EngineField::Text;
                break;
            }
            // The text must be fetched before its size: the first call converts an integer to
            // UTF-8, and the second then gives the length of that text. The pointer is valid only
            // until the next step, hence the limit on how long row() may use it.
            field.data = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            field.size = sqlite3_column_bytes(statement, i);
            // A non-null pointer keeps an empty value distinct from NULL for callers that test
            // data.
            if (!field.data) // an empty blob
                field.data = "";
        }
        row(fields.constData());
    }
    // The loop also ends on an error. Resetting the statement returns the code of the failed step,
    // which goes into the report.
    if (rc != SQLITE_DONE)
        return engineReadFailed(sql, engine, statement, "Unable to fetch row",
                                sqlite3_reset(statement));
    sqlite3_finalize(statement);
    return true;
}

bool execSqlBatch(const QString &connection, const QStringList &statements)
{
    QList<SqlStatement> bound;
    bound.reserve(statements.size());
    for (const QString &text : statements)
        bound.append(SqlStatement{text, {}});
    return execSqlBatch(connection, bound);
}

bool execSqlBatch(const QString &connection, const QList<SqlStatement> &statements)
{
    QSqlDatabase db = openedDatabase(connection);
    // Beginning fails when a transaction is already open on this connection; the statements then
    // run inside that one, and its commit or rollback stays with whoever opened it.
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction())
        return runBatchInTransaction(db, statements);
    // Nothing is undone here: if the third statement fails, the first two remain in effect.
    for (const SqlStatement &statement : statements) {
        if (!execSql(connection, statement.text, statement.values))
            return false;
    }
    return true;
}

void showDbError(const QString &text)
{
    // Returns before the presenter is touched, so a worker thread neither opens a box nor reads
    // the unlocked function object.
    if (std::this_thread::get_id() != AppGlobals::mainThreadId)
        return;
    const QString title = QCoreApplication::translate("QObject", "数据库执行失败");
    if (errorPresenter())
        errorPresenter()(title, text);
}

void setDbErrorPresenter(const DbErrorPresenter &presenter)
{
    errorPresenter() = presenter;
}

// Returns a copy, so a caller can keep it, install another and put the first one back later, as
// HeldDbError does.
DbErrorPresenter dbErrorPresenter()
{
    return errorPresenter();
}
