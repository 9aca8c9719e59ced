#include "users/SignatureFile.h"

#include "common/AppGlobals.h"
#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const int maxLoginNameLength = 50;

QString tr(const char *text)
{
    return QCoreApplication::translate("SignatureFile", text);
}

bool isForbidden(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
        || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('\'')
        || c == QLatin1Char('"') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Names whose ".png" in the configuration folder is a picture of the
// reports: the default head pictures and the copies the head makes of a
// chosen picture. Any case, so a copied configuration on a file system that
// ignores case cannot collide either.
bool namesStationPicture(const QString &loginName)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(logo|picture|[0-9a-f]{32})$"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(loginName).hasMatch();
}

// An account made before its name was refused keeps no signature: its file
// would be another picture of the station.
QString unusableName(const QString &loginName)
{
    return tr("用户名“%1”不能用作签名文件名。").arg(loginName);
}

} // namespace

namespace SignatureFile {

QString loginNameProblem(const QString &loginName)
{
    if (loginName.size() > maxLoginNameLength)
        return tr("用户名不能超过50个字符");
    if (loginName.startsWith(QLatin1Char('.')))
        return tr("用户名不能以“.”开头");
    for (const QChar c : loginName)
        if (isForbidden(c))
            return tr("用户名不能包含“/”、“\\”、引号或控制字符");
    if (namesStationPicture(loginName))
        return tr("“%1”是报告图片使用的名称，不能作为用户名").arg(loginName);
    return QString();
}

QString path(const QString &loginName)
{
    if (loginName.isEmpty() || !loginNameProblem(loginName).isEmpty())
        return QString();
    return QDir(AppGlobals::configDir).filePath(loginName + QStringLiteral(".png"));
}

bool exists(const QString &loginName)
{
    const QString file = path(loginName);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

bool save(const QString &loginName, const QImage &picture, QString *problem)
{
    const QString file = path(loginName);
    if (file.isEmpty()) {
        if (problem)
            *problem = unusableName(loginName);
        return false;
    }
    const QByteArray bytes = PictureFile::pngBytes(picture);
    if (bytes.isEmpty()) {
        if (problem)
            *problem = tr("签名图片无法转换为 PNG。");
        return false;
    }
    return WholeFile::write(file, bytes, problem);
}

bool remove(const QString &loginName, QString *problem)
{
    const QString file = path(loginName);
    if (file.isEmpty()) {
        if (problem)
            *problem = unusableName(loginName);
        return false;
    }
    // A link is removed itself; what it points to is never touched.
    QFile signature(file);
    if (!QFileInfo(file).exists() && !WholeFile::isLink(file))
        return true;
    if (signature.remove())
        return true;
    if (problem)
        *problem = tr("签名文件未能删除：%1（%2）")
                       .arg(QDir::toNativeSeparators(file), signature.errorString());
    return false;
}

Read readPicture(const QString &file, QImage &picture, QSize drawnAt)
{
    return PictureFile::read(file, picture, {drawnAt, true});
}

} // namespace SignatureFile
