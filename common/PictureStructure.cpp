#include "common/PictureStructure.h"

#include <QIODevice>
#include <QSet>
#include <QVector>
#include <QtEndian>

#include <zlib.h>

namespace PictureStructure {

namespace {

// The file read forward in blocks: JPEG's scans are found only by reading
// their data through, and a picture file may be tens of megabytes.
class Bytes {
public:
    explicit Bytes(QIODevice &device) : m_device(device) {}

    int next()
    {
        if (m_at == m_buffer.size()) {
            m_buffer = m_device.read(1 << 16);
            m_at = 0;
            if (m_buffer.isEmpty())
                return -1;
        }
        return uchar(m_buffer.at(m_at++));
    }
    QByteArray read(qint64 count)
    {
        QByteArray bytes = m_buffer.mid(m_at, int(qMin<qint64>(count, m_buffer.size() - m_at)));
        m_at += bytes.size();
        if (bytes.size() < count)
            bytes += m_device.read(count - bytes.size());
        return bytes;
    }
    int bigEndian16()
    {
        const int high = next();
        const int low = next();
        return high < 0 || low < 0 ? -1 : high << 8 | low;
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
constexpr qint64 DeepPixelWeight = 8;

bool pngWithinBounds(QIODevice &device)
{
    static const QSet<QByteArray> kept = {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf"};
    Bytes bytes(device);
    if (!bytes.skip(8)) // the signature
        return true;
    int chunks = 0;
    int keptChunks = 0;
    qint64 keptBytes = 0;
    for (;;) {
        const QByteArray head = bytes.read(8);
        if (head.size() < 8)
            return true; // cut short: the decoder refuses it
        if (++chunks > maxChunks)
            return false;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (type == "IEND")
            return true;
        if (chunks == 1 && type == "IHDR" && length == 13) {
            const QByteArray header = bytes.read(13);
            if (header.size() < 13)
                return true;
            const qint64 pixels = qint64(qFromBigEndian<quint32>(header.constData()))
                                  * qFromBigEndian<quint32>(header.constData() + 4);
            if (header.at(8) == 16 && pixels * DeepPixelWeight > PictureFile::maxPixels)
                return false;
            if (!bytes.skip(4))
                return true;
            continue;
        }
        if (kept.contains(type)) {
            if (++keptChunks > maxReadChunks || length > maxReadChunkBytes - keptBytes)
                return false;
            const QByteArray data = bytes.read(length);
            keptBytes += keptSize(type, data, maxReadChunkBytes - keptBytes);
            if (keptBytes > maxReadChunkBytes)
                return false;
            if (data.size() < qint64(length) || !bytes.skip(4))
                return true;
            continue;
        }
        if (!bytes.skip(qint64(length) + 4))
            return true;
    }
}

// The marker after a segment or the data of a scan: 0xFF, perhaps fill
// bytes, then its code; in a scan's data 0xFF 0x00 and the restart
// markers belong to the data. -1 at the end of the file.
int nextMarker(Bytes &bytes, bool inScan)
{
    for (;;) {
        int byte = bytes.next();
        if (byte < 0)
            return -1;
        if (byte != 0xFF) {
            if (inScan)
                continue;
            return -1; // no marker where one must be: the decoder refuses it
        }
        do
            byte = bytes.next();
        while (byte == 0xFF);
        if (byte < 0)
            return -1;
        if (inScan && (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)))
            continue;
        return byte;
    }
}

bool isFrame(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct Frame {
    qint64 pixels = 0;
    bool progressive = false;
    // What the decoder holds of every component when it keeps the whole
    // picture's coefficients (a progressive or multi-scan file): two bytes
    // a sample, components subsampled by their factors.
    qint64 coefficientBytes = 0;
};

Frame readFrame(int marker, const QByteArray &segment)
{
    Frame frame;
    if (segment.size() < 6)
        return frame;
    const int height = qFromBigEndian<quint16>(segment.constData() + 1);
    const int width = qFromBigEndian<quint16>(segment.constData() + 3);
    const int components = uchar(segment.at(5));
    frame.pixels = qint64(width) * height;
    frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    QVector<int> sampling;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < components && 6 + 3 * c + 2 < segment.size(); ++c) {
        const int factors = uchar(segment.at(6 + 3 * c + 1));
        sampling.append(factors);
        hMax = qMax(hMax, factors >> 4);
        vMax = qMax(vMax, factors & 15);
    }
    for (const int factors : qAsConst(sampling))
        frame.coefficientBytes += 2 * frame.pixels * qMax(1, factors >> 4) * qMax(1, factors & 15)
                                  / (hMax * vMax);
    return frame;
}

bool jpegWithinBounds(QIODevice &device)
{
    Bytes bytes(device);
    if (!bytes.skip(2)) // SOI
        return true;
    Frame frame;
    int scans = 0;
    int marker = nextMarker(bytes, false);
    while (marker >= 0 && marker != 0xD9) {
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            marker = nextMarker(bytes, false);
            continue;
        }
        const int length = bytes.bigEndian16();
        if (length < 2)
            break;
        if (isFrame(marker) && frame.pixels == 0) {
            frame = readFrame(marker, bytes.read(length - 2));
        } else if (!bytes.skip(length - 2)) {
            break;
        }
        if (marker == 0xDA) {
            ++scans;
            const qint64 allowed =
                qBound<qint64>(1, maxScanPixels / qMax<qint64>(1, frame.pixels), maxScans);
            if (scans > allowed)
                return false;
            if ((frame.progressive || scans > 1) && frame.coefficientBytes > maxDecodeBytes)
                return false;
            marker = nextMarker(bytes, true);
            continue;
        }
        marker = nextMarker(bytes, false);
    }
    return true;
}

} // namespace

bool withinBounds(QIODevice &device, const QByteArray &format)
{
    if (device.isSequential())
        return false;
    const qint64 start = device.pos();
    bool within = true;
    if (format == "png")
        within = pngWithinBounds(device);
    else if (format == "jpeg")
        within = jpegWithinBounds(device);
    device.seek(start);
    return within;
}

} // namespace PictureStructure
