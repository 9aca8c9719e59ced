/*
 * Feeds hand-built test records to NONIDCalculation and compares its numbers, state and Chinese
 * sentences with expected values worked out by hand. Each case sets the options, hands over the
 * records with setTests(), calls calculate() and then reads the results, which are meaningful only
 * in that order. The large table walks through the stages of the evaluation: selection checks, the
 * high-frequency average of both ears, the choice between air and bone values, and the weighted
 * value of the better ear with its grade. Smaller tests then cover rounding, the combined record,
 * the text output, reuse after clear() and use on another thread.
 */
#include "OnidCases.h"
#include "audiometry/NONIDCalculation.h"

#include <QtTest>

#include <QThread>

using Records = QList<ONIDTestRecord>;
// Makes the list of records known to the meta-type system, so that it can be a column of the test
// table and be fetched again in evaluation().
Q_DECLARE_METATYPE(Records)

namespace {

// Positions stand for 500, 1000, 2000, 3000, 4000 and 6000 Hz. The speech average is 40, the
// high-frequency average (60 + 55 + 60) / 3 = 58.33, and the weighted value 0.9 * 40 + 0.1 * 55 =
// 41.5, which rounds to 42.
const OnidRow ModerateAir = {40, 40, 40, 60, 55, 60};
// Lies 5 dB below the air row throughout. That gap is too small for a mixed hearing loss, so the
// evaluation stays on the air values.
const OnidRow ModerateBone = {35, 35, 35, 55, 50, 55};

// Three tests at weekly intervals with equal ears. This is the combination that produces no notes,
// neither about the number of tests nor about their spacing.
Records threeWeeks(const OnidRow &air, const OnidRow &bone)
{
    return {onidRecord(1, weekTime(0), air, bone), onidRecord(2, weekTime(1), air, bone),
            onidRecord(3, weekTime(2), air, bone)};
}

// A single test with separate values for each ear. Cases built with it always expect the note
// about fewer than three tests, which does not stop the evaluation.
Records one(const OnidRow &leftAir, const OnidRow &leftBone, const OnidRow &rightAir,
            const OnidRow &rightBone)
{
    return {onidRecord(1, weekTime(0), leftAir, leftBone, rightAir, rightBone)};
}

const QString FewTests = QStringLiteral("选择测试少于3次\n");
const QString AirOnly = QStringLiteral("【使用气导数值进行计算】");

} // namespace

// The evaluation's numbers and texts, case by case, written out by hand.
class TestOnidCalculation : public QObject {
    Q_OBJECT

private slots:
    // The state column follows the stage reached: 0 without records, 1 when the selection is
    // rejected, 2 when no diagnosis is recommended and -1 when one is. calculate() returns true
    // only for -1. A value of -100 means not calculated, so it shows how far the evaluation got
    // before it stopped.
    void evaluation_data()
    {
        QTest::addColumn<Records>("records");
        QTest::addColumn<bool>("grading");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("conclusion");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<int>("bhfta");
        QTest::addColumn<int>("mtwvLeft");
        QTest::addColumn<int>("mtwvRight");

        // Without records not even the note about fewer than three tests is written.
        QTest::newRow("no records") << Records() << true << false << 0 << "" << "" << "" << ""
                                    << -100 << -100 << -100;
        // The both-ear average takes six values: 2 * (60 + 55 + 60) / 6 = 58.33, so 58. Both ears
        // weigh 42, and on a tie the left one is named as the better ear.
        QTest::newRow("three tests, moderate")
            << threeWeeks(ModerateAir, ModerateBone) << true << true << -1 << ""
            << "综合3次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 42 dB,建议诊断分级为中度噪声聋。" << "" << 58 << 42
            << 42;
        // Switching the suggestion off drops only the grade from the sentence. The result, the
        // state and the numbers stay the same.
        QTest::newRow("grading suggestion off")
            << threeWeeks(ModerateAir, ModerateBone) << false << true << -1 << ""
            << "综合3次测试结果：" + AirOnly << "较好耳(左耳)的单耳听阈加权值为 42 dB。" << ""
            << 58 << 42 << 42;
        QTest::newRow("two tests five days apart go on")
            << Records{onidRecord(1, "2024-03-22 09:30", ModerateAir, ModerateBone),
                       onidRecord(2, "2024-03-17 18:00", ModerateAir, ModerateBone)}
            << true << true << -1 << FewTests << "综合2次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 42 dB,建议诊断分级为中度噪声聋。" << "" << 58 << 42
            << 42;
        // The interval is only noted. The evaluation goes on and gives the same numbers as for
        // tests lying further apart.
        QTest::newRow("two tests two days apart")
            << Records{onidRecord(1, "2024-03-22 09:30", ModerateAir, ModerateBone),
                       onidRecord(2, "2024-03-20 23:59", ModerateAir, ModerateBone)}
            << true << true << -1
            << FewTests + "测试001 与 测试002的测试时间间隔少于3天\n"
            << "综合2次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 42 dB,建议诊断分级为中度噪声聋。" << "" << 58 << 42
            << 42;
        // The unreadable time makes the gap between 001 and 002 zero days. 001 and 003 would be
        // just as close by that rule, yet one note is expected, so each test is compared with its
        // neighbour and not with all the others.
        QTest::newRow("unreadable time counts as no days")
            << Records{onidRecord(1, "gestern", ModerateAir, ModerateBone),
                       onidRecord(2, "2024-01-01 08:00", ModerateAir, ModerateBone),
                       onidRecord(3, "2023-01-01 08:00", ModerateAir, ModerateBone)}
            << true << true << -1 << "测试001 与 测试002的测试时间间隔少于3天\n"
            << "综合3次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 42 dB,建议诊断分级为中度噪声聋。" << "" << 58 << 42
            << 42;
        // Air of 45 dB at 2 kHz needs a bone value at the same frequency. Since it is missing, the
        // note names the frequency and the record is rejected with state 1.
        QTest::newRow("right air 2 kHz 45 without right bone")
            << one(ModerateAir, ModerateBone, {40, 40, 45, 60, 55, 60},
                   {35, 35, -100, 55, 50, 55})
            << true << false << 1 << FewTests + "测试001 2KHz骨导测试数据不全，无法噪声聋计算\n"
            << "" << "" << "" << -100 << -100 << -100;
        QTest::newRow("left air 6 kHz missing")
            << one({40, 40, 40, 60, 55, -100}, ModerateBone, ModerateAir, ModerateBone) << true
            << false << 1 << FewTests + "测试001 6KHz气导测试数据不全，无法噪声聋计算\n" << ""
            << "" << "" << -100 << -100 << -100;
        // The air value at 500 Hz is only 20 dB, so the message for a single frequency does not
        // apply. The test is still rejected because its bone row is partly filled: it has to be
        // complete or absent.
        QTest::newRow("bone missing at 500 Hz only")
            << one({20, 20, 20, 50, 50, 50}, {-100, 15, 15, 45, 45, 45}, {20, 20, 20, 50, 50, 50},
                   {-100, 15, 15, 45, 45, 45})
            << true << false << 1 << FewTests + "测试001 骨导测试数据不全，无法噪声聋计算\n" << ""
            << "" << "" << -100 << -100 << -100;
        // Passes the selection and fails at the next stage, where the average of 25 is below 40.
        // The combined title therefore exists, while the weighted values are still -100.
        QTest::newRow("no bone with air of 25 or less passes the selection")
            << one({20, 20, 20, 25, 25, 25}, NoValues, {20, 20, 20, 25, 25, 25}, NoValues) << true
            << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "气导双耳高频(25)不符合≥40dB不建议诊断为职业性噪声聋。" << "" << 25 << -100 << -100;
        QTest::newRow("tests without bone mixed with tests with bone")
            << Records{onidRecord(1, weekTime(0), {20, 20, 20, 25, 25, 25}, NoValues),
                       onidRecord(2, weekTime(1), {20, 20, 20, 25, 25, 25},
                                  {15, 15, 15, 20, 20, 20})}
            << true << false << 1
            << FewTests + "无法将无骨导的测试数据，与有骨导的测试数据混合计算\n" << "" << "" << ""
            << -100 << -100 << -100;
        // The spread is 41 - 30 = 11 dB. Exactly 10 is still accepted, as spreadOfTenPasses()
        // shows.
        QTest::newRow("left air 3 kHz 30 and 41 differ by more than 10")
            << Records{onidRecord(1, weekTime(0), {40, 40, 40, 30, 55, 60}, ModerateBone,
                                  ModerateAir, ModerateBone),
                       onidRecord(2, weekTime(1), {40, 40, 40, 41, 55, 60}, ModerateBone,
                                  ModerateAir, ModerateBone)}
            << true << false << 1 << FewTests + "左耳气导3KHz听阈偏差超过10dB，不进行噪声聋计算\n"
            << "" << "" << "" << -100 << -100 << -100;
        QTest::newRow("right bone 500 Hz spread")
            << Records{onidRecord(1, weekTime(0), ModerateAir, ModerateBone, ModerateAir,
                                  {20, 35, 35, 55, 50, 55}),
                       onidRecord(2, weekTime(1), ModerateAir, ModerateBone, ModerateAir,
                                  {35, 35, 35, 55, 50, 55})}
            << true << false << 1 << FewTests + "右耳骨导500Hz听阈偏差超过10dB，不进行噪声聋计算\n"
            << "" << "" << "" << -100 << -100 << -100;
        // (38 + 40 + 40 + 39 + 40 + 40) / 6 = 39.5 becomes 40 before it is compared with the
        // limit. The evaluation then goes on to 0.9 * 20 + 0.1 * 40 = 22, which is too low for a
        // diagnosis.
        QTest::newRow("BHFTA 39.5 rounds to 40 and passes")
            << one({20, 20, 20, 38, 40, 40}, {20, 20, 20, 38, 40, 40}, {20, 20, 20, 39, 40, 40},
                   {20, 20, 20, 39, 40, 40})
            << true << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 22 dB,不建议诊断为职业性噪声聋。" << "" << 40 << 22
            << 22;
        // One dB less in one ear gives 236 / 6 = 39.33, hence 39, and the evaluation ends before
        // the weighted values.
        QTest::newRow("BHFTA 39.33 rounds to 39 and fails")
            << one({20, 20, 20, 38, 40, 40}, {20, 20, 20, 38, 40, 40}, {20, 20, 20, 38, 40, 40},
                   {20, 20, 20, 38, 40, 40})
            << true << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "气导双耳高频(39)不符合≥40dB不建议诊断为职业性噪声聋。" << "" << 39 << -100 << -100;
        // The left ear has 40 against 40, so equal averages already count although the sentence
        // says greater. The overall average (3 * 40 + 3 * 60) / 6 = 50 has passed its limit before
        // this check.
        QTest::newRow("speech frequencies at least as bad as the high ones")
            << one({40, 40, 40, 40, 40, 40}, {40, 40, 40, 40, 40, 40}, {70, 70, 70, 60, 60, 60},
                   {65, 65, 65, 55, 55, 55})
            << true << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "左耳气导语频听力损失(40)大于高频听力损失(40),右耳气导语频听力损失(70)大于高频听力损失(60)，不建议诊断为职业性噪声聋。"
            << "" << 50 << -100 << -100;
        // 181 / 3 is written as 60.3333 here, unlike the separate average texts such as
        // hfaLeftText(), which have two decimals.
        QTest::newRow("averages in sentences keep six digits")
            << one({60, 60, 61, 50, 50, 50}, {55, 55, 55, 45, 45, 45}, {60, 60, 61, 50, 50, 50},
                   {55, 55, 55, 45, 45, 45})
            << true << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "左耳气导语频听力损失(60.3333)大于高频听力损失(50),右耳气导语频听力损失(60.3333)大于高频听力损失(50)，不建议诊断为职业性噪声聋。"
            << "" << 50 << -100 << -100;
        // Left: 0.9 * 25 + 0.1 * 40 = 26.5, so 27. Right: 0 + 0.1 * 60 = 6, which makes it the
        // better ear and rules out a diagnosis. In this outcome the advice is part of the
        // conclusion and is also returned by advice(), so a caller that joins the two would show
        // it twice.
        QTest::newRow("flat left ear, better right ear of 6 dB: conclusion ends with the advice")
            << one({20, 25, 30, 35, 40, 45}, {20, 25, 30, 35, 40, 45}, {0, 0, 0, 60, 60, 60},
                   {0, 0, 0, 60, 60, 60})
            << true << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "较好耳(右耳)的单耳听阈加权值为 6 dB,不建议诊断为职业性噪声聋。"
               "\n左耳气导听力曲线平坦，建议进行客观听力检测。"
            << "\n左耳气导听力曲线平坦，建议进行客观听力检测。" << 50 << 27 << 6;
        QTest::newRow("same without grading suggestion")
            << one({20, 25, 30, 35, 40, 45}, {20, 25, 30, 35, 40, 45}, {0, 0, 0, 60, 60, 60},
                   {0, 0, 0, 60, 60, 60})
            << false << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "较好耳(右耳)的单耳听阈加权值为 6 dB。\n左耳气导听力曲线平坦，建议进行客观听力检测。"
            << "\n左耳气导听力曲线平坦，建议进行客观听力检测。" << 50 << 27 << 6;
        // Both reasons for advice apply and share one sentence: steps of 5 dB count as flat, and
        // the speech average of 50 lies over 40. With a diagnosis recommended, the advice is kept
        // out of the conclusion.
        QTest::newRow("flat and over 40 dB in speech frequencies")
            << one({45, 50, 55, 60, 65, 70}, {40, 45, 50, 55, 60, 65}, {45, 50, 55, 60, 65, 70},
                   {40, 45, 50, 55, 60, 65})
            << true << true << -1 << FewTests << "综合1次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 52 dB,建议诊断分级为中度噪声聋。"
            << "\n左耳气导、右耳气导听力曲线平坦，左耳气导语频听力损失(50),右耳气导语频听力损失(50),均超过中度噪声聋(40dB)，建议进行客观听力检测。"
            << 65 << 52 << 52;
        QTest::newRow("over 40 dB in speech frequencies, not flat")
            << threeWeeks({60, 60, 60, 80, 80, 80}, {55, 55, 55, 75, 75, 75}) << true << true << -1
            << "" << "综合3次测试结果：" + AirOnly
            << "较好耳(左耳)的单耳听阈加权值为 62 dB,建议诊断分级为重度噪声聋。"
            << "\n左耳气导语频听力损失(60),右耳气导语频听力损失(60),均超过中度噪声聋(40dB)，建议进行客观听力检测。"
            << 80 << 62 << 62;
        // Air lies 20 to 25 dB above bone, so both ears count as mixed. The bone average of 45
        // reaches 40, therefore bone replaces air: 0.9 * 40 + 0.1 * 45 = 40.5, which rounds to 41
        // and just reaches the moderate grade.
        QTest::newRow("both ears mixed, bone BHFTA 45")
            << one({60, 60, 60, 70, 70, 70}, {40, 40, 40, 45, 45, 45}, {60, 60, 60, 70, 70, 70},
                   {40, 40, 40, 45, 45, 45})
            << true << true << -1 << FewTests
            << "综合1次测试结果：【左耳为混合性耳聋,使用骨导数值进行计算】【右耳为混合性耳聋,使用骨导数值进行计算】"
            << "较好耳(左耳)的单耳听阈加权值为 41 dB,建议诊断分级为中度噪声聋。"
            << "\n左耳骨导、右耳骨导听力曲线平坦，建议进行客观听力检测。" << 45 << 41 << 41;
        // With both ears mixed and a bone average of 35 there is no good ear to borrow from, so
        // the evaluation ends here. The title still names the air values.
        QTest::newRow("both ears mixed, bone BHFTA 35")
            << one({60, 60, 60, 70, 70, 70}, {30, 30, 30, 35, 35, 35}, {60, 60, 60, 70, 70, 70},
                   {30, 30, 30, 35, 35, 35})
            << true << false << 2 << FewTests << "综合1次测试结果：" + AirOnly
            << "受试者双耳混合性聋，骨导双耳高频(35)不符合≥40dB，不建议诊断为职业性噪声聋。" << ""
            << 35 << -100 << -100;
        // The average mixes left air with right bone: (3 * 40 + 3 * 35) / 6 = 37.5, so 38. Being
        // below 40 it does not end the evaluation but makes the right ear take over the left air
        // values, giving 0.9 * 30 + 0.1 * 40 = 31 for both. The rise of 10 dB from 2 to 3 kHz is
        // already too steep to be called flat.
        QTest::newRow("right ear mixed, bone BHFTA 38: right air from left")
            << one({30, 30, 30, 40, 40, 40}, {30, 30, 30, 40, 40, 40}, {60, 60, 60, 70, 70, 70},
                   {30, 30, 30, 35, 35, 35})
            << true << true << -1 << FewTests
            << "综合1次测试结果：【右耳为混合性耳聋，且骨导双耳高频(38)不符合≥40dB，因此右耳气导使用左耳气导数据】"
            << "较好耳(左耳)的单耳听阈加权值为 31 dB,建议诊断分级为轻度噪声聋。" << "" << 38 << 31
            << 31;
        // Now the average is (3 * 50 + 3 * 35) / 6 = 42.5, so 43, and the right ear keeps its own
        // bone values: 27 + 3.5 = 30.5, so 31. The left ear has 27 + 5 = 32, which makes the right
        // one better.
        QTest::newRow("right ear mixed, bone BHFTA 43: right on bone")
            << one({30, 30, 30, 50, 50, 50}, {30, 30, 30, 50, 50, 50}, {60, 60, 60, 70, 70, 70},
                   {30, 30, 30, 35, 35, 35})
            << true << true << -1 << FewTests
            << "综合1次测试结果：【右耳为混合性耳聋,使用骨导数值进行计算】"
            << "较好耳(右耳)的单耳听阈加权值为 31 dB,建议诊断分级为轻度噪声聋。"
            << "\n右耳骨导听力曲线平坦，建议进行客观听力检测。" << 43 << 32 << 31;
        QTest::newRow("left ear mixed, bone BHFTA 50: left on bone")
            << one({60, 60, 60, 80, 80, 80}, {30, 30, 30, 50, 50, 50}, {30, 30, 30, 50, 50, 50},
                   {30, 30, 30, 50, 50, 50})
            << true << true << -1 << FewTests
            << "综合1次测试结果：【左耳为混合性耳聋,使用骨导数值进行计算】"
            << "较好耳(左耳)的单耳听阈加权值为 32 dB,建议诊断分级为轻度噪声聋。" << "" << 50 << 32
            << 32;
        QTest::newRow("left ear mixed, bone BHFTA 38: left air from right")
            << one({60, 60, 60, 70, 70, 70}, {30, 30, 30, 35, 35, 35}, {30, 30, 30, 40, 40, 40},
                   {30, 30, 30, 40, 40, 40})
            << true << true << -1 << FewTests
            << "综合1次测试结果：【左耳为混合性耳聋，且骨导双耳高频(38)不符合≥40dB，因此左耳气导使用右耳气导数据】"
            << "较好耳(左耳)的单耳听阈加权值为 31 dB,建议诊断分级为轻度噪声聋。" << "" << 38 << 31
            << 31;
    }
    // Runs one row of the table. The expected values are compared by column name, so a renamed
    // column has to be changed here too.
    void evaluation()
    {
        QFETCH(Records, records);
        QFETCH(bool, grading);
        NONIDCalculation calculation;
        calculation.setGradingSuggestion(grading);
        calculation.setTests(records);
        QTEST(calculation.calculate(), "ok");
        QTEST(calculation.state(), "state");
        QTEST(calculation.notes(), "notes");
        // A total exists only once the selection was accepted, so the title is asked for only
        // then. The comparison at the end is needed as well, because an empty title alone would
        // not tell a missing total from a blank one.
        QTEST(calculation.hasTotal() ? calculation.totalTitle(false) : QString(), "title");
        QTEST(calculation.conclusion(), "conclusion");
        QTEST(calculation.advice(), "advice");
        QTEST(calculation.bhfta(), "bhfta");
        QTEST(calculation.mtwvLeft(), "mtwvLeft");
        QTEST(calculation.mtwvRight(), "mtwvRight");
        QFETCH(QString, title);
        QCOMPARE(calculation.hasTotal(), !title.isEmpty());
    }

    // The better ear's weighted value, rounded half up, against the grades.
    void gradeBands_data()
    {
        // The row names give the value 0.9 * low + 0.1 * at4k. For 20 and 75 that is 18 + 7.5 =
        // 25.5, rounded to 26. The rows sit on both sides of each limit: up to 25 no diagnosis, 26
        // to 40 mild, 41 to 55 moderate, from 56 severe.
        QTest::addColumn<int>("low");  // 500 to 2000 Hz
        QTest::addColumn<int>("at4k"); // 4000 Hz
        QTest::addColumn<int>("mtwv");
        QTest::addColumn<QString>("ending");
        const QString no = QStringLiteral(",不建议诊断为职业性噪声聋。");
        QTest::newRow("24.5 -> 25") << 20 << 65 << 25 << no;
        QTest::newRow("25.5 -> 26") << 20 << 75 << 26 << ",建议诊断分级为轻度噪声聋。";
        QTest::newRow("26") << 20 << 80 << 26 << ",建议诊断分级为轻度噪声聋。";
        QTest::newRow("40") << 35 << 85 << 40 << ",建议诊断分级为轻度噪声聋。";
        QTest::newRow("41") << 35 << 95 << 41 << ",建议诊断分级为中度噪声聋。";
        QTest::newRow("55") << 50 << 100 << 55 << ",建议诊断分级为中度噪声聋。";
        QTest::newRow("56") << 50 << 110 << 56 << ",建议诊断分级为重度噪声聋。";
    }
    void gradeBands()
    {
        QFETCH(int, low);
        QFETCH(int, at4k);
        QFETCH(int, mtwv);
        QFETCH(QString, ending);
        // The fixed 70 dB at 3 and 6 kHz keeps the high-frequency average far above 40 and above
        // the speech average in each row, so the weighted value alone decides. Air and bone are
        // the same row, which rules out a mixed loss.
        const OnidRow air = {low, low, low, 70, at4k, 70};
        NONIDCalculation calculation;
        calculation.setGradingSuggestion(true);
        calculation.setTests(threeWeeks(air, air));
        QCOMPARE(calculation.calculate(), mtwv > 25);
        QCOMPARE(calculation.mtwvLeft(), mtwv);
        QCOMPARE(calculation.conclusion(),
                 QStringLiteral("较好耳(左耳)的单耳听阈加权值为 %1 dB").arg(mtwv) + ending);
    }

    // The three values at 500 Hz are 40, 35 and 45. Their spread of 10 is just allowed, and the
    // combined record takes 35, neither the mean nor the latest. It belongs to no single test,
    // hence the empty number and the age group -1.
    void combinedValuesAreTheSmallest()
    {
        Records records;
        const int leftAir500[] = {40, 35, 45};
        for (int i = 0; i < 3; ++i) {
            OnidRow air = ModerateAir;
            air[0] = leftAir500[i];
            records << onidRecord(i + 1, weekTime(i), air, ModerateBone, ModerateAir,
                                  ModerateBone);
        }
        NONIDCalculation calculation;
        calculation.setTests(records);
        QVERIFY(calculation.calculate());
        const ONIDTestRecord total = calculation.totalRecord();
        QCOMPARE(total.thresholds[ONIDLeftAir][0], 35);
        QCOMPARE(total.thresholds[ONIDRightBone][4], 50);
        QVERIFY(total.testNumber.isEmpty());
        QCOMPARE(total.ageGroup, -1);
    }

    void spreadOfTenPasses()
    {
        NONIDCalculation calculation;
        calculation.setTests({onidRecord(1, weekTime(0), {40, 40, 40, 50, 55, 60}, ModerateBone,
                                         ModerateAir, ModerateBone),
                              onidRecord(2, weekTime(1), {40, 40, 40, 60, 55, 60}, ModerateBone,
                                         ModerateAir, ModerateBone)});
        calculation.calculate();
        QVERIFY(calculation.hasTotal());
        QCOMPARE(calculation.totalRecord().thresholds[ONIDLeftAir][3], 50);
    }

    // (40 + 50 + 60 + 30 + 40 + 50) / 6 = 45 across both ears, while the left ear alone has 150 /
    // 3 = 50.00. The ears differ so that a mix-up of sides would show.
    void bhftaOfAirRows()
    {
        NONIDCalculation calculation;
        calculation.setTests(one({20, 20, 20, 40, 50, 60}, {15, 15, 15, 35, 45, 55},
                                 {20, 20, 20, 30, 40, 50}, {15, 15, 15, 25, 35, 45}));
        calculation.calculate();
        QCOMPARE(calculation.bhfta(), 45);
        QCOMPARE(calculation.hfaLeftText(), QStringLiteral("50.00"));
        QCOMPARE(calculation.sfaRightText(), QStringLiteral("20.00"));
    }

    void diagnosisText_data()
    {
        QTest::addColumn<bool>("flags");
        QTest::addColumn<QString>("text");
        const QString conclusion =
            QStringLiteral("较好耳(左耳)的单耳听阈加权值为 42 dB,建议诊断分级为中度噪声聋。");
        QTest::newRow("flags off: the conclusion alone") << false << conclusion;
        // The overall average comes first, then the weighted value, high-frequency and speech
        // average of the left ear, then the same of the right. The overall average is shown as a
        // rounded 58, the averages of each ear as 58.33, and no line break follows the last value.
        QTest::newRow("every value")
            << true
            << conclusion + "\n\n双耳高频平均听阈:58\n左耳听阈加权值:42\n左耳高频平均听阈:58.33\n"
                            "左耳语频平均听阈:40.00\n右耳听阈加权值:42\n右耳高频平均听阈:58.33\n"
                            "右耳语频平均听阈:40.00";
    }
    void diagnosisText()
    {
        QFETCH(bool, flags);
        NONIDCalculation calculation;
        calculation.setShowBHFTA(flags);
        calculation.setShowMTWV(flags);
        calculation.setShowHFA(flags);
        calculation.setShowSFA(flags);
        calculation.setGradingSuggestion(true);
        calculation.setTests(threeWeeks(ModerateAir, ModerateBone));
        QVERIFY(calculation.calculate());
        QTEST(calculation.diagnosisText(), "text");
    }

    // A test without values is rejected, yet the lines that were switched on are still written. As
    // the conclusion is empty, the text begins with the two line breaks that normally separate it
    // from the values.
    void valuesNotReachedReadNotCalculated()
    {
        NONIDCalculation calculation;
        calculation.setShowSFA(true);
        calculation.setShowBHFTA(true);
        calculation.setTests(one(NoValues, NoValues, NoValues, NoValues));
        QVERIFY(!calculation.calculate());
        QCOMPARE(calculation.bhftaText(), QStringLiteral("未计算"));
        QCOMPARE(calculation.mtwvRightText(), QStringLiteral("未计算"));
        QCOMPARE(calculation.hfaLeftText(), QStringLiteral("未计算"));
        QCOMPARE(calculation.diagnosisText(),
                 QStringLiteral("\n\n双耳高频平均听阈:未计算\n左耳语频平均听阈:未计算\n"
                                "右耳语频平均听阈:未计算"));
    }

    // clear() empties the tests, texts and values but leaves the combined record, which goes away
    // with the next calculate(). After the second round the notes must be empty, which proves that
    // the remark about too few tests was not carried over from the first.
    void clearStartsAFreshEvaluation()
    {
        NONIDCalculation calculation;
        calculation.setGradingSuggestion(true);
        calculation.setTests(one(ModerateAir, ModerateBone, ModerateAir, ModerateBone));
        QVERIFY(calculation.calculate());
        calculation.clear();
        QCOMPARE(calculation.testCount(), 0);
        QVERIFY(calculation.notes().isEmpty());
        QVERIFY(calculation.conclusion().isEmpty());
        QCOMPARE(calculation.mtwvLeft(), -100);
        QVERIFY(calculation.hasTotal()); // kept until the next evaluation
        QVERIFY(!calculation.calculate());
        QCOMPARE(calculation.state(), 0);
        QVERIFY(!calculation.hasTotal());
        calculation.clear();
        calculation.setTests(threeWeeks(ModerateAir, ModerateBone));
        QVERIFY(calculation.calculate());
        QCOMPARE(calculation.notes(), QString());
        QCOMPARE(calculation.indexLabelAt(2), QStringLiteral("003"));
        QCOMPARE(calculation.testTimeAt(0), weekTime(0));
    }

    // The transfer workers evaluate stored tests on their own threads.
    void runsOnAnotherThread()
    {
        QString result;
        // The calculation object lives entirely on the worker thread. The result string is shared,
        // but it is read only after wait() has returned, so the two threads do not touch it at the
        // same time.
        QThread *worker = QThread::create([&result] {
            NONIDCalculation calculation;
            calculation.setTests(threeWeeks(ModerateAir, ModerateBone));
            calculation.calculate();
            result = calculation.mtwvLeftText() + calculation.hfaRightText();
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        // The two texts are joined without a separator: 42 for the left weighted value and 58.33
        // for the right high-frequency average.
        QCOMPARE(result, QStringLiteral("4258.33"));
    }
};

QTEST_GUILESS_MAIN(TestOnidCalculation)
#include "tst_onidcalculation.moc"
