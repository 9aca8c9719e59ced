// The print settings of each device category, read on a machine that has a
// default printer: the queue of the test's own CUPS is made the default.
#include "CupsTestQueue.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "transfer/PrintCfg.h"

#include <QPageSize>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each test writes a category's ini file into a fresh home and reads it back. readPrintGroup() is
// expected to give the group as stored, while loadPrintCfg() also fills an empty printer name with
// the system default. The printer queue is made once and shared by the whole class; the home is
// replaced before each test.
class TestPrintCfg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void storedGroupIsReadAsWritten();
    void paperIdThatNamesNoPaperIsA4_data();
    void paperIdThatNamesNoPaperIsA4();
    void emptyPrinterIsTheDefaultOnlyWhereTheCategoryHasSettings_data();
    void emptyPrinterIsTheDefaultOnlyWhereTheCategoryHasSettings();

private:
    static void writeIni(char category, const QByteArray &text);

    std::unique_ptr<CupsTestQueue> cups;
    std::unique_ptr<QTemporaryDir> home;
};

void TestPrintCfg::initTestCase()
{
    cups = std::make_unique<CupsTestQueue>();
    // A machine where the queue cannot be made gets a warning, not a failure: tests that need no
    // default printer still run.
    if (cups->problem().isEmpty()) {
        QVERIFY(cups->makeDefault());
        // Qt itself must see the new default, since the later comparisons take their expected name
        // from QPrinterInfo.
        QCOMPARE(QPrinterInfo::defaultPrinterName(), cups->queueName());
    } else {
        qWarning("no default printer of the test's own: %s", qPrintable(cups->problem()));
    }
}

void TestPrintCfg::init()
{
    // Runs before every data row too. The assignment deletes the previous directory, so no ini
    // file carries over and "no file yet" really finds none.
    home = std::make_unique<QTemporaryDir>();
    qputenv("TONVELA_HOME", home->path().toLocal8Bit());
    initAppPaths();
    QVERIFY(QDir().mkpath(AppGlobals::configDir));
}

void TestPrintCfg::writeIni(char category, const QByteArray &text)
{
    // The destructor flushes and closes the file on return, so the text is complete on disk before
    // a reader opens it.
    QFile ini(categoryIniPath(category));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
}

// Every reader gets the group as stored (a hand-written comma in the
// printer's name included); a paper id that names no page size is A4.
void TestPrintCfg::storedGroupIsReadAsWritten()
{
    writeIni('C', "[Print]\nPrinter=HP, LaserJet\nPaperId=3\nMargins_Top=7.5\n");
    QCOMPARE(readPrintGroup('C').printerName, QStringLiteral("HP, LaserJet"));
    QCOMPARE(readPrintGroup('C').paperId, 3);
    QCOMPARE(readPrintGroup('C').marginTop, 7.5);
    // The empty name must stay empty here, even with a default printer present; 100000 lies past
    // the last page size and reads as 0.
    writeIni('A', "[Print]\nPrinter=\nPaperId=100000\n");
    QCOMPARE(readPrintGroup('A').printerName, QString());
    QCOMPARE(readPrintGroup('A').paperId, 0);
}

void TestPrintCfg::paperIdThatNamesNoPaperIsA4_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("below the ids") << -3 << 0;
    QTest::newRow("A4") << 0 << 0;
    QTest::newRow("A5") << int(QPageSize::A5) << int(QPageSize::A5);
    // The custom size lies inside the id range, so an upper bound alone is not enough: Custom
    // reads as 0 while its neighbours on both sides are kept.
    QTest::newRow("the id before the custom size") << int(QPageSize::Custom) - 1
                                                   << int(QPageSize::Custom) - 1;
    QTest::newRow("the custom size") << int(QPageSize::Custom) << 0;
    QTest::newRow("the id after the custom size") << int(QPageSize::Custom) + 1
                                                  << int(QPageSize::Custom) + 1;
    QTest::newRow("the last size") << int(QPageSize::LastPageSize) << int(QPageSize::LastPageSize);
    // Addition binds tighter than <<, so the row stores LastPageSize + 1 and expects 0.
    QTest::newRow("past the last size") << int(QPageSize::LastPageSize) + 1 << 0;
}

void TestPrintCfg::paperIdThatNamesNoPaperIsA4()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    writeIni('A', "[Print]\nPaperId=" + QByteArray::number(stored) + '\n');
    QCOMPARE(readPrintGroup('A').paperId, read);
    QCOMPARE(loadPrintCfg('A').paperId, read);
    QCOMPARE(knownPaperId(stored), read);
    // A page size that Qt does not know has an empty name, so this also checks the fallback id.
    QVERIFY(!QPageSize(QPageSize::PageSizeId(read)).name().isEmpty());
}

void TestPrintCfg::emptyPrinterIsTheDefaultOnlyWhereTheCategoryHasSettings_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<QByteArray>("ini");
    // When true, the expected name is the system default and the printer column is ignored.
    QTest::addColumn<bool>("defaultPrinter");
    QTest::addColumn<QString>("printer");
    QTest::newRow("printer chosen") << 'A' << QByteArray("[Print]\nPrinter=tonvela-pdf\n") << false
                                    << "tonvela-pdf";
    QTest::newRow("empty printer") << 'A' << QByteArray("[Print]\nPrinter=\nPaperId=3\n") << true
                                   << "";
    QTest::newRow("no print group") << 'C' << QByteArray("[Display]\nChartMode=1\n") << true << "";
    QTest::newRow("no file yet") << 'C' << QByteArray() << true << "";
    // Even with a default printer present, this row and the next expect no printer name.
    QTest::newRow("category 0: the empty record") << char(0) << QByteArray() << false << "";
    QTest::newRow("unknown category 'B'") << 'B' << QByteArray() << false << "";
}

void TestPrintCfg::emptyPrinterIsTheDefaultOnlyWhereTheCategoryHasSettings()
{
    QFETCH(char, category);
    QFETCH(QByteArray, ini);
    QFETCH(bool, defaultPrinter);
    QFETCH(QString, printer);
    // Without a default printer, taking it looks the same as taking none.
    if (QPrinterInfo::defaultPrinterName().isEmpty())
        QSKIP("no default printer here (the test's own CUPS queue could not be made)");
    // An empty text means no file is written at all, not an empty file.
    if (!ini.isEmpty())
        writeIni(category, ini);
    const PrintCfg cfg = loadPrintCfg(category);
    QCOMPARE(cfg.printerName, defaultPrinter ? QPrinterInfo::defaultPrinterName() : printer);
    // Only a category without an ini path must have zero paper and margins; the "empty printer"
    // row, for one, stores PaperId=3.
    if (categoryIniPath(category).isEmpty()) {
        QCOMPARE(cfg.paperId, 0);
        QCOMPARE(cfg.marginLeft + cfg.marginTop + cfg.marginRight + cfg.marginBottom, 0.0);
    }
}

QTEST_MAIN(TestPrintCfg)
#include "tst_printcfg.moc"
