/*
 * Feeds AudiogramData by its three ways in, stored point text, device statuses and setCell(), and
 * checks the text, averages, plotted values and mask hints that come out. A point text joins
 * entries of row, frequency index, level and flag with "|"; 500, 1000, 2000 and 4000 Hz have the
 * indices 2, 4, 6 and 8. Qt Test calls a slot ending in _data first and then runs the slot of the
 * same name once per table row. The slots share no state, so their order does not matter.
 */
#include "audiometry/AudiogramData.h"

#include "AudiometerStatus.h"

#include <QtTest>

#include <limits>

namespace {

// Hides the old value and flag that applyDeviceAction() hands back, which no test here looks at.
// The default contra says that the other ear has no bone level, so a store made with it raises no
// mask hint.
bool apply(AudiogramData &data, const AudiometerDataInfo &r, int contra = EmptyLevel)
{
    int oldValue = 0;
    int oldFlag = 0;
    return data.applyDeviceAction(r, contra, &oldValue, &oldFlag);
}

} // namespace

class TestAudiogramData : public QObject {
    Q_OBJECT

private slots:
    void newAudiogramIsEmpty()
    {
        AudiogramData data;
        QVERIFY(data.isEmpty());
        // A null and an empty QString compare equal, so this check holds for either.
        QCOMPARE(data.dataText(), QString());
        QVERIFY(!data.anyMaskHint());
        for (int row = 0; row < AudiogramRowCount; ++row)
            QVERIFY(!data.hasRowPoints(row));
    }

    void pointTextRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // The second entry reads as row 1 (bone), index 4 (1000 Hz), level 30, flag 3 (heard with
        // masking). Texts in this table must already be in row and frequency order, because the
        // grid writes them back in that order.
        QTest::newRow("air and masked bone") << "0,4,35,1|1,4,30,3";
        QTest::newRow("one point") << "2,17,120,0";
        QTest::newRow("every row") << "0,0,-10,1|1,10,70,2|2,11,5,3|3,4,60,1|4,4,95,1";
        QTest::newRow("negative levels") << "0,2,-10,1|0,3,-5,1";
    }
    void pointTextRoundTrip()
    {
        QFETCH(QString, text);
        AudiogramData data;
        data.readDataText(text);
        QCOMPARE(data.dataText(), text);
    }

    void pointTextIsWrittenInRowAndFrequencyOrder()
    {
        AudiogramData data;
        data.readDataText("1,4,30,3|0,8,50,1|0,4,35,1");
        // Row decides first, then index: 0,4 comes before 0,8, and both before 1,4, although they
        // were read the other way round.
        QCOMPARE(data.dataText(), QString("0,4,35,1|0,8,50,1|1,4,30,3"));
    }

    void pointTextMergesIntoTheGrid()
    {
        AudiogramData data;
        data.readDataText("0,4,35,1");
        // Reading never clears: an empty text leaves the earlier point in place, and the next text
        // adds to it.
        data.readDataText("");
        QCOMPARE(data.dataText(), QString("0,4,35,1"));
        data.readDataText("1,4,30,3");
        QCOMPARE(data.dataText(), QString("0,4,35,1|1,4,30,3"));
    }

    // Damaged stored texts keep their good entries and never write outside
    // the grid.
    void badPointText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // The number of entries accepted, which readDataText() returns.
        QTest::addColumn<int>("read");
        // Indices run from 0 to 17, so 18 is the first one outside. The bad entry stands before
        // the good one to show that reading goes on after it.
        QTest::newRow("index 18") << "0,18,35,1|0,4,35,1"
                                  << "0,4,35,1" << 1;
        QTest::newRow("index -1") << "0,-1,35,1|0,4,35,1"
                                  << "0,4,35,1" << 1;
        // Rows run from 0 to 4.
        QTest::newRow("row 5") << "5,4,35,1|1,4,30,3"
                               << "1,4,30,3" << 1;
        QTest::newRow("row -1") << "-1,4,35,1"
                                << "" << 0;
        QTest::newRow("non-numeric level") << "0,4,abc,1|0,5,20,1"
                                           << "0,5,20,1" << 1;
        QTest::newRow("non-numeric row") << "x,4,35,1|0,5,20,1"
                                         << "0,5,20,1" << 1;
        QTest::newRow("truncated entry") << "0,4,35,1|0,5"
                                         << "0,4,35,1" << 1;
        // This entry does have four fields, but the last is empty. It must be dropped, not read as
        // flag 0, which would turn it into a point not heard.
        QTest::newRow("truncated last field") << "0,4,35,1|0,5,20,"
                                              << "0,4,35,1" << 1;
        QTest::newRow("empty entries") << "|0,4,35,1||"
                                       << "0,4,35,1" << 1;
        // Only flags 0 to 3 exist. 7 has the same two low bits as 3, so it has to be refused
        // rather than cut down to them.
        QTest::newRow("flag 7") << "0,4,35,7|0,5,20,1"
                                << "0,5,20,1" << 1;
        QTest::newRow("flag -1") << "0,4,35,-1"
                                 << "" << 0;
        // -100 would fit in a signed byte, but it is the mark of an empty cell and cannot be a
        // point's level.
        QTest::newRow("empty level") << "0,4,-100,1"
                                     << "" << 0;
        // Devices send a level as one signed byte.
        QTest::newRow("level 128") << "0,4,128,1|0,5,127,1"
                                   << "0,5,127,1" << 1;
        QTest::newRow("level -129") << "0,4,-129,1|0,5,-128,1"
                                    << "0,5,-128,1" << 1;
        QTest::newRow("level INT_MAX") << "0,4,2147483647,1|0,5,20,1"
                                       << "0,5,20,1" << 1;
        QTest::newRow("level INT_MIN") << "0,4,-2147483648,0|0,5,20,1"
                                       << "0,5,20,1" << 1;
        // One more than the largest int: the entry must fail to convert, not wrap round to a
        // negative level.
        QTest::newRow("level beyond int") << "0,4,2147483648,1|0,5,20,1"
                                          << "0,5,20,1" << 1;
        // Without a split at "}{" this is a single entry of seven comma-separated fields, so
        // neither ear's point is taken.
        QTest::newRow("both ears unsplit") << "0,4,35,1}{0,4,40,1"
                                           << "" << 0;
        QTest::newRow("garbage") << "not a point text at all"
                                 << "" << 0;
        QTest::newRow("separators only") << "|||,,,|"
                                         << "" << 0;
    }
    void badPointText()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(int, read);
        AudiogramData data;
        QCOMPARE(data.readDataText(text), read);
        QCOMPARE(data.dataText(), kept);
    }

    void testDataSplitsAtTheEarSeparator_data()
    {
        QTest::addColumn<QString>("testData");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("complete");
        QTest::newRow("both ears") << "0,4,35,1}{1,4,30,3"
                                   << "0,4,35,1"
                                   << "1,4,30,3" << true;
        // The separator alone makes a text complete; the ear on either side of it may be empty.
        QTest::newRow("left only") << "0,4,35,1}{"
                                   << "0,4,35,1"
                                   << "" << true;
        QTest::newRow("right only") << "}{0,4,35,1"
                                    << ""
                                    << "0,4,35,1" << true;
        // With no separator the whole text goes to the left ear and the result is false.
        QTest::newRow("missing ear") << "0,4,35,1"
                                     << "0,4,35,1"
                                     << "" << false;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << false;
    }
    void testDataSplitsAtTheEarSeparator()
    {
        QFETCH(QString, testData);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, complete);
        // The old contents prove that the split overwrites both outputs, even when it returns
        // false.
        QString l = "stale";
        QString r = "stale";
        QCOMPARE(splitPureToneTestData(testData, &l, &r), complete);
        QCOMPARE(l, left);
        QCOMPARE(r, right);
        // Only complete texts can come back unchanged, because joining writes the separator:
        // "0,4,35,1" with an empty right ear becomes "0,4,35,1}{".
        if (complete)
            QCOMPARE(joinPureToneTestData(l, r), testData);
    }

    void deviceStore_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("maskDb");
        QTest::addColumn<QString>("text");
        // Heard gives flag 1 and not heard 0, and masking adds 2, which makes 3 and 2. A maskDb of
        // -20 stands for no masking.
        QTest::newRow("heard") << 1 << -20 << "0,4,35,1";
        QTest::newRow("not heard") << 2 << -20 << "0,4,35,0";
        QTest::newRow("heard with masking") << 1 << 30 << "0,4,35,3";
        QTest::newRow("not heard with masking") << 2 << 30 << "0,4,35,2";
        QTest::newRow("nothing to store") << 0 << -20 << "";
        QTest::newRow("ring action") << 5 << -20 << "";
    }
    void deviceStore()
    {
        QFETCH(int, action);
        QFETCH(int, maskDb);
        QFETCH(QString, text);
        AudiogramData data;
        // The return value says whether the grid changed, so it must be false exactly where the
        // expected text is empty.
        QCOMPARE(apply(data, audiometerStatus(action, 0, true, 1000, 35, maskDb)), !text.isEmpty());
        QCOMPARE(data.dataText(), text);
    }

    void deviceDeleteAndClear()
    {
        AudiogramData data;
        // Deleting a point that is not there changes nothing and returns false.
        QVERIFY(!apply(data, audiometerStatus(3, 0, true, 1000, 35)));
        data.readDataText("0,4,35,1|1,4,30,3|2,5,40,1|3,6,60,1|4,7,90,1");
        // Mode selects the row, so only the bone point at 1000 Hz goes. The status carries level 0
        // and the point 30: a delete does not compare levels.
        QVERIFY(apply(data, audiometerStatus(3, 1, true, 1000, 0)));
        QCOMPARE(data.dataText(), QString("0,4,35,1|2,5,40,1|3,6,60,1|4,7,90,1"));
        // Action 4 empties all five rows, not just the row its mode names. A second one finds
        // nothing to clear and returns false.
        QVERIFY(apply(data, audiometerStatus(4, 0, true, 0, 0)));
        QVERIFY(data.isEmpty());
        QVERIFY(!apply(data, audiometerStatus(4, 0, true, 0, 0)));
    }

    void deviceReportOutsideTheGrid_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("freqHz");
        // No column belongs to 1200 Hz; it must be refused, not moved to a neighbouring frequency.
        QTest::newRow("frequency not in the table") << 0 << 1200;
        QTest::newRow("mode 5") << 5 << 1000;
        QTest::newRow("mode -1") << -1 << 1000;
    }
    void deviceReportOutsideTheGrid()
    {
        QFETCH(int, mode);
        QFETCH(int, freqHz);
        AudiogramData data;
        QVERIFY(!apply(data, audiometerStatus(1, mode, true, freqHz, 35)));
        // A delete needs a valid cell just as a store does, so both actions are tried with each
        // bad position.
        QVERIFY(!apply(data, audiometerStatus(3, mode, true, freqHz, 35)));
        QVERIFY(data.isEmpty());
    }

    void maskHintFromDeviceStore_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("contra");
        QTest::addColumn<int>("maskDb");
        QTest::addColumn<bool>("hint");
        QTest::newRow("difference 45") << 60 << 15 << -20 << true;
        // The hint starts at a difference of exactly 40: 55 - 15 sets it, 54 - 15 = 39 does not.
        QTest::newRow("difference 40") << 55 << 15 << -20 << true;
        QTest::newRow("difference 39") << 54 << 15 << -20 << false;
        // Taken as a number, -100 would give a difference of 160 and a false hint, so the empty
        // mark has to be recognised before subtracting.
        QTest::newRow("no contra bone") << 60 << -100 << -20 << false;
        QTest::newRow("masked point") << 60 << 15 << 30 << false;
    }
    void maskHintFromDeviceStore()
    {
        QFETCH(int, level);
        QFETCH(int, contra);
        QFETCH(int, maskDb);
        QFETCH(bool, hint);
        AudiogramData data;
        apply(data, audiometerStatus(1, 0, true, 1000, level, maskDb), contra);
        QCOMPARE(data.maskHint(4), hint);
        QCOMPARE(data.anyMaskHint(), hint);
    }

    void maskHintSurvivesMaskedStoreAndGoesWithDelete()
    {
        AudiogramData data;
        // 60 - 15 = 45, enough to set the hint that the following steps try to keep and then
        // remove.
        apply(data, audiometerStatus(1, 0, true, 1000, 60), 15);
        QVERIFY(data.maskHint(4));
        // A masked store does not judge the hint.
        apply(data, audiometerStatus(1, 0, true, 1000, 60, 30), EmptyLevel);
        QVERIFY(data.maskHint(4));
        // Deleting the point takes its hint along, so none is left on an empty cell.
        apply(data, audiometerStatus(3, 0, true, 1000, 60));
        QVERIFY(!data.maskHint(4));
    }

    void contraBoneRechecksTheHint_data()
    {
        QTest::addColumn<QString>("air");
        QTest::addColumn<bool>("hint");
        // The other ear reports bone at 10, so the differences here are 55 - 10 = 45 and 49 - 10 =
        // 39, on either side of the limit of 40.
        QTest::newRow("difference 45") << "0,4,55,1" << true;
        QTest::newRow("difference 39") << "0,4,49,1" << false;
        QTest::newRow("no response point counts") << "0,4,55,0" << true;
        QTest::newRow("masked air point") << "0,4,55,3" << false;
        QTest::newRow("no air point") << "" << false;
    }
    void contraBoneRechecksTheHint()
    {
        QFETCH(QString, air);
        QFETCH(bool, hint);
        AudiogramData right;
        right.readDataText(air);
        // The status is the left ear's bone point, while the air point it is compared with is
        // stored in the right ear. The call returns the hint as it stands afterwards.
        QCOMPARE(right.recheckMaskHintForContraBone(audiometerStatus(1, 1, true, 1000, 10)), hint);
        QCOMPARE(right.maskHint(4), hint);
    }

    void averages_data()
    {
        // One character per frequency index, where "1" takes the point into the average. The ANSI
        // mask picks indices 2, 4 and 6, and the WHO mask adds 8.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QList<int>>("levels"); // at 500, 1000, 2000, 4000 Hz; -100 empty
        QTest::addColumn<int>("average");
        const QString ansi = "001010100000000000";
        const QString who = "001010101000000000";
        // 95 / 3 = 31.67, and the fraction is dropped, not rounded.
        QTest::newRow("ANSI 20 30 45") << ansi << QList<int>{20, 30, 45, 0} << 31;
        QTest::newRow("ANSI -10 -5 0") << ansi << QList<int>{-10, -5, 0, 0} << -5;
        QTest::newRow("WHO 20 30 45 51") << who << QList<int>{20, 30, 45, 51} << 36;
        QTest::newRow("WHO 20 30 35 50") << who << QList<int>{20, 30, 35, 50} << 33;
        // -10 / 4 = -2.5 gives -2; rounding down would give -3.
        QTest::newRow("WHO truncates toward zero") << who << QList<int>{-10, -5, 0, 5} << -2;
        // One missing point among those the mask picks empties the whole average; it is not taken
        // over the remaining points.
        QTest::newRow("ANSI missing 2000 Hz") << ansi << QList<int>{20, 30, -100, 0} << -100;
        // The gap at 1000 Hz does no harm because the mask leaves it out: 85 / 2 = 42.5 gives 42.
        QTest::newRow("custom 500 and 2000 Hz")
            << "001000100000000000" << QList<int>{40, -100, 45, 0} << 42;
        // A mask that picks nothing gives the empty mark, where a plain division would be by zero.
        QTest::newRow("empty mask") << "" << QList<int>{20, 30, 45, 50} << -100;
        QTest::newRow("all-zero mask")
            << "000000000000000000" << QList<int>{20, 30, 45, 50} << -100;
        // Positions past the end of the mask count as not picked, leaving 20 and 31: 51 / 2 gives
        // 25.
        QTest::newRow("short mask") << "00101" << QList<int>{20, 31, 45, 50} << 25;
    }
    void averages()
    {
        QFETCH(QString, mask);
        QFETCH(QList<int>, levels);
        QFETCH(int, average);
        AudiogramData data;
        const int indices[] = {2, 4, 6, 8};
        for (int k = 0; k < 4; ++k) {
            // Empty levels are left unset so that the cell really is missing.
            if (levels[k] != EmptyLevel) {
                data.setCell(RowAir, indices[k], levels[k], 1);
                data.setCell(RowBone, indices[k], levels[k], 1);
            }
        }
        QCOMPARE(data.average(RowAir, mask, false), average);
        QCOMPARE(data.average(RowBone, mask, false), average);
    }

    // Point texts made by hand with levels near the integer limits: those
    // levels are damaged entries, so the average is over sound points only
    // and never overflows.
    void averagesOfHandMadeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("corrected");
        QTest::addColumn<int>("average"); // WHO mask: 500, 1000, 2000, 4000 Hz
        QTest::newRow("all INT_MAX")
            << "0,2,2147483647,1|0,4,2147483647,1|0,6,2147483647,1|0,8,2147483647,1" << false
            << -100;
        QTest::newRow("all INT_MIN")
            << "0,2,-2147483648,1|0,4,-2147483648,1|0,6,-2147483648,1|0,8,-2147483648,1"
            << true << -100;
        // The damaged entry leaves 2000 Hz without a point, and the WHO mask needs all four.
        QTest::newRow("one INT_MAX among sound levels")
            << "0,2,20,1|0,4,30,1|0,6,2147483647,1|0,8,50,1" << false << -100;
        // The first entry for index 6 is dropped and the second one fills the cell: 140 / 4 = 35.
        QTest::newRow("INT_MAX overwritten by a sound level")
            << "0,2,20,1|0,4,30,1|0,6,2147483647,1|0,6,40,1|0,8,50,1" << false << 35;
        // The correction is asked for, but no age or sex was set, so 127 comes back unchanged.
        QTest::newRow("byte limits") << "0,2,127,1|0,4,127,1|0,6,127,1|0,8,127,1" << true << 127;
        // -128 lies below the empty mark -100 and is still a real level, so a cell is empty only
        // when it equals the mark, not when it is lower.
        QTest::newRow("lowest byte") << "0,2,-128,1|0,4,-128,1|0,6,-128,1|0,8,-128,1" << false
                                     << -128;
    }
    void averagesOfHandMadeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, corrected);
        QFETCH(int, average);
        AudiogramData data;
        data.readDataText(text);
        QCOMPARE(data.average(RowAir, "001010101000000000", corrected), average);
    }

    // Levels set straight into the grid are summed wide enough.
    void averageOfExtremeCellsDoesNotOverflow_data()
    {
        QTest::addColumn<int>("level");
        // setCell() takes levels that the text reader refuses. Eighteen of these add up to
        // 38654705646, far beyond a 32-bit int, so the sum needs a wider type to come back to the
        // same level.
        QTest::newRow("INT_MAX") << std::numeric_limits<int>::max();
        QTest::newRow("INT_MIN") << std::numeric_limits<int>::min();
    }
    void averageOfExtremeCellsDoesNotOverflow()
    {
        QFETCH(int, level);
        AudiogramData data;
        for (int i = 0; i < AudiogramFreqCount; ++i)
            data.setCell(RowBone, i, level, 1);
        QCOMPARE(data.average(RowBone, QString(AudiogramFreqCount, '1'), false), level);
    }

    void noResponsePointCountsWithItsLevelInTheAverage()
    {
        AudiogramData data;
        data.readDataText("0,2,20,1|0,4,30,1|0,6,45,1|0,8,120,0");
        // The point not heard joins the sum like the others: 215 / 4 gives 53.
        QCOMPARE(data.average(RowAir, "001010101000000000", false), (20 + 30 + 45 + 120) / 4);
        QCOMPARE(data.plottedValue(RowAir, 8), 120);
    }

    void plottedValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("plotted");
        QTest::newRow("empty") << "" << -100;
        QTest::newRow("heard") << "0,4,35,1" << 35;
        QTest::newRow("masked heard") << "0,4,35,3" << 35;
        // A point not heard is plotted at 120 whatever level was stored, here 35, and masking
        // makes no difference to that.
        QTest::newRow("stored with action 2") << "0,4,35,0" << 120;
        QTest::newRow("masked not heard") << "0,4,35,2" << 120;
    }
    void plottedValue()
    {
        QFETCH(QString, text);
        QFETCH(int, plotted);
        AudiogramData data;
        data.readDataText(text);
        QCOMPARE(data.plottedValue(RowAir, 4), plotted);
    }

    void correctedAverageUsesAgeAndSex()
    {
        AudiogramData data;
        data.readDataText("0,2,20,1|0,4,30,1|0,6,45,1|0,8,51,1");
        data.setAgeSex(65, true); // corrections 6, 7, 12, 28
        // 51 - 28 = 23.
        QCOMPARE(data.value(RowAir, 8, true), 23);
        // Each level is corrected before the average is taken: 14 + 23 + 33 + 23 = 93, and 93 / 4
        // gives 23.
        QCOMPARE(data.average(RowAir, "001010101000000000", true), (14 + 23 + 33 + 23) / 4);
        // A new age applies to points already read and leaves the stored levels alone: at 25 the
        // result is the uncorrected 146 / 4, cut to 36.
        data.setAgeSex(25, true);
        QCOMPARE(data.average(RowAir, "001010101000000000", true), 36);
    }

    void outOfRangeQueriesAreEmpty()
    {
        AudiogramData data;
        // Row 5 and index 18 are each the first value outside the grid. Reads there answer with
        // the empty marks, and the writes below are refused or ignored, so callers may pass a
        // position they have not checked.
        QCOMPARE(data.value(5, 0), EmptyLevel);
        QCOMPARE(data.value(0, 18), EmptyLevel);
        QCOMPARE(data.flag(-1, 0), NoPointFlag);
        QVERIFY(!data.maskHint(18));
        QVERIFY(!data.setCell(0, 18, 10, 1));
        data.setMaskHint(-1, true);
        QVERIFY(!data.anyMaskHint());
    }
};

// Runs on a QCoreApplication, so the tests need no display. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAudiogramData)
#include "tst_audiogramdata.moc"
