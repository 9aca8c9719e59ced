/*
 * Checks the averages, grades and report texts that PureToneDiagnosis makes from the audiograms of
 * two ears. A test turns level lists into audiogram text, loads them through Fixture together with
 * the frequency masks, and compares the exact strings that come back. The diagnosis reads the two
 * ears through pointers, so a test can still change age, sex or settings after construction. The
 * noise averages are held in the diagnosis: tests that read one directly run the compute methods
 * first, while the whole noise text computes what it needs.
 */
#include "audiometry/PureToneDiagnosis.h"

#include <QtTest>

namespace {

// The position of a character in a mask is the frequency index used in the data text. Here 2, 4, 6
// and 8 are set, which are 500, 1000, 2000 and 4000 Hz.
const QString WhoMask = "001010101000000000";
const QString AnsiMask = "001010100000000000";
const QString NoBoneMask = "000000000000000000";

// Air at 500, 1000, 2000, 3000, 4000, 6000 Hz, all heard.
QString airText(const QList<int> &levels)
{
    // One index per level, so a list may hold at most six levels. Levels {20, 30} become
    // "0,2,20,1|0,4,30,1".
    const int indices[] = {2, 4, 6, 7, 8, 9};
    QStringList points;
    for (int k = 0; k < levels.size(); ++k) {
        // A level equal to EmptyLevel writes no point at all, which leaves that frequency
        // unmeasured rather than at 0 dB.
        if (levels[k] != EmptyLevel)
            points << QString("0,%1,%2,1").arg(indices[k]).arg(levels[k]);
    }
    return points.join('|');
}

struct Fixture {
    AudiogramData left;
    AudiogramData right;
    // Declared after the two ears, so that they are constructed before their addresses are handed
    // over.
    PureToneDiagnosis diagnosis{&left, &right};

    Fixture(const QString &leftText, const QString &rightText, const QString &ptaFreq,
            const QString &bonePtaFreq = NoBoneMask)
    {
        left.readDataText(leftText);
        right.readDataText(rightText);
        PureToneDiagnosisSettings s;
        s.ptaFreq = ptaFreq;
        s.bonePtaFreq = bonePtaFreq;
        diagnosis.setSettings(s);
    }
    void showAllNoiseItems()
    {
        // Starts from the current settings because setSettings takes a whole set; a fresh one
        // would lose the masks given to the constructor.
        PureToneDiagnosisSettings s = diagnosis.settings();
        s.showBHFTA = s.showBSFTA = s.showMTWV = s.showHighFreqAvr = s.showSpeechFreqAvr = true;
        diagnosis.setSettings(s);
    }
};

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row.
class TestPureToneDiagnosis : public QObject {
    Q_OBJECT

private slots:
    void grades_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("pta");
        QTest::addColumn<QString>("grade");
        // The levels sit on both sides of each limit, and the limit itself belongs to the milder
        // grade. WHO changes after 25, 40, 60 and 80, ANSI after 25, 40, 55, 70 and 90, so 56
        // differs between the two scales.
        const struct {
            int pta;
            const char *who;
            const char *ansi;
        } bands[] = {{-10, "正常", "正常"},  {25, "正常", "正常"},   {26, "轻度", "轻度"},
                     {40, "轻度", "轻度"},   {41, "中度", "中度"},   {55, "中度", "中度"},
                     {56, "中度", "中重度"}, {60, "中度", "中重度"}, {61, "重度", "中重度"},
                     {70, "重度", "中重度"}, {71, "重度", "重度"},   {80, "重度", "重度"},
                     {81, "极度", "重度"},   {90, "极度", "重度"},   {91, "极度", "极度"},
                     {120, "极度", "极度"}};
        for (const auto &b : bands) {
            QTest::addRow("WHO %d", b.pta) << WhoMask << b.pta << QString("(%1)").arg(b.who);
            QTest::addRow("ANSI %d", b.pta) << AnsiMask << b.pta << QString("(%1)").arg(b.ansi);
        }
        // Without a grade the text is empty and has no brackets either.
        QTest::newRow("not calculated") << WhoMask << -100 << "";
        QTest::newRow("custom mask has no grade") << "001000100000000000" << 60 << "";
    }
    void grades()
    {
        QFETCH(QString, mask);
        QFETCH(int, pta);
        QFETCH(QString, grade);
        // The level is passed in directly, so the ears stay empty and the mask alone selects the
        // scale.
        Fixture f("", "", mask);
        QCOMPARE(f.diagnosis.gradeText(pta), grade);
    }

    void airAverageTexts_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("text");
        // Left is (20 + 30 + 35 + 50) / 4 = 33.75, shown as 33. The fourth level is 3000 Hz,
        // outside the mask, so its 0 must not count.
        QTest::newRow("WHO")
            << WhoMask << airText({20, 30, 35, 0, 50}) << airText({5, 10, 20, 0, 45})
            << "气导平均听阈[左:33dB(轻度)  右:20dB(正常)](WHO-500Hz 1KHz 2KHz 4KHz)";
        // Left is 76 / 3 = 25.33, cut to 25 before grading and therefore still normal; rounding up
        // would give the next grade.
        QTest::newRow("ANSI 25 and 26")
            << AnsiMask << airText({25, 25, 26}) << airText({26, 26, 26})
            << "气导平均听阈[左:25dB(正常)  右:26dB(轻度)](ANSI-500Hz 1KHz 2KHz)";
        // The sum is -10, and -10 / 4 = -2.5 becomes -2, where rounding down would give -3.
        QTest::newRow("negative levels truncate toward zero")
            << WhoMask << airText({-10, -5, 0, 0, 5}) << airText({0, 0, 0, 0, 0})
            << "气导平均听阈[左:-2dB(正常)  右:0dB(正常)](WHO-500Hz 1KHz 2KHz 4KHz)";
        QTest::newRow("custom mask")
            << "001000100000000000" << airText({40, -100, 45}) << airText({40, -100, 46})
            << "气导平均听阈[左:42dB  右:43dB](500Hz 2KHz)";
        // One missing masked frequency voids the average of that ear only; the other ear keeps its
        // value and grade.
        QTest::newRow("missing 1000 Hz on one ear")
            << AnsiMask << airText({20, -100, 30}) << airText({20, 30, 40})
            << "气导平均听阈[左:参数不全  右:30dB(轻度)](ANSI-500Hz 1KHz 2KHz)";
        // The left ear has levels, yet with no frequency selected there is nothing to average.
        QTest::newRow("empty mask") << "" << airText({20, 30, 40}) << ""
                                    << "气导平均听阈[左:参数不全  右:参数不全]()";
        QTest::newRow("high-frequency mask") << "000000000001100000"
                                             << "0,11,40,1|0,12,50,1"
                                             << ""
                                             << "气导平均听阈[左:45dB  右:参数不全](9KHz 10KHz)";
    }
    void airAverageTexts()
    {
        QFETCH(QString, mask);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, text);
        Fixture f(left, right, mask);
        QCOMPARE(f.diagnosis.airAverageText(false), text);
    }

    void correctedAirAverage()
    {
        Fixture f(airText({20, 30, 35, 0, 50}), airText({15, 20, 25, 0, 45}), WhoMask);
        // The corrections are subtracted before averaging. Left becomes 14, 23, 23, 22, so 82 / 4
        // = 20.5 gives 20; right becomes 9, 13, 13, 17, so 52 / 4 = 13.
        f.left.setAgeSex(65, true); // corrections 6, 7, 12, 28
        f.right.setAgeSex(65, true);
        QCOMPARE(
            f.diagnosis.airAverageText(true),
            QString("校正后气导平均听阈[左:20dB(正常)  右:13dB(正常)](WHO-500Hz 1KHz 2KHz 4KHz)"));
    }

    void boneAverageText()
    {
        // A leading 1 marks bone points, where air has 0. The right ear lacks index 4 (1000 Hz).
        // The ANSI mask brings neither a grade nor a scale name to the bone line.
        Fixture f("1,2,10,1|1,4,15,1|1,6,20,1", "1,2,10,1|1,6,20,1", WhoMask, AnsiMask);
        QCOMPARE(f.diagnosis.boneAverageText(),
                 QString("骨导平均听阈[左:15dB  右:参数不全](500Hz 1KHz 2KHz)"));
    }

    void noiseIndicators()
    {
        // 3000, 4000, 6000 Hz: left 40 50 45 (average 45), right 40 45 46 (131/3).
        Fixture f(airText({20, 30, 35, 40, 50, 45}), airText({15, 20, 25, 40, 45, 46}), WhoMask);
        f.diagnosis.computeHighFreqAverages();
        f.diagnosis.computeSpeechFreqAverages();
        QCOMPARE(f.diagnosis.hfaText(true), QString("45"));
        QCOMPARE(f.diagnosis.hfaText(false), QString("43.6667"));
        // The mean of the two ears: (45 + 43.6667) / 2. These values keep up to six significant
        // digits instead of being cut to whole dB.
        QCOMPARE(f.diagnosis.bhftaText(), QString("44.3333"));
        QCOMPARE(f.diagnosis.sfaText(false), QString("20"));
        QCOMPARE(f.diagnosis.bsftaText(), QString("24.1667"));
        // Speech-frequency average 20 and 45 dB at 4000 Hz: 18 + 4.5.
        QCOMPARE(f.diagnosis.mtwvText(false), QString("22.5"));
    }

    void weightedValue()
    {
        // 0.9 * 30 + 0.1 * 45 = 31.5. The high-frequency averages are not computed here, because
        // the weighted value needs only the speech average and the 4000 Hz level.
        Fixture f(airText({30, 30, 30, 0, 45}), "", WhoMask);
        f.diagnosis.computeSpeechFreqAverages();
        QCOMPARE(f.diagnosis.mtwvText(true), QString("31.5"));
        QCOMPARE(f.diagnosis.mtwvText(false), QString("参数不全"));
    }

    void noResponseIsNoThresholdForNoiseItems()
    {
        // The last field 0 marks a level that was not heard. The added point replaces the heard
        // one at index 8, as the average at the end shows by counting 120.
        QString left = airText({20, 30, 35, 40, 0, 45}) + "|0,8,120,0";
        Fixture f(left, airText({15, 20, 25, 40, 45, 46}), WhoMask);
        f.diagnosis.computeHighFreqAverages();
        f.diagnosis.computeSpeechFreqAverages();
        QCOMPARE(f.diagnosis.hfaText(true), QString("参数不全"));
        QCOMPARE(f.diagnosis.mtwvText(true), QString("参数不全"));
        // The right ear is complete, but a value for both ears needs both.
        QCOMPARE(f.diagnosis.bhftaText(), QString("参数不全"));
        QCOMPARE(f.diagnosis.sfaText(true), QString("28.3333"));
        // The pure-tone average still uses its level.
        QCOMPARE(f.left.average(RowAir, WhoMask, false), (20 + 30 + 35 + 120) / 4);
    }

    void noiseItemsUseCorrectedLevels()
    {
        Fixture f(airText({20, 30, 35, 40, 50, 45}), "", WhoMask);
        f.left.setAgeSex(65, true); // 3000, 4000, 6000 Hz: 20, 28, 32
        PureToneDiagnosisSettings s = f.diagnosis.settings();
        // Must be set before the averages are computed, since the choice of levels is made there.
        s.noiseCorrected = true;
        f.diagnosis.setSettings(s);
        f.diagnosis.computeHighFreqAverages();
        // 40 - 20, 50 - 28 and 45 - 32 give 20, 22 and 13, with a mean of 18.3333.
        QCOMPARE(f.diagnosis.hfaText(true), QString::number((20 + 22 + 13) / 3.0, 'g', 6));
    }

    void wholeText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("noiseItems");
        QTest::addColumn<bool>("ageShift");
        QTest::addColumn<QString>("boneMask");
        QTest::addColumn<QString>("text");
        const QString air = "气导平均听阈[左:33dB(轻度)  右:26dB(轻度)](WHO-500Hz 1KHz 2KHz 4KHz)";
        const QString corrected =
            "\n\n校正后气导平均听阈[左:20dB(正常)  右:13dB(正常)](WHO-500Hz 1KHz 2KHz 4KHz)";
        const QString bone = "\n\n骨导平均听阈[左:15dB  右:参数不全](500Hz 1KHz 2KHz)";
        const QString noise = "\n【单气导计算结果，不能作为噪声聋诊断依据】\n"
                              "气导双耳高频平均听阈:44.3333\n"
                              "气导双耳语频平均听阈:24.1667\n"
                              "气导左耳听阈加权值:30.5\n"
                              "气导左耳高频平均听阈:45\n"
                              "气导左耳语频平均听阈:28.3333\n"
                              "气导右耳听阈加权值:22.5\n"
                              "气导右耳高频平均听阈:43.6667\n"
                              "气导右耳语频平均听阈:20\n";
        QTest::newRow("everything") << "zh" << true << false << AnsiMask << air + bone + noise;
        QTest::newRow("age shift") << "zh" << false << true << AnsiMask << air + corrected + bone;
        QTest::newRow("noise items off") << "zh" << false << false << AnsiMask << air + bone;
        QTest::newRow("no bone line") << "zh" << false << false << NoBoneMask << air;
        // An empty mask still prints the bone line, while a mask of zeros drops it.
        QTest::newRow("empty bone mask")
            << "zh" << false << false << "" << air + "\n\n骨导平均听阈[左:参数不全  右:参数不全]()";
        QTest::newRow("English has no noise block")
            << "en" << true << false << AnsiMask << air + bone;
    }
    void wholeText()
    {
        QFETCH(QString, language);
        QFETCH(bool, noiseItems);
        QFETCH(bool, ageShift);
        QFETCH(QString, boneMask);
        QFETCH(QString, text);
        Fixture f(airText({20, 30, 35, 40, 50, 45}) + "|1,2,15,1|1,4,15,1|1,6,15,1",
                  airText({15, 20, 25, 40, 45, 46}), WhoMask, boneMask);
        // Age and sex are set for each row, so the ageShift argument alone decides whether the
        // corrected line appears. The noise values stay uncorrected.
        f.left.setAgeSex(65, true);
        f.right.setAgeSex(65, true);
        if (noiseItems)
            f.showAllNoiseItems();
        QCOMPARE(f.diagnosis.auxiliaryDiagnosisText(ageShift, language), text);
    }

    void noiseItemsResetTheAverages()
    {
        Fixture f(airText({20, 30, 35, 40, 50, 45}), airText({15, 20, 25, 40, 45, 46}), WhoMask);
        f.diagnosis.computeSpeechFreqAverages();
        PureToneDiagnosisSettings s = f.diagnosis.settings();
        s.showBHFTA = true;
        f.diagnosis.setSettings(s);
        QCOMPARE(
            f.diagnosis.noiseItemsText(),
            QString(
                "\n【单气导计算结果，不能作为噪声聋诊断依据】\n气导双耳高频平均听阈:44.3333\n"));
        // The speech average computed above is gone: making the text resets the averages and then
        // fills only those that the shown items need.
        QCOMPARE(f.diagnosis.sfaLeft, double(EmptyLevel));
    }
};

// No GUI application is needed. The .moc file is included below because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestPureToneDiagnosis)
#include "tst_puretonediagnosis.moc"
