#include "common/PictureStructure.h"

#include <QIODevice>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

namespace PictureStructure {

using PictureFile::Read;

namespace {

// The file read forward in blocks: a PNG's chunks are found only by
// reading past each, and a picture file may be tens of megabytes.
class Bytes {
public:
    explicit Bytes(QIODevice &device) : m_device(device) {}

    QByteArray read(qint64 count)
    {
        QByteArray bytes = m_buffer.mid(m_at, int(qMin<qint64>(count, m_buffer.size() - m_at)));
        m_at += bytes.size();
        if (bytes.size() < count)
            bytes += m_device.read(count - bytes.size());
        return bytes;
    }
    bool skip(qint64 count)
    {
        const qint64 buffered = m_buffer.size() - m_at;
        if (count <= buffered) {
            m_at += int(count);
            return true;
        }
        const qint64 target = m_device.pos() + (count - buffered);
        m_buffer.clear();
        m_at = 0;
        return target <= m_device.size() && m_device.seek(target);
    }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    int m_at = 0;
};

// The size a zlib stream inflates to, counted no further than just past
// limit; a damaged stream counts what it gave (the decoder stops there too).
qint64 inflatedSize(const QByteArray &stream, qint64 limit)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return limit + 1;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    Bytef out[16384];
    qint64 total = 0;
    int status = Z_OK;
    while (status == Z_OK && total <= limit) {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        total += qint64(sizeof out - z.avail_out);
    }
    inflateEnd(&z);
    return total;
}

// Where the compressed part of a chunk begins (after its keyword and the
// fields that follow it), or -1 when the chunk holds none.
int compressedStart(const QByteArray &type, const QByteArray &data)
{
    const int keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0)
        return -1;
    if (type == "zTXt" || type == "iCCP")
        return keywordEnd + 2; // the method byte follows
    if (type != "iTXt" || data.size() < keywordEnd + 3 || data.at(keywordEnd + 1) == 0)
        return -1;
    const int languageEnd = data.indexOf('\0', keywordEnd + 3);
    const int translatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
    return translatedEnd < 0 ? -1 : translatedEnd + 1;
}

// What a chunk the reader keeps costs: its bytes, a compressed part
// counted as inflated.
qint64 keptSize(const QByteArray &type, const QByteArray &data, qint64 limit)
{
    const int start = compressedStart(type, data);
    if (start < 0 || start > data.size())
        return data.size();
    return start + inflatedSize(data.mid(start), limit - start);
}

// Qt decodes 16 bits a channel whole, as 8 bytes a pixel, without the
// scaling while reading that it gives 8-bit pictures, and the station then
// keeps 8 bits a channel: such a pixel costs about eight times the time and
// the memory of an 8-bit one.
constexpr quint64 DeepPixelWeight = 8;

// The header's pixel count against the limit; both sides are below 2^32, so
// their product fits an unsigned 64-bit number.
Read headerCost(const QByteArray &header)
{
    const quint64 pixels = quint64(qFromBigEndian<quint32>(header.constData()))
                           * qFromBigEndian<quint32>(header.constData() + 4);
    if (pixels > quint64(PictureFile::maxPixels))
        return Read::TooLarge;
    if (header.at(8) == 16 && pixels * DeepPixelWeight > quint64(PictureFile::maxPixels))
        return Read::TooCostly;
    return Read::Ok;
}

Read checkPng(QIODevice &device)
{
    static const QSet<QByteArray> kept = {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf"};
    Bytes bytes(device);
    if (!bytes.skip(8)) // the signature
        return Read::Ok;
    int chunks = 0;
    int keptChunks = 0;
    qint64 keptBytes = 0;
    for (;;) {
        const QByteArray head = bytes.read(8);
        if (head.size() < 8)
            return Read::Ok; // cut short: the decoder refuses it
        if (++chunks > maxChunks)
            return Read::TooCostly;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (type == "IEND")
            return Read::Ok;
        if (chunks == 1 && type == "IHDR" && length == 13) {
            const QByteArray header = bytes.read(13);
            if (header.size() < 13)
                return Read::Ok;
            const Read cost = headerCost(header);
            if (cost != Read::Ok)
                return cost;
            if (!bytes.skip(4))
                return Read::Ok;
            continue;
        }
        if (kept.contains(type)) {
            if (++keptChunks > maxReadChunks || length > maxReadChunkBytes - keptBytes)
                return Read::TooCostly;
            const QByteArray data = bytes.read(length);
            keptBytes += keptSize(type, data, maxReadChunkBytes - keptBytes);
            if (keptBytes > maxReadChunkBytes)
                return Read::TooCostly;
            if (data.size() < qint64(length) || !bytes.skip(4))
                return Read::Ok;
            continue;
        }
        if (!bytes.skip(qint64(length) + 4))
            return Read::Ok;
    }
}

} // namespace

Read check(QIODevice &device, const QByteArray &format)
{
    if (device.isSequential())
        return Read::TooCostly;
    if (format != "png")
        return Read::Ok;
    const qint64 start = device.pos();
    const Read result = checkPng(device);
    device.seek(start);
    return result;
}

} // namespace PictureStructure
