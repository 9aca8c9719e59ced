#pragma once

#include "ZSqliteCipherCachedResult.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlRecord>

struct sqlite3;
struct sqlite3_stmt;
class ZSQLiteCipherDriver;

Q_DECLARE_OPAQUE_POINTER(sqlite3_stmt *)
Q_DECLARE_METATYPE(sqlite3_stmt *)

// The field type of a declared column type, as Qt's SQLite driver maps it.
QVariant::Type zCipherColumnType(const QString &declaredType);

// Binds one value to a prepared statement's placeholder (from 1) as the
// driver binds it: NULL, a blob, an integer, a real or a text. The engine's
// result code.
int zCipherBindValue(sqlite3_stmt *statement, int position, const QVariant &value);

// The engine's message for the connection's last error. A file that does not
// decipher is reported in the words the station has always shown.
QString zCipherEngineMessage(sqlite3 *connection);

// Runs one statement of a ZSQLiteCipherDriver connection; fetched rows go to
// the value cache of its base.
class ZSQLiteCipherResult : public ZSqliteCipherCachedResult {
    friend class ZSQLiteCipherDriver;

public:
    explicit ZSQLiteCipherResult(const ZSQLiteCipherDriver *driver);
    ~ZSQLiteCipherResult() override;

    QVariant handle() const override;

protected:
    bool gotoNext(ValueCache &cache, int index) override;
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    ZSQLiteCipherDriver *cipherDriver() const;
    void finalize();
    void cleanupStatement();
    void initColumns(bool emptyResult);
    bool fetchNext(ValueCache &values, int index, bool initialFetch);
    void copyRow(ValueCache &values, int index);
    bool bindValues();
    void setEngineError(const QString &text, QSqlError::ErrorType type, int code);

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QSqlRecord m_columns;
    ValueCache m_firstRow;
    bool m_skippedStatus = false;
    bool m_skipRow = false;
};
