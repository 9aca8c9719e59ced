#pragma once

#include <QStringView>

class QTextDocument;

// Whether a head text a bound keeps as plain words loses more than
// characters: pictures, tables, lists, fonts, colours, alignment. Read from
// the text as written, before (or without) Qt's parser, so it costs the same
// for a text the parser is never given.
namespace HeadTextFormatting {

// True when the text names a picture, or sets anything beyond the plain
// paragraphs, line breaks and default font that Qt writes of plain text.
bool holdsFormattingOrPictures(QStringView html);
// The same of a document Qt built: pictures, tables and frames, lists,
// alignment, and characters whose look differs from the first one's (one
// font on every character is the box's own, no formatting).
bool holdsFormattingOrPictures(const QTextDocument &document);

} // namespace HeadTextFormatting
