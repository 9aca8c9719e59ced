#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The spreadsheet of the statistics page: one sheet of text cells in the
// Excel 97-2003 binary form (BIFF8 records in a compound document), which
// every spreadsheet program reads. Widget-free.

// What the format can hold.
constexpr int kXlsMaxRows = 65536; // the column names' row included
constexpr int kXlsMaxColumns = 256;
constexpr int kXlsMaxCellChars = 32767;

// A text as a cell holds it: control characters other than tab and line
// break are dropped, so are lone halves of surrogate pairs, and a text
// longer than a cell holds is cut at kXlsMaxCellChars, never inside a pair.
// The flags tell what was done.
QString xlsCellText(const QString &text, bool *shortened = nullptr, bool *cleaned = nullptr);

// The whole file: a sheet named sheetName whose rows are the given rows, the
// first being the column names. Texts must already be cell texts. Empty when
// the rows or columns exceed the format's limits (nothing partial is ever
// returned).
QByteArray xlsWorkbookBytes(const QString &sheetName, const QList<QStringList> &rows);
