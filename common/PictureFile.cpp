#include "common/PictureFile.h"

#include "common/PictureJpeg.h"
#include "common/PictureStructure.h"
#include "common/RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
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

// The size to decode at: the size drawn, never above the picture's own
// (a picture turned by its file is stored the other way round).
QSize decodeSize(QImageIOHandler::Transformations turn, QSize own, const Decode &decode)
{
    if (!decode.scaledTo.isValid())
        return QSize();
    QSize to = decode.scaledTo.expandedTo(QSize(1, 1));
    if (decode.autoTransform && (turn & QImageIOHandler::TransformationRotate90))
        to.transpose();
    to = to.boundedTo(own);
    return to == own ? QSize() : to;
}

Read withinPixelLimit(QSize own)
{
    if (!own.isValid() || own.isEmpty())
        return Read::NotAnImage;
    return qint64(own.width()) * own.height() > maxPixels ? Read::TooLarge : Read::Ok;
}

// A JPEG goes to libjpeg itself, which bounds its scans as it decodes them.
Read readJpeg(QIODevice &device, QSize *size, QImage *picture, const Decode &decode)
{
    PictureJpeg::Decoder jpeg(device);
    Read result = jpeg.readHeader();
    if (result == Read::Ok)
        result = withinPixelLimit(jpeg.size());
    if (result != Read::Ok)
        return result;
    if (size)
        *size = jpeg.size();
    if (!picture)
        return Read::Ok;
    const QSize to = decodeSize(jpeg.transformation(), jpeg.size(), decode);
    return jpeg.read(*picture, to, decode.autoTransform);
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
        return Read::NotAFile;
    const QByteArray format = offeredFormat(*device);
    if (format.isEmpty())
        return Read::NotAnImage;
    if (format == "jpeg")
        return readJpeg(*device, size, picture, decode);
    // Before Qt's reader sees it: its header read already inflates texts.
    const Read structure = PictureStructure::check(
        *device, format, picture ? PictureStructure::Scope::Decode : PictureStructure::Scope::Header);
    if (structure != Read::Ok)
        return structure;
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize own = reader.size();
    if (!reader.canRead())
        return Read::NotAnImage;
    const Read limit = withinPixelLimit(own);
    if (limit != Read::Ok)
        return limit;
    if (size)
        *size = own;
    if (!picture)
        return Read::Ok;
    reader.setAutoTransform(decode.autoTransform);
    const QSize to = decodeSize(reader.transformation(), own, decode);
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
    const QString path = namedPath(name);
    if (path.isEmpty()) {
        if (picture)
            *picture = QImage();
        return Read::NotAnImage;
    }
    return readFrom(openRegular(path).get(), size, picture, decode);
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

namespace {

QString identityOf(const QString &file, const struct stat &status)
{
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

} // namespace

QString identity(const QString &file)
{
    if (file.isEmpty() || file.startsWith(QLatin1Char(':')))
        return file;
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return QString();
    return identityOf(file, status);
}

OpenFile::OpenFile(const QString &file)
{
    open(file, file);
}

OpenFile::OpenFile(const QUrl &name)
{
    if (isData(name)) {
        if (!dataUrlBytes(name, m_bytes)) {
            m_unopened = Read::NotAnImage;
            return;
        }
        auto buffer = std::make_unique<QBuffer>(&m_bytes);
        buffer->open(QIODevice::ReadOnly);
        m_device = std::move(buffer);
        m_identity = namedSource(name);
        return;
    }
    const QString path = namedPath(name);
    if (path.isEmpty())
        m_unopened = Read::NotAnImage; // not fetched
    else
        open(path, namedSource(name));
}

// Every name of one file has one identity: shown is the name it goes by.
void OpenFile::open(const QString &file, const QString &shown)
{
    m_device = openRegular(file);
    if (!m_device)
        return;
    if (file.startsWith(QLatin1Char(':'))) {
        m_identity = file;
        return;
    }
    struct stat status {};
    if (::fstat(int(static_cast<QFile *>(m_device.get())->handle()), &status) != 0) {
        m_device.reset();
        return;
    }
    m_identity = identityOf(shown, status);
}

OpenFile::~OpenFile() = default;

Read OpenFile::header(QSize *size)
{
    if (!m_device)
        return m_unopened;
    m_device->seek(0);
    return readFrom(m_device.get(), size, nullptr, Decode());
}

Read OpenFile::read(QImage &picture, const Decode &decode)
{
    picture = QImage();
    if (!m_device)
        return m_unopened;
    m_device->seek(0);
    return readFrom(m_device.get(), nullptr, &picture, decode);
}

QString refusal(Read result)
{
    switch (result) {
    case Read::Ok:
        break;
    case Read::NotAnImage:
        return QCoreApplication::translate(
            "PictureFile", "所选文件不是本系统可以读取的图片（BMP、JPEG、PNG）。");
    case Read::TooCostly:
        return QCoreApplication::translate(
            "PictureFile", "所选图片解码代价过高（扫描、文字块或色深过多），请选择较简单的图片。");
    case Read::TooLarge:
        return QCoreApplication::translate("PictureFile",
                                           "所选图片过大（超过4096×4096像素），请选择较小的图片。");
    case Read::NotAFile:
        return QCoreApplication::translate(
            "PictureFile", "所选文件不存在或不是普通文件（文件夹、设备或管道）。");
    }
    return QString();
}

QString refusalOf(Read result, const QString &file)
{
    return refusal(result) + QLatin1Char('\n') + QDir::toNativeSeparators(file);
}

void logRefusal(Read result, const QString &file, const char *what)
{
    static const char *const reasons[] = {
        "", "not a picture the station reads (BMP, JPEG, PNG)", "too costly to decode",
        "larger than 4096x4096 pixels", "not a regular file"};
    if (result == Read::Ok)
        return;
    qWarning("%s picture %s not used: %s", what, qPrintable(QDir::toNativeSeparators(file)),
             reasons[int(result)]);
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
