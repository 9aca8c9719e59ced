/*
 * Lays out the value table along the bottom of the given size and keeps grid, labels and numbers
 * in separate paths. layout() decides which columns and rows appear, places the rectangles, builds
 * grid and labels and ends with fillCells(). For a later change of one value, needsLayout() tells
 * whether that grid still fits; if it does, addValue() can append a number or fillCells() can redo
 * them all. Cell placement reads the column mask, row flags and widths left by the last layout(),
 * so that must have run first.
 */
#include "audiometry/AudiogramValueTable.h"

#include "common/AppGlobals.h"
#include "common/TextLayout.h"

namespace {

// Indexed by row number, so the order must match the row values; the texts are translated only
// where they are used.
const char *const RowLabels[] = {
    QT_TRANSLATE_NOOP("NAudiogram", "气导"), QT_TRANSLATE_NOOP("NAudiogram", "骨导"),
    QT_TRANSLATE_NOOP("NAudiogram", "声场"), QT_TRANSLATE_NOOP("NAudiogram", "舒适阈"),
    QT_TRANSLATE_NOOP("NAudiogram", "不适阈")};

// Counts in the half-open range from..to and stops at the end of a shorter text, whose absent
// places count as zero.
int countOnes(const QString &text, int from, int to)
{
    int n = 0;
    for (int i = from; i < to && i < text.size(); ++i)
        n += text.at(i) == QLatin1Char('1') ? 1 : 0;
    return n;
}

void addLine(QPainterPath *path, double x1, double y1, double x2, double y2)
{
    path->moveTo(x1, y1);
    path->lineTo(x2, y2);
}

} // namespace

AudiogramValueTable::AudiogramValueTable(const QFont &regularFont, const QFont &boldFont)
    : m_regularFont(regularFont), m_boldFont(boldFont)
{
}

bool AudiogramValueTable::rowShown(int row) const
{
    return row >= 0 && row < AudiogramRowCount && m_rowShown[row];
}

void AudiogramValueTable::layout(const AudiogramData &data, const Options &options,
                                 const QString &testFreq, QSize size)
{
    // The options are kept because the cell functions, called again between layouts, must place
    // text by the same head and age settings as the grid.
    m_options = options;
    m_grid = QPainterPath();
    m_labels = QPainterPath();

    // Padding and cutting give the mask exactly one character per frequency, so later code can
    // index it without a size check.
    m_text = testFreq.leftJustified(AudiogramFreqCount, QLatin1Char('0'), true);
    int shownRows = 0;
    // Air and bone are not decided here; they count as the fixed 2 in m_rows. The other rows
    // appear only if they hold at least one point.
    for (int row = RowSoundField; row <= RowUcl; ++row) {
        m_rowShown[row] = false;
        for (int i = 0; i < AudiogramFreqCount; ++i)
            m_rowShown[row] = m_rowShown[row] || data.isPoint(row, i);
        shownRows += m_rowShown[row] ? 1 : 0;
    }
    // A frequency outside the requested mask still gets a column once any row has a point there,
    // so measured values are not hidden.
    for (int i = 0; i < AudiogramFreqCount; ++i) {
        for (int row = 0; row < AudiogramRowCount; ++row) {
            if (data.isPoint(row, i))
                m_text[i] = QLatin1Char('1');
        }
    }
    // With the head and one optional row shown this is 1 + 2 + 1 = 4. The 2 added to the height
    // below is the gap after a table.
    m_rows = (options.head ? 1 : 0) + 2 + shownRows;
    m_height = RowHeight * m_rows + 2;
    // The second table needs both the option and at least one marked high frequency.
    const bool twoTables =
        options.highFreq && m_text.indexOf(QLatin1Char('1'), AudiogramLowFreqCount) >= 0;
    m_blockHeight = (twoTables ? 2 : 1) * m_height + (options.ageTableShift ? 50 : 0);

    const int width = size.width() - 2;
    m_lowTable = QRect(1, size.height() - m_blockHeight, width, RowHeight * m_rows);
    buildGrid(true);
    // A null rectangle stands for "no high table"; fillCells() and addValue() test for it.
    m_highTable = QRect();
    if (twoTables) {
        m_highTable = m_lowTable.translated(0, m_height);
        buildGrid(false);
    }
    m_correctedRow = QRect();
    if (options.ageTableShift) {
        const QRect &last = twoTables ? m_highTable : m_lowTable;
        // QRect::bottom() is the last row inside the rectangle, so this row starts 29 pixels below
        // the table's edge; its caption, 25 pixels higher, starts 4 below that edge.
        m_correctedRow = QRect(1, last.bottom() + 30, width, RowHeight);
        buildAgeShiftRow();
    }
    m_laidOut = true;
    fillCells(data);
}

void AudiogramValueTable::buildGrid(bool lowTable)
{
    const QRect R = lowTable ? m_lowTable : m_highTable;
    const int from = lowTable ? 0 : AudiogramLowFreqCount;
    const int to = lowTable ? AudiogramLowFreqCount : AudiogramFreqCount;
    // The extra 1 is the label column, which also keeps the division valid when no column is
    // marked. A width of 398 with 7 columns gives 398 / 8 = 49 each and 398 - 343 = 55 for the
    // labels.
    const int n = countOnes(m_text, from, to);
    // The label column takes what the frequency columns leave over.
    const int columnWidth = R.width() / (n + 1);
    const int labelWidth = R.width() - n * columnWidth;
    (lowTable ? m_lowColumnWidth : m_highColumnWidth) = columnWidth;
    (lowTable ? m_lowLabelWidth : m_highLabelWidth) = labelWidth;

    m_grid.addRect(QRectF(R));
    // Starts at 1 because the outer rectangle already draws the top edge.
    for (int k = 1; k < m_rows; ++k) {
        const double y = R.top() + k * RowHeight;
        addLine(&m_grid, R.left(), y, R.left() + R.width(), y);
    }
    for (int k = 0; k < n; ++k) {
        const double x = R.left() + labelWidth + k * columnWidth;
        addLine(&m_grid, x, R.top(), x, R.top() + R.height());
    }
    if (m_options.head) {
        int column = 0;
        for (int i = from; i < to; ++i) {
            if (m_text.at(i) != QLatin1Char('1'))
                continue;
            const QRectF cell(R.left() + labelWidth + column * columnWidth, R.top(), columnWidth,
                              RowHeight);
            addPathTextCenterRaised(m_labels, cell, m_boldFont, AppGlobals::freqLabels.at(i));
            ++column;
        }
    }
    double y = R.top() + (m_options.head ? RowHeight : 0);
    // Hidden rows take no height, so labels close up; addCellText() must compute the same
    // positions.
    for (int row = 0; row < AudiogramRowCount; ++row) {
        if (!m_rowShown[row])
            continue;
        addPathTextCenterRaised(m_labels, QRectF(R.left(), y, labelWidth, RowHeight), m_boldFont,
                                tr(RowLabels[row]));
        y += RowHeight;
    }
}

void AudiogramValueTable::buildAgeShiftRow()
{
    const QRect &C = m_correctedRow;
    m_grid.addRect(QRectF(C));
    // Uses the low table's count and widths, so each corrected value stands under its air value.
    // High frequencies have no column here.
    const int n = countOnes(m_text, 0, AudiogramLowFreqCount);
    for (int k = 0; k < n; ++k) {
        const double x = C.left() + m_lowLabelWidth + k * m_lowColumnWidth;
        addLine(&m_grid, x, C.top(), x, C.top() + C.height());
    }
    addPathTextLeft(m_labels, QRectF(C.left(), C.top() - 25, C.width(), 20), m_boldFont,
                    tr("性别年龄校正:"));
    addPathTextCenterRaised(m_labels, QRectF(C.left(), C.top(), m_lowLabelWidth, RowHeight),
                            m_boldFont, tr(RowLabels[RowAir]));
}

void AudiogramValueTable::addCellText(bool lowTable, int row, int column, int value, int corrected)
{
    const QRect R = lowTable ? m_lowTable : m_highTable;
    const int labelWidth = lowTable ? m_lowLabelWidth : m_highLabelWidth;
    const int columnWidth = lowTable ? m_lowColumnWidth : m_highColumnWidth;
    // Rows 3 and 4 move up over the rows above them that are not shown.
    int tableRow = row;
    if (row >= RowMcl)
        tableRow = 2 + (m_rowShown[RowSoundField] ? 1 : 0);
    if (row == RowUcl)
        tableRow += m_rowShown[RowMcl] ? 1 : 0;
    const double x = R.left() + labelWidth + column * columnWidth;
    const double y = R.top() + (m_options.head ? RowHeight : 0) + RowHeight * tableRow;
    addPathTextCenterRaised(m_values, QRectF(x, y, columnWidth, RowHeight), m_regularFont,
                            QString::number(value));
    if (lowTable && row == RowAir && corrected != EmptyLevel && m_options.ageTableShift) {
        const double cx = m_correctedRow.left() + labelWidth + column * columnWidth;
        addPathTextCenterRaised(m_values, QRectF(cx, m_correctedRow.top(), columnWidth, RowHeight),
                                m_regularFont, QString::number(corrected));
    }
}

int AudiogramValueTable::correctedFor(const AudiogramData &data, bool lowTable, int row,
                                      int freqIndex, int value) const
{
    // EmptyLevel tells addCellText() to leave the corrected row blank.
    const bool withCorrected = lowTable && row == RowAir && m_options.ageTableShift;
    return withCorrected ? data.corrected(freqIndex, value) : EmptyLevel;
}

// Rebuilds only the numbers, so a value can be replaced or removed without touching grid and
// labels, as long as needsLayout() is false for the change.
void AudiogramValueTable::fillCells(const AudiogramData &data)
{
    m_values = QPainterPath();
    const bool hasHighTable = !m_highTable.isNull();
    int lowColumn = 0;
    int highColumn = 0;
    for (int i = 0; i < AudiogramFreqCount; ++i) {
        if (m_text.at(i) != QLatin1Char('1'))
            continue;
        const bool low = i < AudiogramLowFreqCount;
        int &column = low ? lowColumn : highColumn;
        // Without the high table its values are not shown.
        if (low || hasHighTable) {
            for (int row = 0; row < AudiogramRowCount; ++row) {
                if (!m_rowShown[row] || !data.isPoint(row, i))
                    continue;
                const int v = data.value(row, i);
                addCellText(low, row, column, v, correctedFor(data, low, row, i, v));
            }
        }
        // Counted even when nothing was written, since a marked column without points still takes
        // its place in the grid.
        ++column;
    }
}

bool AudiogramValueTable::needsLayout(const QString &testFreq, int row, int freqIndex,
                                      int newValue) const
{
    // A column not requested by the mask exists only through its points, so any change there may
    // add or remove it.
    const bool columnMayChange =
        testFreq.size() <= freqIndex || testFreq.at(freqIndex) == QLatin1Char('0');
    // A hidden row must appear with its first value. Clearing a value in a shown row also asks for
    // a layout, even if other points remain, because it might have been the last.
    const bool rowMayChange =
        row >= RowSoundField && ((!m_rowShown[row] && newValue != EmptyLevel) ||
                                 (m_rowShown[row] && newValue == EmptyLevel));
    return !m_laidOut || columnMayChange || rowMayChange;
}

// Appends to the existing numbers without erasing, so the cell must still be empty; to replace a
// number, use fillCells().
void AudiogramValueTable::addValue(const AudiogramData &data, int row, int freqIndex, int value)
{
    const bool low = freqIndex < AudiogramLowFreqCount;
    if (!low && m_highTable.isNull())
        return;
    // The column counts only the shown columns of its table.
    const int column =
        low ? countOnes(m_text, 0, freqIndex) : countOnes(m_text, AudiogramLowFreqCount, freqIndex);
    addCellText(low, row, column, value, correctedFor(data, low, row, freqIndex, value));
}
