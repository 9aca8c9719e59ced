// The names one batch export gives its reports: never one file for two.

#include "common/BatchReportFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks that one batch export gives each report a file of its own and can list which of those
// files exist already. Each case makes a BatchReportFiles for one folder and suffix, then calls
// take once per report, in order, because a name depends on those taken before it. The first test
// compares names only, in a folder it never creates; the second puts real files and a link in a
// temporary folder.
class TestBatchReportFiles : public QObject {
    Q_OBJECT

private slots:
    void everyReportGetsItsOwnFile_data()
    {
        // The three lists run in step: entry i of names and numbers is one report, entry i of
        // files the name it must get.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("names apart") << QStringList{"N1_王", "N2_李"} << QStringList{"T1", "T2"}
                                     << QStringList{"N1_王.pdf", "N2_李.pdf"};
        // Only a name already taken gets the number added, so the first report stays 王.pdf.
        QTest::newRow("one name") << QStringList{"王", "王", "王"} << QStringList{"T1", "T2", "T3"}
                                  << QStringList{"王.pdf", "王_T2.pdf", "王_T3.pdf"};
        QTest::newRow("no name") << QStringList{"", ""} << QStringList{"T1", "T2"}
                                 << QStringList{"T1.pdf", "T2.pdf"};
        // An equal number cannot tell the two apart, so a counter starting at 2 follows it.
        QTest::newRow("no name, one number") << QStringList{"", ""} << QStringList{"T1", "T1"}
                                             << QStringList{"T1.pdf", "T1_2.pdf"};
        // The numbered name is another report's own name already.
        QTest::newRow("numbered name taken") << QStringList{"王_T2", "王", "王"}
                                             << QStringList{"T1", "T3", "T2"}
                                             << QStringList{"王_T2.pdf", "王.pdf", "王_T2_2.pdf"};
        // A FAT-formatted stick holds one file for both.
        QTest::newRow("names apart only by case") << QStringList{"Wang", "WANG"}
                                                  << QStringList{"T1", "T2"}
                                                  << QStringList{"Wang.pdf", "WANG_T2.pdf"};
        QTest::newRow("number made safe") << QStringList{"王", "王"} << QStringList{"T1", "a/b"}
                                          << QStringList{"王.pdf", "王_a_b.pdf"};
    }
    void everyReportGetsItsOwnFile()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, files);
        const QDir folder(QStringLiteral("/exports"));
        BatchReportFiles batch(folder.path(), QStringLiteral(".pdf"));
        QStringList taken;
        for (int i = 0; i < names.size(); ++i)
            taken << QFileInfo(batch.take(names.at(i), numbers.at(i))).fileName();
        QCOMPARE(taken, files);
    }

    // What is there already, a link leading nowhere included, in the batch's
    // order; what the batch does not write is not asked about.
    void existingFilesAreThoseTheBatchWouldReplace()
    {
        QTemporaryDir out;
        const QDir dir(out.path());
        QFile there(dir.filePath(QStringLiteral("B.xml")));
        QVERIFY(there.open(QIODevice::WriteOnly));
        there.close();
        // The link's target is never made, so a plain existence check, which follows links, would
        // miss C.xml.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath("C.xml")));
        QVERIFY(QFile(dir.filePath(QStringLiteral("other.xml"))).open(QIODevice::WriteOnly));
        BatchReportFiles batch(out.path(), QStringLiteral(".xml"));
        // Taken out of alphabetical order, so that the expected C before B shows the order of
        // taking; A has no file and drops out.
        for (const char *name : {"C", "A", "B"})
            batch.take(QString::fromLatin1(name), QStringLiteral("T"));
        QCOMPARE(batch.existing(), (QStringList{dir.filePath("C.xml"), dir.filePath("B.xml")}));
    }
};

QTEST_MAIN(TestBatchReportFiles)
#include "tst_batchreportfiles.moc"
