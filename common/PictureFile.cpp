#include "common/PictureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include <memory>

namespace PictureFile {

namespace {

Read sizeCheck(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return Read::NotAnImage;
    if (qint64(size.width()) * size.height() > maxPixels)
        return Read::TooLarge;
    return Read::Ok;
}

// The bytes of a data: URL ("data:[type][;base64],payload"); false when
// the text is not one.
bool dataUrlBytes(const QUrl &url, QByteArray &bytes)
{
    const QString text = url.path(QUrl::FullyEncoded); // all after "data:"
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString head = text.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1).toLatin1());
    bytes = head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                ? QByteArray::fromBase64(payload)
                : payload;
    return true;
}

// Where a text document finds a named picture; null when it does not fetch
// such names. The reader owns the buffer of a data: URL.
struct NamedReader {
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QImageReader> reader;
};

NamedReader openNamed(const QUrl &name)
{
    NamedReader named;
    const QString scheme = name.scheme().toLower();
    QString path;
    if (scheme == QLatin1String("data")) {
        QByteArray bytes;
        if (!dataUrlBytes(name, bytes))
            return named;
        named.buffer = std::make_unique<QBuffer>();
        named.buffer->setData(bytes);
        named.reader = std::make_unique<QImageReader>(named.buffer.get());
        return named;
    }
    if (scheme == QLatin1String("file"))
        path = name.toLocalFile();
    else if (scheme == QLatin1String("qrc"))
        path = QLatin1Char(':') + name.path();
    else if (scheme.isEmpty())
        path = name.path();
    if (path.isEmpty())
        return named;
    named.reader = std::make_unique<QImageReader>(path);
    named.reader->setDecideFormatFromContent(true);
    return named;
}

} // namespace

Read checkNamed(const QUrl &name)
{
    const NamedReader named = openNamed(name);
    return named.reader ? sizeCheck(*named.reader) : Read::NotAnImage;
}

Read readNamed(const QUrl &name, QImage &picture)
{
    picture = QImage();
    const NamedReader named = openNamed(name);
    return named.reader ? read(*named.reader, picture) : Read::NotAnImage;
}

Read read(QImageReader &reader, QImage &picture)
{
    picture = QImage();
    const Read checked = sizeCheck(reader);
    if (checked != Read::Ok)
        return checked;
    if (!reader.read(&picture)) {
        picture = QImage();
        return Read::NotAnImage;
    }
    return Read::Ok;
}

QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

} // namespace PictureFile
