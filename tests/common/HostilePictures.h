#pragma once

// Files a hostile or careless user can name where the station reads a
// picture: a FIFO, an SVG that names another picture, a format the file
// dialogs do not offer, pictures that cost far more to decode than their
// pixels say; and pictures of a colour and size to look for.

#include "common/HugePicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QUrl>
#include <QVector>

#include <fcntl.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace HostilePictures {

// A real picture of one colour; one-bit pictures stay small in memory too,
// so a test can afford one over the limit that a plain reader would decode.
inline bool writeSolid(const QString &path, int width, int height, QRgb colour,
                       const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

inline bool writeMono(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    return image.save(path, "PNG");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// An SVG of 100 x 100 that draws the picture it names over its whole area:
// a plain reader loads that picture at its full size.
inline QByteArray svgNaming(const QString &href)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
                          "height=\"100\"><image x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
                          "xlink:href=\"%1\"/></svg>")
        .arg(href.toHtmlEscaped())
        .toUtf8();
}

// A GIF of one white pixel: a format Qt reads that the file dialogs do not offer.
inline QByteArray gifPixel()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                      "\x02\x02\x44\x01\x00;",
                      43);
}

// A TIFF and a lossless WebP of one white pixel: formats Qt reads only with
// plugins this station does not need, which the file dialogs do not offer.
inline QByteArray tiffPixel()
{
    return QByteArray("II*\x00\x08\x00\x00\x00\x0a\x00\x00\x01\x04\x00\x01\x00\x00\x00\x01\x00\x00"
                      "\x00\x01\x01\x04\x00\x01\x00\x00\x00\x01\x00\x00\x00\x02\x01\x03\x00\x03\x00"
                      "\x00\x00\x86\x00\x00\x00\x03\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06"
                      "\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00\x11\x01\x04\x00\x01\x00\x00\x00"
                      "\x8c\x00\x00\x00\x15\x01\x03\x00\x01\x00\x00\x00\x03\x00\x00\x00\x16\x01\x04"
                      "\x00\x01\x00\x00\x00\x01\x00\x00\x00\x17\x01\x04\x00\x01\x00\x00\x00\x03\x00"
                      "\x00\x00\x1c\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x08"
                      "\x00\x08\x00\x08\x00\xff\xff\xff",
                      143);
}

inline QByteArray webpPixel()
{
    return QByteArray("RIFF\x1e\x00\x00\x00WEBPVP8L\x11\x00\x00\x00\x2f\x00\x00\x00\x00\x07\xd0\xff"
                      "\xfe\xf7\xbf\xff\x81\x88\xe8\x7f\x00\x00",
                      38);
}

// A PNG of width x height pixels of one grey in the bit depth and colour
// type given, with chunks before and after its image data.
inline QByteArray png(quint32 width, quint32 height, int bitDepth, int colourType,
                      const QByteArray &before = QByteArray(), const QByteArray &after = QByteArray())
{
    static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    QByteArray header = HugePicture::bigEndian(width) + HugePicture::bigEndian(height);
    header.append(char(bitDepth)).append(char(colourType)).append(3, '\0');
    const int rowBytes = int((quint64(width) * channels[colourType] * bitDepth + 7) / 8);
    // Every row is its filter byte (none) and the grey. Made whole at once:
    // grown a row at a time, the bytes already there are copied again at
    // each row, gigabytes for a picture of 4096 rows.
    const int rowSize = rowBytes + 1;
    QByteArray rows(int(height) * rowSize, '\x80');
    for (quint32 y = 0; y < height; ++y)
        rows[int(y) * rowSize] = '\0';
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + HugePicture::chunk("IHDR", header) + before
           + HugePicture::chunk("IDAT", qCompress(rows, 9).mid(4)) + after
           + HugePicture::chunk("IEND", QByteArray());
}

// A PNG whose image data is the zlib stream given, in one IDAT chunk.
inline QByteArray pngOfData(quint32 width, quint32 height, int bitDepth, int colourType,
                            const QByteArray &stream, bool interlaced = false)
{
    QByteArray header = HugePicture::bigEndian(width) + HugePicture::bigEndian(height);
    header.append(char(bitDepth)).append(char(colourType)).append(2, '\0').append(char(interlaced));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + HugePicture::chunk("IHDR", header)
           + HugePicture::chunk("IDAT", stream) + HugePicture::chunk("IEND", QByteArray());
}

// A zlib stream holding bytes as stored blocks, then emptyBlocks empty
// stored blocks: 16 + 5 x emptyBlocks bytes more than what it holds (up to
// 65,535 bytes).
inline QByteArray storedStream(const QByteArray &bytes, int emptyBlocks = 0)
{
    const auto block = [](bool last, const QByteArray &data) -> QByteArray {
        QByteArray b(1, char(last ? 1 : 0));
        const quint16 length = quint16(data.size());
        b.append(char(length & 0xFF)).append(char(length >> 8));
        b.append(char(~length & 0xFF)).append(char((~length >> 8) & 0xFF));
        return b + data;
    };
    QByteArray stream("\x78\x01", 2);
    stream += block(false, bytes);
    for (int i = 0; i < emptyBlocks; ++i)
        stream += block(false, QByteArray());
    stream += block(true, QByteArray());
    return stream + HugePicture::bigEndian(quint32(adler32(1, reinterpret_cast<const Bytef *>(bytes.constData()),
                                                            uInt(bytes.size()))));
}

// A zlib stream that inflates to mebibytes MiB of zeros, made without
// deflating them all: one MiB deflated and flushed whole is the same bytes
// each time, and the checksum of zeros is combined.
inline QByteArray zerosStream(int mebibytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray piece(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef *>(piece.data());
    z.avail_out = uInt(piece.size());
    deflate(&z, Z_FULL_FLUSH);
    piece.resize(piece.size() - int(z.avail_out));
    deflateEnd(&z);
    const uLong once = adler32(1, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong sum = 1;
    for (int i = 0; i < mebibytes; ++i)
        sum = adler32_combine(sum, once, zeros.size());
    return QByteArray("\x78\xDA", 2) + piece.repeated(mebibytes) + QByteArray("\x03\x00", 2)
           + HugePicture::bigEndian(quint32(sum));
}

// A text chunk: tEXt as it stands, zTXt and iTXt with the text compressed.
inline QByteArray textChunk(const char *type, const QByteArray &text)
{
    const QByteArray keyword("Comment\0", 8);
    if (qstrcmp(type, "tEXt") == 0)
        return HugePicture::chunk(type, keyword + text);
    const QByteArray compressed = qCompress(text, 9).mid(4);
    if (qstrcmp(type, "zTXt") == 0)
        return HugePicture::chunk(type, keyword + '\0' + compressed);
    // iTXt: compressed, method 0, no language, no translated keyword.
    return HugePicture::chunk(type, keyword + QByteArray("\x01\x00\x00\x00", 4) + compressed);
}

// A progressive JPEG of the picture, its last scan repeated until the file
// holds scans scans in all: the decoder runs each over the whole picture.
inline QByteArray progressiveJpeg(const QImage &picture, int scans = 0)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    if (!writer.write(picture))
        return QByteArray();
    // The segments: each after a marker with a length, a scan's data up to
    // the next marker that is not part of it.
    QVector<int> scanStarts;
    int at = 2;
    int lastGroup = -1; // where the last scan's tables begin
    while (at + 4 <= bytes.size() && uchar(bytes.at(at)) == 0xFF) {
        const int marker = uchar(bytes.at(at + 1));
        if (marker == 0xD9)
            break;
        if (marker == 0xC4 && lastGroup < 0)
            lastGroup = at;
        if (marker == 0xDA && lastGroup < 0)
            lastGroup = at;
        int end = at + 2 + (uchar(bytes.at(at + 2)) << 8 | uchar(bytes.at(at + 3)));
        if (marker == 0xDA) {
            scanStarts.append(lastGroup);
            while (end + 1 < bytes.size()
                   && !(uchar(bytes.at(end)) == 0xFF && bytes.at(end + 1) != 0
                        && (uchar(bytes.at(end + 1)) < 0xD0 || uchar(bytes.at(end + 1)) > 0xD7)))
                ++end;
            lastGroup = -1;
        } else if (marker != 0xC4) {
            lastGroup = -1;
        }
        at = end;
    }
    if (scans <= scanStarts.size())
        return bytes;
    const QByteArray last = bytes.mid(scanStarts.last(), at - scanStarts.last());
    return bytes.left(at) + last.repeated(scans - scanStarts.size()) + bytes.mid(at);
}

// The scans of a JPEG.
inline int jpegScans(const QByteArray &bytes)
{
    return bytes.count(QByteArray("\xFF\xDA", 2));
}

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs work that must not wait on the FIFO. Should it still run after the
// time, a writer opens and closes the FIFO until it ends (each close ends
// a reader's wait), and false tells the test it waited.
template <typename Work>
bool endsWithoutWaitingOn(const QString &fifo, Work work, int milliseconds = 5000)
{
    auto running = std::async(std::launch::async, work);
    if (running.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready) {
        running.get();
        return true;
    }
    // Every open of the FIFO waits again.
    do {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    } while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    running.get();
    return false;
}

// Whether the work opened the FIFO for reading, whatever process opened it
// (a check the work starts included): a writer's open without waiting
// succeeds only while a reader holds it, and lets that reader go on. No
// wall-clock bound: the work is waited for as long as it takes.
template <typename Work>
bool opensWhileWorking(const QString &fifo, Work work)
{
    auto running = std::async(std::launch::async, work);
    bool opened = false;
    do {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            opened = true;
            ::close(fd);
        }
    } while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    running.get();
    return opened;
}

// For work that must run in the GUI thread (widgets): a watcher that, after
// the time, ends every wait on the FIFO until finish(); finish() tells
// whether it had to.
class FifoWatch {
public:
    explicit FifoWatch(const QString &fifo, int milliseconds = 5000)
        : path(QFile::encodeName(fifo)), watcher([this, milliseconds] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
              while (!finished && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              while (!finished) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      waited = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~FifoWatch() { finish(); }
    bool finish()
    {
        finished = true;
        if (watcher.joinable())
            watcher.join();
        return !waited;
    }

private:
    QByteArray path;
    std::atomic<bool> finished{false};
    std::atomic<bool> waited{false};
    std::thread watcher;
};

} // namespace HostilePictures
