#pragma once

#include "audiometry/AudiogramData.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

// The table of values under an audiogram: a column per tested frequency
// (125-8000 Hz, and 9000-18000 Hz in a second table), a row per row of
// points that holds any, and the age/sex-corrected air row. Laid out into
// its own paths.
class AudiogramValueTable {
    // The texts belong to the audiogram widget that shows the table.
    Q_DECLARE_TR_FUNCTIONS(NAudiogram)

public:
    static constexpr int RowHeight = 20;

    struct Options {
        bool head = true;           // frequency head row
        bool highFreq = false;      // frequencies above 8000 Hz may get a table
        bool ageTableShift = false; // corrected air row
    };

    AudiogramValueTable(const QFont &regularFont, const QFont &boldFont);

    // Lays the table out at the bottom of a widget of the given size.
    void layout(const AudiogramData &data, const Options &options, const QString &testFreq,
                QSize size);
    void fillCells(const AudiogramData &data);
    // Whether a changed cell may add or remove a column or a row, so that
    // the table must be laid out again.
    bool needsLayout(const QString &testFreq, int row, int freqIndex, int newValue) const;
    // Writes a value that was added to a laid-out table.
    void addValue(const AudiogramData &data, int row, int freqIndex, int value);

    bool laidOut() const { return m_laidOut; }
    int blockHeight() const { return m_blockHeight; }
    int rows() const { return m_rows; }
    QRect lowTable() const { return m_lowTable; }
    QRect highTable() const { return m_highTable; }
    QRect correctedRow() const { return m_correctedRow; }
    int labelWidth(bool lowTable) const { return lowTable ? m_lowLabelWidth : m_highLabelWidth; }
    int columnWidth(bool lowTable) const { return lowTable ? m_lowColumnWidth : m_highColumnWidth; }
    QString text() const { return m_text; }
    bool rowShown(int row) const;

    const QPainterPath &gridPath() const { return m_grid; }
    const QPainterPath &labelPath() const { return m_labels; }
    const QPainterPath &valuePath() const { return m_values; }

private:
    void buildGrid(bool lowTable);
    void buildAgeShiftRow();
    void addCellText(bool lowTable, int row, int column, int value, int corrected);
    int correctedFor(const AudiogramData &data, bool lowTable, int row, int freqIndex,
                     int value) const;

    QFont m_regularFont;
    QFont m_boldFont;
    Options m_options;
    bool m_laidOut = false;
    QString m_text; // TestFreq with a '1' forced at every frequency that has a point
    bool m_rowShown[AudiogramRowCount] = {true, true, false, false, false};
    int m_rows = 0;
    int m_height = 0;
    int m_blockHeight = 0;
    QRect m_lowTable;
    QRect m_highTable;
    QRect m_correctedRow;
    int m_lowLabelWidth = 0;
    int m_lowColumnWidth = 0;
    int m_highLabelWidth = 0;
    int m_highColumnWidth = 0;
    QPainterPath m_grid;
    QPainterPath m_labels;
    QPainterPath m_values;
};
