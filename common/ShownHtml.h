#pragma once

#include <QString>

class QTextDocument;

// The HTML of a rich text with everything its box shows. Qt's own HTML
// writes a block that draws a rule as the rule alone, leaving out the text
// typed or pasted into it, and leaves out a whole run of text that holds an
// object character which is no picture (a character that shows nothing).
// Here such a block's text follows its rule in a paragraph of its own, with
// its formats, and the object character alone is left out. A text with
// neither is Qt's HTML as it is, byte for byte.
namespace ShownHtml {

QString of(const QTextDocument &document);

// Where a place of the document is in the text its HTML reads back as.
int placeOf(const QTextDocument &document, int position);

} // namespace ShownHtml
