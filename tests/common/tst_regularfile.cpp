// What the station finds in a file's place before it reads: only a regular
// file is read, nothing blocks, and a link in the file's own place is refused
// where the caller asks for that while links above it always work.
#include "HostilePictures.h"
#include "FileBytes.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using HostilePictures::endsWithoutWaitingOn;
using HostilePictures::makeFifo;
using RegularFile::Found;
using RegularFile::Links;

// The data columns and QFETCH carry both enums through Qt's metatype system, which has to know
// them by their full type names.
Q_DECLARE_METATYPE(RegularFile::Found)
Q_DECLARE_METATYPE(RegularFile::Links)

class TestRegularFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and, for the table-driven test, before each row,
    // so no case sees files another has changed. A QVERIFY that fails here keeps the test itself
    // from running.
    void init()
    {
        // Assigning a new directory destroys the previous one, which removes its tree.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        plantFile(path(QStringLiteral("file.ini")), "[A]\nb=1\n");
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("real/folder")));
        plantFile(path(QStringLiteral("real/inner.ini")), "inner");
        QVERIFY(QFile::link(path(QStringLiteral("file.ini")), path(QStringLiteral("link.ini"))));
        // The target is never planted. A symbolic link can be made without one, which gives the
        // dangling case.
        QVERIFY(QFile::link(path(QStringLiteral("gone.ini")), path(QStringLiteral("dangling.ini"))));
        QVERIFY(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("linked"))));
        QVERIFY(makeFifo(path(QStringLiteral("fifo.ini"))));
    }

    void whatIsFoundInTheFilesPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RegularFile::Links>("links");
        QTest::addColumn<RegularFile::Found>("found");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Must stay byte for byte what init() plants in file.ini.
        const QByteArray ini("[A]\nb=1\n");
        QTest::newRow("regular") << "file.ini" << Links::Refuse << Found::Regular << ini << "";
        QTest::newRow("missing") << "none.ini" << Links::Refuse << Found::Missing << QByteArray()
                                 << "";
        QTest::newRow("link refused") << "link.ini" << Links::Refuse << Found::Link
                                      << QByteArray() << "它是符号链接";
        QTest::newRow("link followed") << "link.ini" << Links::Follow << Found::Regular << ini
                                       << "";
        QTest::newRow("dangling link refused") << "dangling.ini" << Links::Refuse << Found::Link
                                               << QByteArray() << "它是符号链接";
        QTest::newRow("dangling link followed") << "dangling.ini" << Links::Follow
                                                << Found::Missing << QByteArray() << "";
        // Here the link is a folder above the file: linked points to real, while inner.ini itself
        // is regular, so Refuse must still let it be read.
        QTest::newRow("under a linked folder") << "linked/inner.ini" << Links::Refuse
                                               << Found::Regular << QByteArray("inner") << "";
        QTest::newRow("folder") << "real/folder" << Links::Refuse << Found::NotAFile
                                << QByteArray() << "它不是普通文件";
        QTest::newRow("FIFO") << "fifo.ini" << Links::Refuse << Found::NotAFile << QByteArray()
                              << "它不是普通文件";
        QTest::newRow("device") << "/dev/null" << Links::Follow << Found::NotAFile
                                << QByteArray() << "它不是普通文件";
    }
    void whatIsFoundInTheFilesPlace()
    {
        QFETCH(QString, name);
        QFETCH(RegularFile::Links, links);
        QFETCH(RegularFile::Found, found);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = name.startsWith(QLatin1Char('/')) ? name : path(name);
        // Starts non-empty so that rows expecting no bytes also prove that read() empties the
        // buffer when it reads nothing.
        QByteArray read("left over");
        RegularFile::Look look;
        // Nobody holds the FIFO open for writing here, so a plain blocking open for reading would
        // hang in the FIFO row.
        QVERIFY(endsWithoutWaitingOn(
            path(QStringLiteral("fifo.ini")),
            [&] { look = RegularFile::read(file, &read, links); }, 60000));
        QCOMPARE(look.found, found);
        QCOMPARE(read, bytes);
        QCOMPARE(RegularFile::reason(look), reason);
        // Looking without reading must reach the same verdict as read() did.
        QCOMPARE(RegularFile::look(file, links).found, found);
    }

    // A FIFO that a writer holds open, with bytes waiting: still not read.
    void aFifoWithAWriterIsNotRead()
    {
        const QString fifo = path(QStringLiteral("fifo.ini"));
        // The reader has to come first: a non-blocking open for writing fails on a FIFO that has
        // no reader, while a non-blocking open for reading succeeds at once.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(writer >= 0);
        QCOMPARE(::write(writer, "[A]\nb=1\n", 8), ssize_t(8));
        QByteArray read;
        RegularFile::Look look;
        // With a writer present, opening would not block and bytes would arrive, so an empty
        // result must come from the kind of file found.
        QVERIFY(endsWithoutWaitingOn(
            fifo, [&] { look = RegularFile::read(fifo, &read); }, 60000));
        QCOMPARE(look.found, Found::NotAFile);
        QVERIFY(read.isEmpty());
        // All 8 bytes written above must still be in the pipe, which shows that read() consumed
        // none of them.
        char waiting[8];
        QCOMPARE(::read(reader, waiting, sizeof waiting), ssize_t(8));
        ::close(writer);
        ::close(reader);
    }

    // The descriptor handed out reads the file; nothing else gets one.
    void openGivesADescriptorOfARegularFileOnly()
    {
        RegularFile::Look look;
        // The encoded name is a temporary that lives until the end of this full expression, so its
        // constData() stays valid throughout the call.
        const int fd = RegularFile::open(QFile::encodeName(path(QStringLiteral("file.ini"))).constData(),
                                         Links::Refuse, &look);
        QVERIFY(fd >= 0);
        char first = 0;
        QCOMPARE(::read(fd, &first, 1), ssize_t(1));
        // The planted text begins with "[A]", so the descriptor is handed out positioned at the
        // start. The caller closes it.
        QCOMPARE(first, '[');
        ::close(fd);
        // The same look is passed again, so a refused open must fill it in as well as return -1.
        QCOMPARE(RegularFile::open(QFile::encodeName(path(QStringLiteral("link.ini"))).constData(),
                                   Links::Refuse, &look),
                 -1);
        QCOMPARE(look.found, Found::Link);
    }

private:
    // Valid only after init() has set dir.
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
