#pragma once

#include <QStringView>

// Whether a head text a bound keeps as plain words loses more than
// characters: pictures, tables, lists, fonts, colours, alignment. Read from
// the text as written, before (or without) Qt's parser, so it costs the same
// for a text the parser is never given.
namespace HeadTextFormatting {

// True when the text names a picture, or sets anything beyond the plain
// paragraphs, line breaks and default font that Qt writes of plain text.
bool holdsFormattingOrPictures(QStringView html);

} // namespace HeadTextFormatting
