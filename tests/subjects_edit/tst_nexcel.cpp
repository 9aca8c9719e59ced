/*
 * Compares the strings the address builders return, then runs the merge walk on a map instead of a
 * sheet, since the walk reaches its cells through callbacks. The last test constructs the wrapper
 * on paths that hold no workbook and calls its methods one after another.
 */
#include "subjects/NExcel.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

// The spreadsheet wrapper: its cell addresses and merge walk, and that with
// no automation server it opens nothing.
class TestNExcel : public QObject {
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void mergeWalkMergesRunsOfEqualTexts();
    void opensNothingWithoutAutomation();
};

void TestNExcel::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // Arguments go row first, while the address puts the column letter first: (3, 1) gives A3.
    QTest::newRow("row 3 column 1") << NExcel::cellAddress(3, 1) << "A3";
    QTest::newRow("column 26") << NExcel::cellAddress(1, 26) << "Z1";
    QTest::newRow("range") << NExcel::rangeAddress(2, 1, 4, 3) << "A2:C4";
    QTest::newRow("whole row") << NExcel::rowAddress(5) << "5:5";
    QTest::newRow("whole column") << NExcel::columnAddress(3) << "C:C";
}

void TestNExcel::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(address, expected);
}

void TestNExcel::mergeWalkMergesRunsOfEqualTexts()
{
    QMap<int, QString> column{{1, "x"}, {2, "x"}, {3, "y"}};
    QStringList merges;
    // The callbacks read a row's text, clear a row and merge a span. Rows 1 and 2 share "x", so
    // one merge 1-2 is expected; row 3 stands alone and gets none.
    NExcel::mergeEqualRuns(1, 3,
                           {[&](int row) { return column.value(row); },
                            [&](int row) { column[row].clear(); },
                            [&](int first, int last) {
                                merges << QStringLiteral("%1-%2").arg(first).arg(last);
                            }});
    QCOMPARE(merges, QStringList{QStringLiteral("1-2")});
    QCOMPARE(column.value(1), QStringLiteral("x"));
    QCOMPARE(column.value(2), QString());
    QCOMPARE(column.value(3), QStringLiteral("y"));
}

void TestNExcel::opensNothingWithoutAutomation()
{
    QTemporaryDir dir;
    // One path names a file that does not exist, the other a directory.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.xls")), dir.path()}) {
        NExcel excel(path);
        QVERIFY(!excel.getWorkbook());
        QVERIFY(!excel.getWorksheets());
        QVERIFY(!excel.getSheet());
        // With no sheet, selecting and writing must do nothing, so the read below stays invalid.
        excel.selectSheet(1);
        excel.setCellValue(1, 1, QStringLiteral("a"));
        QVERIFY(!excel.cellValue(1, 1).isValid());
        QCOMPARE(excel.sheetCount(), 0);
        QCOMPARE(excel.lastUsedRow(), 0);
        excel.mergeEqualCells(1, 1);
    }
}

QTEST_GUILESS_MAIN(TestNExcel)
#include "tst_nexcel.moc"
