#pragma once

#include <QString>

class QTextDocument;

// Combining marks stacked on one letter: a text from outside can pile up a
// million on a single "a", one cluster Qt shapes as a whole however little
// of it a line shows. Beyond what any script writes they are dropped.
// Marks are counted by code point, so marks outside the Basic Multilingual
// Plane (variation selectors U+E0100…, musical marks U+1D165…) count as one
// each, like any other.
namespace TextMarks {

// Unicode's stream-safe limit on marks in a row.
constexpr int MaxMarksInARow = 30;

// Whether the text holds more marks in a row than the limit.
bool exceeds(const QString &text);
QString bounded(const QString &text);
// Drops the marks beyond the limit from every block of the document;
// whether any were dropped.
bool bound(QTextDocument &document);

} // namespace TextMarks
