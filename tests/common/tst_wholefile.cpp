#include "common/WholeFile.h"

#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void writesNewFile();
    void replacedFileKeepsItsPermissions();
    void cutWriteKeepsOldFileAndSaysSo();
    void refusesLinks_data();
    void refusesLinks();
    void missingFolderFails();
};

void TestWholeFile::writesNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xml");
    QVERIFY(WholeFile::write(path, "<a/>"));
    QCOMPARE(fileBytes(path), QByteArray("<a/>"));
    QCOMPARE(entries(dir.path()), QStringList{"a.xml"});

    const QString secret = dir.filePath("s.ini");
    QVERIFY(WholeFile::write(secret, "k=v", nullptr, WholeFile::Private));
    QCOMPARE(modeOf(secret), 0600);
    QCOMPARE(modeOf(path), 0644);
}

void TestWholeFile::replacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("system.ini");
    plantFile(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    QVERIFY(WholeFile::write(path, "new"));
    QCOMPARE(fileBytes(path), QByteArray("new"));
    QCOMPARE(modeOf(path), 0600);
}

void TestWholeFile::cutWriteKeepsOldFileAndSaysSo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.xls");
    const QByteArray old(5632, 'o');
    plantFile(path, old);
    QString problem;
    bool written = true;
    {
        FileSizeLimit limit(4096);
        written = WholeFile::write(path, QByteArray(8192, 'n'), &problem);
    }
    QVERIFY(!written);
    QVERIFY2(problem.contains("report.xls"), qPrintable(problem));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(entries(dir.path()), QStringList{"report.xls"});
}

void TestWholeFile::refusesLinks_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    QTest::newRow("dangling link") << true;
}

void TestWholeFile::refusesLinks()
{
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    if (!dangling)
        plantFile(victim, "precious");
    const QString path = dir.filePath("report.xml");
    QVERIFY(QFile::link(victim, path));
    QString problem;
    QVERIFY(!WholeFile::write(path, "<x/>", &problem));
    QVERIFY(WholeFile::isLink(path));
    QCOMPARE(problem, WholeFile::linkRefusal(path));
    if (dangling)
        QVERIFY(!QFile::exists(victim));
    else
        QCOMPARE(fileBytes(victim), QByteArray("precious"));
}

void TestWholeFile::missingFolderFails()
{
    QTemporaryDir dir;
    QString problem;
    QVERIFY(!WholeFile::write(dir.filePath("none/a.pdf"), "x", &problem));
    QVERIFY(!problem.isEmpty());
    // A file where the folder should be: root cannot write around it.
    plantFile(dir.filePath("plain"), "x");
    QVERIFY(!WholeFile::write(dir.filePath("plain/a.pdf"), "x", &problem));
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
