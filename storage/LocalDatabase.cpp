#include "LocalDatabase.h"

#include "ZSQLiteCipherDriver.h"
#include "common/AppGlobals.h"

#include <QDir>
#include <QSettings>
#include <QSqlDatabase>

namespace {
const char *const kDefaultDatabasePassword = "wuptracHN";
}

QString databasePassword()
{
    QSettings settings(QDir(AppGlobals::configDir).filePath(QStringLiteral("system.ini")),
                       QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings
        .value(QStringLiteral("Database/Password"), QString::fromLatin1(kDefaultDatabasePassword))
        .toString();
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
