#include "reports/HeadTextPictures.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/PictureCheckedDocument.h"
#include "common/PictureCopies.h"
#include "common/PictureFile.h"
#include "common/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <QVector>

namespace HeadTextPictures {

namespace {

// The local file a picture's name reads, or empty for a name that is no
// file of the disk (a resource, a data: URL, another scheme). named: the
// path the name spells, before any link or move is followed.
QString localFileOf(const QTextDocument &document, const QString &name, QString *named)
{
    const QUrl url = PictureCheckedDocument::pictureUrl(document, name);
    const QString scheme = url.scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return QString();
    *named = QDir::cleanPath(scheme.isEmpty() ? url.path() : url.toLocalFile());
    const QString source = PictureFile::namedSource(PictureCopies::nameToRead(url));
    if (source.isEmpty() || source.startsWith(QLatin1Char(':')))
        return QString();
    return source;
}

// The name the station gives a copy of its own in the configuration folder:
// that folder joined with the copy's name, whatever path led to it (the
// folder a linked configuration folder leads to, a data folder since
// moved). Empty for every other picture there.
QString stationNameOf(const QString &source)
{
    const QString fileName = QFileInfo(source).fileName();
    if (!PictureCopies::isCopyName(fileName))
        return QString();
    return QDir(AppGlobals::configDir).filePath(fileName);
}

// A picture from outside copied beside the settings: the copy's name, or
// empty when the picture could not be read (then listed) or its copy not
// written (then ok is false).
QString copyBeside(const QString &source, Copied &copied)
{
    QImage picture;
    if (PictureFile::read(source, picture) != PictureFile::Read::Ok) {
        copied.unreadable << QDir::toNativeSeparators(source);
        return QString();
    }
    const QString copy = QDir(AppGlobals::configDir).filePath(newUuidText() + QStringLiteral(".png"));
    const QByteArray bytes = PictureFile::pngBytes(picture);
    if (bytes.isEmpty() || !WholeFile::write(copy, bytes, &copied.problem)) {
        copied.ok = false;
        return QString();
    }
    copied.written << copy;
    return copy;
}

struct Place {
    int position;
    QTextImageFormat format;
};

QVector<Place> picturePlaces(const QTextDocument &document)
{
    QVector<Place> places;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            // Qt keeps each picture a fragment of its own character.
            for (int i = 0; i < fragment.length(); ++i)
                places.append({fragment.position() + i, format.toImageFormat()});
        }
    }
    return places;
}

} // namespace

bool isInside(const QString &path)
{
    const QString configDir = QDir(AppGlobals::configDir).canonicalPath();
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    return !configDir.isEmpty() && folder == configDir;
}

Copied copyOutside(QTextDocument *document)
{
    Copied copied;
    QHash<QString, QString> copies; // by source: the copy, or empty when unreadable
    const QVector<Place> places = picturePlaces(*document);
    for (const Place &place : places) {
        QString named;
        const QString source = localFileOf(*document, place.format.name(), &named);
        if (source.isEmpty())
            continue;
        QString copy;
        if (isInside(source)) {
            // Already in the configuration folder: only the station's own
            // copy is named again, and only when the text names it by
            // another path than the one the station gives it.
            copy = stationNameOf(source);
            if (copy == named)
                continue;
        } else {
            if (!copies.contains(source)) {
                copies.insert(source, copyBeside(source, copied));
                if (!copied.ok)
                    return copied;
            }
            copy = copies.value(source);
        }
        if (copy.isEmpty())
            continue;
        QTextImageFormat format = place.format;
        format.setName(copy);
        QTextCursor cursor(document);
        cursor.setPosition(place.position);
        cursor.setPosition(place.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
        copied.renamed = true;
    }
    return copied;
}

} // namespace HeadTextPictures
