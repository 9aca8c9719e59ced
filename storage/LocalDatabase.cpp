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
    const QString key = QStringLiteral("Database/Password");
    return settings.contains(key) ? settings.text(key) : defaultDatabasePassword();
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
    // Without a key the driver would read and write the file in the clear:
    // the station never makes such a connection.
    if (password.isEmpty())
        return false;
    // The connection takes ownership of the driver.
    QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver(), connectionName);
    if (!db.isValid())
        return false;
    db.setDatabaseName(filePath);
    db.setPassword(password);
    return true;
}
