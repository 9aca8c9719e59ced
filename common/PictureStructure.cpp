#include "common/PictureStructure.h"

#include <QIODevice>
#include <QSet>
#include <QVector>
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
    qint64 position() const { return m_device.pos() - (m_buffer.size() - m_at); }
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

// Where one IDAT chunk's data lies in the file.
struct ImageData {
    qint64 at;
    qint64 length;
};

// Inflates the image data as the decoder would, counting what it gives and
// keeping none of it: more than the rows take is refused before the decoder
// inflates it all (after the rows, libpng inflates whatever the stream
// still holds). A damaged stream is the decoder's to refuse.
Read inflatesWithinRows(QIODevice &device, const QVector<ImageData> &chunks, qint64 rowBytes)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Read::TooCostly;
    QByteArray in(1 << 16, Qt::Uninitialized);
    QByteArray out(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    Read result = Read::Ok;
    int status = Z_OK;
    for (const ImageData &chunk : chunks) {
        if (status != Z_OK || !device.seek(chunk.at))
            break;
        for (qint64 left = chunk.length; left > 0 && status == Z_OK;) {
            const qint64 got = device.read(in.data(), qMin<qint64>(left, in.size()));
            if (got <= 0) {
                status = Z_STREAM_ERROR;
                break;
            }
            left -= got;
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(got);
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                total += qint64(out.size()) - z.avail_out;
                if (total > rowBytes) {
                    result = Read::TooCostly;
                    status = Z_STREAM_END;
                }
            } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
            if (status == Z_BUF_ERROR)
                status = Z_OK; // wants the next piece
        }
    }
    inflateEnd(&z);
    return result;
}

Read checkPng(QIODevice &device, Scope scope)
{
    static const QSet<QByteArray> kept = {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf"};
    Bytes bytes(device);
    if (!bytes.skip(8)) // the signature
        return Read::Ok;
    int chunks = 0;
    int keptChunks = 0;
    qint64 keptBytes = 0;
    qint64 rowBytes = -1; // known once the header is read
    qint64 imageBytes = 0;
    QVector<ImageData> imageData;
    for (;;) {
        const QByteArray head = bytes.read(8);
        if (head.size() < 8)
            break; // cut short: the decoder refuses it
        if (++chunks > maxChunks)
            return Read::TooCostly;
        if (head.mid(4) == "IEND")
            break;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (chunks == 1 && type == "IHDR" && length == 13) {
            const QByteArray header = bytes.read(13);
            if (header.size() < 13)
                return Read::Ok;
            const Read cost = headerCost(header);
            if (cost != Read::Ok)
                return cost;
            rowBytes = pngRowBytes(qFromBigEndian<quint32>(header.constData()),
                                   qFromBigEndian<quint32>(header.constData() + 4), header.at(8),
                                   header.at(9), header.at(12) != 0);
            if (rowBytes < 0)
                return Read::NotAnImage;
            if (!bytes.skip(4))
                return Read::Ok;
            continue;
        }
        if (type == "IDAT") {
            // Image data before a header the check could read is no PNG.
            if (rowBytes < 0)
                return Read::NotAnImage;
            imageBytes += length;
            if (imageBytes > maxImageData(rowBytes))
                return Read::TooCostly;
            imageData.append({bytes.position(), qint64(length)});
        }
        if (kept.contains(type)) {
            if (++keptChunks > maxReadChunks || length > maxReadChunkBytes - keptBytes)
                return Read::TooCostly;
            const QByteArray data = bytes.read(length);
            keptBytes += keptSize(type, data, maxReadChunkBytes - keptBytes);
            if (keptBytes > maxReadChunkBytes)
                return Read::TooCostly;
            if (data.size() < qint64(length) || !bytes.skip(4))
                break;
            continue;
        }
        if (!bytes.skip(qint64(length) + 4))
            break;
    }
    if (scope == Scope::Decode && rowBytes >= 0)
        return inflatesWithinRows(device, imageData, rowBytes);
    return Read::Ok;
}

} // namespace

qint64 pngRowBytes(quint32 width, quint32 height, int bitDepth, int colourType, bool interlaced)
{
    int channels = 0;
    switch (colourType) {
    case 0:
        channels = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
        break;
    case 3:
        channels = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        break;
    case 2:
    case 4:
    case 6:
        channels = bitDepth == 8 || bitDepth == 16 ? (colourType == 2 ? 3 : colourType == 4 ? 2 : 4) : 0;
        break;
    default:
        break;
    }
    if (channels == 0)
        return -1;
    const quint64 bitsPerPixel = quint64(channels) * quint64(bitDepth);
    const auto passBytes = [bitsPerPixel](quint64 columns, quint64 rows) -> qint64 {
        if (columns == 0 || rows == 0)
            return 0;
        return qint64(rows * (1 + (columns * bitsPerPixel + 7) / 8));
    };
    if (!interlaced)
        return passBytes(width, height);
    // Adam7: each pass's first column and row, and its steps.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 total = 0;
    for (const auto &pass : passes) {
        const quint64 columns = width > quint32(pass[0]) ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const quint64 rows = height > quint32(pass[1]) ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        total += passBytes(columns, rows);
    }
    return total;
}

qint64 maxImageData(qint64 rowBytes)
{
    return rowBytes + (rowBytes + 7) / 8 + 5 * (rowBytes / 65535 + 1) + 6;
}

Read check(QIODevice &device, const QByteArray &format, Scope scope)
{
    if (device.isSequential())
        return Read::TooCostly;
    if (format != "png")
        return Read::Ok;
    const qint64 start = device.pos();
    const Read result = checkPng(device, scope);
    device.seek(start);
    return result;
}

} // namespace PictureStructure
