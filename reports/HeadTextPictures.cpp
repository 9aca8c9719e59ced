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
// file of the disk (a resource, a data: URL, another scheme). current: for a
// copy named in a data folder since moved, where it is read in the current
// configuration folder; empty otherwise.
QString localFileOf(const QTextDocument &document, const QString &name, QString *current)
{
    const QUrl url = PictureCheckedDocument::pictureUrl(document, name);
    const QString scheme = url.scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return QString();
    const QUrl read = PictureCopies::nameToRead(url);
    current->clear();
    if (read != url)
        *current = read.toLocalFile();
    const QString source = PictureFile::namedSource(read);
    if (source.isEmpty() || source.startsWith(QLatin1Char(':')))
        return QString();
    return source;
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
        QString current;
        const QString source = localFileOf(*document, place.format.name(), &current);
        if (source.isEmpty() || (isInside(source) && current.isEmpty()))
            continue;
        if (!copies.contains(source)) {
            QImage picture;
            QString copy;
            if (isInside(source)) {
                // The station's own copy, read from the current configuration
                // folder: the text names it there as the station names its
                // copies, whatever folder a link there leads to.
                copy = current;
            } else if (PictureFile::read(source, picture) == PictureFile::Read::Ok) {
                copy = QDir(AppGlobals::configDir).filePath(newUuidText() + QStringLiteral(".png"));
                const QByteArray bytes = PictureFile::pngBytes(picture);
                if (bytes.isEmpty() || !WholeFile::write(copy, bytes, &copied.problem)) {
                    copied.ok = false;
                    return copied;
                }
                copied.written << copy;
            } else {
                copied.unreadable << QDir::toNativeSeparators(source);
            }
            copies.insert(source, copy);
        }
        const QString copy = copies.value(source);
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
