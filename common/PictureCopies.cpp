#include "common/PictureCopies.h"

#include "common/AppGlobals.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace PictureCopies {

namespace {

bool isGone(const QString &path)
{
    return RegularFile::look(path, RegularFile::Links::Refuse).found == RegularFile::Found::Missing;
}

} // namespace

bool isCopyName(const QString &fileName)
{
    static const QRegularExpression copyName(QStringLiteral("^[0-9a-fA-F]{32}\\.png$"));
    return copyName.match(fileName).hasMatch();
}

QString fileToRead(const QString &stored)
{
    if (!QDir::isAbsolutePath(stored) || AppGlobals::configDir.isEmpty() || !isGone(stored))
        return stored;
    // Every data folder (TONVELA_HOME or the program's folder) names its
    // configuration folder alike: the current one's name tells.
    const QFileInfo info(QDir::cleanPath(stored));
    if (!isCopyName(info.fileName())
        || info.dir().dirName() != QDir(AppGlobals::configDir).dirName())
        return stored;
    const QString current = QDir(AppGlobals::configDir).filePath(info.fileName());
    return isGone(current) ? stored : current;
}

QUrl nameToRead(const QUrl &name)
{
    const QString scheme = name.scheme().toLower();
    QString path;
    if (scheme == QLatin1String("file"))
        path = name.toLocalFile();
    else if (scheme.isEmpty())
        path = name.path();
    else
        return name;
    const QString read = fileToRead(path);
    return read == path ? name : QUrl::fromLocalFile(read);
}

} // namespace PictureCopies
