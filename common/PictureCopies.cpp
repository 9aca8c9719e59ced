/*
 * Finds a picture copy whose stored path no longer leads to it, by looking for its file name in
 * the current configuration folder. URLs are brought down to a path first, and whatever does not
 * qualify comes back as it was given.
 */
#include "common/PictureCopies.h"

#include "common/AppGlobals.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace PictureCopies {

namespace {

// Only Missing counts as gone: a folder found at the path still keeps the stored name.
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
    // The folder it was named in tells nothing: a linked configuration
    // folder's copies were once named in the folder the link leads to.
    const QString fileName = QFileInfo(QDir::cleanPath(stored)).fileName();
    if (!isCopyName(fileName))
        return stored;
    const QString current = QDir(AppGlobals::configDir).filePath(fileName);
    // Missing in both places, the picture keeps its stored path.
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
    // An unchanged path gives back the URL itself, so a relative name stays relative.
    return read == path ? name : QUrl::fromLocalFile(read);
}

} // namespace PictureCopies
