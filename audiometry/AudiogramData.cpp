/*
 * Keeps one ear's levels as a grid of rows and frequencies and updates it from audiometer reports
 * and stored text. Single cells are written through setCell(), which refuses indexes off the grid,
 * while value() and flag() answer such indexes as if the cell were empty. Levels are stored
 * uncorrected, and the age and sex correction is worked out on reading. The masking hints lie
 * beside the grid and are judged by comparing this ear's air level with the other ear's bone
 * level.
 */
#include "audiometry/AudiogramData.h"

#include <QStringList>

namespace {

const QString PureToneEarSeparator = QStringLiteral("}{");

} // namespace

AudiogramData::AudiogramData()
{
    clearTables();
}

bool AudiogramData::isValidCell(int row, int freqIndex)
{
    return row >= 0 && row < AudiogramRowCount && freqIndex >= 0 && freqIndex < AudiogramFreqCount;
}

// An index off the grid reads as an empty cell, so applyDeviceAction() can ask for the old value
// before it has checked the report's mode and frequency.
int AudiogramData::value(int row, int freqIndex, bool corrected) const
{
    if (!isValidCell(row, freqIndex))
        return EmptyLevel;
    const int v = m_values[row][freqIndex];
    return corrected ? this->corrected(freqIndex, v) : v;
}

int AudiogramData::flag(int row, int freqIndex) const
{
    return isValidCell(row, freqIndex) ? m_flags[row][freqIndex] : NoPointFlag;
}

// Stricter than hasRowPoints(), which goes by the level alone: here the cell must carry a flag as
// well.
bool AudiogramData::isPoint(int row, int freqIndex) const
{
    return value(row, freqIndex) != EmptyLevel && flag(row, freqIndex) != NoPointFlag;
}

int AudiogramData::plottedValue(int row, int freqIndex) const
{
    if (value(row, freqIndex) == EmptyLevel)
        return EmptyLevel;
    return isPointResponse(flag(row, freqIndex)) ? value(row, freqIndex) : 120;
}

bool AudiogramData::isEmpty() const
{
    for (int row = 0; row < AudiogramRowCount; ++row) {
        if (hasRowPoints(row))
            return false;
    }
    return true;
}

bool AudiogramData::hasRowPoints(int row) const
{
    for (int i = 0; i < AudiogramFreqCount; ++i) {
        if (value(row, i) != EmptyLevel)
            return true;
    }
    return false;
}

bool AudiogramData::maskHint(int freqIndex) const
{
    return freqIndex >= 0 && freqIndex < AudiogramFreqCount && m_maskHints[freqIndex];
}

void AudiogramData::setMaskHint(int freqIndex, bool on)
{
    if (freqIndex >= 0 && freqIndex < AudiogramFreqCount)
        m_maskHints[freqIndex] = on;
}

bool AudiogramData::anyMaskHint() const
{
    for (bool hint : m_maskHints) {
        if (hint)
            return true;
    }
    return false;
}

// Stored levels stay as they are; only later corrected reads see the new sex and age group.
void AudiogramData::setAgeSex(int age, bool isMale)
{
    m_isMale = isMale;
    m_ageGroup = ageGroupOf(age);
}

int AudiogramData::corrected(int freqIndex, int value) const
{
    return ageSexCorrected(freqIndex, value, m_isMale, m_ageGroup);
}

bool AudiogramData::setCell(int row, int freqIndex, int value, int flag)
{
    if (!isValidCell(row, freqIndex))
        return false;
    m_values[row][freqIndex] = value;
    m_flags[row][freqIndex] = flag;
    return true;
}

// The arrays have no initialisers, so the constructor relies on this to fill them. Age and sex
// survive a clear.
void AudiogramData::clearTables()
{
    for (int row = 0; row < AudiogramRowCount; ++row) {
        for (int i = 0; i < AudiogramFreqCount; ++i) {
            m_values[row][i] = EmptyLevel;
            m_flags[row][i] = NoPointFlag;
        }
    }
    for (bool &hint : m_maskHints)
        hint = false;
}

// Levels 25, 30 and 30 give 85 / 3 = 28; levels -5, -10 and -5 give -20 / 3 = -6.
int AudiogramData::average(int row, const QString &mask, bool corrected) const
{
    // Wide enough for any eighteen levels a caller may have set.
    qint64 sum = 0;
    int count = 0;
    // Mask characters past the last frequency are ignored, and a short mask selects nothing beyond
    // its end.
    const int length = qMin(mask.size(), AudiogramFreqCount);
    for (int i = 0; i < length; ++i) {
        if (mask.at(i) != QLatin1Char('1'))
            continue;
        const int v = value(row, i, corrected);
        if (v == EmptyLevel)
            return EmptyLevel;
        sum += v;
        ++count;
    }
    // A mask without any frequency has no average.
    return count == 0 ? EmptyLevel : int(sum / count);
}

QString AudiogramData::dataText() const
{
    QStringList points;
    for (int row = 0; row < AudiogramRowCount; ++row) {
        for (int i = 0; i < AudiogramFreqCount; ++i) {
            if (m_values[row][i] != EmptyLevel) {
                points << QStringLiteral("%1,%2,%3,%4")
                              .arg(row)
                              .arg(i)
                              .arg(m_values[row][i])
                              .arg(m_flags[row][i]);
            }
        }
    }
    return points.join(QLatin1Char('|'));
}

// Cells the text does not name keep their contents, so clear first to replace the grid. "0,4,30,1"
// puts level 30 with flag 1 into row 0, index 4. When a cell is named twice the later entry wins
// and both are counted.
int AudiogramData::readDataText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    int read = 0;
    for (const QString &entry : text.split(QLatin1Char('|'))) {
        const QStringList fields = entry.split(QLatin1Char(','));
        if (fields.size() < 4)
            continue;
        int numbers[4];
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k)
            numbers[k] = fields.at(k).toInt(&ok);
        const int flag = numbers[3];
        if (!ok || numbers[2] == EmptyLevel || !isStoredLevel(numbers[2]) || flag < 0 ||
            flag > 3)
            continue;
        if (setCell(numbers[0], numbers[1], numbers[2], flag))
            ++read;
    }
    return read;
}

bool AudiogramData::applyDeviceAction(const AudiometerDataInfo &report, int contraValue,
                                      int *oldValue, int *oldFlag)
{
    const int row = report.mode;
    const int i = freqIndexOf(report.freqHz);
    *oldValue = value(row, i);
    *oldFlag = flag(row, i);

    if (report.action == ActionClearAll) {
        // Asked before the clear wipes the answer. A hint can be on without any point, so both are
        // looked at.
        const bool hadAnything = !isEmpty() || anyMaskHint();
        clearTables();
        return hadAnything;
    }
    // A status for a frequency or mode outside the grid names no cell.
    if (!isValidCell(row, i))
        return false;

    // Read only after the cell check, since an index off the grid would reach outside the array.
    const bool oldHint = m_maskHints[i];
    if (report.action == ActionDelete) {
        setCell(row, i, EmptyLevel, NoPointFlag);
        // The hint belongs to the air point, so deleting a point of another row keeps it.
        if (row == RowAir)
            m_maskHints[i] = false;
    } else if (report.action == ActionStoreHeard || report.action == ActionStoreNotHeard) {
        const bool masked = report.maskDb != NoMaskingDb;
        setCell(row, i, report.levelDb, makePointFlag(masked, report.action == ActionStoreHeard));
        if (contraValue != EmptyLevel && row == RowAir && !masked)
            m_maskHints[i] = needsMasking(report.levelDb, contraValue);
    } else {
        return false;
    }
    // Compared with the state before the action, so a report that repeats what is stored returns
    // false.
    return m_values[row][i] != *oldValue || m_flags[row][i] != *oldFlag ||
           m_maskHints[i] != oldHint;
}

bool AudiogramData::recheckMaskHintForContraBone(const AudiometerDataInfo &report)
{
    const int i = freqIndexOf(report.freqHz);
    // isPoint() also turns away indexes past the grid, which keeps the direct array reads in
    // bounds.
    if (i < 0 || !isPoint(RowAir, i) || isPointMasked(m_flags[RowAir][i]))
        return false;
    const bool hint = needsMasking(m_values[RowAir][i], report.levelDb);
    if (hint == m_maskHints[i])
        return false;
    m_maskHints[i] = hint;
    return true;
}

// Air 60 against bone 20 differs by 40 and needs masking; 55 against 20 differs by 35 and does
// not. An empty level of -100 would make the difference huge, so applyDeviceAction() skips an
// empty contraValue.
bool needsMasking(int airLevel, int contraBoneLevel)
{
    return airLevel - contraBoneLevel > 39;
}

QString joinPureToneTestData(const QString &leftText, const QString &rightText)
{
    return leftText + PureToneEarSeparator + rightText;
}

// "0,4,30,1}{0,4,35,1" is cut at position 8 and the right ear starts at 10. leftText must not
// point to testData itself, which is read again after leftText is written.
bool splitPureToneTestData(const QString &testData, QString *leftText, QString *rightText)
{
    const int at = testData.indexOf(PureToneEarSeparator);
    if (at < 0) {
        *leftText = testData;
        rightText->clear();
        return false;
    }
    *leftText = testData.left(at);
    *rightText = testData.mid(at + PureToneEarSeparator.size());
    return true;
}
