/*
 * Builds the process-wide state of a station in the constructor and takes it down in the
 * destructor: paths, database connection, error presenter and settings. Because that state is
 * global, two instances must not overlap. The helpers reach the same database by its connection
 * name and open system.ini afresh for each call.
 */
#pragma once

// A station home for in-process tests: a temporary application folder with
// an enciphered database on the connection "sqlite3", every table created
// and the settings initialised. Database error boxes are collected instead
// of shown.

#include "common/AppGlobals.h"
#include "common/SettingsFiles.h"
#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "common/SettingsFile.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>

class TestStation {
public:
    TestStation()
    {
        // Set first, so that the paths worked out next lie in the temporary folder.
        qputenv("TONVELA_HOME", home.path().toLocal8Bit());
        initAppPaths();
        setDbErrorPresenter([this](const QString &, const QString &text) { dbErrors << text; });
        addCipherDatabase(QStringLiteral("sqlite3"), localDatabasePath(), databasePassword());
        checkDbVersion();
        initSettings();
        createTables();
        AppGlobals::dbUpgrade = false;
    }
    ~TestStation()
    {
        // The handle is a temporary that is gone before removeDatabase(), which needs the
        // connection to be out of use; false keeps it from being opened again.
        QSqlDatabase::database(QStringLiteral("sqlite3"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite3"));
        // The presenter captured this object and must not outlive it.
        setDbErrorPresenter(DbErrorPresenter());
    }

    bool addUser(const QString &login, const QString &password, const QString &display,
                 const QVariant &lastLogin = QVariant())
    {
        return execSql(QStringLiteral("sqlite3"),
                       QStringLiteral("insert into TUserInfo (LoginName,Password,DispName,"
                                      "LastLogin) values(?,?,?,?)"),
                       {login, password, display, lastLogin});
    }
    QString value(const QString &sql, const QVariantList &values = QVariantList())
    {
        QString v;
        selectValue(QStringLiteral("sqlite3"), sql, values, v);
        return v;
    }
    void setSystem(const QString &key, const QVariant &value)
    {
        SettingsFile ini(AppGlobals::configDir + QStringLiteral("system.ini"));
        ini.setValue(key, value);
    }
    QString system(const QString &key)
    {
        SettingsFile ini(AppGlobals::configDir + QStringLiteral("system.ini"));
        return ini.value(key).toString();
    }

    // Members are destroyed after the destructor's body, so the folder goes once the database is
    // closed.
    QTemporaryDir home;
    QStringList dbErrors;
};
