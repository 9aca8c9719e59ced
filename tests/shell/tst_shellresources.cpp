/*
 * Checks that the resources built into the test program open and hold the expected content: the
 * splash animation, pictures, reference texts and PDF manuals. Qt Test calls a slot once for each
 * row of the _data slot that shares its name. The manuals are checked by running the generator
 * into a temporary folder and comparing both sets as parsed documents, with load() filling them
 * and titles() flattening their bookmark trees into comparable lists.
 */
#include "ManualDocument.h"
#include "TestPaths.h"

#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Walks the tree parent first, adding one leading space per level. A bookmark "Use" on page 2 with
// a child "Start" on page 3 gives "Use -> 2" and " Start -> 3", so a change in title, target,
// order or nesting shows up.
QStringList titles(const QList<ManualDocument::Bookmark> &marks, int depth = 0)
{
    QStringList out;
    for (const auto &m : marks) {
        out << QStringLiteral("%1%2 -> %3")
                   .arg(QString(depth, QLatin1Char(' ')), m.title)
                   .arg(m.page);
        out << titles(m.children, depth + 1);
    }
    return out;
}

// False covers both a file that does not open and bytes the document does not accept.
bool load(ManualDocument &doc, const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && doc.load(f.readAll());
}

} // namespace

class TestShellResources : public QObject {
    Q_OBJECT

private slots:
    void animationsDecode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("splash") << ":/init.gif" << QSize(480, 270);
    }
    void animationsDecode()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("gif"));
        QCOMPARE(reader.imageCount(), 12);
        // For QImageReader -1 stands for an endless loop.
        QCOMPARE(reader.loopCount(), -1);
        QImage first = reader.read();
        QCOMPARE(first.size(), size);
        QImage second = reader.read();
        // Each read() moves on to the next frame. A failed read gives a null image, which would
        // also differ from the first, so it is ruled out before the comparison.
        QVERIFY(!second.isNull());
        QVERIFY(first != second);
    }

    void picturesExist_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *p : {":/ZR774.png", ":/ZR770.png", ":/OAE_EN.png", ":/weilianjie.png",
                              ":/connectSucceed.png", ":/shibai.png", ":/connectSucceed_green.png",
                              ":/shell/logo.png"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void picturesExist()
    {
        QFETCH(QString, path);
        QVERIFY(!QImage(path).isNull());
    }

    void referenceTextsExist_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mustContain");
        QTest::newRow("PTA zh") << ":/PTARef_zh.txt"
                                << "WHO";
        QTest::newRow("PTA en") << ":/PTARef_en.txt"
                                << "ANSI";
        QTest::newRow("masking zh") << ":/NBNRef_zh.txt"
                                    << "闪烁";
        QTest::newRow("masking en") << ":/NBNRef_en.txt"
                                    << "40 dB";
        QTest::newRow("ONID") << ":/ONIDRef_zh.txt"
                              << "GBZ 49-2014";
    }
    void referenceTextsExist()
    {
        QFETCH(QString, path);
        QFETCH(QString, mustContain);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(mustContain));
    }

    // The committed manuals are what the generator makes of their sources.
    void manualsMatchTheirSources()
    {
        QTemporaryDir out;
        const QDir source(testSourceRoot());
        QProcess gen;
        gen.start(QDir(testBuildRoot())
                      .filePath(QStringLiteral("tests/shell/tonvela_shell_resgen")),
                  {out.path(), source.filePath(QStringLiteral("resources/shell/manuals"))});
        // Fails on a timeout and also when the generator could not be started; the exit code means
        // something only after this.
        QVERIFY(gen.waitForFinished(120000));
        QCOMPARE(gen.exitCode(), 0);
        for (const char *name :
             {"UserManual_A_zh", "UserManual_A_en", "UserManual_C_zh", "UserManual_C_en"}) {
            const QString file = QLatin1String(name) + QStringLiteral(".pdf");
            ManualDocument committed, fresh;
            QVERIFY2(load(committed, QStringLiteral(":/") + file), name);
            QVERIFY2(load(fresh, QDir(out.path()).filePath(file)), name);
            QCOMPARE(committed.pageCount(), fresh.pageCount());
            QCOMPARE(titles(committed.bookmarks()), titles(fresh.bookmarks()));
            // Two empty outlines would compare equal, so a minimum of top-level bookmarks is asked
            // for as well.
            QVERIFY(committed.bookmarks().size() >= 5);
        }
    }
};

QTEST_MAIN(TestShellResources)
#include "tst_shellresources.moc"
