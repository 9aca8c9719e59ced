/*
 * Checks the settings of a database target and joins them into ODBC connection text. build() looks
 * for the first problem in the order driver, server, database, then user name and password, and
 * writes the text only when there is none. Names that hold attribute syntax are refused, while the
 * login values are quoted instead.
 */
#include "transfer/OdbcConnectionString.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NDBCommunicate", text);
}

bool hasAttributeSyntax(const QString &value)
{
    static const QRegularExpression syntax(QStringLiteral("[;{}=\\x00-\\x1f]"));
    return value.contains(syntax);
}

QString plainValueProblem(const QString &value, const QString &what)
{
    if (value.trimmed().isEmpty())
        return tr("%1未设置").arg(what);
    if (hasAttributeSyntax(value))
        return tr("%1 \"%2\" 含有不允许的字符 ; { } = 或控制字符").arg(what, value);
    return QString();
}

// "host", "host,port" or "host\instance"; the port as SQL Server reads it.
QString serverProblem(const QString &server)
{
    const QString what = tr("数据库服务器");
    const QString plain = plainValueProblem(server, what);
    if (!plain.isEmpty())
        return plain;
    const int comma = server.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QString();
    // "host,1433" gives 1433 here and passes; "host,", "host,70000" and ",1433" are refused.
    const QString portText = server.mid(comma + 1).trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port < 1 || port > 65535 || server.left(comma).trimmed().isEmpty())
        return tr("数据库服务器 \"%1\" 的端口无效（应为 1 到 65535）").arg(server);
    return QString();
}

} // namespace

QString OdbcConnectionString::quotedValue(const QString &value)
{
    if (!hasAttributeSyntax(value) && value.trimmed() == value)
        return value;
    QString escaped = value;
    // a}b becomes {a}}b}: the doubled brace reads as one character, where a single one would close
    // the value early.
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString OdbcConnectionString::build(const Target &target, QString *problem)
{
    QString reason = plainValueProblem(target.driver, tr("数据库驱动"));
    if (reason.isEmpty())
        reason = serverProblem(target.server);
    if (reason.isEmpty())
        reason = plainValueProblem(target.database, tr("数据库名称"));
    // Braces can carry the other characters, so only a null character is refused here. The message
    // names the setting but does not quote the login.
    if (reason.isEmpty() && (target.userName.contains(QChar(0)) || target.password.contains(QChar(0))))
        reason = tr("数据库用户名或密码含有不允许的字符");
    if (!reason.isEmpty()) {
        if (problem)
            *problem = reason;
        return QString();
    }
    // One arg() call fills all three places at once, so a name that itself holds "%2" is not
    // filled in again.
    QString text = QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3")
                       .arg(target.driver, target.server, target.database);
    if (!target.userName.isEmpty())
        text += QLatin1String(";UID=") + quotedValue(target.userName);
    if (!target.password.isEmpty())
        text += QLatin1String(";PWD=") + quotedValue(target.password);
    return text + QLatin1String(";TDS_Version=7.4");
}

QString defaultOdbcDriverName()
{
    return QStringLiteral("SQL SERVER");
}
