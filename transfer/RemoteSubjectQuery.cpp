/*
 * Builds the SQL that reads subjects from a remote table, marks them as read and inserts result
 * rows. Table and column names go into the text itself, so problem() has to come back empty before
 * a statement is used; subject numbers and result values are bound to question marks. Reading
 * takes two steps: a select built from selectedFields(), then subjectRow(), which uses the same
 * list to put the returned values back at their field positions.
 */
#include "transfer/RemoteSubjectQuery.h"

#include "transfer/SqlIdentifier.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NDBCommunicate", text);
}

// Indexed by field number, so the order must follow the field constants. The macro only marks the
// texts; problem() translates them when it needs one.
const char *const kFieldLabels[RemoteSubjectQuery::FieldCount] = {
    QT_TRANSLATE_NOOP("NDBCommunicate", "受试者ID列"), QT_TRANSLATE_NOOP("NDBCommunicate", "姓列"),
    QT_TRANSLATE_NOOP("NDBCommunicate", "名列"),       QT_TRANSLATE_NOOP("NDBCommunicate", "性别列"),
    QT_TRANSLATE_NOOP("NDBCommunicate", "出生日期列"), QT_TRANSLATE_NOOP("NDBCommunicate", "电话列"),
    QT_TRANSLATE_NOOP("NDBCommunicate", "地址列"),     QT_TRANSLATE_NOOP("NDBCommunicate", "身份证号列"),
    QT_TRANSLATE_NOOP("NDBCommunicate", "过敏史列"),   QT_TRANSLATE_NOOP("NDBCommunicate", "备注列"),
    QT_TRANSLATE_NOOP("NDBCommunicate", "创建时间列"),
};

QVariantList textValues(const QStringList &texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString &text : texts)
        values.append(text);
    return values;
}

} // namespace

RemoteSubjectQuery::RemoteSubjectQuery(const QString &table, const QStringList &columns,
                                       const QString &finishCtrl)
    : table(table.trimmed()), finishCtrl(finishCtrl.trimmed())
{
    // Blank settings become empty here, and the other methods take an empty column as not
    // configured.
    for (const QString &column : columns)
        this->columns.append(column.trimmed());
}

QString RemoteSubjectQuery::problem() const
{
    // The subject number column is required because the look-up and the read flag statements
    // search by it. Other columns may be empty and are then left out of the select.
    if (columns.size() != FieldCount || columns.at(SubjectNum).isEmpty())
        return tr("受试者数据库的列设置不完整");
    QString reason = sqlTableNameProblem(table, tr("受试者表"));
    for (int field = 0; reason.isEmpty() && field < FieldCount; ++field) {
        if (!columns.at(field).isEmpty())
            reason = sqlIdentifierProblem(columns.at(field), tr(kFieldLabels[field]));
    }
    if (reason.isEmpty() && hasReadFlag())
        reason = sqlIdentifierProblem(finishCtrl, tr("已读标记列"));
    return reason;
}

// Dates are turned into text by the server, so their form does not depend on the driver: style 23
// gives yyyy-mm-dd, and style 120 adds the time as hh:mi:ss.
QString RemoteSubjectQuery::selectExpression(int field, const QString &column)
{
    if (field == Birthday)
        return QStringLiteral("CONVERT(varchar(100), %1, 23)").arg(column);
    if (field == CreateDT)
        return QStringLiteral("CONVERT(varchar(100), %1, 120)").arg(column);
    return column;
}

// One column configured for both name fields means that it holds the whole name, which
// subjectRow() then divides.
bool RemoteSubjectQuery::splitsName() const
{
    return !columns.value(LastName).isEmpty() && columns.value(LastName) == columns.value(Name);
}

// The order of this list is the order of the selected columns. select() and subjectRow() must be
// given the same oneSubject value, or values land in the wrong fields, since a single look-up
// leaves out the creation time.
QList<int> RemoteSubjectQuery::selectedFields(bool oneSubject) const
{
    QList<int> fields;
    for (int field = 0; field < FieldCount && field < columns.size(); ++field) {
        if (columns.at(field).isEmpty() || (oneSubject && field == CreateDT))
            continue;
        fields.append(field);
    }
    return fields;
}

SqlStatement RemoteSubjectQuery::select(bool oneSubject) const
{
    QStringList expressions;
    for (int field : selectedFields(oneSubject))
        expressions.append(selectExpression(field, columns.at(field)));
    SqlStatement statement;
    statement.text = QStringLiteral("select %1 from %2").arg(expressions.join(QLatin1Char(',')), table);
    return statement;
}

SqlStatement RemoteSubjectQuery::batchSelect() const
{
    SqlStatement statement = select(false);
    // A row whose flag is NULL does not match "= 0" and is not fetched.
    if (hasReadFlag())
        statement.text += QStringLiteral(" where %1 = 0").arg(finishCtrl);
    return statement;
}

SqlStatement RemoteSubjectQuery::oneSubjectSelect(const QString &number) const
{
    SqlStatement statement = select(true);
    statement.text += QStringLiteral(" where %1=?").arg(columns.value(SubjectNum));
    if (hasReadFlag())
        statement.text += QStringLiteral(" and %1 = 0").arg(finishCtrl);
    statement.values.append(number);
    return statement;
}

SqlStatement RemoteSubjectQuery::readFlagUpdate(const QString &number) const
{
    SqlStatement statement;
    // Without a read flag the statement stays empty, so a caller has to check the text before
    // running it.
    if (!hasReadFlag())
        return statement;
    statement.text = QStringLiteral("update %1 set %2=1 where %3=?")
                         .arg(table, finishCtrl, columns.value(SubjectNum));
    statement.values.append(number);
    return statement;
}

SqlStatement RemoteSubjectQuery::readFlagCount(const QString &number) const
{
    SqlStatement statement;
    if (!hasReadFlag())
        return statement;
    // Counts the subject's rows whose flag is already 1, which shows whether readFlagUpdate() took
    // effect. The places are numbered, so %3 may stand before %2 in the text.
    statement.text = QStringLiteral("select count(*) from %1 where %3=? and %2 = 1")
                         .arg(table, finishCtrl, columns.value(SubjectNum));
    statement.values.append(number);
    return statement;
}

QStringList RemoteSubjectQuery::subjectRow(const QStringList &selectedValues, bool oneSubject) const
{
    // The row has FieldCount entries whatever was selected; fields without a column or a returned
    // value stay empty.
    QStringList row;
    for (int i = 0; i < FieldCount; ++i)
        row.append(QString());
    const QList<int> fields = selectedFields(oneSubject);
    // With fields 0, 2 and 5 selected, the third value goes to row[5].
    for (int i = 0; i < fields.size() && i < selectedValues.size(); ++i)
        row[fields.at(i)] = selectedValues.at(i);
    if (splitsName()) {
        // The first character becomes the last name and the rest the name: "张三丰" gives "张" and
        // "三丰". A single character leaves the name empty.
        const QString whole = row.at(LastName);
        row[LastName] = whole.left(1);
        row[Name] = whole.mid(1);
    }
    return row;
}

SqlStatement resultRowInsert(const QString &table, const QStringList &columns,
                             const QStringList &values, QString *problem)
{
    QString reason = sqlTableNameProblem(table.trimmed(), tr("上传表"));
    QStringList names;
    QStringList texts;
    for (int i = 0; reason.isEmpty() && i < columns.size(); ++i) {
        const QString column = columns.at(i).trimmed();
        // The value at the same index is skipped too, which keeps the pairs together: columns a,
        // "", b with values 1, 2, 3 insert 1 into a and 3 into b.
        if (column.isEmpty())
            continue;
        reason = sqlIdentifierProblem(column, tr("上传列"));
        // Too few values is an error, while surplus values at the end are ignored.
        if (i >= values.size())
            reason = tr("上传列 \"%1\" 没有对应的值").arg(column);
        names.append(column);
        texts.append(values.value(i));
    }
    if (reason.isEmpty() && names.isEmpty())
        reason = tr("上传表没有设置任何列");
    SqlStatement statement;
    if (!reason.isEmpty()) {
        if (problem)
            *problem = reason;
        return statement;
    }
    // One mark per kept column, in the order of the bound texts.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks.append(QStringLiteral("?"));
    statement.text = QStringLiteral("insert into %1 (%2)values(%3)")
                         .arg(table.trimmed(), names.join(QLatin1Char(',')),
                              marks.join(QLatin1Char(',')));
    statement.values = textValues(texts);
    return statement;
}
