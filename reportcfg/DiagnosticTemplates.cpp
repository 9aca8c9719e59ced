/*
 * Builds the SQL that stores diagnosis templates and keeps the shared lists and hashes in
 * AppGlobals matching the table. The statement builders only return text and bound values; the
 * caller runs them and calls cacheAppend or cacheRemove once the table has changed. Titles are
 * found by list position, contents and remarks by a key of kind and Seq, so removing a template
 * has to shift both.
 */
#include "reportcfg/DiagnosticTemplates.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"

namespace DiagnosticTemplates {

namespace {

// The category is bound as a one-letter string, 'A' as "A"; a bare char would be bound as the
// integer 65.
QString categoryText(char category)
{
    return QString(QLatin1Char(category));
}

SqlStatement renumberStatement(char category, int subType, int from, int to)
{
    return {QStringLiteral("update TDiagnosticTmpl set Seq=? where TestDevCategroy=? and "
                           "SubType=? and Seq=?"),
            {to, categoryText(category), subType, from}};
}

} // namespace

SqlStatement insertStatement(char category, int subType, int seq, const QString &title,
                             const QString &content, const QString &remark)
{
    return {QStringLiteral("insert into TDiagnosticTmpl (TestDevCategroy,SubType,Seq,TmplTitle,"
                           "TmplContant,Remark)values(?,?,?,?,?,?)"),
            {categoryText(category), subType, seq, title, content, remark}};
}

SqlStatement updateStatement(char category, int subType, int seq, const QString &title,
                             const QString &content, const QString &remark)
{
    return {QStringLiteral("update TDiagnosticTmpl set TmplTitle=?,TmplContant=?,Remark=? where "
                           "TestDevCategroy=? and SubType=? and Seq=?"),
            {title, content, remark, categoryText(category), subType, seq}};
}

// With index 1 and count 4 this gives: delete 1, move 2 to 1, move 3 to 2. Each move lands on a
// number just freed; in the reverse order two rows would share a Seq and then move together.
QList<SqlStatement> deleteStatements(char category, int subType, int index, int count)
{
    QList<SqlStatement> statements;
    statements.append({QStringLiteral("delete from TDiagnosticTmpl where TestDevCategroy=? and "
                                      "SubType=? and Seq=?"),
                       {categoryText(category), subType, index}});
    for (int j = index + 1; j < count; ++j)
        statements.append(renumberStatement(category, subType, j, j - 1));
    return statements;
}

QStringList *titles(int subType)
{
    if (subType == 0)
        return &AppGlobals::pureToneTmplTitles;
    if (subType == 1)
        return &AppGlobals::onidTmplTitles;
    return nullptr;
}

void cacheAppend(int subType, const QString &title, const QString &content,
                 const QString &remark)
{
    QStringList *list = titles(subType);
    if (!list)
        return;
    // The key is taken before the append, while the list size still equals the new title's
    // position: with 3 titles it holds 3.
    const QString key = intPairKey(subType, list->size());
    list->append(title);
    AppGlobals::tmplContents.insert(key, content);
    AppGlobals::tmplRemarks.insert(key, remark);
}

void cacheRemove(int subType, int index, int count)
{
    QStringList *list = titles(subType);
    if (list && index >= 0 && index < list->size())
        list->removeAt(index);
    AppGlobals::tmplContents.remove(intPairKey(subType, index));
    AppGlobals::tmplRemarks.remove(intPairKey(subType, index));
    // take removes the old key as its text moves down, so nothing stays behind under count - 1,
    // the place the next append writes to.
    for (int j = index + 1; j < count; ++j) {
        const QString from = intPairKey(subType, j);
        const QString to = intPairKey(subType, j - 1);
        AppGlobals::tmplContents.insert(to, AppGlobals::tmplContents.take(from));
        AppGlobals::tmplRemarks.insert(to, AppGlobals::tmplRemarks.take(from));
    }
}

} // namespace DiagnosticTemplates
