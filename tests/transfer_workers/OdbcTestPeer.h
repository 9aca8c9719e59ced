#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The remote database of the tests: unixODBC with Debian's SQLite ODBC
// driver, registered in a private odbcinst.ini (ODBCSYSINI, nothing in
// /etc), on a SQLite file that knows SQL Server's CONVERT forms. FreeTDS is
// registered beside it under "SQL Server" for the time-out tests, and where
// built, the same SQLite driver counting no rows. Create it before the first
// ODBC call of the process.
class OdbcTestPeer {
public:
    static constexpr const char *kSqliteDriver = "Tonvela Test SQLite";
    static constexpr const char *kFreeTdsDriver = "SQL Server";
    // SQLite's driver answering every row count with -1, as SQL Server does
    // with NOCOUNT ON; registered only where the tests built it.
    static constexpr const char *kNoCountDriver = "Tonvela Test SQLite NOCOUNT";

    OdbcTestPeer();

    // Empty when both drivers are installed and registered.
    QString problem() const { return setupProblem; }
    bool hasNoCountDriver() const { return noCountDriver; }

    QString databasePath() const { return dir.filePath(QStringLiteral("remote.db")); }

    // Plain SQL on the remote file, beside the ODBC driver.
    bool exec(const QString &sql, const QStringList &values = {});
    QList<QStringList> rows(const QString &sql);

    QTemporaryDir dir;

private:
    QString setupProblem;
    bool noCountDriver = false;
};
