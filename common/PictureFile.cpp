#include "common/PictureFile.h"

#include <QBuffer>
#include <QImageReader>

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

} // namespace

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
