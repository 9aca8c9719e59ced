/*
 * Evaluates a subject's stored hearing tests for noise deafness and words the result. calculate()
 * merges the tests into one row of lowest levels per ear and conduction, decides for each ear
 * whether air or bone values count, then averages, weights and grades them. The steps share
 * calcValues and the useBone flags, so their order is fixed, and a step that returns false ends
 * the run. Problems with the data go into the notes, medical outcomes into the conclusion. Texts
 * are appended to or kept from run to run, so a new evaluation calls clear(), then setTests(),
 * then calculate().
 */
#include "audiometry/NONIDCalculation.h"

#include "audiometry/AudiometryTables.h"

#include <QDateTime>

#include <cstdlib>

namespace {

constexpr int Empty = EmptyLevel;
// Columns of the high frequencies 3000, 4000 and 6000 Hz and of 4000 Hz.
constexpr int Col3K = 3;
// Columns 0 to 2 hold 500 to 2000 Hz, so a row runs from low to high frequency; averageOf3 and
// isFlat depend on that order.
constexpr int Col4K = 4;
constexpr int Col6K = 5;

// The same form in which NAudiometerTest stamps a finished test. A time in another form parses as
// invalid, and checkIntervals then counts zero days.
const char *const StoredTimeFormat = "yyyy-MM-dd HH:mm";

// Numbers inside the evaluation's sentences: shortest form, 6 digits.
QString sentenceNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QString conductionName(int useBone)
{
    return useBone ? QStringLiteral("骨导") : QStringLiteral("气导");
}

} // namespace

// 0 dB is a real level, so unset cells need the Empty marker rather than zero.
NONIDCalculation::NONIDCalculation(QObject *parent) : QObject(parent)
{
    for (auto &row : calcValues)
        for (int &value : row)
            value = Empty;
}

// Expects the newest test first. checkIntervals counts the days from each test back to the next
// one, so in the opposite order the differences turn negative and each pair is noted as too close.
void NONIDCalculation::setTests(const QList<ONIDTestRecord> &records)
{
    tests = records;
}

// Drops the tests too, so it must be called before setTests, not after.
void NONIDCalculation::clear()
{
    tests.clear();
    m_notes.clear();
    m_remark.clear();
    m_conclusion.clear();
    m_advice.clear();
    resetResults();
}

// Empty in a result makes its text getter say that it was not calculated.
void NONIDCalculation::resetResults()
{
    m_bhfta = Empty;
    m_hfaLeft = m_hfaRight = m_sfaLeft = m_sfaRight = Empty;
    m_mtwvLeft = m_mtwvRight = Empty;
}

// When this returns false, m_state tells how far it got: no tests, tests that can't be merged, or
// a finished evaluation that does not support noise deafness. Fewer than three tests are merely
// noted.
bool NONIDCalculation::calculate()
{
    m_totalTitle.clear();
    if (tests.isEmpty()) {
        m_state = NoTests;
        return false;
    }
    if (tests.size() < 3)
        m_notes += tr("选择测试少于3次") + QLatin1Char('\n');
    checkIntervals();
    if (!selectTests()) {
        m_state = SelectionFailed;
        return false;
    }
    // grade() runs only if applyMixedDeafness() succeeds, and it needs the useBone flags and any
    // replaced air row which that call leaves behind.
    if (!applyMixedDeafness() || !grade()) {
        m_state = NotNoiseDeafness;
        return false;
    }
    return true;
}

// Neighbouring tests less than three calendar days apart are noted; the
// evaluation goes on.
void NONIDCalculation::checkIntervals()
{
    for (int i = 0; i + 1 < tests.size(); ++i) {
        const QDate newer =
            QDateTime::fromString(tests.at(i).testTime, QLatin1String(StoredTimeFormat)).date();
        const QDate older =
            QDateTime::fromString(tests.at(i + 1).testTime, QLatin1String(StoredTimeFormat))
                .date();
        // Whole dates are compared, so 23:50 and 00:10 the next day are one day apart. Three days
        // pass and two are noted. A time that can't be read counts as 0 days and is noted as well.
        const qint64 days = newer.isValid() && older.isValid() ? older.daysTo(newer) : 0;
        if (days < 3) {
            m_notes += QStringLiteral("%1%2 %3 %1%4%5\n")
                           .arg(tr("测试"), tests.at(i).indexLabel, tr("与"),
                                tests.at(i + 1).indexLabel, tr("的测试时间间隔少于3天"));
        }
    }
}

// All texts go into one arg() call, so a percent sign with a digit inside a label is not taken for
// a placeholder.
QString NONIDCalculation::recordNote(const ONIDTestRecord &record, int freq,
                                     const QString &what) const
{
    return QStringLiteral("%1%2 %3Hz%4\n")
        .arg(tr("测试"), record.indexLabel, onidFreqLabels().at(freq), what);
}

// Levels of 30, 25 and 35 leave 25 in minRow and 35 in maxRow. Unset values are skipped, and a
// cell still Empty takes the first real value, so both rows must start out as Empty.
void NONIDCalculation::trackMinMax(int value, int freq, int *minRow, int *maxRow)
{
    if (value == Empty)
        return;
    if (minRow[freq] == Empty || value < minRow[freq])
        minRow[freq] = value;
    if (maxRow[freq] == Empty || value > maxRow[freq])
        maxRow[freq] = value;
}

// Checks the tests and keeps the lowest level of each cell in calcValues; maxValues serves just to
// measure the spread. The first problem found is noted and ends the search, in which case
// calcValues may be partly filled and m_totalRecord is left as it was.
bool NONIDCalculation::selectTests()
{
    int maxValues[ONIDRowCount][ONIDFreqCount];
    for (int r = 0; r < ONIDRowCount; ++r)
        for (int f = 0; f < ONIDFreqCount; ++f)
            calcValues[r][f] = maxValues[r][f] = Empty;

    QList<bool> noBoneFlags;
    for (const ONIDTestRecord &record : qAsConst(tests)) {
        bool recordNoBone = false;
        for (int f = 0; f < ONIDFreqCount; ++f) {
            const int la = record.thresholds[ONIDLeftAir][f];
            const int lb = record.thresholds[ONIDLeftBone][f];
            const int ra = record.thresholds[ONIDRightAir][f];
            const int rb = record.thresholds[ONIDRightBone][f];
            if (la == Empty || ra == Empty) {
                m_notes += recordNote(record, f, tr("气导测试数据不全，无法噪声聋计算"));
                return false;
            }
            // Bone may be left out only where both air values are 25 dB or less.
            if ((lb == Empty || rb == Empty) && (la > 25 || ra > 25)) {
                m_notes += recordNote(record, f, tr("骨导测试数据不全，无法噪声聋计算"));
                return false;
            }
            // Counts as without bone when both ears lack the value. The first frequency decides
            // for the whole test, and the other frequencies must agree with it.
            const bool noBone = lb == Empty && rb == Empty;
            if (f == 0) {
                recordNoBone = noBone;
            } else if (noBone != recordNoBone) {
                m_notes += QStringLiteral("%1%2 %3\n")
                               .arg(tr("测试"), record.indexLabel,
                                    tr("骨导测试数据不全，无法噪声聋计算"));
                return false;
            }
            for (int r = 0; r < ONIDRowCount; ++r)
                trackMinMax(record.thresholds[r][f], f, calcValues[r], maxValues[r]);
        }
        noBoneFlags << recordNoBone;
    }
    // Each test is consistent in itself by now; here the tests are compared with one another.
    if (noBoneFlags.contains(true) && noBoneFlags.contains(false)) {
        m_notes += tr("无法将无骨导的测试数据，与有骨导的测试数据混合计算") + QLatin1Char('\n');
        return false;
    }

    const QString rowLabels[ONIDRowCount] = {tr("左耳气导"), tr("左耳骨导"), tr("右耳气导"),
                                             tr("右耳骨导")};
    for (int f = 0; f < ONIDFreqCount; ++f) {
        for (int r = 0; r < ONIDRowCount; ++r) {
            // Repeated tests may differ by up to 10 dB: 25 and 35 pass, 25 and 40 do not. A bone
            // row without values holds Empty in both arrays, so its difference is 0 and it passes.
            if (maxValues[r][f] - calcValues[r][f] > 10) {
                m_notes += QStringLiteral("%1%2Hz%3\n")
                               .arg(rowLabels[r], onidFreqLabels().at(f),
                                    tr("听阈偏差超过10dB，不进行噪声聋计算"));
                return false;
            }
        }
    }

    // Copied now because applyMixedDeafness may overwrite an air row in calcValues, while the
    // combined record should show the measured levels.
    for (int r = 0; r < ONIDRowCount; ++r)
        copyRow(m_totalRecord.thresholds[r], calcValues[r]);
    m_totalTitle = QStringLiteral("%1%2%3").arg(tr("综合"), QString::number(tests.size()),
                                                tr("次测试结果："));
    return true;
}

// Mixed: at every frequency air and bone both above 25 dB and more than
// 10 dB apart.
bool NONIDCalculation::isMixedEar(int airRow, int boneRow) const
{
    // Air 50 and bone 35 count, air 50 and bone 40 do not, and one frequency that fails clears the
    // ear. A missing bone value can't make an ear mixed: selectTests accepts it just where both
    // air levels are at most 25, so the air condition fails first.
    for (int f = 0; f < ONIDFreqCount; ++f) {
        const int air = calcValues[airRow][f];
        const int bone = calcValues[boneRow][f];
        if (!(air > 25 && bone > 25 && std::abs(air - bone) > 10))
            return false;
    }
    return true;
}

// ((L3k + L4k + L6k) / 3 + (R3k + R4k + R6k) / 3) / 2, rounded half up. The
// sum over six is the same mean without the error of two divisions by 3.
int NONIDCalculation::bhftaOf(int conduction) const
{
    // Bone is asked for when an ear is mixed. That ear's air levels are above 25 throughout, so
    // selectTests has already insisted on bone values for both ears and no Empty enters the sum.
    const int *left = calcValues[conduction == 0 ? ONIDLeftAir : ONIDLeftBone];
    const int *right = calcValues[conduction == 0 ? ONIDRightAir : ONIDRightBone];
    const int sum = left[Col3K] + left[Col4K] + left[Col6K] + right[Col3K] + right[Col4K] +
                    right[Col6K];
    // Left 40, 45, 50 and right 35, 40, 45 add up to 255; divided by 6 that is 42.5, which becomes
    // 43.
    return int(roundHalfUp(sum / 6.0));
}

void NONIDCalculation::copyRow(int *destination, const int *source)
{
    for (int f = 0; f < ONIDFreqCount; ++f)
        destination[f] = source[f];
}

// Chooses the values that grade() uses. With both ears mixed, a bone mean below 40 ends the
// evaluation. With one ear mixed, a mean of 40 or more switches that ear to bone, while a lower
// one lends it the other ear's air values; either way grading goes on. With no mixed ear the air
// mean itself must reach 40. m_bhfta holds whichever mean was tested.
bool NONIDCalculation::applyMixedDeafness()
{
    useBoneLeft = useBoneRight = 0;
    const bool leftMixed = isMixedEar(ONIDLeftAir, ONIDLeftBone);
    const bool rightMixed = isMixedEar(ONIDRightAir, ONIDRightBone);
    const QString leftBoneRemark = QStringLiteral("【左耳为混合性耳聋,使用骨导数值进行计算】");
    const QString rightBoneRemark = QStringLiteral("【右耳为混合性耳聋,使用骨导数值进行计算】");

    if (leftMixed && rightMixed) {
        m_bhfta = bhftaOf(1);
        if (m_bhfta >= 40) {
            useBoneLeft = useBoneRight = 1;
            m_remark = leftBoneRemark + rightBoneRemark;
            return true;
        }
        m_conclusion = QStringLiteral("受试者双耳混合性聋，骨导双耳高频(") +
                       QString::number(m_bhfta) +
                       QStringLiteral(")不符合≥40dB，不建议诊断为职业性噪声聋。");
        return false;
    }
    if (rightMixed) {
        m_bhfta = bhftaOf(1);
        if (m_bhfta >= 40) {
            useBoneRight = 1;
            m_remark = rightBoneRemark;
        } else {
            m_remark = QStringLiteral("【右耳为混合性耳聋，且骨导双耳高频(") +
                       QString::number(m_bhfta) +
                       QStringLiteral(")不符合≥40dB，因此右耳气导使用左耳气导数据】");
            // From here on both ears hold the same air levels, so grade() finds equal results for
            // them.
            copyRow(calcValues[ONIDRightAir], calcValues[ONIDLeftAir]);
        }
        return true;
    }
    if (leftMixed) {
        m_bhfta = bhftaOf(1);
        if (m_bhfta >= 40) {
            useBoneLeft = 1;
            m_remark = leftBoneRemark;
        } else {
            m_remark = QStringLiteral("【左耳为混合性耳聋，且骨导双耳高频(") +
                       QString::number(m_bhfta) +
                       QStringLiteral(")不符合≥40dB，因此左耳气导使用右耳气导数据】");
            copyRow(calcValues[ONIDLeftAir], calcValues[ONIDRightAir]);
        }
        return true;
    }
    m_bhfta = bhftaOf(0);
    if (m_bhfta >= 40)
        return true;
    m_conclusion = QStringLiteral("气导双耳高频(") + QString::number(m_bhfta) +
                   QStringLiteral(")不符合≥40dB不建议诊断为职业性噪声聋。");
    return false;
}

double NONIDCalculation::averageOf3(const int *row, bool high) const
{
    const int first = high ? Col3K : 0;
    return (double(row[first]) + row[first + 1] + row[first + 2]) / 3.0;
}

// Flat: no neighbouring pair of frequencies more than 5 dB apart.
bool NONIDCalculation::isFlat(const int *row) const
{
    // Just neighbours are compared, so 30, 35, 40, 45, 50, 55 counts as flat although its ends are
    // 25 dB apart.
    for (int f = 0; f + 1 < ONIDFreqCount; ++f) {
        if (row[f] != Empty && std::abs(row[f] - row[f + 1]) > 5)
            return false;
    }
    return true;
}

// Each ear is read from its bone or air row as applyMixedDeafness decided. The averages are stored
// before the first return, so their texts are available even when the conclusion is negative.
bool NONIDCalculation::grade()
{
    const int *left = calcValues[useBoneLeft ? ONIDLeftBone : ONIDLeftAir];
    const int *right = calcValues[useBoneRight ? ONIDRightBone : ONIDRightAir];
    const QString leftName = conductionName(useBoneLeft);
    const QString rightName = conductionName(useBoneRight);

    m_hfaLeft = averageOf3(left, true);
    m_hfaRight = averageOf3(right, true);
    m_sfaLeft = averageOf3(left, false);
    m_sfaRight = averageOf3(right, false);
    // Both ears must show a speech average at least as high as the high-frequency one, equality
    // included; if one ear does not, the evaluation goes on.
    if (m_sfaLeft >= m_hfaLeft && m_sfaRight >= m_hfaRight) {
        m_conclusion = QStringLiteral("左耳%1语频听力损失(%2)大于高频听力损失(%3),右耳%4语频听力"
                                      "损失(%5)大于高频听力损失(%6)，不建议诊断为职业性噪声聋。")
                           .arg(leftName, sentenceNumber(m_sfaLeft), sentenceNumber(m_hfaLeft),
                                rightName, sentenceNumber(m_sfaRight),
                                sentenceNumber(m_hfaRight));
        return false;
    }
    // Both ears must be above 40, and exactly 40 does not count. This adds advice and does not
    // stop the grading.
    if (m_sfaLeft > 40 && m_sfaRight > 40) {
        m_advice = QStringLiteral("左耳%1语频听力损失(%2),右耳%3语频听力损失(%4),均超过中度噪声聋"
                                  "(40dB)，建议进行客观听力检测。")
                       .arg(leftName, sentenceNumber(m_sfaLeft), rightName,
                            sentenceNumber(m_sfaRight));
    }
    QString flatText;
    const bool leftFlat = isFlat(left);
    const bool rightFlat = isFlat(right);
    if (leftFlat && rightFlat)
        flatText = QStringLiteral("左耳%1、右耳%2").arg(leftName, rightName);
    else if (leftFlat)
        flatText = QStringLiteral("左耳") + leftName;
    else if (rightFlat)
        flatText = QStringLiteral("右耳") + rightName;
    if (!flatText.isEmpty()) {
        // If the speech averages have already led to advice, the flat curve is put in front of it,
        // so the request for an objective test appears once.
        if (m_advice.isEmpty())
            m_advice = flatText + QStringLiteral("听力曲线平坦，建议进行客观听力检测。");
        else
            m_advice = flatText + QStringLiteral("听力曲线平坦，") + m_advice;
    }
    if (!m_advice.isEmpty())
        m_advice.prepend(QLatin1Char('\n'));

    // SFA x 0.9 + 4 kHz x 0.1 = (3 x the sum of 500-2000 Hz + 4 kHz) / 10:
    // integers over ten, so a half is exact before rounding.
    const auto weighted = [](const int *row) {
        // Levels of 30, 35 and 40 with 60 at 4 kHz give (3 x 105 + 60) / 10 = 37.5, which becomes
        // 38.
        return int(roundHalfUp((3 * (row[0] + row[1] + row[2]) + row[Col4K]) / 10.0));
    };
    m_mtwvLeft = weighted(left);
    m_mtwvRight = weighted(right);
    // The lower value is the better ear; equal values count as the left ear.
    const bool rightBetter = m_mtwvLeft > m_mtwvRight;
    const int better = rightBetter ? m_mtwvRight : m_mtwvLeft;
    QString sentence = QStringLiteral("较好耳(%1耳)的单耳听阈加权值为 %2 dB")
                           .arg(rightBetter ? QStringLiteral("右") : QStringLiteral("左"),
                                QString::number(better));

    if (better <= 25) {
        const QString ending = gradingSuggestion ? QStringLiteral(",不建议诊断为职业性噪声聋。")
                                                 : QStringLiteral("。");
        // Where grading stops here, the advice is joined to the conclusion; after a positive
        // result it stays in m_advice.
        m_conclusion = sentence + ending + m_advice;
        return false;
    }
    // better is a whole number above 25 here, so the grades cover 26 to 40, 41 to 55 and 56
    // upwards. Without gradingSuggestion the sentence gives the weighted value alone.
    if (gradingSuggestion) {
        if (better <= 40)
            sentence += QStringLiteral(",建议诊断分级为轻度噪声聋");
        else if (better <= 55)
            sentence += QStringLiteral(",建议诊断分级为中度噪声聋");
        else
            sentence += QStringLiteral(",建议诊断分级为重度噪声聋");
    }
    m_conclusion = sentence + QStringLiteral("。");
    return true;
}

// m_remark stays empty when neither ear is mixed, and the default then says that air values were
// used.
QString NONIDCalculation::totalTitle(bool suppressRemark) const
{
    if (suppressRemark)
        return m_totalTitle;
    const QString remark =
        m_remark.isEmpty() ? QStringLiteral("【使用气导数值进行计算】") : m_remark;
    return m_totalTitle + remark;
}

namespace {

// tr is called through NONIDCalculation so that this free function finds the text in the class's
// translation context.
QString intText(int value)
{
    return value == EmptyLevel ? NONIDCalculation::tr("未计算") : QString::number(value);
}

// Empty was assigned as a whole number, which a double holds exactly, so comparing with == is
// reliable. Averages are shown with two decimals: 31.666 as 31.67.
QString averageText(double value)
{
    return value == EmptyLevel ? NONIDCalculation::tr("未计算") : QString::number(value, 'f', 2);
}

} // namespace

QString NONIDCalculation::bhftaText() const
{
    return intText(m_bhfta);
}

QString NONIDCalculation::mtwvLeftText() const
{
    return intText(m_mtwvLeft);
}

QString NONIDCalculation::mtwvRightText() const
{
    return intText(m_mtwvRight);
}

QString NONIDCalculation::hfaLeftText() const
{
    return averageText(m_hfaLeft);
}

QString NONIDCalculation::hfaRightText() const
{
    return averageText(m_hfaRight);
}

QString NONIDCalculation::sfaLeftText() const
{
    return averageText(m_sfaLeft);
}

QString NONIDCalculation::sfaRightText() const
{
    return averageText(m_sfaRight);
}

// Lists the values whose show flags are set, first the mean over both ears, then the left ear,
// then the right, below the conclusion and a blank line. With no flag set the conclusion stands
// alone.
QString NONIDCalculation::diagnosisText() const
{
    struct Item {
        bool shown;
        QString label;
        QString value;
    };
    const Item items[] = {
        {showBHFTA, tr("双耳高频平均听阈"), bhftaText()},
        {showMTWV, tr("左耳听阈加权值"), mtwvLeftText()},
        {showHFA, tr("左耳高频平均听阈"), hfaLeftText()},
        {showSFA, tr("左耳语频平均听阈"), sfaLeftText()},
        {showMTWV, tr("右耳听阈加权值"), mtwvRightText()},
        {showHFA, tr("右耳高频平均听阈"), hfaRightText()},
        {showSFA, tr("右耳语频平均听阈"), sfaRightText()},
    };
    QString block;
    for (const Item &item : items)
        if (item.shown)
            block += QStringLiteral("%1:%2\n").arg(item.label, item.value);
    if (block.isEmpty())
        return m_conclusion;
    // Takes off the line break after the last value, so the text does not end in an empty line.
    block.chop(1);
    return m_conclusion + QStringLiteral("\n\n") + block;
}
