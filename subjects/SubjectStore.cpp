/*
 * Looks up, inserts and updates rows of TSubjectInfo through the SQL helpers. The two statement
 * builders only assemble text and values and touch no database; insertSubject() and
 * updateSubject() run what they build. Placeholders are positional, so a changed column list needs
 * the same change in its value list.
 */
#include "subjects/SubjectStore.h"

#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"
#include "storage/SqlHelpers.h"

#include <QStringList>

bool subjectNumberTaken(const QString &connection, const QString &number, bool &taken)
{
    // On a failed look-up taken keeps whatever the caller put in it, so it means something only
    // after a true return.
    QList<QStringList> rows;
    if (!selectRows(connection,
                    QStringLiteral("select 1 from TSubjectInfo where SubjectNum=? limit 1"),
                    {number}, 1, rows))
        return false;
    // Any row counts: a stored subject without a given name holds its number
    // just as firmly, and the column is unique.
    taken = !rows.isEmpty();
    return true;
}

bool subjectStored(const QString &connection, const QString &subjectId)
{
    // A failed query and an empty number both answer false.
    QString number;
    return selectValue(connection,
                       QStringLiteral("select SubjectNum from TSubjectInfo where SubjectId=?"),
                       {subjectId}, number)
        && !number.isEmpty();
}

SqlStatement subjectInsertStatement(const SubjectInfo &subject, const QString &createDT)
{
    // The time expression has to stand in the SQL text, since a bound value would be stored as
    // those literal characters. Only fixed strings pass through arg(); a given createDT stays a
    // bound value.
    const QString created = createDT.isEmpty() ? QStringLiteral("datetime('now','localtime')")
                                               : QStringLiteral("?");
    SqlStatement s;
    s.text = QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                            "Birthday,Phone,Addr,Identity,Allergy,Remark,CreateDT,ModifyDT)"
                            "values(?,?,?,?,?,?,?,?,?,?,?,%1,datetime('now','localtime'))")
                 .arg(created);
    s.values = {subject.subjectId, subject.subjectNum, subject.lastName, subject.name,
                subject.male ? 1 : 0, subject.birthday,  subject.phone,    subject.addr,
                subject.identity,  subject.allergy,      subject.remark};
    // CreateDT's placeholder follows the eleven others, so its value comes last; without createDT
    // there are just eleven values for eleven placeholders.
    if (!createDT.isEmpty())
        s.values.append(createDT);
    return s;
}

SqlStatement subjectUpdateStatement(const SubjectInfo &subject)
{
    SqlStatement s;
    s.text = QStringLiteral("update TSubjectInfo set SubjectNum=?,LastName=?,Name=?,Sex=?,"
                            "Birthday=?,Phone=?,Addr=?,Identity=?,Allergy=?,Remark=?,"
                            "ModifyDT=datetime('now','localtime') where SubjectId=?");
    // subjectId comes last here because its placeholder sits in the where-clause, behind the ten
    // set columns.
    s.values = {subject.subjectNum, subject.lastName, subject.name,    subject.male ? 1 : 0,
                subject.birthday,   subject.phone,    subject.addr,    subject.identity,
                subject.allergy,    subject.remark,   subject.subjectId};
    return s;
}

bool insertSubject(const QString &connection, SubjectInfo &subject, const QString &createDT)
{
    // Works on a copy so that a failed insert leaves the caller's record with the id it had. An id
    // already in the record is replaced on success.
    SubjectInfo stored = subject;
    stored.subjectId = newUuidText();
    const SqlStatement s = subjectInsertStatement(stored, createDT);
    if (!execSql(connection, s.text, s.values))
        return false;
    subject.subjectId = stored.subjectId;
    return true;
}

bool updateSubject(const QString &connection, const SubjectInfo &subject)
{
    const SqlStatement s = subjectUpdateStatement(subject);
    return execSql(connection, s.text, s.values);
}
