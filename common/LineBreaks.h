#pragma once

#include <QStringView>

// Where Qt's text document begins a new line of a text it is given (typed,
// pasted, or read from HTML): a new paragraph at a line feed, a carriage
// return (one with the line feed after it), a paragraph separator and the
// two frame marks U+FDD0 and U+FDD1; a new line within one at a line
// separator. Every bound on lines counts them all, so a text it lets in
// never lays out more lines than it counted.
namespace LineBreaks {

bool breaksLine(uint c);
// The breaks of a text, a carriage return and line feed once.
int breaksIn(QStringView text);
// The lines of a text: its breaks and one.
int linesOf(QStringView text);
// Where the text's first lines end: the index of the break that would begin
// one more line, or the text's size when it has no more lines.
int endOfLines(QStringView text, int lines);

} // namespace LineBreaks
