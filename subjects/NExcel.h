#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The spreadsheet application's automation model behind a few operations:
// open a workbook, choose, add and delete sheets, write, read, format and
// merge cells, size rows and columns, save. Linux has no spreadsheet
// automation server, so here the wrapper opens nothing: the application,
// workbook, sheets and current sheet stay null, every operation does
// nothing and every read answers 0 or empty. Nothing in the station
// constructs it.
class NExcel : public QObject {
public:
    // The automation model's value for centred alignment.
    static constexpr int kCentered = -4108;

    NExcel(const QString &path, QObject *parent = nullptr);
    ~NExcel() override;

    QObject *getWorkbooks() const { return workbooks; }
    QObject *getWorkbook() const { return workbook; }
    QObject *getWorksheets() const { return worksheets; }
    QObject *getSheet() const { return sheet; }

    void selectSheet(const QString &name);
    void selectSheet(int index);
    void deleteSheet(const QString &name);
    void deleteSheet(int index);
    void addSheet(const QString &name);
    int sheetCount() const;
    QString sheetName() const;
    QString sheetName(int index) const;

    void setCellValue(int row, int column, const QString &text);
    QVariant cellValue(int row, int column) const;
    void setRangeValue(const QString &range, const QString &text);
    void setCellBold(int row, int column, bool bold);
    void setRangeBold(const QString &range, bool bold);
    void setCellFontSize(int row, int column, int size);
    void setRangeFontSize(const QString &range, int size);
    void setCellCentered(int row, int column);
    void setRangeCentered(const QString &range);
    void setCellWrap(int row, int column, bool wrap);
    void setRangeWrap(const QString &range, bool wrap);
    void mergeCells(int row1, int column1, int row2, int column2);
    void mergeRange(const QString &range);
    void clearCell(int row, int column);
    void clearRange(const QString &range);
    void setColumnWidth(int column, int width);
    void setRowHeight(int row, int height);
    void autoFitRow(int row);
    void usedRange(int *firstRow, int *firstColumn, int *lastRow, int *lastColumn) const;
    int lastUsedRow() const;
    void save();

    // Merges every run of equal texts in a column, from startRow on, into
    // one cell that keeps the first text.
    void mergeEqualCells(int column, int startRow);

    // A1 references: column 1 is A, 26 is Z (single letters only, as the
    // station's sheets never go further); whole rows as 5:5, columns as C:C.
    static QString cellAddress(int row, int column);
    static QString rangeAddress(int row1, int column1, int row2, int column2);
    static QString rowAddress(int row);
    static QString columnAddress(int column);

    // The merge walk of mergeEqualCells over any sheet: reads texts, clears
    // the repeated cells and merges each run (a run of one merges with
    // itself, which only sets alignment and wrapping).
    struct CellAccess {
        std::function<QString(int row)> text;
        std::function<void(int row)> clear;
        std::function<void(int firstRow, int lastRow)> merge;
    };
    static void mergeEqualRuns(int startRow, int lastRow, const CellAccess &cells);

private:
    bool hasSheet() const { return sheet != nullptr; }

    QObject *excelApp = nullptr;
    QObject *workbooks = nullptr;
    QObject *workbook = nullptr;
    QObject *worksheets = nullptr;
    QObject *sheet = nullptr;
};
