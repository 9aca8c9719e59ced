/*
 * Builds A1 references and merges runs of equal cells, while the sheet operations themselves are
 * empty. mergeEqualCells() ties the two together by handing this object's cell calls to
 * mergeEqualRuns(), which reaches a sheet only through those callbacks and so can walk any source
 * of rows.
 */
#include "subjects/NExcel.h"

NExcel::NExcel(const QString &path, QObject *parent) : QObject(parent)
{
    // No automation server to start: the workbook at path stays unopened.
    Q_UNUSED(path)
}

NExcel::~NExcel() = default;

// 65 is the letter A, so column 3 gives 67, which is C, and the result C:C.
QString NExcel::columnAddress(int column)
{
    const QString letter(QChar(64 + column));
    return letter + QLatin1Char(':') + letter;
}

QString NExcel::cellAddress(int row, int column)
{
    return QString(QChar(64 + column)) + QString::number(row);
}

// Corners are given row first: 2, 1, 4, 3 becomes A2:C4.
QString NExcel::rangeAddress(int row1, int column1, int row2, int column2)
{
    return cellAddress(row1, column1) + QLatin1Char(':') + cellAddress(row2, column2);
}

QString NExcel::rowAddress(int row)
{
    return QString::number(row) + QLatin1Char(':') + QString::number(row);
}

// With x, x, y in rows 2 to 4, row 3 is cleared, rows 2 and 3 are merged and start moves to 4,
// where the loop ends because no row follows. Empty texts equal each other, so a run of blank
// cells is merged too.
void NExcel::mergeEqualRuns(int startRow, int lastRow, const CellAccess &cells)
{
    int start = startRow;
    while (start + 1 <= lastRow) {
        const QString first = cells.text(start);
        int r = start + 1;
        // The bound is tested first, so no row after lastRow is read.
        while (r <= lastRow && cells.text(r) == first) {
            cells.clear(r);
            ++r;
        }
        cells.merge(start, r - 1);
        start = r;
    }
}

// usedRange() reports 0 as the last row here, so a walk from row 1 ends before its first read.
void NExcel::mergeEqualCells(int column, int startRow)
{
    int lastRow = 0;
    usedRange(nullptr, nullptr, &lastRow, nullptr);
    mergeEqualRuns(startRow, lastRow,
                   {[this, column](int row) { return cellValue(row, column).toString(); },
                    [this, column](int row) { clearCell(row, column); },
                    [this, column](int first, int last) {
                        mergeCells(first, column, last, column);
                    }});
}

// Without an opened workbook and a chosen sheet there is nothing to act on.
void NExcel::selectSheet(const QString &) {}
void NExcel::selectSheet(int) {}
void NExcel::deleteSheet(const QString &) {}
void NExcel::deleteSheet(int) {}
void NExcel::addSheet(const QString &) {}

int NExcel::sheetCount() const
{
    return 0;
}

QString NExcel::sheetName() const
{
    return QString();
}

QString NExcel::sheetName(int) const
{
    return QString();
}

void NExcel::setCellValue(int, int, const QString &) {}

QVariant NExcel::cellValue(int, int) const
{
    return QVariant();
}

void NExcel::setRangeValue(const QString &, const QString &) {}
void NExcel::setCellBold(int, int, bool) {}
void NExcel::setRangeBold(const QString &, bool) {}
void NExcel::setCellFontSize(int, int, int) {}
void NExcel::setRangeFontSize(const QString &, int) {}
void NExcel::setCellCentered(int, int) {}
void NExcel::setRangeCentered(const QString &) {}
void NExcel::setCellWrap(int, int, bool) {}
void NExcel::setRangeWrap(const QString &, bool) {}
void NExcel::mergeCells(int, int, int, int) {}
void NExcel::mergeRange(const QString &) {}
void NExcel::clearCell(int, int) {}
void NExcel::clearRange(const QString &) {}
void NExcel::setColumnWidth(int, int) {}
void NExcel::setRowHeight(int, int) {}
void NExcel::autoFitRow(int) {}

// Callers pass null for the values they do not need, as mergeEqualCells() does for three of the
// four.
void NExcel::usedRange(int *firstRow, int *firstColumn, int *lastRow, int *lastColumn) const
{
    for (int *value : {firstRow, firstColumn, lastRow, lastColumn}) {
        if (value)
            *value = 0;
    }
}

int NExcel::lastUsedRow() const
{
    return 0;
}

void NExcel::save() {}
