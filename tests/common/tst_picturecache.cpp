#include "common/PictureCache.h"

#include "common/HostilePictures.h"

#include <QTemporaryDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>

namespace {

QStringList logged;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged.append(text);
}

} // namespace

// Reports draw the same signature and head pictures again and again: each is
// decoded once for a version of its file and a drawn size.
class TestPictureCache : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString file(const QString &name) const { return dir.filePath(name); }

private slots:
    void init() { PictureCache::clear(); }
    void cleanup() { PictureCache::setBeforeDecodeForTests({}); }

    void decodedOncePerVersionAndSize()
    {
        const QString path = file(QStringLiteral("signature.png"));
        QVERIFY(HostilePictures::writeSolid(path, 300, 200, qRgb(255, 0, 0)));
        QImage first, again, other;
        QCOMPARE(PictureCache::read(path, first, {QSize(100, 50), true}, "signature"),
                 PictureFile::Read::Ok);
        QCOMPARE(first.size(), QSize(100, 50));
        QCOMPARE(PictureCache::read(path, again, {QSize(100, 50), true}, "signature"),
                 PictureFile::Read::Ok);
        QCOMPARE(again.cacheKey(), first.cacheKey());
        // Another size is another decode.
        QCOMPARE(PictureCache::read(path, other, {QSize(60, 40), true}, "signature"),
                 PictureFile::Read::Ok);
        QCOMPARE(other.size(), QSize(60, 40));
        // A file written anew is read anew.
        QTest::qWait(10);
        QVERIFY(HostilePictures::writeSolid(path, 300, 200, qRgb(0, 0, 255)));
        QCOMPARE(PictureCache::read(path, again, {QSize(100, 50), true}, "signature"),
                 PictureFile::Read::Ok);
        QVERIFY(again.cacheKey() != first.cacheKey());
        QVERIFY(qBlue(again.pixel(50, 25)) > 200);
    }

    // A picture rewritten in place at the same size (a BMP's size is its
    // pixel count's) is read again: its time moved forward, and set back to
    // the first version's (the change time still moves).
    void rewrittenAtTheSameSizeIsReadAgain()
    {
        const QString path = file(QStringLiteral("same-size.bmp"));
        QVERIFY(HostilePictures::writeSolid(path, 300, 200, qRgb(255, 0, 0), "BMP"));
        struct stat first {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &first) == 0);
        QImage picture;
        QCOMPARE(PictureCache::read(path, picture, {QSize(100, 50)}, "signature"), PictureFile::Read::Ok);
        QVERIFY(qRed(picture.pixel(50, 25)) > 200);

        const auto rewrite = [&](QRgb colour, qint64 seconds) {
            QVERIFY(HostilePictures::writeSolid(path, 300, 200, colour, "BMP"));
            struct stat now {};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &now) == 0);
            QCOMPARE(qint64(now.st_size), qint64(first.st_size));
            QCOMPARE(now.st_ino, first.st_ino);
            timespec times[2] = {first.st_atim, first.st_mtim};
            times[0].tv_sec += seconds;
            times[1].tv_sec += seconds;
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        };
        rewrite(qRgb(0, 0, 255), 10);
        QCOMPARE(PictureCache::read(path, picture, {QSize(100, 50)}, "signature"), PictureFile::Read::Ok);
        QVERIFY2(qBlue(picture.pixel(50, 25)) > 200, "the first version was drawn again");
        rewrite(qRgb(0, 255, 0), 0);
        QCOMPARE(PictureCache::read(path, picture, {QSize(100, 50)}, "signature"), PictureFile::Read::Ok);
        QVERIFY2(qGreen(picture.pixel(50, 25)) > 200, "an earlier version was drawn again");
    }

    // The version kept is the one read: the file is opened once, its
    // identity taken from what was opened and its pixels decoded from it.
    // A link turned to another picture between the two caches neither
    // picture under the other's identity.
    void aLinkTurnedBeforeTheDecodeKeepsEachPicture()
    {
        const QString red = file(QStringLiteral("red.png"));
        const QString blue = file(QStringLiteral("blue.png"));
        QVERIFY(HostilePictures::writeSolid(red, 300, 200, qRgb(255, 0, 0)));
        QVERIFY(HostilePictures::writeSolid(blue, 300, 200, qRgb(0, 0, 255)));
        const QString link = file(QStringLiteral("turned.png"));
        const QString toRed = file(QStringLiteral("to-red"));
        const QString toBlue = file(QStringLiteral("to-blue"));
        QVERIFY(QFile::link(red, link));
        QVERIFY(QFile::link(red, toRed));
        QVERIFY(QFile::link(blue, toBlue));
        // Turns the link the way a user racing the station would, each
        // time a file has been opened and not yet read.
        const auto turnTo = [&link](const QString &prepared) {
            return [&link, prepared] {
                const QString spare = prepared + QStringLiteral(".spare");
                QFile::remove(spare);
                QFile::link(QFile::symLinkTarget(prepared), spare);
                QVERIFY(::rename(QFile::encodeName(spare).constData(), QFile::encodeName(link).constData()) == 0);
            };
        };
        const auto colourOf = [&link]() {
            QImage picture;
            if (PictureCache::read(link, picture, {QSize(30, 20)}, "signature") != PictureFile::Read::Ok)
                return QColor();
            return picture.pixelColor(15, 10);
        };
        PictureCache::setBeforeDecodeForTests(turnTo(toBlue));
        QCOMPARE(colourOf(), QColor(Qt::red)); // opened while it named the red picture
        PictureCache::setBeforeDecodeForTests(turnTo(toRed));
        QCOMPARE(colourOf(), QColor(Qt::blue));
        PictureCache::setBeforeDecodeForTests({});
        // Each is kept under its own identity.
        QCOMPARE(colourOf(), QColor(Qt::red));
        turnTo(toBlue)();
        QCOMPARE(colourOf(), QColor(Qt::blue));
        turnTo(toRed)();
        QCOMPARE(colourOf(), QColor(Qt::red));
    }

    // One version decoded at a size serves every smaller size without
    // another decode (the logo and the head picture of one file); a larger
    // size is decoded.
    void smallerSizesAreScaledFromOneDecode()
    {
        const QString path = file(QStringLiteral("both-boxes.png"));
        QVERIFY(HostilePictures::writeSolid(path, 900, 300, qRgb(0, 128, 0)));
        int decodes = 0;
        PictureCache::setBeforeDecodeForTests([&decodes] { ++decodes; });
        QImage large, small, larger;
        QCOMPARE(PictureCache::read(path, large, {QSize(454, 154)}, "report head"), PictureFile::Read::Ok);
        QCOMPARE(PictureCache::read(path, small, {QSize(194, 154)}, "report head"), PictureFile::Read::Ok);
        QCOMPARE(decodes, 1);
        QCOMPARE(small.size(), QSize(194, 154));
        QVERIFY(qAbs(qGreen(small.pixel(97, 77)) - 128) < 8);
        QCOMPARE(PictureCache::read(path, larger, {QSize(600, 200)}, "report head"), PictureFile::Read::Ok);
        QCOMPARE(decodes, 2);
        QCOMPARE(larger.size(), QSize(600, 200));
        PictureCache::setBeforeDecodeForTests({});
    }

    // A picture refused when decoded (what it costs does not depend on the
    // size it is drawn at) is refused at every other size without another
    // decode.
    void refusedOnceForEverySize()
    {
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(qRgb(40, 120, 200));
        const QString path = file(QStringLiteral("scans.jpg"));
        QVERIFY(HostilePictures::writeBytes(path, HostilePictures::progressiveJpeg(photo, 257)));
        int decodes = 0;
        PictureCache::setBeforeDecodeForTests([&decodes] { ++decodes; });
        QImage picture;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too costly to decode$")));
        QCOMPARE(PictureCache::read(path, picture, {QSize(60, 60)}, "report head"), PictureFile::Read::TooCostly);
        QCOMPARE(PictureCache::read(path, picture, {QSize(30, 20)}, "report head"), PictureFile::Read::TooCostly);
        QCOMPARE(PictureCache::read(path, picture, {}, "report head"), PictureFile::Read::TooCostly);
        QCOMPARE(decodes, 1);
        QVERIFY(picture.isNull());
    }

    // What is kept is bounded: 96 MiB, the pictures used longest ago first
    // out. Seven pictures of 16 MiB do not all stay.
    void keptPicturesAreBounded()
    {
        QVector<qint64> keys;
        for (int i = 0; i < 7; ++i) {
            const QString path = file(QStringLiteral("large%1.png").arg(i));
            QVERIFY(HostilePictures::writeSolid(path, 2048, 2048, qRgb(0, 128, 0)));
            QImage picture;
            QCOMPARE(PictureCache::read(path, picture, {}, "signature"), PictureFile::Read::Ok);
            keys.append(picture.cacheKey());
        }
        QImage last, first;
        PictureCache::read(file(QStringLiteral("large6.png")), last, {}, "signature");
        QCOMPARE(last.cacheKey(), keys.last());
        PictureCache::read(file(QStringLiteral("large0.png")), first, {}, "signature");
        QVERIFY(first.cacheKey() != keys.first());
    }

    // A refused picture is named in the log once for each use, with its
    // reason, however many reports draw it.
    void refusalIsLoggedOncePerUse()
    {
        const QString fifo = file(QStringLiteral("fifo.png"));
        QVERIFY(HostilePictures::makeFifo(fifo));
        const QString text = file(QStringLiteral("text.png"));
        QVERIFY(HostilePictures::writeBytes(text, "no picture"));
        const QString missing = file(QStringLiteral("missing.png"));
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        QImage picture;
        for (int report = 0; report < 3; ++report) {
            for (const QString &path : {fifo, text, missing}) {
                PictureCache::read(path, picture, {QSize(100, 50), true}, "signature");
                PictureCache::header(path, nullptr, "report logo");
            }
        }
        qInstallMessageHandler(previous);
        const QStringList expected = {
            QStringLiteral("signature picture %1 not used: not a regular file").arg(fifo),
            QStringLiteral("report logo picture %1 not used: not a regular file").arg(fifo),
            QStringLiteral("signature picture %1 not used: not a picture the station reads (BMP, JPEG, PNG)").arg(text),
            QStringLiteral("report logo picture %1 not used: not a picture the station reads (BMP, JPEG, PNG)").arg(text),
            QStringLiteral("signature picture %1 not used: not a regular file").arg(missing),
            QStringLiteral("report logo picture %1 not used: not a regular file").arg(missing)};
        QCOMPARE(logged, expected);
        // A missing file that comes is read.
        QVERIFY(HostilePictures::writeSolid(missing, 30, 20, qRgb(0, 0, 255)));
        QCOMPARE(PictureCache::read(missing, picture, {QSize(10, 10), true}, "signature"),
                 PictureFile::Read::Ok);
    }
};

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
