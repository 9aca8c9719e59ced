#include "common/PictureFile.h"

#include "common/PictureStructure.h"
#include "common/RegularFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace PictureFile {

namespace {

// A regular file, opened without waiting and kept only when it is one (see
// RegularFile); a link is followed, as a chooser's file may be one.
// Resources live in the program and are opened as they are.
std::unique_ptr<QIODevice> openRegular(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    if (path.startsWith(QLatin1Char(':'))) {
        auto resource = std::make_unique<QFile>(path);
        if (!resource->open(QIODevice::ReadOnly))
            return nullptr;
        return resource;
    }
    RegularFile::Look look;
    const int fd = RegularFile::open(QFile::encodeName(path).constData(), RegularFile::Links::Follow, &look);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// The formats the file dialogs offer, told from their first bytes.
QByteArray offeredFormat(QIODevice &device)
{
    const QByteArray head = device.peek(12);
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return QByteArrayLiteral("png");
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return QByteArray();
}

// Pictures in a format the dialogs do not offer, told from their first
// bytes whether or not this Qt has a reader for them, so that they are
// refused alike on every installation.
bool isOtherPicture(const QByteArray &head)
{
    static const struct {
        int at;
        QByteArray bytes;
    } signatures[] = {
        {0, QByteArray("II*\0", 4)}, {0, QByteArray("MM\0*", 4)}, // TIFF
        {0, QByteArray("II+\0", 4)}, {0, QByteArray("MM\0+", 4)}, // BigTIFF
        {8, QByteArrayLiteral("WEBP")},                           // after "RIFF" and a length
        {0, QByteArrayLiteral("GIF8")},
    };
    for (const auto &signature : signatures) {
        if (head.mid(signature.at, signature.bytes.size()) == signature.bytes
            && (signature.at != 8 || head.startsWith("RIFF")))
            return true;
    }
    return false;
}

// The size to decode at: the size drawn, never above the picture's own
// (a picture turned by its file is stored the other way round).
QSize decodeSize(const QImageReader &reader, QSize own, const Decode &decode)
{
    if (!decode.scaledTo.isValid())
        return QSize();
    QSize to = decode.scaledTo.expandedTo(QSize(1, 1));
    if (decode.autoTransform && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        to.transpose();
    to = to.boundedTo(own);
    return to == own ? QSize() : to;
}

// The 8-bit format a picture Qt decodes at 16 bits a channel is kept in;
// Format_Invalid for the others.
QImage::Format eightBitFormat(QImage::Format decoded)
{
    switch (decoded) {
    case QImage::Format_RGBX64:
        return QImage::Format_RGB32;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return QImage::Format_ARGB32;
    case QImage::Format_Grayscale16:
        return QImage::Format_Grayscale8;
    default:
        return QImage::Format_Invalid;
    }
}

// Reads the header of an offered format, and the pixels when picture is
// given. Nothing but the header is read of a picture that is refused.
Read readFrom(QIODevice *device, QSize *size, QImage *picture, const Decode &decode)
{
    if (picture)
        *picture = QImage();
    if (!device)
        return Read::NotAnImage;
    const QByteArray format = offeredFormat(*device);
    if (format.isEmpty()) {
        // Another format (SVG, GIF, TIFF, WebP, …) is refused as an
        // over-limit picture is; a reader Qt has for it is asked only
        // whether the header is its own.
        const bool picture = isOtherPicture(device->peek(12))
                             || !QImageReader::imageFormat(device).isEmpty();
        return picture ? Read::TooLarge : Read::NotAnImage;
    }
    // Before Qt's reader sees it: its header read already inflates texts.
    if (!PictureStructure::withinBounds(*device, format))
        return Read::TooLarge;
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize own = reader.size();
    if (!reader.canRead() || !own.isValid() || own.isEmpty())
        return Read::NotAnImage;
    if (qint64(own.width()) * own.height() > maxPixels)
        return Read::TooLarge;
    if (size)
        *size = own;
    if (!picture)
        return Read::Ok;
    reader.setAutoTransform(decode.autoTransform);
    const QSize to = decodeSize(reader, own, decode);
    const QImage::Format eightBits = eightBitFormat(reader.imageFormat());
    // Qt scales a picture of 16 bits a channel at that depth, in a second
    // whole copy: it is scaled here once it is 8 bits a channel.
    if (to.isValid() && eightBits == QImage::Format_Invalid)
        reader.setScaledSize(to);
    if (!reader.read(picture)) {
        *picture = QImage();
        return Read::NotAnImage;
    }
    if (eightBits != QImage::Format_Invalid) {
        *picture = picture->convertToFormat(eightBits);
        if (to.isValid())
            *picture = picture->scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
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

bool isData(const QUrl &name)
{
    return name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
}

// The path of a named file or resource; empty for names that are no file.
QString namedPath(const QUrl &name)
{
    const QString scheme = name.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return name.toLocalFile();
    if (scheme == QLatin1String("qrc"))
        return QLatin1Char(':') + name.path();
    if (scheme.isEmpty())
        return name.path();
    return QString();
}

Read readNamedFrom(const QUrl &name, QSize *size, QImage *picture, const Decode &decode)
{
    if (isData(name)) {
        QByteArray bytes;
        if (!dataUrlBytes(name, bytes)) {
            if (picture)
                *picture = QImage();
            return Read::NotAnImage;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return readFrom(&buffer, size, picture, decode);
    }
    return readFrom(openRegular(namedPath(name)).get(), size, picture, decode);
}

} // namespace

Read header(const QString &file, QSize *size)
{
    return readFrom(openRegular(file).get(), size, nullptr, Decode());
}

Read read(const QString &file, QImage &picture, const Decode &decode)
{
    return readFrom(openRegular(file).get(), nullptr, &picture, decode);
}

Read readBytes(const QByteArray &bytes, QImage &picture, const Decode &decode)
{
    QByteArray held = bytes;
    QBuffer buffer(&held);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(&buffer, nullptr, &picture, decode);
}

Read headerNamed(const QUrl &name, QSize *size)
{
    return readNamedFrom(name, size, nullptr, Decode());
}

Read readNamed(const QUrl &name, QImage &picture, const Decode &decode)
{
    return readNamedFrom(name, nullptr, &picture, decode);
}

QString namedSource(const QUrl &name)
{
    if (isData(name)) {
        QByteArray bytes;
        if (!dataUrlBytes(name, bytes))
            return QString();
        return QLatin1String("data:")
               + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    }
    const QString path = namedPath(name);
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')))
        return path;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString identity(const QString &file)
{
    if (file.isEmpty() || file.startsWith(QLatin1Char(':')))
        return file;
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return QString();
    return QStringLiteral("%1\n%2 %3.%4 %5.%6 %7 %8")
        .arg(file)
        .arg(qint64(status.st_size))
        .arg(qint64(status.st_mtim.tv_sec))
        .arg(qint64(status.st_mtim.tv_nsec))
        .arg(qint64(status.st_ctim.tv_sec))
        .arg(qint64(status.st_ctim.tv_nsec))
        .arg(quint64(status.st_ino))
        .arg(quint64(status.st_dev));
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
