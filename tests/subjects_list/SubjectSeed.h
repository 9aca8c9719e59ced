#pragma once

#include "common/GlobalHelpers.h"
#include "storage/SqlHelpers.h"

#include <QString>
#include <QVariantList>

// Subjects and tests written into the station's database as the editor and
// the test pages write them, so list tests start from realistic rows.
struct SeedSubject {
    QString number;
    QString lastName;
    QString name;
    QString identity;
    QString phone;
    QString allergy;
};

inline QString addSubject(const SeedSubject &s, const QString &birthday = QStringLiteral("19800101"))
{
    const QString id = newUuidText();
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                           "Birthday,Phone,Addr,Identity,Allergy,Remark,CreateDT,ModifyDT) "
                           "values(?,?,?,?,1,?,?,'',?,?,'',datetime('now'),datetime('now'))"),
            {id, s.number, s.lastName, s.name, birthday, s.phone, s.identity, s.allergy});
    return id;
}

inline QString addSubject(const QString &number)
{
    return addSubject(SeedSubject{number, QStringLiteral("张"), QStringLiteral("三"), {}, {}, {}});
}

// One stored test at the given time, with the subject's summary row brought
// up to date the way the test pages do it.
inline void addTest(const QString &subjectId, const QString &dateTime)
{
    static int serial = 0;
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                           "TestDevCategroy,SubType,TestData) values(?,?,?,'A',0,'')"),
            {subjectId, QStringLiteral("T%1").arg(++serial, 20, 10, QLatin1Char('0')), dateTime});
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("REPLACE INTO TSubjectTestInfo select sData.SubjectId,"
                           "count(tData.SubjectId),max(tData.TestDateTime),datetime('now',"
                           "'localtime') from TSubjectInfo as sData left join TTestDataInfo as "
                           "tData on tData.SubjectId = sData.SubjectId where sData.SubjectId=? "
                           "group by sData.SubjectId"),
            {subjectId});
}

// count subjects numbered prefix0000.. in one transaction.
inline void addNumberedSubjects(int count, const QString &prefix = QStringLiteral("N"))
{
    QList<SqlStatement> batch;
    for (int i = 0; i < count; ++i) {
        SqlStatement insert;
        insert.text = QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,"
                                     "Name,Sex,Birthday) values(?,?,'李','四',1,'19900101')");
        insert.values = {QVariant(newUuidText()),
                         QVariant(prefix + QStringLiteral("%1").arg(i, 5, 10, QChar('0')))};
        batch.append(insert);
    }
    execSqlBatch(QStringLiteral("sqlite3"), batch);
}
