/*
 * Runs stored texts through the record reader, the soundness check, the record writer and parser,
 * the test-date helpers and the splitter, and compares exact results. Slots ending in _data fill a
 * table, and Qt Test runs the slot of the same name once for each row. A pure-tone text has two
 * ear parts parted by "}{", points parted by "|", and four fields in a point: row, frequency
 * index, level and flag. The first ear fills record rows 0 (air) and 1 (bone), the second rows 2
 * and 3. Records are built anew in each test, so only AppGlobals::currentDate outlives one.
 */
#include "audiometry/ONIDRecordText.h"
#include "audiometry/ONIDTestRecord.h"
#include "audiometry/TestDateAge.h"
#include "common/AppGlobals.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QRandomGenerator>
#include <QtTest>

// Reading a stored pure-tone test into the evaluation's record, and the
// record text an evaluation stores per test.
class TestOnidRecord : public QObject {
    Q_OBJECT

private slots:
    // Three digits are a minimum width, not a limit: 7 is padded to "007", while 1234 must not be
    // cut.
    void indexLabel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << "001";
        QTest::newRow("7") << 7 << "007";
        QTest::newRow("12") << 12 << "012";
        QTest::newRow("1234 keeps every digit") << 1234 << "1234";
    }
    // The model digit is the character '0', which differs from char(0), the mark for no digit.
    void indexLabel()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        ONIDTestRecord record;
        record.setTestInfo(index, "T1", "2024-01-02 10:00", '0');
        QCOMPARE(record.indexLabel, label);
        QCOMPARE(record.testNumber, QStringLiteral("T1"));
        QCOMPARE(record.testTime, QStringLiteral("2024-01-02 10:00"));
        QCOMPARE(record.modelDigit, '0');
    }

    // These are the marks for "nothing known": age group -1 and model digit NUL. Other tests rely
    // on a fresh record having no filled row.
    void freshRecordIsEmpty()
    {
        ONIDTestRecord record;
        QCOMPARE(record.ageGroup, -1);
        QCOMPARE(record.modelDigit, char(0));
        for (int r = 0; r < ONIDRowCount; ++r)
            QVERIFY(record.isRowEmpty(r));
    }

    // Rows sit on the group borders. Each lower bound belongs to its group, so 39 is still group 0
    // and 40 is group 1. Below 30 there is no group (-1), and from 70 on the last group stays
    // open.
    void ageGroups_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("group");
        QTest::newRow("29") << 29 << -1;
        QTest::newRow("30") << 30 << 0;
        QTest::newRow("39") << 39 << 0;
        QTest::newRow("40") << 40 << 1;
        QTest::newRow("59") << 59 << 2;
        QTest::newRow("60") << 60 << 3;
        QTest::newRow("69") << 69 << 3;
        QTest::newRow("70") << 70 << 4;
        QTest::newRow("95") << 95 << 4;
    }
    void ageGroups()
    {
        QFETCH(int, age);
        QFETCH(int, group);
        ONIDTestRecord record;
        record.setAgeSex(age, true);
        QCOMPARE(record.ageGroup, group);
        QCOMPARE(record.age, age);
        QVERIFY(record.isMale);
    }

    // One point read into a fresh record: where it lands and what it holds.
    void points_data()
    {
        // The frequency index is not the column: in these rows indexes 2, 4, 6, 8 and 9 land in
        // columns 0, 1, 2, 4 and 5. Flags 1 and 3 mean heard, 0 and 2 mean no response. An
        // expected value of -100 means the slot stays empty.
        QTest::addColumn<char>("model");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("male");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("value");
        QTest::addColumn<char>("modelAfter");

        QTest::newRow("air 4 kHz heard, man of 62: 50 - 28")
            << '0' << 62 << true << "0,8,50,1}{" << 0 << 4 << 22 << '0';
        // Without a response the model's maximum replaces the stored level: 70 is ignored, 120 is
        // taken, and the age correction of 28 leaves 92.
        QTest::newRow("air 4 kHz no response on a ZR774: 120 - 28")
            << '4' << 62 << true << "0,8,70,0}{" << 0 << 4 << 92 << '4';
        // Reading the point also changes the record: the missing digit becomes '4', and later code
        // sees that model.
        QTest::newRow("no model digit counts as ZR774")
            << char(0) << 62 << true << "0,8,70,0}{" << 0 << 4 << 92 << '4';
        // The bone maximum of 60 stays 60 although the man is 62, because the age correction is
        // for air rows only.
        QTest::newRow("masked bone 500 Hz no response on a ZR770: 60, uncorrected")
            << '0' << 62 << true << "1,2,40,2}{" << 1 << 0 << 60 << '0';
        // A model that is not known has no maximum to put in, so the slot stays at -100, and the
        // digit '7' is left as it was.
        QTest::newRow("unknown model, air no response: missing")
            << '7' << 62 << true << "0,8,70,0}{" << 0 << 4 << -100 << '7';
        QTest::newRow("unknown model, bone no response: missing")
            << '7' << 62 << true << "1,2,40,2}{" << 1 << 0 << -100 << '7';
        QTest::newRow("unknown model, heard point is kept")
            << '7' << 20 << true << "0,8,35,1}{" << 0 << 4 << 35 << '7';
        QTest::newRow("under 30 keeps the measured value")
            << '0' << 29 << false << "0,8,50,1}{" << 0 << 4 << 50 << '0';
        // The leading "}{" leaves the first ear empty, so this air point belongs to the second ear
        // and lands in row 2 instead of row 0.
        QTest::newRow("right ear air 6 kHz, woman of 45: 40 - 6")
            << '0' << 45 << false << "}{0,9,40,1" << 2 << 5 << 34 << '0';
        QTest::newRow("right ear bone 1 kHz")
            << '0' << 45 << false << "}{1,4,25,3" << 3 << 1 << 25 << '0';
        // Both points go to column 2. The second overwrites the first, so one slot is filled and
        // holds 45.
        QTest::newRow("a later point for the same slot wins")
            << '0' << 20 << true << "0,6,30,1|0,6,45,1}{" << 0 << 2 << 45 << '0';
        // Only the bad point is dropped. Reading goes on with the next one, index 4, which fills
        // column 1.
        QTest::newRow("a point that is not a number is skipped")
            << '0' << 20 << true << "0,6,x,1|0,4,30,1}{" << 0 << 1 << 30 << '0';
        // A heard level counts only from -128 to 127. Anything outside leaves the slot empty
        // instead of being clipped to the nearest bound.
        QTest::newRow("level INT_MAX is a damaged entry")
            << '0' << 62 << true << "0,8,2147483647,1}{" << 0 << 4 << -100 << '0';
        QTest::newRow("level INT_MIN is a damaged entry")
            << '0' << 62 << true << "0,8,-2147483648,1}{" << 0 << 4 << -100 << '0';
        QTest::newRow("level 128 is a damaged entry")
            << '0' << 20 << true << "}{1,4,128,3" << 3 << 1 << -100 << '0';
        // The lowest accepted level is a real value, though it lies below the empty mark. Code
        // that treats everything up to -100 as empty would lose it.
        QTest::newRow("level -128 is kept")
            << '0' << 20 << true << "}{1,4,-128,3" << 3 << 1 << -128 << '0';
        // Without response the level in the text does not count.
        QTest::newRow("no response at level 200 on a ZR774: 120 - 28")
            << '4' << 62 << true << "0,8,200,0}{" << 0 << 4 << 92 << '4';
        QTest::newRow("no response at level INT_MIN, no model digit: ZR774")
            << char(0) << 62 << true << "0,8,-2147483648,0}{" << 0 << 4 << 92 << '4';
        QTest::newRow("masked bone no response at level 128 on a ZR770: 60")
            << '0' << 62 << true << "1,2,128,2}{" << 1 << 0 << 60 << '0';
        QTest::newRow("unknown model, no response at level 500: missing")
            << '7' << 62 << true << "0,8,500,0}{" << 0 << 4 << -100 << '7';
        // ZR774 air maximum at 500 Hz is 120; a man of 62 is corrected by 6.
        QTest::newRow("no response, letters for a level, no model digit: ZR774")
            << char(0) << 62 << true << "0,2,abc,0}{" << 0 << 0 << 114 << '4';
        QTest::newRow("no response, empty level, no model digit: ZR774")
            << char(0) << 62 << true << "0,8,,0}{" << 0 << 4 << 92 << '4';
        QTest::newRow("masked no response, level with a fraction, no model digit: ZR774")
            << char(0) << 62 << true << "0,2,35.5,2}{" << 0 << 0 << 114 << '4';
        QTest::newRow("masked bone no response, empty level on a ZR770: 60")
            << '0' << 62 << true << "}{1,2,,2" << 3 << 0 << 60 << '0';
        // The skipped point must not touch the model digit either: only a no-response point turns
        // char(0) into '4'.
        QTest::newRow("heard, letters for a level: skipped")
            << char(0) << 62 << true << "0,2,abc,1}{" << 0 << 0 << -100 << char(0);
        QTest::newRow("heard, empty level: skipped")
            << char(0) << 62 << true << "0,8,,3}{" << 0 << 4 << -100 << char(0);
        // A row, frequency or flag that is not a number reads as 0: row 0 is
        // air, frequency index 0 is not evaluated, flag 0 is no response. The
        // no-response rule still makes a record without a model digit a ZR774.
        QTest::newRow("letters for a row, no response: air, ZR774")
            << char(0) << 62 << true << "x,2,50,0}{" << 0 << 0 << 114 << '4';
        // The point fills no slot, yet the digit still becomes '4', so the model rule applies even
        // to a point whose frequency is not evaluated. Column 4 is just a slot to look at; the
        // count in points() checks that the others are empty too.
        QTest::newRow("letters for a frequency, no response: not evaluated, ZR774")
            << char(0) << 62 << true << "0,y,50,0}{" << 0 << 4 << -100 << '4';
        QTest::newRow("letters for a flag: no response, ZR774")
            << char(0) << 62 << true << "0,2,50,z}{" << 0 << 0 << 114 << '4';
        QTest::newRow("letters for a flag at 4 kHz: no response, ZR774")
            << char(0) << 62 << true << "0,8,70,x}{" << 0 << 4 << 92 << '4';
        QTest::newRow("letters for a row, heard: air, 50 - 6")
            << char(0) << 62 << true << "x,2,50,1}{" << 0 << 0 << 44 << char(0);
    }
    // Model, age and sex are set before the points are read, because the stored values depend on
    // them.
    void points()
    {
        QFETCH(char, model);
        QFETCH(int, age);
        QFETCH(bool, male);
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, value);
        QFETCH(char, modelAfter);
        ONIDTestRecord record;
        record.setTestInfo(1, "T", "2024-01-01 08:00", model);
        record.setAgeSex(age, male);
        record.setPureToneData(text);
        QCOMPARE(record.thresholds[row][column], value);
        QCOMPARE(record.modelDigit, modelAfter);
        // Counting the filled slots catches a point that lands in a second place as well, which
        // the single comparison above would miss.
        int filled = 0;
        for (auto &r : record.thresholds)
            for (int v : r)
                filled += v != -100;
        QCOMPARE(filled, value == -100 ? 0 : 1);
    }

    // Each text holds points that must leave the whole record empty, either because the row or
    // frequency is not evaluated or because the form is wrong.
    void pointsOutsideTheEvaluationAreIgnored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("750 Hz") << "0,3,40,1}{0,3,40,1";
        QTest::newRow("1500 Hz") << "0,5,40,1}{";
        QTest::newRow("8000 Hz") << "}{1,10,40,1";
        QTest::newRow("sound field") << "2,4,40,1}{";
        QTest::newRow("comfortable level") << "3,4,40,1}{4,6,60,1";
        QTest::newRow("a point of two fields") << "0,4}{";
        QTest::newRow("empty") << "";
        // The point itself would be valid in an ear part. It is ignored only because it stands in
        // a third one.
        QTest::newRow("a third ear part") << "}{}{0,4,40,1";
    }
    void pointsOutsideTheEvaluationAreIgnored()
    {
        QFETCH(QString, text);
        ONIDTestRecord record;
        record.setTestInfo(1, "T", "", '0');
        record.setAgeSex(50, true);
        record.setPureToneData(text);
        for (int r = 0; r < ONIDRowCount; ++r)
            QVERIFY(record.isRowEmpty(r));
    }

    // The check is stricter than the reader. A no-response point with letters for a row is read as
    // air by setPureToneData(), but makes the text unsound here.
    void soundText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sound");
        QTest::newRow("both ears") << "0,2,20,1|1,2,10,1}{0,2,25,3" << true;
        QTest::newRow("one empty ear") << "0,2,20,1}{" << true;
        // The separator is required even when one ear is empty, as the row above shows.
        QTest::newRow("no ear separator") << "0,2,20,1" << false;
        QTest::newRow("letters") << "0,2,2x,1}{" << false;
        QTest::newRow("three fields") << "0,2,20}{" << false;
        QTest::newRow("five fields") << "0,2,20,1,1}{" << false;
        QTest::newRow("row out of range") << "7,2,20,1}{" << false;
        QTest::newRow("frequency out of range") << "0,18,20,1}{" << false;
        QTest::newRow("flag out of range") << "0,2,20,9}{" << false;
        QTest::newRow("level beyond a byte") << "0,2,2147483647,1}{" << false;
        QTest::newRow("lowest byte level") << "0,2,-128,1}{" << true;
        // The byte range binds heard levels only. With flag 0 or 2 the level is not used, so 200,
        // -129, letters or nothing at all are accepted.
        QTest::newRow("no response beyond a byte") << "0,2,200,0}{" << true;
        QTest::newRow("masked, no response beyond a byte") << "}{1,2,-129,2" << true;
        QTest::newRow("no response, letters for a level") << "0,2,abc,0}{" << true;
        QTest::newRow("no response, empty level") << "0,8,,0}{" << true;
        QTest::newRow("heard, empty level") << "0,8,,1}{" << false;
        QTest::newRow("no response, letters for a row") << "x,8,40,0}{" << false;
        // The bar leaves an empty point behind it, and that has no four fields.
        QTest::newRow("trailing bar") << "0,2,20,1|}{" << false;
    }
    void soundText()
    {
        QFETCH(QString, text);
        QFETCH(bool, sound);
        QCOMPARE(isPureToneTextSound(text), sound);
    }

    // The expected text shows the layout: number, time, model digit, age, sex (1 for male) and
    // description, joined by "|", then each ear after ")(". The index label is not part of it.
    void recordTextRoundTrip_data()
    {
        QTest::addColumn<char>("model");
        QTest::addColumn<bool>("male");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ZR770 man") << '0' << true
                                   << "0001|2024-05-06 07:08|0|62|1|纯音听力测试:气导)(0,8,50,1)(1,2,30,1";
        QTest::newRow("no model digit: empty field, no NUL")
            << char(0) << false << "0001|2024-05-06 07:08||62|0|纯音听力测试:气导)(0,8,50,1)(1,2,30,1";
    }
    void recordTextRoundTrip()
    {
        QFETCH(char, model);
        QFETCH(bool, male);
        QFETCH(QString, expected);
        ONIDTestRecord record;
        record.setTestInfo(3, "0001", "2024-05-06 07:08", model);
        record.setAgeSex(62, male);
        // The "}{" between the ears becomes ")(" in the record text, which leaves "}{" free to
        // part whole records in a longer text. pureToneText() has to turn it back.
        const QString pureTone = QStringLiteral("0,8,50,1}{1,2,30,1");
        const QString text = onidRecordText(record, QStringLiteral("纯音听力测试:气导"), pureTone);
        QCOMPARE(text, expected);
        // A missing model digit is char(0) in memory. Written as it is, it would put a NUL into
        // the text, so the field is left empty and reads back as char(0).
        QVERIFY(!text.contains(QChar(0)));

        const ONIDRecordFields fields = parseOnidRecordText(text);
        QCOMPARE(fields.testNumber, QStringLiteral("0001"));
        QCOMPARE(fields.testTime, QStringLiteral("2024-05-06 07:08"));
        QCOMPARE(fields.modelDigit, model);
        QCOMPARE(fields.age, 62);
        QCOMPARE(fields.isMale, male);
        QCOMPARE(fields.dataDesc, QStringLiteral("纯音听力测试:气导"));
        QCOMPARE(fields.pureToneText(), pureTone);

        // The index comes from the caller, not from the text: the first record had 3, this one
        // gets 2 and so "002".
        const ONIDTestRecord back = onidRecordFromText(2, text);
        QCOMPARE(back.indexLabel, QStringLiteral("002"));
        QCOMPARE(back.testNumber, record.testNumber);
        QCOMPARE(back.isMale, male);
        QCOMPARE(back.ageGroup, 3);
        // Men and women of 62 are corrected differently at 4 kHz.
        QCOMPARE(back.thresholds[ONIDLeftAir][4], male ? 22 : 34);
        QCOMPARE(back.thresholds[ONIDRightBone][0], 30);
    }

    // Filling a template with chained QString::arg() calls would replace markers such as "%1"
    // inside values already inserted. Age and sex are not set here and are written as 0.
    void valuesWithPercentSignsStayAsTheyAre()
    {
        ONIDTestRecord record;
        record.setTestInfo(1, "%1%2", "%3", '4');
        const QString text = onidRecordText(record, QStringLiteral("%8 50%"), "%7}{%6");
        QCOMPARE(text, QStringLiteral("%1%2|%3|4|0|0|%8 50%)(%7)(%6"));
    }

    // Missing fields give empty text, 0 or char(0). The pure-tone text keeps its separator, so it
    // still has two ears, both empty.
    void shortRecordTextReadsMissingPartsAsEmpty()
    {
        const ONIDRecordFields fields = parseOnidRecordText(QStringLiteral("N|T"));
        QCOMPARE(fields.testNumber, QStringLiteral("N"));
        QCOMPARE(fields.testTime, QStringLiteral("T"));
        QCOMPARE(fields.modelDigit, char(0));
        QCOMPARE(fields.age, 0);
        QVERIFY(fields.dataDesc.isEmpty());
        QCOMPARE(fields.pureToneText(), QStringLiteral("}{"));
        const ONIDTestRecord record = onidRecordFromText(1, QStringLiteral("N|T"));
        for (int r = 0; r < ONIDRowCount; ++r)
            QVERIFY(record.isRowEmpty(r));
    }

    // The birthday is 15 June 1962. One day before it in 2022 the age is 59, on the day 60.
    // Without a readable test date the fixed "today" counts, 14 December 2026, which gives 64.
    void agesOnTheTestDate_data()
    {
        QTest::addColumn<QString>("testTime");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("years");
        QTest::newRow("the day before the birthday") << "2022-06-14 09:00" << "20220614" << 59;
        QTest::newRow("the birthday") << "2022-06-15 00:00" << "20220615" << 60;
        QTest::newRow("not stored yet: today") << "" << "" << 64;
        QTest::newRow("unreadable: today") << "14.06.2022" << "" << 64;
    }
    void agesOnTheTestDate()
    {
        QFETCH(QString, testTime);
        // Setting the date here keeps the "today" rows from depending on the clock of the machine.
        AppGlobals::currentDate = QDate(2026, 12, 14);
        SubjectInfo subject;
        subject.birthday = QStringLiteral("19620615");
        // QTEST compares with the column of that name in the current row, so the expected values
        // need no QFETCH.
        QTEST(testDateKey(testTime), "date");
        QTEST(ageYearsOnTestDate(subject, testTime), "years");
    }

    // Whatever a stored text holds, reading it never fails, and a text is
    // only called sound when every point in it is read.
    void randomTextsAreReadSafely()
    {
        // The fixed seed gives the same texts on every run, so a failing one can be reproduced.
        QRandomGenerator random(20240314);
        // Mostly digits and separators, so that many texts come close to the real format and get
        // past the first split.
        const QString alphabet = QStringLiteral("0123456789,|}{)(-x ");
        for (int i = 0; i < 2000; ++i) {
            QString text;
            const int length = random.bounded(80);
            for (int k = 0; k < length; ++k)
                text += alphabet.at(random.bounded(alphabet.size()));
            // The result is dropped on purpose: the call only has to return for whatever text it
            // gets.
            onidRecordFromText(1, text);
            if (isPureToneTextSound(text)) {
                // Empty parts are skipped because a sound text may have an empty ear.
                for (const QString &ear : text.split(QStringLiteral("}{")))
                    for (const QString &point : ear.split(QLatin1Char('|'), Qt::SkipEmptyParts))
                        QCOMPARE(point.split(QLatin1Char(',')).size(), 4);
            }
        }
    }

    // The second argument tells whether empty records are kept: the same text gives 2 parts
    // without them and 3 with them. An empty text still counts as one record when they are kept.
    // The ")(" inside a record does not split it.
    void splitDataText()
    {
        const QString a = QStringLiteral("1|t|0|40|1|d)(0,2,20,1)(0,2,20,1");
        const QString three = a + "}{" + a + "}{" + a;
        QCOMPARE(splitOnidDataText(three, true).size(), 3);
        QCOMPARE(splitOnidDataText(a + "}{}{" + a, false).size(), 2);
        QCOMPARE(splitOnidDataText(a + "}{}{" + a, true).size(), 3);
        QCOMPARE(splitOnidDataText(QString(), true).size(), 1);
    }
};

// A core application is enough here, since no widget is created. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOnidRecord)
#include "tst_onidrecord.moc"
