// The widget-free logic of the pure-tone, speech and manual-entry pages.

#include "PureToneTestSupport.h"
#include "audiometry/ManualThresholdInput.h"
#include "audiometry/PureToneIndicators.h"
#include "audiometry/PureToneTestPlan.h"
#include "audiometry/PureToneTestRecord.h"
#include "audiometry/SpeechTestTally.h"

#include <QtTest>

// Feeds plain values to the logic classes and compares what comes back, with no page or device
// involved. Where a test has a partner ending in _data, QTest runs it once per row of that table,
// and the row name tells which case failed.
class TestPureToneLogic : public QObject {
    Q_OBJECT

private slots:
    // The expected descriptions and tally texts are Chinese. A test that changes the language has
    // to set it back, because this runs once for the whole class.
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }

    void columnStepFollowsTestFrequencies_data()
    {
        QTest::addColumn<bool>("highFreq");
        QTest::addColumn<QString>("testFreq");
        QTest::addColumn<int>("freqIndex");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("step");
        // Character i stands for column i, and 1 means selected: columns 0, 1, 2, 4, 6, 7, 8, 9
        // and 10 here. The expected step is the distance to the next selected column, so from
        // column 4 it is 6 - 4 = 2, and from column 10 it wraps to column 0, which gives -10.
        const QString seeded = QStringLiteral("111010111110000000");
        QTest::newRow("4000 Hz to 6000 Hz") << false << seeded << 8 << 0 << 1;
        QTest::newRow("1000 Hz skips 1500 Hz") << false << seeded << 4 << 0 << 2;
        QTest::newRow("8000 Hz wraps to 125 Hz") << false << seeded << 10 << 0 << -10;
        // In bone mode columns 10 and 0 are passed over although they are selected. The search
        // from column 9 therefore ends at column 1, and 1 - 9 = -8.
        QTest::newRow("bone skips 8000 and 125 Hz") << false << seeded << 9 << 1 << -8;
        QTest::newRow("bone at 8000 Hz skips 125 Hz") << false << seeded << 10 << 1 << -9;
        // Column 12 is selected as well. With high frequencies on, the step from 10 is 2 instead
        // of a wrap to column 0.
        QTest::newRow("high frequencies on")
            << true << QStringLiteral("111010111110100000") << 10 << 0 << 2;
        // Column 12 does not count while high frequencies are off, which leaves column 10 alone.
        // With nowhere else to go the step is 0.
        QTest::newRow("high frequencies off ignore them")
            << false << QStringLiteral("000000000010100000") << 10 << 0 << 0;
        QTest::newRow("single frequency")
            << false << QStringLiteral("000010000000000000") << 4 << 0 << 0;
        // Columns past the end of the string count as not selected, so column 2 wraps to column 0
        // and no character outside the text is needed.
        QTest::newRow("short selection reads as 0")
            << false << QStringLiteral("101") << 2 << 0 << -2;
        QTest::newRow("no selection") << false << QString() << 3 << 0 << 0;
    }
    void columnStepFollowsTestFrequencies()
    {
        QFETCH(bool, highFreq);
        QFETCH(QString, testFreq);
        QFETCH(int, freqIndex);
        QFETCH(int, mode);
        QFETCH(int, step);
        QCOMPARE(PureToneTestPlan(highFreq, testFreq).columnStep(freqIndex, mode), step);
    }

    // Uses a home of its own, so the keys changed here do not reach another test. The settings are
    // read again after the change, and the last check reads the same file as English: ONIDEnable
    // is still 1 there, yet the evaluation stays off.
    void planReadsSeededSettings()
    {
        PureToneHome home;
        PureToneTestPlan plan = PureToneTestPlan::read(home.iniPath(), QStringLiteral("zh"));
        QCOMPARE(plan.testFreq(), QStringLiteral("111010111110000000"));
        QVERIFY(!plan.highFreq());
        QVERIFY(!plan.reverse());
        QVERIFY(!plan.onidEnabled());
        home.setTestKey(QStringLiteral("ONIDEnable"), 1);
        home.setTestKey(QStringLiteral("Reverse"), 1);
        plan = PureToneTestPlan::read(home.iniPath(), QStringLiteral("zh"));
        QVERIFY(plan.onidEnabled());
        QVERIFY(plan.reverse());
        // The noise-deafness evaluation is not offered in English.
        QVERIFY(!PureToneTestPlan::read(home.iniPath(), QStringLiteral("en")).onidEnabled());
    }

    // A point is written as kind, column, level and mark. Kinds 0 to 4 are air, bone, sound field,
    // comfortable level and uncomfortable level. Points are joined by "|" and the ears by "}{",
    // left first. The description names a kind once, whichever ear has it.
    void recordTextAndDescription_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("testData");
        QTest::addColumn<QString>("dataDesc");
        QTest::newRow("air and bone")
            << "0,4,30,1|1,4,20,3"
            << "0,8,90,0"
            << "0,4,30,1|1,4,20,3}{0,8,90,0" << QStringLiteral("纯音听力测试:气导,骨导");
        QTest::newRow("air and MCL")
            << "0,2,40,1"
            << "3,4,60,1"
            << "0,2,40,1}{3,4,60,1" << QStringLiteral("纯音听力测试:气导,舒适阈");
        QTest::newRow("every kind, one ear")
            << ""
            << "0,0,10,1|1,1,5,1|2,2,30,1|3,3,60,1|4,4,95,1"
            << "}{0,0,10,1|1,1,5,1|2,2,30,1|3,3,60,1|4,4,95,1"
            << QStringLiteral("纯音听力测试:气导,骨导,声场,舒适阈,不适阈");
        // The ear separator stays even without points, but the description is empty and not a bare
        // prefix.
        QTest::newRow("no point") << ""
                                  << ""
                                  << "}{"
                                  << "";
    }
    void recordTextAndDescription()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, testData);
        QFETCH(QString, dataDesc);
        const PureToneTestRecord record(left, right);
        QCOMPARE(record.testData(), testData);
        QCOMPARE(record.dataDesc(), dataDesc);
    }

    void descriptionInEnglish()
    {
        useStationLanguage(QStringLiteral("en"));
        const QString desc = PureToneTestRecord("0,4,30,1", "2,4,40,1|4,2,90,1").dataDesc();
        // The language goes back before the comparison, because a failing QCOMPARE leaves the
        // function at once and later tests would then run in English.
        useStationLanguage(QStringLiteral("zh"));
        QCOMPARE(desc, QStringLiteral("PT Test:Air,SPK,UCL"));
    }

    void onidCompleteness_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("complete");
        // Air and bone of both ears at 500, 1000, 2000, 3000, 4000, 6000 Hz.
        const auto ear = [](int air, int bone, int skipBoneAt) {
            QStringList points;
            for (int i : {2, 4, 6, 7, 8, 9})
                points << QStringLiteral("0,%1,%2,1").arg(i).arg(air);
            for (int i : {2, 4, 6, 7, 8, 9})
                if (i != skipBoneAt)
                    points << QStringLiteral("1,%1,%2,1").arg(i).arg(bone);
            return points.join('|');
        };
        const auto airOnly = [](int air) {
            QStringList points;
            for (int i : {2, 4, 6, 7, 8, 9})
                points << QStringLiteral("0,%1,%2,1").arg(i).arg(air);
            return points.join('|');
        };
        QTest::newRow("all present") << ear(40, 30, -1) << ear(45, 35, -1) << true;
        // Bone may be missing altogether when the air levels are low: 25 dB still passes, and 30
        // dB in one ear is enough to fail the next row.
        QTest::newRow("no bone, air at most 25") << airOnly(25) << airOnly(20) << true;
        QTest::newRow("no bone, air 30") << airOnly(30) << airOnly(20) << false;
        // Low air levels do not help when both ears lack the same single bone point. If one ear
        // has it, as in the next row, the data counts as complete, provided the air levels are low
        // enough.
        QTest::newRow("both ears lack bone at 3000 Hz only")
            << ear(20, 10, 7) << ear(20, 10, 7) << false;
        QTest::newRow("one ear lacks bone at 3000 Hz") << ear(20, 10, 7) << ear(20, 10, -1) << true;
        QTest::newRow("one ear lacks bone, air too high")
            << ear(30, 10, 7) << ear(20, 10, -1) << false;
        // The separator is removed along with the point. Bone points follow the last air point, so
        // the remaining text is still well formed.
        QTest::newRow("an air value missing")
            << QString(ear(40, 30, -1)).remove(QStringLiteral("0,9,40,1|")) << ear(40, 30, -1)
            << false;
    }
    void onidCompleteness()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, complete);
        // A woman of 25: no age correction applies.
        QCOMPARE(PureToneTestRecord(left, right).hasOnidData(25, false), complete);
    }

    void indicators_data()
    {
        QTest::addColumn<AudiometerDataInfo>("report");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QStringList>("leftHand"); // type, level, icon, ring enabled
        QTest::addColumn<QStringList>("rightHand");
        QTest::addColumn<QString>("stateBg");
        // The arguments of status() are left ear, responding, kind, frequency, level, masking
        // level and action. Without reverse, the tone for the left ear is shown on the right hand
        // and its masking noise on the left. The icon's prefix follows the hand and its colour the
        // ear: red for right, blue for left.
        QTest::newRow("left air masked")
            << status(true, false, 0, 1000, 40, 30, 0) << false
            << QStringList{"NBN", "30dB", "leftRingRed", "1"}
            << QStringList{"Air L", "40dB", "rightRingBlue", "0"} << "lightBlueRounded";
        // A masking level of -20 means no masking, so the masking hand goes blank and its ring is
        // off.
        QTest::newRow("left air unmasked")
            << status(true, false, 0, 1000, 40, -20, 0) << false << QStringList{"", "", "", "0"}
            << QStringList{"Air L", "40dB", "rightRingBlue", "0"} << "lightBlueRounded";
        // Reverse moves the right ear to the right hand, where the icon is still red. The response
        // changes the background alone.
        QTest::newRow("right bone reversed, responding")
            << status(false, true, 1, 2000, 25, -20, 0) << true << QStringList{"", "", "", "0"}
            << QStringList{"Bone R", "25dB", "rightRingRed", "0"} << "lightBlueRoundedRes";
        // Action 5 switches on the ring of the tone, which is off in the rows with action 0. The
        // masking ring is on whenever there is masking.
        QTest::newRow("right sound field, action 5")
            << status(false, false, 3, 500, 60, 50, 5) << false
            << QStringList{"SPK R", "60dB", "leftRingRed", "1"}
            << QStringList{"NBN", "50dB", "rightRingBlue", "1"} << "lightBlueRounded";
    }
    void indicators()
    {
        QFETCH(AudiometerDataInfo, report);
        QFETCH(bool, reverse);
        QFETCH(QStringList, leftHand);
        QFETCH(QStringList, rightHand);
        QFETCH(QString, stateBg);
        const PureToneIndicators ind = PureToneIndicators::fromStatus(report, reverse);
        const auto side = [](const PureToneIndicators::Side &s) {
            return QStringList{s.type, s.level, s.ringIcon, s.ringEnabled ? "1" : "0"};
        };
        QCOMPARE(side(ind.leftHand), leftHand);
        QCOMPARE(side(ind.rightHand), rightHand);
        QCOMPARE(ind.stateBg, stateBg);
        QCOMPARE(ind.freq, QString::number(report.freqHz) + "Hz");
    }

    void pointsWithoutACell_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("freqHz");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("unplaceable");
        QTest::newRow("1000 Hz 40 dB") << 0 << 1000 << 40 << 1 << false;
        // The scale grows downwards from -10 to 120, so -15 lies above it and 125 below it. The
        // level plays no part in whether a point can be placed.
        QTest::newRow("level above the scale is placed") << 0 << 1000 << -15 << 1 << false;
        QTest::newRow("level below the scale is placed") << 1 << 18000 << 125 << 2 << false;
        QTest::newRow("unknown frequency") << 0 << 1234 << 40 << 1 << true;
        QTest::newRow("no frequency") << 0 << 0 << 40 << 2 << true;
        // Rows 0 to 4 are the five kinds, so 5 is one past the end.
        QTest::newRow("no row") << 5 << 1000 << 40 << 1 << true;
        QTest::newRow("negative row") << -1 << 1000 << 40 << 1 << true;
        // Actions 1 and 2 store a point. The others have nothing to place, so an unknown frequency
        // does not matter to them.
        QTest::newRow("only presented") << 0 << 1234 << 40 << 0 << false;
        QTest::newRow("delete") << 0 << 1234 << 40 << 3 << false;
        QTest::newRow("clear all") << 0 << 1234 << 40 << 4 << false;
    }
    void pointsWithoutACell()
    {
        QFETCH(int, mode);
        QFETCH(int, freqHz);
        QFETCH(int, level);
        QFETCH(int, action);
        QFETCH(bool, unplaceable);
        QCOMPARE(isUnplaceablePoint(status(true, false, mode, freqHz, level, -20, action)),
                 unplaceable);
    }

    // The statuses form one sequence on one tally, so their order matters. A status equal to the
    // one before it is not counted again, which is needed because the device repeats its last
    // status between changes. In mode 2, action 3 counts as a pass and action 4 as a fail; other
    // modes leave the counts alone.
    void speechTally()
    {
        SpeechTestTally tally;
        using T = SpeechTestTally::Taken;
        QCOMPARE(tally.take(status(true, false, 2, 1000, 40, -20, 3)), T::Word);
        QCOMPARE(tally.take(status(true, false, 2, 1000, 40, -20, 3)), T::Repeated);
        QCOMPARE(tally.take(status(true, false, 2, 1000, 45, -20, 3)), T::Word);
        QCOMPARE(tally.take(status(true, false, 2, 1000, 45, -20, 4)), T::Word);
        QCOMPARE(tally.take(status(true, false, 2, 1000, 45, -20, 0)), T::Level);
        QCOMPARE(tally.take(status(true, false, 0, 1000, 45, -20, 3)), T::OtherMode);
        QCOMPARE(tally.take(status(true, false, 3, 1000, 45, -20, 4)), T::OtherMode);
        QCOMPARE(tally.passCount(), 2);
        QCOMPARE(tally.failCount(), 1);
        // Two passes out of three words: 200 / 3 = 66.67, cut to 66.
        QCOMPARE(tally.rate(), 66); // truncated, not rounded
        QCOMPARE(tally.passText(), QStringLiteral("通过:2"));
        QCOMPARE(tally.failText(), QStringLiteral("不通过:1"));
        QCOMPARE(tally.completionText(), QStringLiteral("已完成：3/0"));
        QCOMPARE(tally.rateText(), QStringLiteral("准确率66%"));
        // With no words taken the rate is 0, so nothing is divided by zero.
        QCOMPARE(SpeechTestTally().rate(), 0);
    }

    // A whole level of the scale, or none at all.
    void manualInput_data()
    {
        // The level column is a mere filler where taken is false. Zero is itself a valid level, so
        // a refusal has to come back as an empty optional and not as 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("level");
        QTest::newRow("35") << "35" << true << 35;
        QTest::newRow("blanks around") << " 40 " << true << 40;
        QTest::newRow("-10") << "-10" << true << -10;
        QTest::newRow("120") << "120" << true << 120;
        // The typed number is kept as it is and not rounded to the slider's step of 5.
        QTest::newRow("between 5 dB steps") << "33" << true << 33;
        QTest::newRow("-9") << "-9" << true << -9;
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << "   " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("number and letters") << "35dB" << false << 0;
        QTest::newRow("decimal") << "32.5" << false << 0;
        // Both limits belong to the range: 120 and -10 are taken, while 121 and -11 are refused
        // and not clamped.
        QTest::newRow("125") << "125" << false << 0;
        QTest::newRow("-15") << "-15" << false << 0;
        QTest::newRow("121") << "121" << false << 0;
        QTest::newRow("-11") << "-11" << false << 0;
    }
    void manualInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(int, level);
        const std::optional<int> read = manualThresholdLevel(text);
        QCOMPARE(read.has_value(), taken);
        // An empty optional must not be dereferenced, so the level is compared for accepted texts
        // alone.
        if (taken)
            QCOMPARE(*read, level);
    }
};

QTEST_MAIN(TestPureToneLogic)
#include "tst_puretonelogic.moc"
