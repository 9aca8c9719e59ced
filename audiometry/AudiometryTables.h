#pragma once

#include <QStringList>

#include <cmath>

// The fixed data every audiometry view shares: the test frequencies, the
// point flag, the audiometers' maximum output and the age and sex
// corrections of air-conduction thresholds. Pure functions, no state.

constexpr int AudiogramRowCount = 5;      // air, bone, sound field, MCL, UCL
constexpr int AudiogramFreqCount = 18;    // 125 Hz to 18000 Hz
constexpr int AudiogramLowFreqCount = 11; // 125 Hz to 8000 Hz
constexpr int EmptyLevel = -100;          // a level that was not measured
constexpr int NoPointFlag = -1;
constexpr int NoMaskingDb = -20; // the audiometer's masking level when masking is off
// The audiometer sends its levels as one signed byte; a stored level outside
// that range was not measured by a device and is read as a damaged entry.
constexpr int LowestStoredLevel = -128;
constexpr int HighestStoredLevel = 127;

constexpr bool isStoredLevel(int level)
{
    return level >= LowestStoredLevel && level <= HighestStoredLevel;
}

enum AudiogramRow { RowAir = 0, RowBone = 1, RowSoundField = 2, RowMcl = 3, RowUcl = 4 };

extern const int AudiogramFrequencies[AudiogramFreqCount];

// Rows are age groups 30-39, 40-49, 50-59, 60-69, 70+; columns 125-8000 Hz.
extern const int AgeSexCorrectionWomen[5][AudiogramLowFreqCount];
extern const int AgeSexCorrectionMen[5][AudiogramLowFreqCount];

int freqIndexOf(int hz);
int freqAt(int index);

int makePointFlag(bool masked, bool response);
bool isPointMasked(int flag);
bool isPointResponse(int flag);

// conduction 0 is air, 1 is bone; anything else gives -1.
int maxOutputZR770(int conduction, int freqIndex, bool useAirTable);
int maxOutputZR774(int conduction, int freqIndex, bool useAirTable);
int deviceMaxOutput(char modelDigit, int conduction, int freqIndex, bool useAirTable);

int ageGroupOf(int age);
int ageSexCorrected(int freqIndex, int value, bool isMale, int ageGroup);

// Two levels that close together would draw their marks on top of each other.
bool nearLevels(int a, int b);

// "9K" ... "18K" of AppGlobals::freqLabels, the labels of the high-frequency
// lines.
const QStringList &audiogramHighFreqLabels();

// The rounding of chart geometry: halves go up, also for negative values
// (std::round would move -2.5 away from zero).
inline double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}
