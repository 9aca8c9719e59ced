#include "LocalDatabaseCheck.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool localDatabaseReadable(const QString &connectionName, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QFileInfo file(db.databaseName());
    if (!file.exists() || file.size() == 0)
        return true;
    if (!db.isOpen() && !db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next())
        return true;
    if (error)
        *error = query.lastError().text();
    query.finish();
    db.close();
    return false;
}
