/*
 * Checks the lookup side of the audiogram: frequency indexes and labels, point flags, output
 * limits, age corrections and rounding. A frequency is passed around as its index among the 18
 * test frequencies; the first 11, up to 8000 Hz, have entries in the limit and correction tables.
 * Loops compare whole tables, while the _data slots supply boundary cases such as an unknown
 * model, an index outside a table and the empty level -100.
 */
#include "audiometry/AudiometryTables.h"
#include "common/AppGlobals.h"

#include <QtTest>

// Every table is checked against the values of the audiometer's documentation,
// written out here a second time on purpose.
class TestAudiometryTables : public QObject {
    Q_OBJECT

private slots:
    void frequencies()
    {
        const int expected[] = {125,  250,  500,  750,   1000,  1500,  2000,  3000,  4000,
                                6000, 8000, 9000, 10000, 11200, 12500, 14000, 16000, 18000};
        // Reads each frequency through the array, through freqAt and back through freqIndexOf, so
        // index and hertz must be exact inverses. The expected array needs at least
        // AudiogramFreqCount entries, or the loop reads past its end.
        for (int i = 0; i < AudiogramFreqCount; ++i) {
            QCOMPARE(AudiogramFrequencies[i], expected[i]);
            QCOMPARE(freqAt(i), expected[i]);
            QCOMPARE(freqIndexOf(expected[i]), i);
        }
        QCOMPARE(AppGlobals::freqLabels.size(), AudiogramFreqCount);
        QCOMPARE(AppGlobals::freqLabels.at(13), QStringLiteral("11.2K"));
        QCOMPARE(audiogramHighFreqLabels(),
                 QStringList({"9K", "10K", "11.2K", "12.5K", "14K", "16K", "18K"}));
    }

    void freqIndexOfCases_data()
    {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("index");
        QTest::newRow("1000 Hz") << 1000 << 4;
        QTest::newRow("11200 Hz") << 11200 << 13;
        // The lookup is exact: 1200 Hz lies between 1000 and 1500 Hz and gives -1, not the nearer
        // index 4.
        QTest::newRow("1200 Hz is no test frequency") << 1200 << -1;
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("negative") << -125 << -1;
    }
    void freqIndexOfCases()
    {
        QFETCH(int, hz);
        QFETCH(int, index);
        QCOMPARE(freqIndexOf(hz), index);
    }

    void pointFlags_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("response");
        QTest::addColumn<int>("flag");
        // The flag is two bits, 1 for a response and 2 for masking, so a masked response is 1 + 2
        // = 3.
        QTest::newRow("no response") << false << false << 0;
        QTest::newRow("response") << false << true << 1;
        QTest::newRow("masked, no response") << true << false << 2;
        QTest::newRow("masked, response") << true << true << 3;
    }
    void pointFlags()
    {
        QFETCH(bool, masked);
        QFETCH(bool, response);
        QFETCH(int, flag);
        QCOMPARE(makePointFlag(masked, response), flag);
        QCOMPARE(isPointMasked(flag), masked);
        QCOMPARE(isPointResponse(flag), response);
    }

    // A caller may ask about masking without first testing whether there is a point at all.
    void noPointIsNotMasked() { QVERIFY(!isPointMasked(NoPointFlag)); }

    void maxOutputTables()
    {
        // One entry per low frequency, 125 to 8000 Hz. In air the ZR774 reaches 10 dB more than
        // the ZR770 at each of them.
        const int zr770Air[] = {60, 90, 110, 110, 110, 110, 110, 110, 110, 100, 90};
        const int zr774Air[] = {70, 100, 120, 120, 120, 120, 120, 120, 120, 110, 100};
        // The entries at both ends, 125 and 8000 Hz, equal what an index outside the bone table
        // gives: 70 here, 60 for the ZR770.
        const int zr774Bone[] = {70, 45, 60, 60, 70, 70, 70, 70, 60, 50, 70};
        const int zr770Bone[] = {60, 35, 60, 60, 60, 60, 60, 60, 60, 40, 60};
        for (int i = 0; i < AudiogramLowFreqCount; ++i) {
            QCOMPARE(deviceMaxOutput('0', RowAir, i, true), zr770Air[i]);
            QCOMPARE(deviceMaxOutput('4', RowAir, i, true), zr774Air[i]);
            QCOMPARE(deviceMaxOutput('4', RowBone, i, true), zr774Bone[i]);
            // The last argument chooses between table and flat limit for air only; bone gives the
            // same value either way.
            QCOMPARE(deviceMaxOutput('4', RowBone, i, false), zr774Bone[i]);
            QCOMPARE(deviceMaxOutput('0', RowBone, i, false), zr770Bone[i]);
            // Without the air table the limit is a flat 90 for both models, except at 125 Hz,
            // where it is 60 or 70.
            QCOMPARE(deviceMaxOutput('0', RowAir, i, false), i == 0 ? 60 : 90);
            QCOMPARE(deviceMaxOutput('4', RowAir, i, false), i == 0 ? 70 : 90);
        }
    }

    void maxOutputCases_data()
    {
        QTest::addColumn<char>("model");
        QTest::addColumn<int>("conduction");
        QTest::addColumn<int>("freqIndex");
        QTest::addColumn<bool>("airTable");
        QTest::addColumn<int>("expected");
        QTest::newRow("ZR770 bone 250 Hz") << '0' << 1 << 1 << true << 35;
        QTest::newRow("ZR774 bone 125 Hz") << '4' << 1 << 0 << true << 70;
        QTest::newRow("ZR774 air 6000 Hz table") << '4' << 0 << 9 << true << 110;
        QTest::newRow("ZR770 air 6000 Hz flat") << '0' << 0 << 9 << false << 90;
        // -1 means that there is no limit to give, for sound field as well as for the unknown
        // model.
        QTest::newRow("ZR774 sound field") << '4' << 2 << 4 << true << -1;
        QTest::newRow("unknown model") << '1' << 0 << 4 << true << -1;
        QTest::newRow("unknown model bone") << '1' << 1 << 1 << false << -1;
        // An index past the 11 entries falls back to one value per model, in air 110 or 120. A
        // negative index gets the same fallback.
        QTest::newRow("ZR770 air 9000 Hz table") << '0' << 0 << 11 << true << 110;
        QTest::newRow("ZR774 air 18000 Hz table") << '4' << 0 << 17 << true << 120;
        QTest::newRow("ZR774 air negative index") << '4' << 0 << -1 << true << 120;
        QTest::newRow("ZR774 bone 8000 Hz") << '4' << 1 << 10 << true << 70;
        QTest::newRow("ZR774 bone negative index") << '4' << 1 << -3 << true << 70;
        QTest::newRow("ZR770 bone 12500 Hz") << '0' << 1 << 14 << true << 60;
    }
    void maxOutputCases()
    {
        QFETCH(char, model);
        QFETCH(int, conduction);
        QFETCH(int, freqIndex);
        QFETCH(bool, airTable);
        QFETCH(int, expected);
        QCOMPARE(deviceMaxOutput(model, conduction, freqIndex, airTable), expected);
    }

    void ageGroups_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("group");
        // Groups are decades starting at 30, so 60 to 69 is group 3. Below 30 there is no group,
        // and from 70 on all ages share group 4: 95 does not go on to 6.
        QTest::newRow("29") << 29 << -1;
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("30") << 30 << 0;
        QTest::newRow("39") << 39 << 0;
        QTest::newRow("40") << 40 << 1;
        QTest::newRow("59") << 59 << 2;
        QTest::newRow("60") << 60 << 3;
        QTest::newRow("79") << 79 << 4;
        QTest::newRow("95") << 95 << 4;
    }
    void ageGroups()
    {
        QFETCH(int, age);
        QFETCH(int, group);
        QCOMPARE(ageGroupOf(age), group);
    }

    void correctionTables()
    {
        // Rows are the age groups 0 to 4, columns the low frequencies. The 750 Hz column is zero
        // throughout, for men too, so that frequency is never corrected.
        const int women[5][11] = {{0, 0, 1, 0, 1, 1, 1, 1, 1, 2, 2},
                                  {2, 2, 2, 0, 2, 2, 3, 4, 4, 6, 7},
                                  {3, 3, 4, 0, 4, 5, 6, 8, 9, 12, 15},
                                  {5, 5, 6, 0, 7, 9, 11, 13, 16, 21, 27},
                                  {8, 8, 9, 0, 11, 14, 16, 20, 24, 32, 41}};
        const int men[5][11] = {{0, 0, 1, 0, 1, 1, 1, 2, 2, 3, 3},
                                {2, 2, 2, 0, 2, 3, 3, 6, 8, 9, 11},
                                {3, 3, 4, 0, 4, 6, 7, 12, 16, 18, 23},
                                {5, 5, 6, 0, 7, 10, 12, 20, 28, 32, 39},
                                {8, 8, 9, 0, 11, 15, 19, 31, 43, 49, 60}};
        for (int g = 0; g < 5; ++g) {
            for (int i = 0; i < 11; ++i) {
                QCOMPARE(ageSexCorrected(i, 100, false, g), 100 - women[g][i]);
                QCOMPARE(ageSexCorrected(i, 100, true, g), 100 - men[g][i]);
            }
        }
    }

    void corrections_data()
    {
        QTest::addColumn<int>("freqIndex");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("isMale");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("expected");
        // The correction is subtracted: at 4000 Hz group 3 has 28 for men and 16 for women, so 50
        // becomes 22 or 34.
        QTest::newRow("man 60-69, 4000 Hz") << 8 << 50 << true << 3 << 22;
        QTest::newRow("woman 60-69, 4000 Hz") << 8 << 50 << false << 3 << 34;
        QTest::newRow("man 70+, 750 Hz") << 3 << 40 << true << 4 << 40;
        QTest::newRow("no group") << 8 << 50 << true << -1 << 50;
        QTest::newRow("9000 Hz has none") << 11 << 50 << true << 4 << 50;
        // There is no floor at zero: 0 - 60 stays -60.
        QTest::newRow("may go negative") << 10 << 0 << true << 4 << -60;
        // -100 marks a missing value. Subtracting the 28 of group 3 would give -128, which no
        // longer equals the marker and would pass for a level. The group number in the tag keeps
        // the row names distinct.
        for (int g = -1; g < 5; ++g) {
            QTest::addRow("empty stays empty, man, group %d", g) << 8 << -100 << true << g << -100;
            QTest::addRow("empty stays empty, woman, group %d", g)
                << 8 << -100 << false << g << -100;
        }
    }
    void corrections()
    {
        QFETCH(int, freqIndex);
        QFETCH(int, value);
        QFETCH(bool, isMale);
        QFETCH(int, group);
        QFETCH(int, expected);
        QCOMPARE(ageSexCorrected(freqIndex, value, isMale, group), expected);
    }

    void roundingHalvesUp_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.5") << 2.5 << 3.0;
        QTest::newRow("2.49") << 2.49 << 2.0;
        // Halves go towards plus infinity, as with floor(x + 0.5): -2.5 gives -2, where rounding
        // away from zero would give -3.
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-2.51") << -2.51 << -3.0;
        QTest::newRow("0.5") << 0.5 << 1.0;
    }
    void roundingHalvesUp()
    {
        QFETCH(double, x);
        QFETCH(double, rounded);
        QCOMPARE(roundHalfUp(x), rounded);
    }
};

QTEST_GUILESS_MAIN(TestAudiometryTables)
#include "tst_audiometrytables.moc"
