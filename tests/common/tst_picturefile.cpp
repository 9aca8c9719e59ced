#include "common/PictureFile.h"

#include "common/HugePicture.h"

#include <QBuffer>
#include <QImageReader>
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
QByteArray withDeclaredSize(QByteArray bytes, const char *format, int width, int height)
{
    if (qstrcmp(format, "PNG") == 0) {
        // IHDR: width and height after the signature, the chunk's length and type.
        put(bytes, 16, quint32(width), 4, true);
        put(bytes, 20, quint32(height), 4, true);
        put(bytes, 29, HugePicture::crc32(bytes.mid(12, 17)), 4, true);
    } else if (qstrcmp(format, "JPEG") == 0) {
        // The frame header: marker, length, precision, height, width.
        const int frame = bytes.indexOf("\xFF\xC0");
        put(bytes, frame + 5, quint32(height), 2, true);
        put(bytes, frame + 7, quint32(width), 2, true);
    } else {
        // BMP's information header: width and height after the 14-byte file header.
        put(bytes, 18, quint32(width), 4, false);
        put(bytes, 22, quint32(height), 4, false);
    }
    return bytes;
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT

private:
    QMap<QByteArray, QByteArray> edge; // format to a picture at the edge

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
        QCOMPARE(int(PictureFile::read(reader, picture)), result);
        if (result == int(PictureFile::Read::Ok))
            QCOMPARE(picture.size(), QSize(width, height));
        else
            QVERIFY(picture.isNull());
    }
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
