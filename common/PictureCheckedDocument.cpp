#include "common/PictureCheckedDocument.h"

#include "common/PictureCache.h"
#include "common/PictureCopies.h"
#include "common/RegularFile.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QThread>
#include <QVector>

QUrl PictureCheckedDocument::pictureUrl(const QTextDocument &document, QString name)
{
    if (name.startsWith(QLatin1String(":/")))
        name.prepend(QLatin1String("qrc"));
    return document.baseUrl().resolved(QUrl(name));
}

namespace {

// Drawn in the GUI thread, a picture becomes a pixmap: handed over as one,
// it is converted in place instead of being held twice.
QVariant asResource(QImage picture)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        return QPixmap::fromImage(std::move(picture));
    return picture;
}

// A picture drawn as nothing, so the layout never falls back to loading the
// file by its name itself.
QVariant nothingToDraw()
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    return asResource(pixel);
}

QSize resourceSize(const QVariant &resource)
{
    if (resource.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(resource).size();
    if (resource.userType() == QMetaType::QImage)
        return qvariant_cast<QImage>(resource).size();
    return QSize();
}

// A picture the text cannot show is taken out of it: one in a format the
// station does not read, over the limit, too costly to decode, or something
// other than a regular file in its place (a folder, a FIFO). A missing file
// keeps its place (it may come back).
bool isRefused(PictureFile::Read read, const QString &source)
{
    if (read != PictureFile::Read::NotAFile)
        return read != PictureFile::Read::Ok;
    return !source.isEmpty() && !source.startsWith(QLatin1Char(':'))
           && RegularFile::look(source, RegularFile::Links::Follow).found != RegularFile::Found::Missing;
}

// The size one place needs its picture decoded at, as Qt lays the place out:
// a side the place leaves out is taken from the picture (kept in proportion
// when the other is given), so a picture decoded smaller must keep the
// proportion Qt would compute. own is the picture's own size.
struct Need {
    QSize size;
    bool fromPicture = false; // the layout reads the picture's size
};

} // namespace

QSize PictureCheckedDocument::shownSize(QSize own, QSize room)
{
    if (room.isValid() && own.width() > room.width())
        return QSize(room.width(), qRound(own.height() * (room.width() / qreal(own.width()))))
            .expandedTo(QSize(1, 1));
    return own;
}

namespace {

Need placeNeed(const QTextImageFormat &format, QSize own)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width());
    const int height = qRound(format.height());
    if (hasWidth && hasHeight)
        return {QSize(width, height).expandedTo(QSize(1, 1)).boundedTo(own), false};
    if (hasWidth && width > 0 && width < own.width())
        return {QSize(width, qMax(1, qRound(width * (own.height() / qreal(own.width()))))), true};
    if (hasHeight && height > 0 && height < own.height())
        return {QSize(qMax(1, qRound(height * (own.width() / qreal(own.height())))), height), true};
    return {own, true};
}

// The size of a name's picture over all its places: where the layout reads
// the picture's size, every such place must agree, else the picture's own.
QSize nameSize(const QVector<Need> &needs, QSize own)
{
    QSize largest(0, 0);
    QSize read;
    for (const Need &need : needs) {
        largest = largest.expandedTo(need.size);
        if (!need.fromPicture)
            continue;
        if (read.isValid() && read != need.size)
            return own;
        read = need.size;
    }
    if (read.isValid())
        return largest == read ? read : own;
    return largest;
}

} // namespace

PictureCheckedDocument::PictureCheckedDocument(QObject *parent) : QTextDocument(parent)
{
    // Another text, another plan; what is already drawn stays as resources.
    connect(this, &QTextDocument::contentsChange, this, [this] {
        m_isPlanned = false;
        m_planned.clear();
        m_wholes.clear();
        m_wholePixels = 0;
    });
}

// Pictures are checked and decoded here; anything else a text names (style
// sheets) is not fetched.
QVariant PictureCheckedDocument::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource || m_probing)
        return QVariant();
    if (!m_isPlanned)
        planPictures();
    const auto planned = m_planned.constFind(name);
    if (planned == m_planned.constEnd())
        return wholePicture(name); // a background, tiled at its own size
    // Decoded by the plan unless refused or unreadable.
    m_probing = true;
    const QVariant decoded = resource(type, name);
    m_probing = false;
    if (decoded.isValid())
        return decoded;
    const QVariant nothing = nothingToDraw();
    addResource(type, name, nothing);
    return nothing;
}

// Every picture of the text, decoded before the layout asks for the first:
// each file once, at the largest size it is drawn, the smaller sizes of it
// scaled from that; the pictures that would take the text beyond what it
// may hold together are refused, in the order the text names them.
void PictureCheckedDocument::planPictures()
{
    m_isPlanned = true;
    m_planned.clear();
    struct Named {
        QUrl url;
        QSize own;
        QVector<Need> needs;
    };
    QVector<Named> names;
    QHash<QUrl, int> index;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QUrl url = pictureUrl(*this, image.name());
            auto found = index.constFind(url);
            if (found == index.constEnd()) {
                Planned planned;
                planned.read = PictureCopies::nameToRead(url);
                planned.source = PictureFile::namedSource(planned.read);
                QSize own;
                const PictureFile::Read header =
                    PictureCache::headerNamed(planned.read, &own, "head text");
                planned.refused = isRefused(header, planned.source);
                if (planned.refused)
                    planned.reason = header;
                if (own.isValid())
                    own = shownSize(own, m_room);
                m_planned.insert(url, planned);
                found = index.insert(url, names.size());
                names.append({url, own, {}});
            }
            Named &named = names[*found];
            if (named.own.isValid())
                named.needs.append(placeNeed(image, named.own));
        }
    }

    // Sizes and the pixels held, in the order the text names them.
    QHash<QString, QSize> decodeAt; // by source: the largest size a name needs
    QSet<QPair<QString, quint64>> held; // by source and size
    qint64 heldPixels = 0;
    QVector<QUrl> toDecode;
    for (const Named &named : qAsConst(names)) {
        Planned &planned = m_planned[named.url];
        if (planned.refused || !named.own.isValid())
            continue;
        planned.size = nameSize(named.needs, named.own);
        const QPair<QString, quint64> picture(
            planned.source, quint64(planned.size.width()) << 32 | quint32(planned.size.height()));
        if (!held.contains(picture)) {
            const qint64 pixels = qint64(planned.size.width()) * planned.size.height();
            if (heldPixels + pixels > maxHeldPixels) {
                planned.refused = true;
                planned.reason = PictureFile::Read::TooLarge;
                planned.together = true;
                continue;
            }
            heldPixels += pixels;
            held.insert(picture);
        }
        m_probing = true;
        const QSize drawn = resourceSize(resource(QTextDocument::ImageResource, named.url));
        m_probing = false;
        if (drawn == planned.size)
            continue; // decoded for an earlier state of this text
        toDecode.append(named.url);
        decodeAt[planned.source] = decodeAt.value(planned.source).expandedTo(planned.size);
    }

    QHash<QString, QImage> decoded;
    QHash<QString, PictureFile::Read> results;
    for (const QUrl &url : qAsConst(toDecode)) {
        Planned &planned = m_planned[url];
        if (!decoded.contains(planned.source)) {
            QImage picture;
            results.insert(planned.source, PictureCache::readNamed(planned.read, picture,
                                                                   {decodeAt.value(planned.source)},
                                                                   "head text"));
            decoded.insert(planned.source, picture);
        }
        const QImage picture = decoded.value(planned.source);
        // Refused only when decoded (the scans of a JPEG, what a PNG's data
        // inflates to, a file swapped for a FIFO since its header was read).
        const PictureFile::Read result = results.value(planned.source);
        if (isRefused(result, planned.source)) {
            planned.refused = true;
            planned.reason = result;
        }
        if (picture.isNull())
            addResource(QTextDocument::ImageResource, url, nothingToDraw());
        else if (picture.size() == planned.size)
            addResource(QTextDocument::ImageResource, url, asResource(picture));
        else
            addResource(QTextDocument::ImageResource, url,
                        asResource(picture.scaled(planned.size, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation)));
    }
}

// A picture no place of the text shows as an image (a table's or a cell's
// background): at its own size, or at the room's width when wider, each
// file once while the text is read.
QVariant PictureCheckedDocument::wholePicture(const QUrl &name)
{
    const QUrl read = PictureCopies::nameToRead(name);
    const QString source = PictureFile::namedSource(read);
    QVariant picture = m_wholes.value(source);
    if (!picture.isValid()) {
        QImage whole;
        QSize own;
        if (PictureCache::headerNamed(read, &own, "head text") == PictureFile::Read::Ok)
            PictureCache::readNamed(read, whole, {shownSize(own, m_room)}, "head text");
        const qint64 pixels = qint64(whole.width()) * whole.height();
        if (whole.isNull() || m_wholePixels + pixels > maxHeldPixels) {
            picture = nothingToDraw();
        } else {
            m_wholePixels += pixels;
            picture = asResource(whole);
        }
        if (!source.isEmpty())
            m_wholes.insert(source, picture);
    }
    addResource(QTextDocument::ImageResource, name, picture);
    return picture;
}

int PictureCheckedDocument::leaveOutLargePictures()
{
    QVector<LeftOut> leftOut;
    return takeOutRefused(&leftOut);
}

QVector<PictureCheckedDocument::LeftOut> PictureCheckedDocument::leaveOutRefusedPictures()
{
    QVector<LeftOut> leftOut;
    takeOutRefused(&leftOut);
    return leftOut;
}

int PictureCheckedDocument::takeOutRefused(QVector<LeftOut> *leftOut)
{
    if (!m_isPlanned)
        planPictures();
    struct Span {
        int position, length;
    };
    QVector<Span> refused;
    QSet<QUrl> told;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QUrl url = pictureUrl(*this, name);
            const Planned planned = m_planned.value(url);
            if (!planned.refused)
                continue;
            refused.append({fragment.position(), fragment.length()});
            if (!told.contains(url)) {
                told.insert(url);
                leftOut->append({name, planned.reason, planned.together});
            }
        }
    }
    // From the end, so the positions still ahead stay valid.
    for (int i = refused.size() - 1; i >= 0; --i) {
        QTextCursor cursor(this);
        cursor.setPosition(refused.at(i).position);
        cursor.setPosition(refused.at(i).position + refused.at(i).length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return refused.size();
}
