#pragma once

// A small PNG file whose header declares a picture of any size: what a
// picture chosen from outside can claim. Its pixel data is a short run of
// zeros, so nothing but the header is sound; a reader that trusts the
// header and decodes allocates the whole declared picture.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace HugePicture {

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

// One-bit greyscale, width x height pixels as declared.
inline bool write(const QString &path, quint32 width, quint32 height)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    // qCompress gives a zlib stream after four bytes of its own length.
    const QByteArray pixels = qCompress(QByteArray(4096, '\0')).mid(4);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
               + chunk("IDAT", pixels) + chunk("IEND", QByteArray()));
    return file.error() == QFile::NoError;
}

} // namespace HugePicture
