/*
 * Decides whether a configured name may be placed in SQL text, and words the refusal. A table name
 * is split at the dot and each part must pass the same test as a column name.
 */
#include "transfer/SqlIdentifier.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int kMaxIdentifierLength = 128; // SQL Server's sysname

QString tr(const char *text)
{
    return QCoreApplication::translate("NDBCommunicate", text);
}

} // namespace

bool isRegularSqlIdentifier(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_@#$]*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    // The length limit applies to one part, so a table with its schema may be longer in total.
    return name.size() <= kMaxIdentifierLength && pattern.match(name).hasMatch();
}

bool isQualifiedSqlTableName(const QString &name)
{
    // "a.b.c" has too many parts; "dbo." and an empty name leave an empty part, which the pattern
    // refuses.
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > 2)
        return false;
    for (const QString &part : parts) {
        if (!isRegularSqlIdentifier(part))
            return false;
    }
    return true;
}

QString sqlIdentifierProblem(const QString &name, const QString &what)
{
    if (isRegularSqlIdentifier(name))
        return QString();
    // Both texts are filled in one step, so a "%1" inside the rejected name is shown as it is.
    return tr("%1 \"%2\" 不是有效的列名（只允许字母、数字和下划线，且不能以数字开头）")
        .arg(what, name);
}

QString sqlTableNameProblem(const QString &name, const QString &what)
{
    if (isQualifiedSqlTableName(name))
        return QString();
    return tr("%1 \"%2\" 不是有效的表名（只允许字母、数字和下划线，且不能以数字开头）")
        .arg(what, name);
}
