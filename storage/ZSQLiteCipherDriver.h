#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QVariant>

struct sqlite3;
class ZSQLiteCipherResult;

Q_DECLARE_OPAQUE_POINTER(sqlite3 *)
Q_DECLARE_METATYPE(sqlite3 *)

// The Qt SQL driver of the station's enciphered database file. It behaves as
// Qt's own SQLite driver, is registered by handing an instance to
// QSqlDatabase::addDatabase, and keys the page cipher with the connection's
// password when it opens the file (an empty password opens a plain file).
class ZSQLiteCipherDriver : public QSqlDriver {
    Q_OBJECT
    friend class ZSQLiteCipherResult;

public:
    explicit ZSQLiteCipherDriver(QObject *parent = nullptr);
    explicit ZSQLiteCipherDriver(sqlite3 *connection, QObject *parent = nullptr);
    ~ZSQLiteCipherDriver() override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlIndex primaryIndex(const QString &tableName) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;
    bool hasFeature(DriverFeature feature) const override;
    void close() override;
    QSqlResult *createResult() const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host,
              int port, const QString &connectOptions) override;

private:
    bool runTransactionStatement(const char *sql, const char *failureText);
    QSqlIndex tableFields(const QString &tableName, bool primaryKeyOnly) const;

    sqlite3 *m_connection = nullptr;
    QList<ZSQLiteCipherResult *> m_results;
};
