/*
 * Checks an ONID result table widget from the outside: layout numbers, header texts, corrected
 * thresholds, completeness, the saved text form and the painted grid. Most cases start from one
 * sample record, give it to a table with setRecord, then hand over the measured points as text.
 * The record goes in first because its age and sex decide how far the air values are corrected.
 * Results are read back through the table's getters, and in the last test from a pixel of its
 * picture.
 */
#include "OnidWidgetSupport.h"
#include "audiometry/NONIDTable.h"
#include "audiometry/ONIDRecordText.h"

#include <QtTest>

namespace {

// Left ear, then "}{", then right ear. A point is row, frequency column, level, flag: row 0 is air
// and 1 is bone, column 4 is 1 kHz, 8 is 4 kHz and 9 is 6 kHz. "0,8,70,0" in the right half is
// thus air at 4 kHz without a response.
const QString SampleText =
    QStringLiteral("0,2,30,1|0,4,35,1|0,6,40,1|0,7,55,1|0,8,60,1|0,9,65,1|1,2,25,1|1,4,30,1|"
                   "1,6,35,1|1,7,50,1|1,8,55,1|1,9,60,1}{0,2,30,1|0,4,30,1|0,6,45,1|0,7,50,1|"
                   "0,8,70,0|0,9,60,1|1,2,25,1|1,4,25,1|1,6,40,1|1,7,45,1|1,8,60,3|1,9,55,1");

// Age 45 and male matter to the expected thresholds: they switch on the correction of 8 dB at 4
// kHz.
ONIDTestRecord sampleRecord()
{
    ONIDTestRecord record;
    record.setTestInfo(2, QStringLiteral("100000000240105093000"),
                       QStringLiteral("2024-01-05 09:30"), '0');
    record.setAgeSex(45, true);
    return record;
}

} // namespace

class TestOnidTable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pinChartFonts(); }

    void gridGeometry()
    {
        // Two grids share 900 px: 10 margin, 430 left, 20 gap, 430 right, 10 margin. Six columns
        // of 61 make 366, and the label column takes the remaining 64, so no pixel of the 430 is
        // lost to rounding.
        const auto left = NONIDTable::gridGeometry(900, true);
        const auto right = NONIDTable::gridGeometry(900, false);
        QCOMPARE(left.x, 10);
        QCOMPARE(left.width, 430);
        QCOMPARE(right.x, 460);
        QCOMPARE(left.columnWidth, 61);
        QCOMPARE(left.labelWidth, 64);
    }

    void headers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("header");
        // The same record gives both headers. Mode 1 puts the record's number 2, padded to "002",
        // and the test time before what mode 0 shows.
        QTest::newRow("list row")
            << 0 << "测试编号:100000000240105093000(气导听阈已进行年龄性别修正)";
        QTest::newRow("report table")
            << 1
            << "002  测试时间:2024-01-05 09:30    测试编号:100000000240105093000(气导听阈已进行年龄"
               "性别修正)";
    }
    void headers()
    {
        QFETCH(int, mode);
        NONIDTable table;
        table.setRecord(sampleRecord());
        table.setHeaderMode(mode);
        QTEST(table.headerText(), "header");
    }

    void pureToneDataFillsTheRecord()
    {
        NONIDTable table;
        // The height of 40 is deliberately not the expected one: the table has to bring itself to
        // 100.
        table.resize(900, 40);
        table.setRecord(sampleRecord());
        table.setPureToneData(SampleText);
        QCOMPARE(table.height(), 100);
        // The text comes back as given, uncorrected; only the record's thresholds carry the
        // correction.
        QCOMPARE(table.pureToneData(), SampleText);
        const ONIDTestRecord record = table.record();
        // Man of 45: 4 kHz corrected by 8; no response there on a ZR770 is 110.
        QCOMPARE(record.thresholds[ONIDLeftAir][4], 52);
        // Flag 0 replaces the written 70 by 110, and 8 comes off that. Bone, checked next, is not
        // corrected: 60 stays 60.
        QCOMPARE(record.thresholds[ONIDRightAir][4], 102);
        QCOMPARE(record.thresholds[ONIDRightBone][4], 60);
        QVERIFY(table.isDataComplete());
    }

    void setTotalKeepsTheOtherFields()
    {
        NONIDTable table;
        table.setRecord(sampleRecord());
        // Apart from this one threshold the total is a blank record, so a test number or age found
        // afterwards can only be the earlier record's.
        ONIDTestRecord total;
        total.thresholds[ONIDLeftAir][0] = 12;
        table.setTotal(QStringLiteral("综合3次测试结果："), total);
        QCOMPARE(table.headerMode(), 2);
        QCOMPARE(table.headerText(), QStringLiteral("综合3次测试结果："));
        QCOMPARE(table.record().thresholds[ONIDLeftAir][0], 12);
        QCOMPARE(table.record().testNumber, QStringLiteral("100000000240105093000"));
        QCOMPARE(table.record().age, 45);
        QCOMPARE(table.minimumHeight(), 100);
        QCOMPARE(table.maximumHeight(), 100);
    }

    void dataComplete_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("complete") << SampleText << true;
        // The replaced piece occurs once in the sample: the left ear has 65 at 6 kHz, so only the
        // right ear loses its point.
        QTest::newRow("right air 6 kHz missing")
            << QString(SampleText).replace(QStringLiteral("0,9,60,1|1,2,25"),
                                           QStringLiteral("1,2,25"))
            << false;
        QTest::newRow("left bone 1 kHz missing where left air is 30")
            << "0,2,20,1|0,4,30,1|0,6,20,1|0,7,20,1|0,8,20,1|0,9,20,1|1,2,20,1|1,6,20,1|1,7,20,1|"
               "1,8,20,1|1,9,20,1}{0,2,20,1|0,4,20,1|0,6,20,1|0,7,20,1|0,8,20,1|0,9,20,1|1,2,20,1|"
               "1,4,20,1|1,6,20,1|1,7,20,1|1,8,20,1|1,9,20,1"
            << false;
        // Bone is not asked for while air is at most 25, whereas the row above fails for a single
        // missing bone point under an air level of 30.
        QTest::newRow("no bone at all, air 25 or less")
            << "0,2,20,1|0,4,20,1|0,6,25,1|0,7,25,1|0,8,25,1|0,9,25,1}{0,2,20,1|0,4,20,1|"
               "0,6,20,1|0,7,20,1|0,8,25,1|0,9,25,1"
            << true;
    }
    void dataComplete()
    {
        QFETCH(QString, text);
        NONIDTable table;
        ONIDTestRecord record = sampleRecord();
        record.setAgeSex(25, true); // no correction: the values are as written
        table.setRecord(record);
        table.setPureToneData(text);
        QTEST(table.isDataComplete(), "complete");
    }

    void recordTextReproducesTableAndHeader()
    {
        NONIDTable first;
        first.setRecord(sampleRecord());
        first.setPureToneData(SampleText);
        first.setHeaderMode(NONIDTable::ReportHeader);
        const QString text = first.recordText(QStringLiteral("纯音听力测试:气导,骨导"));
        QCOMPARE(parseOnidRecordText(text).dataDesc, QStringLiteral("纯音听力测试:气导,骨导"));

        // This table never gets setRecord, so its test number, time and thresholds have to come
        // out of the text.
        NONIDTable second;
        second.setRecordText(NONIDTable::ReportHeader, 2, text);
        QCOMPARE(second.headerText(), first.headerText());
        QCOMPARE(second.pureToneData(), SampleText);
        QCOMPARE(second.recordText(QStringLiteral("纯音听力测试:气导,骨导")), text);
        for (int r = 0; r < ONIDRowCount; ++r)
            for (int f = 0; f < ONIDFreqCount; ++f)
                QCOMPARE(second.record().thresholds[r][f], first.record().thresholds[r][f]);
    }

    // Modes 0 and 2 fill the grids; the report's tables are not filled.
    void gridFill_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("filled");
        QTest::newRow("list row") << 0 << true;
        QTest::newRow("report table") << 1 << false;
        QTest::newRow("combined") << 2 << true;
    }
    void gridFill()
    {
        QFETCH(int, mode);
        QFETCH(bool, filled);
        NONIDTable table;
        table.setAutoFillBackground(true);
        QPalette palette = table.palette();
        palette.setColor(QPalette::Window, Qt::white);
        table.setPalette(palette);
        table.resize(900, 100);
        ONIDTestRecord record = sampleRecord();
        table.setRecord(record);
        table.setPureToneData(SampleText);
        // setTotal switches to mode 2 by itself; passing the table's own record keeps the same
        // thresholds on show.
        if (mode == 2)
            table.setTotal(QStringLiteral("综合1次测试结果："), table.record());
        else
            table.setHeaderMode(mode);
        const QImage image = saveShot(&table, QStringLiteral("onid-table-mode%1.png").arg(mode));
        // Just inside the left grid's bottom-left corner, clear of any text.
        const QColor inside = image.pixelColor(12, 88);
        // White is the palette's window colour here, so an unfilled grid cannot pass for the
        // nearly white fill.
        QCOMPARE(inside == QColor(QStringLiteral("#FBFBFB")), filled);
    }
};

QTEST_MAIN(TestOnidTable)
#include "tst_onidtable.moc"
