#pragma once

#include <QString>

// Combining marks stacked on one letter: a text from outside can pile up a
// million on a single "a", one cluster Qt shapes as a whole however little
// of it a line shows. Beyond what any script writes they are dropped.
namespace TextMarks {

// Unicode's stream-safe limit on marks in a row.
constexpr int MaxMarksInARow = 30;

QString bounded(const QString &text);

} // namespace TextMarks
