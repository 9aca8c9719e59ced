#include "LocalDatabase.h"

#include "ZSQLiteCipherDriver.h"
#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "common/SystemIniDefaults.h"

#include <QDir>
#include <QSqlDatabase>

QString databasePassword()
{
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    return settings.value(QStringLiteral("Database/Password"), defaultDatabasePassword())
        .toString();
}

QString mainConnectionName()
{
    return QStringLiteral("sqlite3");
}

QString localDatabasePath()
{
    return QDir(AppGlobals::appDir).filePath(QStringLiteral("database.db"));
}

bool addCipherDatabase(const QString &connectionName, const QString &filePath,
                       const QString &password)
{
    // The connection takes ownership of the driver.
    QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver(), connectionName);
    if (!db.isValid())
        return false;
    db.setDatabaseName(filePath);
    db.setPassword(password);
    return true;
}
