#pragma once

#include "TonvelaRunner.h"
#include "common/AppGlobals.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/PasswordHash.h"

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
    // The doctor "doc1" (password "pw1", shown as 张医师), who logs in.
    bool storeDoctor()
    {
        return exec(QStringLiteral("insert into TUserInfo (LoginName,Password,DispName,LastLogin) "
                                   "values(?,?,?,?)"),
                    {QStringLiteral("doc1"), PasswordHash::hash(QStringLiteral("pw1")),
                     QStringLiteral("张医师"), QStringLiteral("2026-01-01 10:00:00")});
    }

    // The doctor, the subject "R1" and one stored pure-tone test of theirs:
    // what a report of the real station needs.
    bool storeDoctorSubjectAndTest()
    {
        const QString subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
        return storeDoctor()
               && exec(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,"
                                      "Sex,Birthday,CreateDT) values (?,?,?,?,1,?,?)"),
                       {subjectId, QStringLiteral("R1"), QStringLiteral("王"), QStringLiteral("五"),
                        QStringLiteral("19700101"), QStringLiteral("2026-01-01 09:00:00")})
               && exec(QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                                      "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                                      "TestData,DataDesc,Diagnosis,Additional) values "
                                      "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {subjectId, QStringLiteral("A7Q2601010930"),
                        QStringLiteral("2026-01-01 09:30:00"), QStringLiteral("doc1"),
                        QStringLiteral("张医师"), QStringLiteral("ABQ12345"), QStringLiteral("A"), 0,
                        QStringLiteral("0,2,25,1|0,4,30,1|0,6,35,3}{0,2,15,1|0,4,20,1"),
                        QStringLiteral("纯音测试"), QStringLiteral("正常"), QString()});
    }

    QList<QStringList> rows(const QString &sql, int columns)
    {
        QList<QStringList> result;
        selectRows(name, sql, columns, result);
        return result;
    }

    const QString name = QStringLiteral("station");
};
