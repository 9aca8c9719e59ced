#pragma once

#include "common/AppGlobals.h"
#include "storage/SqlHelpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <thread>

// A fresh database file under the connection "sqlite3" for each test, and a
// recorder in place of the modal error box so that tests see what the
// operator would have been shown.
class DatabaseFixture {
public:
    static constexpr const char *kConnection = "sqlite3";

    DatabaseFixture()
    {
        AppGlobals::mainThreadId = std::this_thread::get_id();
        AppGlobals::appDir = dir.path() + QLatin1Char('/');
        AppGlobals::configDir = dir.filePath(QStringLiteral("config")) + QLatin1Char('/');
        setDbErrorPresenter([this](const QString &title, const QString &text) {
            shownTitles.append(title);
            shownTexts.append(text);
        });
    }
    ~DatabaseFixture()
    {
        close();
        setDbErrorPresenter({});
    }

    QString path() const { return dir.filePath(QStringLiteral("database.db")); }

    // Registers and opens "sqlite3" on the fixture's file.
    bool open(const QString &password = QStringLiteral("wuptracHN"))
    {
        close();
        if (!addConnection(QString::fromLatin1(kConnection), path(), password))
            return false;
        return QSqlDatabase::database(QString::fromLatin1(kConnection)).isOpen();
    }

    void close()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(kConnection), false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
    }

    // Plain SQL on the fixture's connection, without the helpers: builds the
    // files the helpers are then tested on.
    bool run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(kConnection)));
        if (values.isEmpty())
            return q.exec(sql);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    }
    QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> result;
        QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(kConnection)));
        if (!q.exec(sql))
            return result;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
            result.append(row);
        }
        return result;
    }
    QString value(const QString &sql)
    {
        const QList<QStringList> r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
    }
    QStringList tables()
    {
        return QSqlDatabase::database(QString::fromLatin1(kConnection)).tables(QSql::Tables);
    }

    static bool addConnection(const QString &name, const QString &file, const QString &password);

    QTemporaryDir dir;
    QStringList shownTitles;
    QStringList shownTexts;
};
