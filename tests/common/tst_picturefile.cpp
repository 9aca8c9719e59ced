#include "common/PictureFile.h"
#include "common/PictureStructure.h"

#include "common/HostilePictures.h"
#include "common/HugePicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int kEdge = 4096;

// A real picture of kEdge x kEdge pixels in the format, small on the disk.
QByteArray edgePicture(const char *format)
{
    QImage picture(kEdge, kEdge, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 255, 255)});
    picture.fill(0);
    if (qstrcmp(format, "JPEG") == 0)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Puts a number of size bytes at a place in a header.
void put(QByteArray &bytes, int at, quint32 value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * (bigEndian ? size - 1 - i : i)));
}

// The same bytes with the size their header declares changed: what a file
// from outside can claim. Only the header is read, so the pixel data that
// no longer fits is never looked at.
QByteArray withDeclaredSize(QByteArray bytes, const char *format, quint32 width, quint32 height)
{
    if (qstrcmp(format, "PNG") == 0) {
        // IHDR: width and height after the signature, the chunk's length and type.
        put(bytes, 16, width, 4, true);
        put(bytes, 20, height, 4, true);
        put(bytes, 29, HugePicture::crc32(bytes.mid(12, 17)), 4, true);
    } else if (qstrcmp(format, "JPEG") == 0) {
        // The frame header (baseline or progressive): marker, length,
        // precision, height, width.
        int frame = bytes.indexOf("\xFF\xC0");
        if (frame < 0)
            frame = bytes.indexOf("\xFF\xC2");
        put(bytes, frame + 5, height, 2, true);
        put(bytes, frame + 7, width, 2, true);
    } else {
        // BMP's information header: width and height after the 14-byte file header.
        put(bytes, 18, width, 4, false);
        put(bytes, 22, height, 4, false);
    }
    return bytes;
}

// A progressive JPEG whose frame declares width x height pixels, with
// every colour component at full resolution (4:4:4) when full is set.
QByteArray progressiveDeclared(int width, int height, int scans, bool colour, bool full = false)
{
    QImage picture(64, 64, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    picture.fill(qRgb(40, 120, 200));
    QByteArray bytes = withDeclaredSize(HostilePictures::progressiveJpeg(picture, scans), "JPEG",
                                        width, height);
    const int frame = bytes.indexOf("\xFF\xC2");
    const int components = uchar(bytes.at(frame + 9));
    for (int c = 0; full && c < components; ++c)
        bytes[frame + 11 + 3 * c] = char(0x11);
    return bytes;
}

// A PNG of chunks chunks in all: its header, image data and end, and empty
// private chunks that the reader skips one by one.
QByteArray pngOfChunks(int chunks)
{
    return HostilePictures::png(1, 1, 8, 2, HugePicture::chunk("prVt", QByteArray()).repeated(chunks - 3));
}

// The same bytes with one 0x00 before the first scan, where a marker must
// be: the decoder warns and reads every scan after it.
QByteArray withStrayByte(QByteArray bytes)
{
    return bytes.insert(bytes.indexOf("\xFF\xDA"), '\0');
}

QByteArray textPng(const char *type, int textBytes, int chunks = 1, bool afterImage = false)
{
    const QByteArray text = HostilePictures::textChunk(type, QByteArray(textBytes, 'a')).repeated(chunks);
    return afterImage ? HostilePictures::png(1, 1, 8, 2, QByteArray(), text)
                      : HostilePictures::png(1, 1, 8, 2, text);
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT

private:
    QMap<QByteArray, QByteArray> edge; // format to a picture at the edge
    QTemporaryDir dir;

    QString file(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        for (const char *format : {"PNG", "JPEG", "BMP"}) {
            edge.insert(format, edgePicture(format));
            QVERIFY2(!edge.value(format).isEmpty(), format);
        }
    }

    // The limit is read from the header, at the edge, in every format a
    // picture from outside comes in.
    void limitIsReadFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("result");
        for (const char *format : {"PNG", "JPEG", "BMP"}) {
            const QByteArray f(format);
            QTest::addRow("%s %dx%d", format, kEdge, kEdge)
                << f << kEdge << kEdge << int(PictureFile::Read::Ok);
            QTest::addRow("%s %dx%d", format, kEdge + 1, kEdge)
                << f << kEdge + 1 << kEdge << int(PictureFile::Read::TooLarge);
            QTest::addRow("%s %dx%d", format, kEdge, kEdge + 1)
                << f << kEdge << kEdge + 1 << int(PictureFile::Read::TooLarge);
        }
    }
    void limitIsReadFromTheHeader()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, result);
        QByteArray bytes = withDeclaredSize(edge.value(format), format, width, height);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer);
        QCOMPARE(reader.size(), QSize(width, height));
        QImage picture;
        QCOMPARE(int(PictureFile::readBytes(bytes, picture)), result);
        if (result == int(PictureFile::Read::Ok))
            QCOMPARE(picture.size(), QSize(width, height));
        else
            QVERIFY(picture.isNull());
        // The same from a file, whatever its name says.
        const QString path = file(QStringLiteral("edge.picture"));
        QVERIFY(HostilePictures::writeBytes(path, bytes));
        QSize size;
        QCOMPARE(int(PictureFile::header(path, &size)), result);
        if (result == int(PictureFile::Read::Ok))
            QCOMPARE(size, QSize(width, height));
    }

    // What decoding costs is bounded: a PNG's from its structure before Qt's
    // reader sees it: the texts and profiles its reader inflates and keeps
    // (by number, and by their inflated size together: 262,144 bytes), its
    // chunks (65,536 in all), 16 bits a channel (a pixel weighs eight of the
    // 4096 x 4096 the limit allows); a JPEG's as its decoder reads it: 256
    // scans, and 32 passes over every block of a picture at the limit
    // (262,144 blocks of 8 x 8 in 4096 x 4096 pixels). No header, however
    // large, overflows the arithmetic (UBSan), and no stray byte in a JPEG
    // lets its scans pass.
    void decodeCostIsBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        const int ok = int(PictureFile::Read::Ok);
        const int costly = int(PictureFile::Read::TooCostly);
        const int large = int(PictureFile::Read::TooLarge);
        // Kept bytes: "Comment" and its NUL (8 bytes), for zTXt the method
        // byte (9), for iTXt flag, method and two empty fields (12), then
        // the text.
        QTest::newRow("tEXt, 262,144 bytes") << textPng("tEXt", 262144 - 8) << ok;
        QTest::newRow("tEXt, 262,145 bytes") << textPng("tEXt", 262144 - 7) << costly;
        QTest::newRow("zTXt, 262,144 bytes inflated") << textPng("zTXt", 262144 - 9) << ok;
        QTest::newRow("zTXt, 262,145 bytes inflated") << textPng("zTXt", 262144 - 8) << costly;
        QTest::newRow("iTXt, 262,144 bytes inflated") << textPng("iTXt", 262144 - 12) << ok;
        QTest::newRow("iTXt, 262,145 bytes inflated") << textPng("iTXt", 262144 - 11) << costly;
        QTest::newRow("zTXt of 1 MiB after the image data")
            << textPng("zTXt", 1 << 20, 1, true) << costly;
        QTest::newRow("ten zTXt of 7.9 MB, 1x1 pixel") << textPng("zTXt", 7900000, 10) << costly;
        QTest::newRow("64 tEXt") << textPng("tEXt", 10, 64) << ok;
        QTest::newRow("65 tEXt") << textPng("tEXt", 10, 65) << costly;
        QTest::newRow("65,536 chunks") << pngOfChunks(65536) << ok;
        QTest::newRow("65,537 chunks") << pngOfChunks(65537) << costly;
        const QByteArray deep = HostilePictures::png(1, 1, 16, 6);
        QTest::newRow("16 bits, 2048x1024") << withDeclaredSize(deep, "PNG", 2048, 1024) << ok;
        QTest::newRow("16 bits, 2049x1024") << withDeclaredSize(deep, "PNG", 2049, 1024) << costly;
        QTest::newRow("16 bits, 4096x4096") << withDeclaredSize(deep, "PNG", 4096, 4096) << costly;
        QTest::newRow("16 bits, 4291559585x2711724449")
            << withDeclaredSize(deep, "PNG", 4291559585u, 2711724449u) << large;
        QTest::newRow("16 bits, 4294967295x4294967295")
            << withDeclaredSize(deep, "PNG", 4294967295u, 4294967295u) << large;
        QTest::newRow("8 bits, 4096x4096")
            << withDeclaredSize(HostilePictures::png(1, 1, 8, 6), "PNG", 4096, 4096) << ok;
        // Grey: each scan passes over the one component's blocks.
        QTest::newRow("progressive 4096x4096, 32 scans") << progressiveDeclared(4096, 4096, 32, false) << ok;
        QTest::newRow("progressive 4096x4096, 33 scans")
            << progressiveDeclared(4096, 4096, 33, false) << costly;
        QTest::newRow("progressive 4096x4096, 33 scans, a stray byte before the first")
            << withStrayByte(progressiveDeclared(4096, 4096, 33, false)) << costly;
        QTest::newRow("progressive 4096x4096, 40,000 scans, a stray byte before the first")
            << withStrayByte(progressiveDeclared(4096, 4096, 40000, false)) << costly;
        QTest::newRow("progressive 2048x4096, 64 scans") << progressiveDeclared(2048, 4096, 64, false) << ok;
        QTest::newRow("progressive 2048x4096, 65 scans")
            << progressiveDeclared(2048, 4096, 65, false) << costly;
        QTest::newRow("progressive 1024x1024, 256 scans") << progressiveDeclared(1024, 1024, 256, false) << ok;
        QTest::newRow("progressive 1024x1024, 257 scans")
            << progressiveDeclared(1024, 1024, 257, false) << costly;
        QTest::newRow("progressive 16x16, 257 scans, a stray byte before the first")
            << withStrayByte(progressiveDeclared(16, 16, 257, false)) << costly;
        // Colour pictures as cameras and scanners write them, their usual
        // scans, at and inside the pixel limit.
        QTest::newRow("progressive colour 4:2:0, 4096x4096")
            << progressiveDeclared(4096, 4096, 0, true) << ok;
        for (const QSize size : {QSize(4096, 4096), QSize(4000, 3000), QSize(3000, 4000)})
            QTest::addRow("progressive colour 4:4:4, %dx%d", size.width(), size.height())
                << progressiveDeclared(size.width(), size.height(), 0, true, true) << ok;
        QTest::newRow("progressive colour 4:4:4, 4097x4096")
            << progressiveDeclared(4097, 4096, 0, true, true) << large;
    }
    void decodeCostIsBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        const QString path = file(QStringLiteral("costly.picture"));
        QVERIFY(HostilePictures::writeBytes(path, bytes));
        // A PNG is refused from its header (the pixels of one that passes
        // are not all there); a JPEG's scans are counted as they are
        // decoded, small, as a report draws it.
        if (bytes.startsWith("\x89PNG")) {
            QCOMPARE(int(PictureFile::header(path)), result);
            if (result == int(PictureFile::Read::Ok))
                return;
        }
        QImage picture;
        QCOMPARE(int(PictureFile::read(path, picture, {QSize(64, 64)})), result);
        QCOMPARE(picture.isNull(), result != int(PictureFile::Read::Ok));
        QCOMPARE(int(PictureFile::readBytes(bytes, picture, {QSize(64, 64)})), result);
    }

    // The bytes a PNG's rows take inflated, and the most its image data may
    // hold for them (a bit in eight and five bytes a block more, and zlib's
    // six), as numbers.
    void pngRowsAndTheirImageData_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("data");
        QTest::newRow("1x1 grey") << 1u << 1u << 8 << 0 << false << qint64(2) << qint64(14);
        QTest::newRow("99x100 grey") << 99u << 100u << 8 << 0 << false << qint64(10000) << qint64(11261);
        QTest::newRow("9x2 one bit") << 9u << 2u << 1 << 0 << false << qint64(6) << qint64(18);
        QTest::newRow("5x1 palette of two bits") << 5u << 1u << 2 << 3 << false << qint64(3) << qint64(15);
        QTest::newRow("4096x4096 RGBA")
            << 4096u << 4096u << 8 << 6 << false << qint64(67112960) << qint64(75507211);
        QTest::newRow("4096x4096 RGBA, 16 bits")
            << 4096u << 4096u << 16 << 6 << false << qint64(134221824) << qint64(151009803);
        QTest::newRow("3x3 RGB interlaced") << 3u << 3u << 8 << 2 << true << qint64(33) << qint64(49);
        QTest::newRow("1x1 grey interlaced") << 1u << 1u << 8 << 0 << true << qint64(2) << qint64(14);
        QTest::newRow("4096x4096 one-bit palette interlaced")
            << 4096u << 4096u << 1 << 3 << true << qint64(2104832) << qint64(2368107);
        QTest::newRow("RGB of 4 bits") << 1u << 1u << 4 << 2 << false << qint64(-1) << qint64(-1);
        QTest::newRow("colour type 5") << 1u << 1u << 8 << 5 << false << qint64(-1) << qint64(-1);
    }
    void pngRowsAndTheirImageData()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(int, bitDepth);
        QFETCH(int, colourType);
        QFETCH(bool, interlaced);
        QFETCH(qint64, rows);
        QFETCH(qint64, data);
        QCOMPARE(PictureStructure::pngRowBytes(width, height, bitDepth, colourType, interlaced), rows);
        if (rows >= 0)
            QCOMPARE(PictureStructure::maxImageData(rows), data);
    }

    // A PNG whose image data is more than its rows can need is refused as
    // too costly before anything inflates it; data within that size that
    // inflates past the rows is refused before the decoder inflates it all.
    // A 1x1 picture whose data inflates to 1 GiB is refused at once.
    void pngImageDataIsBoundedByItsRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("header"); // the header read tells the size of the data already
        QTest::addColumn<int>("result");
        const int ok = int(PictureFile::Read::Ok);
        const int costly = int(PictureFile::Read::TooCostly);
        // 99x100 grey: rows of 10,000 bytes, at most 11,261 bytes of data;
        // the stream holding them as stored blocks is 10,016 bytes and five
        // more for each empty block.
        const QByteArray rows = QByteArray(QByteArray(1, '\0') + QByteArray(99, '\x01')).repeated(100);
        QTest::newRow("99x100, 11,261 bytes of data")
            << HostilePictures::pngOfData(99, 100, 8, 0, HostilePictures::storedStream(rows, 249)) << ok
            << ok;
        QTest::newRow("99x100, 11,262 bytes of data")
            << HostilePictures::pngOfData(99, 100, 8, 0,
                                          HostilePictures::storedStream(rows, 249) + QByteArray(1, '\0'))
            << costly << costly;
        // No stream at all: only a check that never inflates it can call it costly.
        QTest::newRow("1x1, 15 bytes of data that inflate to nothing")
            << HostilePictures::pngOfData(1, 1, 8, 0, QByteArray(15, '\xFF')) << costly << costly;
        QTest::newRow("1x1, 14 bytes of data that inflate to nothing")
            << HostilePictures::pngOfData(1, 1, 8, 0, QByteArray(14, '\xFF')) << ok
            << int(PictureFile::Read::NotAnImage);
        QTest::newRow("99x100, inflating to 10,000 bytes")
            << HostilePictures::pngOfData(99, 100, 8, 0, HostilePictures::storedStream(rows)) << ok << ok;
        QTest::newRow("99x100, inflating to 10,001 bytes")
            << HostilePictures::pngOfData(99, 100, 8, 0, HostilePictures::storedStream(QByteArray(rows + '\x01')))
            << ok << costly;
        QTest::newRow("1x1, inflating to 1 GiB of zeros")
            << HostilePictures::pngOfData(1, 1, 8, 0, HostilePictures::zerosStream(1024)) << costly
            << costly;
        QTest::newRow("4096x4096 RGBA, inflating to 1 GiB of zeros")
            << HostilePictures::pngOfData(4096, 4096, 8, 6, HostilePictures::zerosStream(1024)) << ok
            << costly;
        QTest::newRow("4096x4096 RGBA interlaced, inflating to 1 GiB of zeros")
            << HostilePictures::pngOfData(4096, 4096, 8, 6, HostilePictures::zerosStream(1024), true)
            << ok << costly;
    }
    void pngImageDataIsBoundedByItsRows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, header);
        QFETCH(int, result);
        const QString path = file(QStringLiteral("rows.png"));
        QVERIFY(HostilePictures::writeBytes(path, bytes));
        QCOMPARE(int(PictureFile::header(path)), header);
        QImage picture;
        QCOMPARE(int(PictureFile::read(path, picture)), result);
        QCOMPARE(picture.isNull(), result != int(PictureFile::Read::Ok));
        if (result == int(PictureFile::Read::Ok)) {
            QCOMPARE(picture.size(), QSize(99, 100));
            QCOMPARE(qGray(picture.pixel(50, 50)), 1);
        }
    }

    // A JPEG's decoder reads at most 16 MiB of a baseline file and 12 MiB
    // of a progressive one, whatever its scans and segments hold: a file of
    // that size is read, one byte more is refused as too costly.
    void jpegBytesReadAreBounded_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("fileBytes");
        QTest::addColumn<int>("result");
        QTest::newRow("baseline, 16,777,216 bytes") << false << 16777216 << int(PictureFile::Read::Ok);
        QTest::newRow("baseline, 16,777,217 bytes") << false << 16777217 << int(PictureFile::Read::TooCostly);
        QTest::newRow("progressive, 12,582,912 bytes") << true << 12582912 << int(PictureFile::Read::Ok);
        QTest::newRow("progressive, 12,582,913 bytes")
            << true << 12582913 << int(PictureFile::Read::TooCostly);
    }
    void jpegBytesReadAreBounded()
    {
        QFETCH(bool, progressive);
        QFETCH(int, fileBytes);
        QFETCH(int, result);
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(qRgb(40, 120, 200));
        QByteArray jpeg = progressive ? HostilePictures::progressiveJpeg(photo) : QByteArray();
        if (!progressive) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(photo.save(&buffer, "JPEG"));
        }
        // Comments after the frame header, each at most 65,537 bytes with
        // its marker, fill the file to its size.
        QByteArray comments;
        for (int left = fileBytes - jpeg.size(); left > 0;) {
            const int segment = left - 65537 >= 4 || left <= 65537 ? qMin(left, 65537) : left - 4;
            comments += QByteArray("\xFF\xFE", 2) + char((segment - 2) >> 8) + char((segment - 2) & 0xFF)
                        + QByteArray(segment - 4, 'c');
            left -= segment;
        }
        int frame = jpeg.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
        QVERIFY(frame > 0);
        jpeg.insert(frame + 2 + (uchar(jpeg.at(frame + 2)) << 8 | uchar(jpeg.at(frame + 3))), comments);
        QCOMPARE(jpeg.size(), fileBytes);
        const QString path = file(QStringLiteral("long.jpg"));
        QVERIFY(HostilePictures::writeBytes(path, jpeg));
        QImage picture;
        QCOMPARE(int(PictureFile::read(path, picture, {QSize(32, 32)})), result);
        QCOMPARE(picture.isNull(), result != int(PictureFile::Read::Ok));
    }

    // A frame over the decoder's own limit of 65,500 pixels a side is too
    // large, as one over the pixel limit is, whatever its pixel count.
    void jpegOverTheDecodersLimitIsTooLarge_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("result");
        QTest::newRow("65535x65535") << 65535 << 65535 << int(PictureFile::Read::TooLarge);
        QTest::newRow("65501x100") << 65501 << 100 << int(PictureFile::Read::TooLarge);
        QTest::newRow("100x65501") << 100 << 65501 << int(PictureFile::Read::TooLarge);
        QTest::newRow("65500x100") << 65500 << 100 << int(PictureFile::Read::Ok);
        QTest::newRow("8000x8000") << 8000 << 8000 << int(PictureFile::Read::TooLarge);
    }
    void jpegOverTheDecodersLimitIsTooLarge()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, result);
        const QString path = file(QStringLiteral("wide.jpg"));
        QVERIFY(HostilePictures::writeBytes(
            path, withDeclaredSize(edge.value("JPEG"), "JPEG", quint32(width), quint32(height))));
        QSize size;
        QCOMPARE(int(PictureFile::header(path, &size)), result);
        if (result == int(PictureFile::Read::Ok))
            QCOMPARE(size, QSize(width, height));
        else
            QCOMPARE(PictureFile::refusal(PictureFile::Read(result)),
                     QStringLiteral("所选图片过大（超过4096×4096像素），请选择较小的图片。"));
    }

    // A picture of 16 bits a channel is kept at 8, at the size it is drawn.
    void deepPicturesAreKeptAtEightBits_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QSize>("decoded");
        for (const int type : {0, 2, 6}) {
            QTest::addRow("colour type %d, own size", type) << type << QSize() << QSize(300, 200);
            QTest::addRow("colour type %d, drawn smaller", type) << type << QSize(100, 50) << QSize(100, 50);
        }
    }
    void deepPicturesAreKeptAtEightBits()
    {
        QFETCH(int, colourType);
        QFETCH(QSize, drawn);
        QFETCH(QSize, decoded);
        // Every sample 0x8080.
        const QByteArray bytes = HostilePictures::png(300, 200, 16, colourType);
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(QImageReader(&buffer).imageFormat() != QImage::Format_Invalid);
        QImage picture;
        QCOMPARE(PictureFile::readBytes(bytes, picture, {drawn}), PictureFile::Read::Ok);
        QCOMPARE(picture.size(), decoded);
        QVERIFY2(picture.depth() <= 32, qPrintable(QString::number(picture.format())));
        const QColor pixel = picture.pixelColor(decoded.width() / 2, decoded.height() / 2);
        QVERIFY2(qAbs(pixel.red() - 128) <= 2 && qAbs(pixel.blue() - 128) <= 2, qPrintable(pixel.name()));
    }

    // Only BMP, JPEG and PNG are decoded, told from the content; any other
    // format Qt reads (an SVG names a picture its reader then loads whole)
    // is no picture the station reads, as a text is.
    void formatIsToldFromTheContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::newRow("PNG named .jpg") << "png.jpg" << int(PictureFile::Read::Ok);
        QTest::newRow("JPEG named .png") << "jpeg.png" << int(PictureFile::Read::Ok);
        QTest::newRow("BMP named .jpeg") << "bmp.jpeg" << int(PictureFile::Read::Ok);
        QTest::newRow("SVG named .png") << "svg.png" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("SVG naming a large picture")
            << "names-large.svg" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("SVG naming a large picture in a data URL")
            << "names-data.svg" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("GIF named .png") << "gif.png" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("TIFF named .png") << "tiff.png" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("WebP named .png") << "webp.png" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("text named .png") << "text.png" << int(PictureFile::Read::NotAnImage);
        QTest::newRow("empty file") << "empty.png" << int(PictureFile::Read::NotAnImage);
    }
    void formatIsToldFromTheContent()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        const QString large = file(QStringLiteral("large.png"));
        QVERIFY(HostilePictures::writeMono(large, 4100, 4100));
        QFile largeFile(large);
        QVERIFY(largeFile.open(QIODevice::ReadOnly));
        const QByteArray largeBytes = largeFile.readAll();
        const QString path = file(name);
        if (name == QLatin1String("png.jpg"))
            QVERIFY(HostilePictures::writeSolid(path, 30, 20, qRgb(0, 0, 255), "PNG"));
        else if (name == QLatin1String("jpeg.png"))
            QVERIFY(HostilePictures::writeSolid(path, 30, 20, qRgb(0, 0, 255), "JPEG"));
        else if (name == QLatin1String("bmp.jpeg"))
            QVERIFY(HostilePictures::writeSolid(path, 30, 20, qRgb(0, 0, 255), "BMP"));
        else if (name == QLatin1String("svg.png"))
            QVERIFY(HostilePictures::writeBytes(
                path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"/>"));
        else if (name == QLatin1String("names-large.svg"))
            QVERIFY(HostilePictures::writeBytes(
                path, HostilePictures::svgNaming(QUrl::fromLocalFile(large).toString())));
        else if (name == QLatin1String("names-data.svg"))
            QVERIFY(HostilePictures::writeBytes(
                path, HostilePictures::svgNaming(QStringLiteral("data:image/png;base64,")
                                                 + QString::fromLatin1(largeBytes.toBase64()))));
        else if (name == QLatin1String("gif.png"))
            QVERIFY(HostilePictures::writeBytes(path, HostilePictures::gifPixel()));
        else if (name == QLatin1String("tiff.png"))
            QVERIFY(HostilePictures::writeBytes(path, HostilePictures::tiffPixel()));
        else if (name == QLatin1String("webp.png"))
            QVERIFY(HostilePictures::writeBytes(path, HostilePictures::webpPixel()));
        else if (name == QLatin1String("text.png"))
            QVERIFY(HostilePictures::writeBytes(path, "no picture at all\n"));
        else
            QVERIFY(HostilePictures::writeBytes(path, QByteArray()));
        if (name.contains(QLatin1String("svg")) || name.startsWith(QLatin1String("gif")))
            QVERIFY2(!QImageReader(path).size().isEmpty(), "a plain reader reads the fixture");

        QFile bytes(path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray content = bytes.readAll();
        QSize size;
        QImage picture;
        QCOMPARE(int(PictureFile::header(path, &size)), result);
        QCOMPARE(int(PictureFile::read(path, picture)), result);
        QCOMPARE(picture.isNull(), result != int(PictureFile::Read::Ok));
        QCOMPARE(int(PictureFile::readBytes(content, picture)), result);
        QCOMPARE(int(PictureFile::readNamed(QUrl::fromLocalFile(path), picture)), result);
        QCOMPARE(int(PictureFile::readNamed(
                     QUrl(QStringLiteral("data:image/png;base64,") + content.toBase64()), picture)),
                 result);
        if (result == int(PictureFile::Read::Ok))
            QCOMPARE(picture.size(), QSize(30, 20));
    }

    // Only a regular file is opened, and a FIFO never makes the reader wait:
    // the report head is composed before the main window shows.
    void onlyRegularFilesAreOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("FIFO") << "fifo" << int(PictureFile::Read::NotAFile);
        QTest::newRow("folder") << "folder" << int(PictureFile::Read::NotAFile);
        QTest::newRow("character device") << "device" << int(PictureFile::Read::NotAFile);
        QTest::newRow("missing") << "missing" << int(PictureFile::Read::NotAFile);
        QTest::newRow("link to a picture") << "link" << int(PictureFile::Read::Ok);
        QTest::newRow("link to a FIFO") << "fifo-link" << int(PictureFile::Read::NotAFile);
        QTest::newRow("link to a device") << "device-link" << int(PictureFile::Read::NotAFile);
        QTest::newRow("link to a folder") << "folder-link" << int(PictureFile::Read::NotAFile);
    }
    void onlyRegularFilesAreOpened()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        const QString fifo = file(QStringLiteral("fifo.png"));
        if (!QFileInfo::exists(fifo))
            QVERIFY(HostilePictures::makeFifo(fifo));
        const QString picture = file(QStringLiteral("picture.png"));
        QVERIFY(HostilePictures::writeSolid(picture, 30, 20, qRgb(255, 0, 0)));
        QString path;
        if (kind == QLatin1String("fifo")) {
            path = fifo;
        } else if (kind == QLatin1String("folder")) {
            path = dir.path();
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("missing")) {
            path = file(QStringLiteral("missing.png"));
        } else {
            path = file(kind + QStringLiteral(".png"));
            QFile::remove(path);
            const QString target = kind == QLatin1String("link")          ? picture
                                   : kind == QLatin1String("device-link") ? QStringLiteral("/dev/zero")
                                   : kind == QLatin1String("folder-link") ? dir.path()
                                                                          : fifo;
            QVERIFY(QFile::link(target, path));
        }
        int header = -1, read = -1, named = -1;
        QSize size;
        QVERIFY2(HostilePictures::endsWithoutWaitingOn(fifo,
                                                      [&] {
                                                          QImage decoded;
                                                          header = int(PictureFile::header(path, &size));
                                                          read = int(PictureFile::read(path, decoded));
                                                          named = int(PictureFile::readNamed(
                                                              QUrl::fromLocalFile(path), decoded));
                                                      }),
                 "the reader waited on the FIFO");
        QCOMPARE(header, result);
        QCOMPARE(read, result);
        QCOMPARE(named, result);
    }

    // A picture is decoded at the size it is drawn, never above its own.
    void decodedAtTheSizeItIsDrawn_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QSize>("decoded");
        for (const char *format : {"PNG", "JPEG", "BMP"}) {
            QTest::addRow("%s smaller", format) << QByteArray(format) << QSize(100, 50) << QSize(100, 50);
            QTest::addRow("%s larger", format) << QByteArray(format) << QSize(600, 400) << QSize(300, 200);
            QTest::addRow("%s wider", format) << QByteArray(format) << QSize(600, 100) << QSize(300, 100);
            QTest::addRow("%s own", format) << QByteArray(format) << QSize() << QSize(300, 200);
            QTest::addRow("%s nothing", format) << QByteArray(format) << QSize(0, 0) << QSize(1, 1);
        }
    }
    void decodedAtTheSizeItIsDrawn()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, drawn);
        QFETCH(QSize, decoded);
        const QString path = file(QStringLiteral("drawn.") + QString::fromLatin1(format).toLower());
        QVERIFY(HostilePictures::writeSolid(path, 300, 200, qRgb(0, 128, 0), format.constData()));
        QImage picture;
        QCOMPARE(PictureFile::read(path, picture, {drawn}), PictureFile::Read::Ok);
        QCOMPARE(picture.size(), decoded);
        QVERIFY(qAbs(qGreen(picture.pixel(0, 0)) - 128) < 8);
    }

    // A JPEG is turned as its Exif data says where the caller asks (a
    // signature), as Qt's own reader turns it, at the size it is drawn.
    void jpegIsTurnedAsItsExifSays_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void jpegIsTurnedAsItsExifSays()
    {
        QFETCH(int, orientation);
        // Red on the left third, blue elsewhere, 30 x 20.
        QImage upright(30, 20, QImage::Format_RGB32);
        upright.fill(qRgb(0, 0, 255));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
                upright.setPixel(x, y, qRgb(255, 0, 0));
        QByteArray bytes;
        QBuffer out(&bytes);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(upright.save(&out, "JPEG", 100));
        // APP1 after the start marker: "Exif", a little-endian TIFF header and
        // one entry, Orientation (0x0112), a SHORT.
        QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
        exif.append(char(orientation)).append(QByteArray(3, '\0')).append(QByteArray(4, '\0'));
        bytes.insert(2, QByteArray("\xFF\xE1", 2) + char((exif.size() + 2) >> 8)
                            + char((exif.size() + 2) & 0xFF) + exif);

        QBuffer in(&bytes);
        QImageReader qt(&in);
        qt.setAutoTransform(true);
        const QImage expected = qt.read();
        QVERIFY(!expected.isNull());
        QImage picture;
        QCOMPARE(PictureFile::readBytes(bytes, picture, {QSize(), true}), PictureFile::Read::Ok);
        QCOMPARE(picture.size(), expected.size());
        for (const QPoint at : {QPoint(2, 2), QPoint(picture.width() - 3, picture.height() - 3)})
            QCOMPARE(qRed(picture.pixel(at)) > 128, qRed(expected.pixel(at)) > 128);
        // Drawn at half the size, turned the same way.
        QCOMPARE(PictureFile::readBytes(bytes, picture, {expected.size() / 2, true}),
                 PictureFile::Read::Ok);
        QCOMPARE(picture.size(), expected.size() / 2);
        // Not turned where the caller does not ask.
        QCOMPARE(PictureFile::readBytes(bytes, picture), PictureFile::Read::Ok);
        QCOMPARE(picture.size(), QSize(30, 20));
    }

    // A CMYK JPEG (as photo programs write for print, the inks stored
    // inverted by Adobe's convention) is drawn in its colours, as Qt's own
    // reader draws it. Written by Debian's python3-pil.
    void cmykJpegKeepsItsColours()
    {
        const QString path = file(QStringLiteral("cmyk.jpg"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys\nfrom PIL import Image\n"
                                     "Image.new('RGB', (32, 16), (200, 30, 60)).convert('CMYK')"
                                     ".save(sys.argv[1], quality=95)\n"),
                      path});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        QImage expected = QImageReader(path).read();
        QVERIFY(!expected.isNull());
        QImage picture;
        QCOMPARE(PictureFile::read(path, picture), PictureFile::Read::Ok);
        QCOMPARE(picture.size(), QSize(32, 16));
        const QColor shown = picture.pixelColor(16, 8);
        const QColor qt = expected.pixelColor(16, 8);
        QVERIFY2(qAbs(shown.red() - qt.red()) <= 2 && qAbs(shown.green() - qt.green()) <= 2
                     && qAbs(shown.blue() - qt.blue()) <= 2,
                 qPrintable(shown.name() + QLatin1Char(' ') + qt.name()));
        QVERIFY2(shown.red() > 150 && shown.green() < 90, qPrintable(shown.name()));
    }

    // Every name of one file reads as one source, so a text that names a
    // file many ways decodes it once.
    void everyNameOfAFileIsOneSource()
    {
        const QString picture = file(QStringLiteral("a.png"));
        QVERIFY(HostilePictures::writeSolid(picture, 3, 2, qRgb(1, 2, 3)));
        const QString link = file(QStringLiteral("b.png"));
        QFile::remove(link);
        QVERIFY(QFile::link(picture, link));
        const QString source = PictureFile::namedSource(QUrl::fromLocalFile(picture));
        QVERIFY(!source.isEmpty());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QStringList names = {QStringLiteral("a.png"), QStringLiteral("./a.png?1"),
                                   QStringLiteral("a.png?2#x"), QStringLiteral("b.png"),
                                   QUrl::fromLocalFile(picture).toString() + QStringLiteral("?3")};
        for (const QString &name : names)
            QCOMPARE(PictureFile::namedSource(QUrl(name)), source);
        QVERIFY(PictureFile::namedSource(QUrl(QStringLiteral("other.png"))) != source);
        QVERIFY(QDir::setCurrent(previous));
        const QString data = QStringLiteral("data:image/png;base64,AAAA");
        QCOMPARE(PictureFile::namedSource(QUrl(data)),
                 PictureFile::namedSource(QUrl(data + QStringLiteral("#1"))));
        QVERIFY(PictureFile::namedSource(QUrl(QStringLiteral("http://host/a.png"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
