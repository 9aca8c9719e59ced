#include "users/SignatureFile.h"

#include "common/AppGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

bool save(const QString &loginName, const QImage &picture)
{
    const QString file = path(loginName);
    return !file.isEmpty() && !picture.isNull() && picture.save(file, "PNG");
}

bool remove(const QString &loginName)
{
    const QString file = path(loginName);
    if (file.isEmpty())
        return false;
    return !QFileInfo::exists(file) || QFile::remove(file);
}

Read readPicture(const QString &file, QImage &picture)
{
    picture = QImage();
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead())
        return Read::NotAnImage;
    if (size.isValid() && qint64(size.width()) * size.height() > maxPicturePixels)
        return Read::TooLarge;
    if (!reader.read(&picture))
        return Read::NotAnImage;
    return Read::Ok;
}

} // namespace SignatureFile
