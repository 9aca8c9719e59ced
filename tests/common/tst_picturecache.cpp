#include "common/PictureCache.h"

#include "common/HostilePictures.h"

#include <QTemporaryDir>
#include <QtTest>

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
