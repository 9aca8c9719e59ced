#pragma once

#include <QString>

class QTextDocument;

// Characters stacked into one cluster: a text from outside can join a
// million marks, tag characters or joiners to a single "a", one cluster Qt
// shapes as a whole however little of it a line shows. Beyond what any
// script writes they are dropped. Every character that extends a cluster
// counts (marks, the joiners, tag characters, emoji skin tones, the
// characters after a prepended one, the jamo of one Hangul syllable, a
// pictographic character joined to an emoji by the joiner), by code point,
// whatever plane it is in.
namespace TextMarks {

// Unicode's stream-safe limit on marks in a row, for every character that
// extends a cluster.
constexpr int MaxMarksInARow = 30;

// Whether the text holds more of them in a row than the limit.
bool exceeds(const QString &text);
QString bounded(const QString &text);
// Drops those beyond the limit from every block of the document;
// whether any were dropped.
bool bound(QTextDocument &document);

} // namespace TextMarks
