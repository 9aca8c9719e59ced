/*
 * Builds the auxiliary diagnosis text from the two ears' audiogram data. auxiliaryDiagnosisText
 * puts the blocks in order: air averages, the corrected air averages, bone averages and, for
 * Chinese, the noise indicators. The noise block works in two steps: the compute methods store
 * averages in the public hfa and sfa fields, and the text methods only format what they find
 * there. EmptyLevel runs through all steps as the mark for a value that could not be computed.
 */
#include "audiometry/PureToneDiagnosis.h"

#include "common/AppGlobals.h"

#include <QStringList>

#include <climits>

// The position in a mask is the audiogram frequency index: the ones at 2, 4, 6 and 8 select 500,
// 1000, 2000 and 4000 Hz. The masks are compared as whole strings, so a setting of another length
// matches neither, even if it selects the same frequencies.
const QString PureToneDiagnosis::WhoMask = QStringLiteral("001010101000000000");
const QString PureToneDiagnosis::AnsiMask = QStringLiteral("001010100000000000");

namespace {

struct GradeBand {
    int upTo; // highest average of the band, inclusive
    const char *degree;
};

// Bands must stay in ascending order, since the first one that fits is taken. The degrees are only
// marked for translation here; gradeText translates them when it uses them.
const GradeBand WhoBands[] = {{25, QT_TRANSLATE_NOOP("NPureToneTestChart", "正常")},
                              {40, QT_TRANSLATE_NOOP("NPureToneTestChart", "轻度")},
                              {60, QT_TRANSLATE_NOOP("NPureToneTestChart", "中度")},
                              {80, QT_TRANSLATE_NOOP("NPureToneTestChart", "重度")},
                              {INT_MAX, QT_TRANSLATE_NOOP("NPureToneTestChart", "极度")}};

// An average of 56 passes 55 and is "中重度" here, while the WHO table still calls it "中度".
const GradeBand AnsiBands[] = {{25, QT_TRANSLATE_NOOP("NPureToneTestChart", "正常")},
                               {40, QT_TRANSLATE_NOOP("NPureToneTestChart", "轻度")},
                               {55, QT_TRANSLATE_NOOP("NPureToneTestChart", "中度")},
                               {70, QT_TRANSLATE_NOOP("NPureToneTestChart", "中重度")},
                               {90, QT_TRANSLATE_NOOP("NPureToneTestChart", "重度")},
                               {INT_MAX, QT_TRANSLATE_NOOP("NPureToneTestChart", "极度")}};

const int HighFreqIndices[3] = {7, 8, 9};   // 3000, 4000, 6000 Hz
const int SpeechFreqIndices[3] = {2, 4, 6}; // 500, 1000, 2000 Hz
const int Index4000Hz = 8;

template <size_t N> const char *degreeOf(const GradeBand (&bands)[N], int pta)
{
    for (const GradeBand &band : bands) {
        if (pta <= band.upTo)
            return band.degree;
    }
    // Not reached with the tables above, whose INT_MAX band takes every int.
    return bands[N - 1].degree;
}

} // namespace

// The data are referenced, not copied: both objects must outlive this one, and later changes to
// them show in the next text.
PureToneDiagnosis::PureToneDiagnosis(const AudiogramData *left, const AudiogramData *right)
    : m_left(left), m_right(right)
{
}

// Stops at the shorter of mask and frequency table, so an empty mask gives an empty text and
// surplus characters are ignored.
QString PureToneDiagnosis::maskFreqText(const QString &mask)
{
    QStringList parts;
    const int length = qMin(mask.size(), AudiogramFreqCount);
    for (int i = 0; i < length; ++i) {
        if (mask.at(i) == QLatin1Char('1'))
            parts << AppGlobals::freqLabels.at(i) + QStringLiteral("Hz");
    }
    return parts.join(QLatin1Char(' '));
}

QString PureToneDiagnosis::valueText(int average) const
{
    return average == EmptyLevel ? tr("参数不全") : QString::number(average) + QStringLiteral("dB");
}

QString PureToneDiagnosis::gradeText(int pta) const
{
    // Without this test EmptyLevel, being below 25, would be graded as normal hearing.
    if (pta == EmptyLevel)
        return QString();
    // Degrees are defined for the two standard masks only; an average over any other selection is
    // shown without one.
    const char *degree = nullptr;
    if (m_settings.ptaFreq == WhoMask)
        degree = degreeOf(WhoBands, pta);
    else if (m_settings.ptaFreq == AnsiMask)
        degree = degreeOf(AnsiBands, pta);
    else
        return QString();
    return QStringLiteral("(") + tr(degree) + QStringLiteral(")");
}

QString PureToneDiagnosis::airAverageText(bool corrected) const
{
    const int left = m_left->average(RowAir, m_settings.ptaFreq, corrected);
    const int right = m_right->average(RowAir, m_settings.ptaFreq, corrected);
    QString freqText;
    if (m_settings.ptaFreq == WhoMask)
        freqText = QStringLiteral("WHO-") + maskFreqText(WhoMask);
    else if (m_settings.ptaFreq == AnsiMask)
        freqText = QStringLiteral("ANSI-") + maskFreqText(AnsiMask);
    else
        freqText = maskFreqText(m_settings.ptaFreq);
    // One arg call with all nine texts fills the places in a single pass, so a percent sign inside
    // an inserted text is not taken for a place marker.
    return QStringLiteral("%1%2[%3:%4%5  %6:%7%8](%9)")
        .arg(corrected ? tr("校正后") : QString(), tr("气导平均听阈"), tr("左"), valueText(left),
             gradeText(left), tr("右"), valueText(right), gradeText(right), freqText);
}

QString PureToneDiagnosis::boneAverageText() const
{
    const int left = m_left->average(RowBone, m_settings.bonePtaFreq, false);
    const int right = m_right->average(RowBone, m_settings.bonePtaFreq, false);
    return QStringLiteral("%1[%2:%3  %4:%5](%6)")
        .arg(tr("骨导平均听阈"), tr("左"), valueText(left), tr("右"), valueText(right),
             maskFreqText(m_settings.bonePtaFreq));
}

int PureToneDiagnosis::noiseLevel(bool isLeft, int freqIndex) const
{
    const AudiogramData &data = ear(isLeft);
    const int flag = data.flag(RowAir, freqIndex);
    // Only a heard point is a threshold; a no-response point is not.
    if (flag != 1 && flag != 3)
        return EmptyLevel;
    return data.value(RowAir, freqIndex, m_settings.noiseCorrected);
}

// All three frequencies are required: a single unusable point empties the average instead of
// shrinking the divisor. Levels 30, 40 and 45 give 115 / 3, which indicatorText shows as 38.3333.
double PureToneDiagnosis::noiseAverage(bool isLeft, const int (&freqIndices)[3]) const
{
    double sum = 0;
    for (int i : freqIndices) {
        const int v = noiseLevel(isLeft, i);
        if (v == EmptyLevel)
            return EmptyLevel;
        sum += v;
    }
    return sum / 3;
}

void PureToneDiagnosis::computeHighFreqAverages()
{
    hfaLeft = noiseAverage(true, HighFreqIndices);
    hfaRight = noiseAverage(false, HighFreqIndices);
}

void PureToneDiagnosis::computeSpeechFreqAverages()
{
    sfaLeft = noiseAverage(true, SpeechFreqIndices);
    sfaRight = noiseAverage(false, SpeechFreqIndices);
}

QString PureToneDiagnosis::indicatorText(double value) const
{
    return value == EmptyLevel ? tr("参数不全") : QString::number(value, 'g', 6);
}

QString PureToneDiagnosis::bhftaText() const
{
    if (hfaLeft == EmptyLevel || hfaRight == EmptyLevel)
        return tr("参数不全");
    return indicatorText((hfaLeft + hfaRight) / 2);
}

QString PureToneDiagnosis::bsftaText() const
{
    if (sfaLeft == EmptyLevel || sfaRight == EmptyLevel)
        return tr("参数不全");
    return indicatorText((sfaLeft + sfaRight) / 2);
}

QString PureToneDiagnosis::hfaText(bool isLeft) const
{
    return indicatorText(isLeft ? hfaLeft : hfaRight);
}

QString PureToneDiagnosis::sfaText(bool isLeft) const
{
    return indicatorText(isLeft ? sfaLeft : sfaRight);
}

// Weights the speech average with 0.9 and the 4000 Hz level with 0.1: 30 and 50 give 27 + 5 = 32.
// The speech averages must have been computed before.
QString PureToneDiagnosis::mtwvText(bool isLeft) const
{
    const double sfa = isLeft ? sfaLeft : sfaRight;
    const int v4000 = noiseLevel(isLeft, Index4000Hz);
    if (sfa == EmptyLevel || v4000 == EmptyLevel)
        return tr("参数不全");
    return indicatorText(sfa * 0.9 + v4000 * 0.1);
}

QString PureToneDiagnosis::noiseItemsText()
{
    const PureToneDiagnosisSettings &s = m_settings;
    if (!s.showMTWV && !s.showBHFTA && !s.showBSFTA && !s.showHighFreqAvr && !s.showSpeechFreqAvr)
        return QString();
    // The fields outlive the call, so they are cleared first; an average that is not computed this
    // time then reads as empty, not as a leftover of an earlier call.
    hfaLeft = hfaRight = sfaLeft = sfaRight = EmptyLevel;
    if (s.showBHFTA || s.showHighFreqAvr)
        computeHighFreqAverages();
    // MTWV is built on the speech average, so it needs this step even when no speech item is
    // shown.
    if (s.showBSFTA || s.showMTWV || s.showSpeechFreqAvr)
        computeSpeechFreqAverages();

    QString text = QStringLiteral("\n") + tr("【单气导计算结果，不能作为噪声聋诊断依据】") +
                   QStringLiteral("\n");
    auto addLine = [&text](const QString &label, const QString &value) {
        text += QStringLiteral("%1:%2\n").arg(label, value);
    };
    if (s.showBHFTA)
        addLine(tr("气导双耳高频平均听阈"), bhftaText());
    if (s.showBSFTA)
        addLine(tr("气导双耳语频平均听阈"), bsftaText());
    // Lines are grouped by ear, with every chosen item of the left ear before those of the right.
    for (bool isLeft : {true, false}) {
        if (s.showMTWV)
            addLine(isLeft ? tr("气导左耳听阈加权值") : tr("气导右耳听阈加权值"), mtwvText(isLeft));
        if (s.showHighFreqAvr)
            addLine(isLeft ? tr("气导左耳高频平均听阈") : tr("气导右耳高频平均听阈"),
                    hfaText(isLeft));
        if (s.showSpeechFreqAvr)
            addLine(isLeft ? tr("气导左耳语频平均听阈") : tr("气导右耳语频平均听阈"),
                    sfaText(isLeft));
    }
    return text;
}

QString PureToneDiagnosis::auxiliaryDiagnosisText(bool ageShiftOn, const QString &language)
{
    QString text = airAverageText(false);
    if (ageShiftOn)
        text += QStringLiteral("\n\n") + airAverageText(true);
    // Only the mask of eighteen zeros turns the bone line off; any other one,
    // an empty mask (a missing key) too, shows it, "参数不全" where it selects
    // nothing usable.
    if (m_settings.bonePtaFreq != QString(18, QLatin1Char('0')))
        text += QStringLiteral("\n\n") + boneAverageText();
    if (language == QLatin1String("zh"))
        text += noiseItemsText();
    return text;
}
