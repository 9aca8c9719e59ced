#pragma once

#include <QtGlobal>

class QTextDocument;

// What Qt's HTML writer (QTextDocument::toHtml) makes of a document, counted
// without writing it: the writer is followed part by part (its head, every
// frame, table, row and cell, every block with its list, every fragment with
// its format's style and its text escaped), each number counted as written
// and each part a format may add counted at its longest when the format holds
// the property behind it. Never less than Qt writes, and close to it: a
// bold line is counted at what Qt spends on one.
namespace WrittenHtml {

// The size in UTF-16 units; the count stops once it is past enough.
qint64 sizeOf(const QTextDocument &document, qint64 enough);

} // namespace WrittenHtml
