// The seed inputs of the fuzz targets, fed as the targets feed them (the
// first byte sets the piece size): every seed must yield sound frames, so a
// short fuzzing run starts in the code that reads good frames and not only in
// the code that throws bytes away.

#include "common/PictureFile.h"
#include "device/AudiometerProtocol.h"
#include "device/OAEProtocol.h"
#include "transfer/MllpReceiver.h"
#include "TestPaths.h"

#include <QDir>
#include <QtTest>

namespace {

QString seedFolder(const QString &target)
{
    return testSourceFile(QStringLiteral("tests/device/fuzz/seeds/") + target);
}

QByteArray readSeed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pieces a target feeds: the first byte sets their size (modulo).
QList<QByteArray> pieces(const QByteArray &seed, int modulo)
{
    QList<QByteArray> out;
    if (seed.isEmpty())
        return out;
    const int piece = 1 + quint8(seed[0]) % modulo;
    for (int pos = 1; pos < seed.size(); pos += piece)
        out.append(seed.mid(pos, piece));
    return out;
}

int audiometerFrames(const QByteArray &seed)
{
    int frames = 0;
    QByteArray buffer;
    for (const QByteArray &piece : pieces(seed, 64)) {
        buffer += piece;
        for (;;) {
            const int before = buffer.size();
            QString serial;
            AudiometerDataInfo info;
            if (parseAudiometerFrame(buffer, serial, info))
                ++frames;
            else if (buffer.size() == before)
                break;
        }
    }
    return frames;
}

// Frames, and records in them (or in the whole input read as a record list).
int screenerFrames(const QByteArray &seed, int *records)
{
    const QString serial = QStringLiteral("C2ABC1234");
    QList<OAEDataInfo> list;
    parseOAETestData(serial, seed.mid(1), list);
    int frames = 0;
    QByteArray buffer;
    for (const QByteArray &piece : pieces(seed, 256)) {
        buffer += piece;
        for (;;) {
            const int before = buffer.size();
            QString frameSerial;
            int command = 0;
            char type = 0;
            QByteArray data;
            if (parseOAEFrame(buffer, frameSerial, command, type, data)) {
                ++frames;
                if (type == 2)
                    parseOAETestData(serial, data, list);
            } else if (buffer.size() == before) {
                break;
            }
        }
    }
    *records = list.size();
    return frames;
}

int mllpFrames(const QByteArray &seed)
{
    MllpReceiver receiver(512);
    int frames = 0;
    for (const QByteArray &piece : pieces(seed, 64))
        frames += receiver.feed(piece).size();
    return frames;
}

} // namespace

class TestFuzzSeeds : public QObject {
    Q_OBJECT

private slots:
    void seedsReachGoodFrames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const char *target : {"audiometerframe", "oaeframe", "mllpreceiver", "picturefile"}) {
            const QDir folder(seedFolder(QLatin1String(target)));
            const QStringList names = folder.entryList(QDir::Files, QDir::Name);
            QVERIFY2(names.size() >= 3, target);
            for (const QString &name : names)
                QTest::newRow(qPrintable(QLatin1String(target) + QLatin1Char('/') + name))
                    << QString::fromLatin1(target) << folder.filePath(name);
        }
    }
    void seedsReachGoodFrames()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const QByteArray seed = readSeed(path);
        QVERIFY(seed.size() > 1);
        if (target == QLatin1String("audiometerframe")) {
            QVERIFY(audiometerFrames(seed) >= 1);
        } else if (target == QLatin1String("oaeframe")) {
            int records = 0;
            const int frames = screenerFrames(seed, &records);
            QVERIFY(frames >= 1 || records >= 1);
        } else if (target == QLatin1String("mllpreceiver")) {
            QVERIFY(mllpFrames(seed) >= 1);
        } else {
            // Two bytes of drawn size, then a picture the station reads.
            QImage picture;
            QCOMPARE(PictureFile::readBytes(seed.mid(2), picture, {QSize(32, 16)}),
                     PictureFile::Read::Ok);
        }
    }

    // Together the screener's seeds hold records, not only clocks.
    void screenerSeedsHoldRecords()
    {
        const QDir folder(seedFolder(QStringLiteral("oaeframe")));
        int records = 0;
        for (const QString &name : folder.entryList(QDir::Files)) {
            int inSeed = 0;
            screenerFrames(readSeed(folder.filePath(name)), &inSeed);
            records += inSeed;
        }
        QVERIFY2(records >= 5, qPrintable(QString::number(records)));
    }
};

QTEST_GUILESS_MAIN(TestFuzzSeeds)
#include "tst_fuzzseeds.moc"
