#include "common/PictureCheckedDocument.h"

#include "common/PictureFile.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QUrl>
#include <QVector>

namespace {

// A picture's name as the document resolves it: ":/x" names a resource.
QUrl pictureUrl(const QTextDocument &document, QString name)
{
    if (name.startsWith(QLatin1String(":/")))
        name.prepend(QLatin1String("qrc"));
    return document.baseUrl().resolved(QUrl(name));
}

} // namespace

PictureCheckedDocument::PictureCheckedDocument(QObject *parent) : QTextDocument(parent) {}

// Pictures are checked and decoded here; anything else a text names (style
// sheets) is not fetched. A picture that is left out becomes one transparent
// pixel, so the layout never falls back to loading the file itself.
QVariant PictureCheckedDocument::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return QVariant();
    QImage picture;
    if (PictureFile::readNamed(name, picture) != PictureFile::Read::Ok) {
        picture = QImage(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    addResource(type, name, picture);
    return picture;
}

int PictureCheckedDocument::leaveOutLargePictures()
{
    struct Span {
        int position, length;
    };
    QVector<Span> large;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()
                && PictureFile::checkNamed(pictureUrl(*this, format.toImageFormat().name()))
                       == PictureFile::Read::TooLarge)
                large.append({fragment.position(), fragment.length()});
        }
    }
    // From the end, so the positions still ahead stay valid.
    for (int i = large.size() - 1; i >= 0; --i) {
        QTextCursor cursor(this);
        cursor.setPosition(large.at(i).position);
        cursor.setPosition(large.at(i).position + large.at(i).length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return large.size();
}
