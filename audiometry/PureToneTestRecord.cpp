/*
 * Keeps each ear's text twice: as given, for storing, and parsed into audiogram data, for the
 * questions about its content. testData joins the original texts, so storing does not depend on
 * what the parser made of them. dataDesc and hasOnidData look only at the parsed data.
 */
#include "audiometry/PureToneTestRecord.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The description is translated in the page's context: it is the page's text.
const char *const KindNames[AudiogramRowCount] = {
    QT_TRANSLATE_NOOP("NPureToneTest", "气导"), QT_TRANSLATE_NOOP("NPureToneTest", "骨导"),
    QT_TRANSLATE_NOOP("NPureToneTest", "声场"), QT_TRANSLATE_NOOP("NPureToneTest", "舒适阈"),
    QT_TRANSLATE_NOOP("NPureToneTest", "不适阈")};
// Like the kind names, only marked here; pageText does the translating.
const char *const DescPrefix = QT_TRANSLATE_NOOP("NPureToneTest", "纯音听力测试:");

// 500, 1000, 2000, 3000, 4000 and 6000 Hz.
const int OnidFreqIndices[] = {2, 4, 6, 7, 8, 9};
// A corrected air threshold up to this needs no bone threshold.
const int OnidNoBoneLimit = 25;

QString pageText(const char *source)
{
    return QCoreApplication::translate("NPureToneTest", source);
}

} // namespace

PureToneTestRecord::PureToneTestRecord(const QString &leftText, const QString &rightText)
    : m_leftText(leftText), m_rightText(rightText)
{
    m_left.readDataText(leftText);
    m_right.readDataText(rightText);
}

QString PureToneTestRecord::testData() const
{
    return joinPureToneTestData(m_leftText, m_rightText);
}

QString PureToneTestRecord::dataDesc() const
{
    QStringList kinds;
    // Kinds appear in row order, each once even when both ears have it.
    for (int row = 0; row < AudiogramRowCount; ++row)
        if (m_left.hasRowPoints(row) || m_right.hasRowPoints(row))
            kinds << pageText(KindNames[row]);
    if (kinds.isEmpty())
        return QString();
    return pageText(DescPrefix) + kinds.join(QLatin1Char(','));
}

bool PureToneTestRecord::hasOnidData(int ageYears, bool isMale) const
{
    const int group = ageGroupOf(ageYears);
    bool firstFreq = true;
    bool previousBothLack = false;
    for (int i : OnidFreqIndices) {
        const int leftAir = m_left.value(RowAir, i);
        const int rightAir = m_right.value(RowAir, i);
        if (leftAir == EmptyLevel || rightAir == EmptyLevel)
            return false;
        const bool leftLacks = m_left.value(RowBone, i) == EmptyLevel;
        const bool rightLacks = m_right.value(RowBone, i) == EmptyLevel;
        // One ear without bone is enough to require both corrected air values to be within the
        // limit: 25 passes, 26 in either ear rejects the test.
        if (leftLacks || rightLacks) {
            if (ageSexCorrected(i, leftAir, isMale, group) > OnidNoBoneLimit ||
                ageSexCorrected(i, rightAir, isMale, group) > OnidNoBoneLimit)
                return false;
        }
        const bool bothLack = leftLacks && rightLacks;
        // Comparing neighbours is enough to make all frequencies agree; the first has none to
        // compare with. Bone missing in one ear only counts as not lacking, the same as bone in
        // both.
        if (!firstFreq && bothLack != previousBothLack)
            return false;
        previousBothLack = bothLack;
        firstFreq = false;
    }
    return true;
}
