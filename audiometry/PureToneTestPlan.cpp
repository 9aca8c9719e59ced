/*
 * Holds the test options and works out where the audiometer goes after a stored point.
 * nextTestColumn walks the selected frequencies in a ring, and columnStep turns its answer into a
 * relative move, adding the limits of bone conduction.
 */
#include "audiometry/PureToneTestPlan.h"

#include "audiometry/AudiometerTestGlobals.h"
#include "audiometry/AudiometryTables.h"
#include "common/SettingsFile.h"

namespace {

const int Bone8000Index = 10;
const int Bone125Index = 0;

} // namespace

PureToneTestPlan::PureToneTestPlan(bool highFreq, const QString &testFreq, bool reverse,
                                   bool onidEnabled)
    : m_highFreq(highFreq), m_testFreq(testFreq), m_reverse(reverse), m_onidEnabled(onidEnabled)
{
}

PureToneTestPlan PureToneTestPlan::read(const QString &iniPath, const QString &language)
{
    SettingsFile ini(iniPath);
    ini.beginGroup(QStringLiteral("Test"));
    return PureToneTestPlan(ini.flag(QStringLiteral("HighFreq")),
                            ini.value(QStringLiteral("TestFreq")).toString(),
                            ini.flag(QStringLiteral("Reverse")),
                            onidOffered(ini.flag(QStringLiteral("ONIDEnable")), language));
}

bool PureToneTestPlan::isSelected(int index) const
{
    // A short or missing selection leaves the frequencies it lacks out.
    return index >= 0 && index < m_testFreq.size() && m_testFreq.at(index) == QLatin1Char('1');
}

int PureToneTestPlan::nextTestColumn(int i) const
{
    const int limit = m_highFreq ? AudiogramFreqCount : AudiogramLowFreqCount;
    for (int j = i + 1; j < limit; ++j)
        if (isSelected(j))
            return j;
    // Nothing selected above i, so the search starts again from the lowest frequency.
    for (int j = 0; j < i; ++j)
        if (isSelected(j))
            return j;
    return i;
}

int PureToneTestPlan::columnStep(int freqIndex, int mode) const
{
    // 8000 Hz is checked first because leaving it may wrap onto 125 Hz. Bone at index 9 with 0, 2,
    // 9 and 10 selected and HighFreq off: 10 is skipped, then 0, leaving 2 and a step of -7. Zero
    // means no move.
    int n = nextTestColumn(freqIndex);
    if (mode == RowBone) {
        if (n == Bone8000Index)
            n = nextTestColumn(Bone8000Index);
        if (n == Bone125Index)
            n = nextTestColumn(Bone125Index);
    }
    return n - freqIndex;
}
