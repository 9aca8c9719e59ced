/*
 * Holds the lookup data of the audiometry views and the small rules applied to it. A frequency
 * becomes an index, and that index addresses the output limits and the corrections. For a
 * corrected level, ageGroupOf picks the table row and ageSexCorrected subtracts the entry. Indexes
 * above 10 have no table entries: they get a fixed limit and stay uncorrected.
 */
#include "audiometry/AudiometryTables.h"

#include "common/AppGlobals.h"

#include <cstdlib>

const int AudiogramFrequencies[AudiogramFreqCount] = {125,   250,   500,   750,   1000,  1500,
                                                      2000,  3000,  4000,  6000,  8000,  9000,
                                                      10000, 11200, 12500, 14000, 16000, 18000};

const int AgeSexCorrectionWomen[5][AudiogramLowFreqCount] = {
    {0, 0, 1, 0, 1, 1, 1, 1, 1, 2, 2},
    {2, 2, 2, 0, 2, 2, 3, 4, 4, 6, 7},
    {3, 3, 4, 0, 4, 5, 6, 8, 9, 12, 15},
    {5, 5, 6, 0, 7, 9, 11, 13, 16, 21, 27},
    {8, 8, 9, 0, 11, 14, 16, 20, 24, 32, 41}};

const int AgeSexCorrectionMen[5][AudiogramLowFreqCount] = {
    {0, 0, 1, 0, 1, 1, 1, 2, 2, 3, 3},
    {2, 2, 2, 0, 2, 3, 3, 6, 8, 9, 11},
    {3, 3, 4, 0, 4, 6, 7, 12, 16, 18, 23},
    {5, 5, 6, 0, 7, 10, 12, 20, 28, 32, 39},
    {8, 8, 9, 0, 11, 15, 19, 31, 43, 49, 60}};

namespace {

const int Zr770AirTable[AudiogramLowFreqCount] = {60,  90,  110, 110, 110, 110,
                                                  110, 110, 110, 100, 90};
const int Zr774AirTable[AudiogramLowFreqCount] = {70,  100, 120, 120, 120, 120,
                                                  120, 120, 120, 110, 100};
// The ZR774 bone table covers 250-6000 Hz; every other frequency gives 70.
const int Zr774BoneTable[AudiogramLowFreqCount] = {70, 45, 60, 60, 70, 70, 70, 70, 60, 50, 70};

bool isLowFreqIndex(int freqIndex)
{
    return freqIndex >= 0 && freqIndex < AudiogramLowFreqCount;
}

} // namespace

int freqIndexOf(int hz)
{
    for (int i = 0; i < AudiogramFreqCount; ++i) {
        if (AudiogramFrequencies[i] == hz)
            return i;
    }
    return -1;
}

// There is no range check: index must be 0 to 17, so a -1 from freqIndexOf has to be caught first.
int freqAt(int index)
{
    return AudiogramFrequencies[index];
}

// Bit 1 is masking and bit 0 is response: masked with response gives 3, masked without gives 2.
int makePointFlag(bool masked, bool response)
{
    return (masked ? 2 : 0) | (response ? 1 : 0);
}

// NoPointFlag is -1, which has every bit set, so without the first test a missing point would
// count as masked.
bool isPointMasked(int flag)
{
    return flag != NoPointFlag && (flag & 2) != 0;
}

bool isPointResponse(int flag)
{
    return (flag & 1) != 0;
}

int maxOutputZR770(int conduction, int freqIndex, bool useAirTable)
{
    if (conduction == RowAir) {
        if (useAirTable)
            return isLowFreqIndex(freqIndex) ? Zr770AirTable[freqIndex] : 110;
        return freqIndex == 0 ? 60 : 90;
    }
    // Bone limits ignore useAirTable: 35 at 250 Hz, 40 at 6000 Hz and 60 elsewhere.
    if (conduction == RowBone) {
        if (freqIndex == 1)
            return 35;
        return freqIndex == 9 ? 40 : 60;
    }
    return -1;
}

int maxOutputZR774(int conduction, int freqIndex, bool useAirTable)
{
    if (conduction == RowAir) {
        if (useAirTable)
            return isLowFreqIndex(freqIndex) ? Zr774AirTable[freqIndex] : 120;
        return freqIndex == 0 ? 70 : 90;
    }
    if (conduction == RowBone)
        return isLowFreqIndex(freqIndex) ? Zr774BoneTable[freqIndex] : 70;
    return -1;
}

int deviceMaxOutput(char modelDigit, int conduction, int freqIndex, bool useAirTable)
{
    switch (modelDigit) {
    case '0':
        return maxOutputZR770(conduction, freqIndex, useAirTable);
    case '4':
        return maxOutputZR774(conduction, freqIndex, useAirTable);
    default:
        return -1;
    }
}

int ageGroupOf(int age)
{
    if (age < 30)
        return -1;
    // Integer division gives the decade: 65 / 10 - 3 is group 3, while 85 gives 5 and is held at
    // 4, the last table row.
    const int group = age / 10 - 3;
    return group > 4 ? 4 : group;
}

int ageSexCorrected(int freqIndex, int value, bool isMale, int ageGroup)
{
    // EmptyLevel must pass through untouched, or the subtraction would turn it into a number that
    // no longer reads as unmeasured.
    if (value == EmptyLevel || ageGroup < 0 || ageGroup > 4 || !isLowFreqIndex(freqIndex))
        return value;
    const auto &table = isMale ? AgeSexCorrectionMen : AgeSexCorrectionWomen;
    // For a man of 65 at 4000 Hz, a level of 40 becomes 40 - 28 = 12.
    return value - table[ageGroup][freqIndex];
}

bool nearLevels(int a, int b)
{
    return std::abs(a - b) <= 2;
}

const QStringList &audiogramHighFreqLabels()
{
    // The labels are copied once, on the first call, so freqLabels must be filled before then.
    static const QStringList labels = AppGlobals::freqLabels.mid(AudiogramLowFreqCount);
    return labels;
}
