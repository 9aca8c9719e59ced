#pragma once

#include "TonvelaRunner.h"
#include "common/AppGlobals.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The station's database of a runner's home, opened in this process through
// the station's own cipher. A failing statement fails the test with a
// warning instead of waiting on a message box.
class StationDatabase {
public:
    explicit StationDatabase(const TonvelaRunner &runner) : StationDatabase(runner.home()) {}
    // password: another key than the one the home's settings name.
    explicit StationDatabase(const QString &home, const QString &password = QString())
    {
        setDbErrorPresenter([](const QString &, const QString &text) {
            qWarning("database error: %s", qPrintable(text));
        });
        qputenv("TONVELA_HOME", home.toLocal8Bit());
        initAppPaths();
        addCipherDatabase(name, localDatabasePath(),
                          password.isEmpty() ? databasePassword() : password);
        QSqlDatabase::database(name).open();
    }
    ~StationDatabase()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        setDbErrorPresenter(DbErrorPresenter());
    }
    StationDatabase(const StationDatabase &) = delete;
    StationDatabase &operator=(const StationDatabase &) = delete;

    bool exec(const QString &sql, const QVariantList &values = QVariantList())
    {
        return execSql(name, sql, values);
    }
    QString value(const QString &sql, const QVariantList &values = QVariantList())
    {
        QString v;
        selectValue(name, sql, values, v);
        return v;
    }
    QList<QStringList> rows(const QString &sql, int columns)
    {
        QList<QStringList> result;
        selectRows(name, sql, columns, result);
        return result;
    }

    const QString name = QStringLiteral("station");
};
