#pragma once

#include "audiometry/AudiometryTables.h"
#include "device/AudiometerDataInfo.h"

#include <QString>

// What the operator just did on the audiometer, in a pure-tone mode.
enum AudiometerAction {
    ActionNone = 0,
    ActionStoreHeard = 1,
    ActionStoreNotHeard = 2,
    ActionDelete = 3,
    ActionClearAll = 4
};

// The thresholds of one ear: a level and a point flag per row and frequency,
// the masking hints of the air row and the subject's age and sex correction.
// A cell is a point when its level is not -100; level and flag are always
// written together.
class AudiogramData {
public:
    AudiogramData();

    static bool isValidCell(int row, int freqIndex);

    int value(int row, int freqIndex, bool corrected = false) const;
    int flag(int row, int freqIndex) const;
    bool isPoint(int row, int freqIndex) const;
    // -100 for an empty cell, 120 for a point without response.
    int plottedValue(int row, int freqIndex) const;
    bool isEmpty() const;
    bool hasRowPoints(int row) const;

    bool maskHint(int freqIndex) const;
    void setMaskHint(int freqIndex, bool on);
    bool anyMaskHint() const;

    void setAgeSex(int age, bool isMale);
    bool isMale() const { return m_isMale; }
    int ageGroup() const { return m_ageGroup; }
    int corrected(int freqIndex, int value) const;

    // Writes one cell; out of range does nothing and returns false.
    bool setCell(int row, int freqIndex, int value, int flag);
    // Every cell empty and every hint off.
    void clearTables();

    // Average of the row over the frequencies marked '1' in the mask, the
    // quotient truncated toward zero; -100 when a selected level is missing
    // or the mask selects nothing. Flags play no part.
    int average(int row, const QString &mask, bool corrected) const;

    // "row,index,level,flag" per point, rows 0-4 and rising index, joined by "|".
    QString dataText() const;
    // Merges the points of a point text into the grid. Entries that are not
    // four numbers naming a cell of the grid with a flag of 0-3 and a level a
    // device can send are skipped.
    // Returns the number of entries read.
    int readDataText(const QString &text);

    // Applies a store, delete or clear action for this ear. contraValue is
    // the other ear's bone level for an unmasked air report, else -100.
    // Returns true when a level, flag or hint changed; old level and flag of
    // the cell go to the out-parameters (-100, -1 for a clear or a report
    // that names no cell).
    bool applyDeviceAction(const AudiometerDataInfo &report, int contraValue, int *oldValue,
                           int *oldFlag);
    // A bone report for the other ear: re-judges the masking hint of this
    // ear's unmasked air point at that frequency. Returns true when it changed.
    bool recheckMaskHintForContraBone(const AudiometerDataInfo &report);

private:
    int m_values[AudiogramRowCount][AudiogramFreqCount];
    int m_flags[AudiogramRowCount][AudiogramFreqCount];
    bool m_maskHints[AudiogramFreqCount];
    bool m_isMale = false;
    int m_ageGroup = -1;
};

// An unmasked air point needs masking when it lies 40 dB or more above the
// other ear's bone threshold at the same frequency.
bool needsMasking(int airLevel, int contraBoneLevel);

// The stored pure-tone text is the left ear's points, "}{", the right ear's.
QString joinPureToneTestData(const QString &leftText, const QString &rightText);
// Splits it; without the separator the whole text is taken as the left ear's
// and the result is false.
bool splitPureToneTestData(const QString &testData, QString *leftText, QString *rightText);
