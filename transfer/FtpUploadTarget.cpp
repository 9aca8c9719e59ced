/*
 * Checks an FTP address and path and builds the URLs libcurl is given. The two problem methods
 * return an empty text for usable input; the URL builders do not call them, so the checks have to
 * come first. fileUrl() appends the encoded path to the result of serverUrl().
 */
#include "transfer/FtpUploadTarget.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NFTPCommunicate", text);
}

QByteArray hostPart(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol)
        return "[" + host.toLatin1() + "]";
    return QUrl::toAce(host);
}

} // namespace

QString FtpUploadTarget::serverProblem(const QString &host, int port)
{
    if (host.trimmed().isEmpty())
        return tr("FTP服务器地址未设置");
    // The pattern refuses colons, which an IPv6 address needs, hence the exception. Blanks around
    // a host name are refused as well, since only the emptiness check trims.
    if (host.contains(QRegularExpression(QStringLiteral("[\\s/@:?#\\[\\]\\\\]")))
        && QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
        return tr("FTP服务器地址 \"%1\" 无效").arg(host);
    if (port < 1 || port > 65535)
        return tr("FTP端口 %1 无效（应为 1 到 65535）").arg(port);
    return QString();
}

int FtpUploadTarget::portFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // toInt() alone would accept a sign, as in "+21". An empty text passes this loop, but toInt()
    // then fails and the result is 0.
    for (const QChar c : trimmed) {
        if (!c.isDigit())
            return 0;
    }
    bool ok = false;
    const int port = trimmed.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

QString FtpUploadTarget::pathProblem(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return tr("上传文件名为空");
    if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n'))
        || path.contains(QChar(0)))
        return tr("上传路径含有换行符，未上传");
    return QString();
}

QByteArray FtpUploadTarget::serverUrl(const QString &host, int port)
{
    return "ftp://" + hostPart(host) + ":" + QByteArray::number(port) + "/";
}

QByteArray FtpUploadTarget::fileUrl(const QString &host, int port, const QString &path)
{
    // An absolute path keeps its leading "/": curl then sends "STOR /dir/x"
    // instead of a path relative to the login folder.
    QByteArray url = serverUrl(host, port);
    const QStringList segments = path.split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        // Slashes are added outside the encoding, which would turn them into %2F. "/dir/a b"
        // splits into "", "dir" and "a b" and ends the URL as "//dir/a%20b".
        if (i > 0)
            url += '/';
        url += segments.at(i).toUtf8().toPercentEncoding();
    }
    return url;
}
