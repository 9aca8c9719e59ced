#pragma once

#include <QSizeF>
#include <QString>
#include <QStringView>

class QTextBlock;
class QTextDocument;

// What a report head's text may make Qt build. A head holds a name and a
// title; a text beyond (a pasted page, a damaged file, a hostile spelling)
// is kept as its first characters of plain text, so laying out a report
// stays quick. Every bound is set on what Qt's parser and layout build from
// the text, never on how the text is spelt, so that the HTML Qt writes back
// for a text within the bounds is within them too: a head that is saved as
// it was read reads back the same.
namespace HeadTextBound {

// What Qt's parser is given. Its time grows with the elements it opens
// times the elements each is nested in (it walks them for every tag), with
// the blocks and table cells it makes, and with the text it reads.
constexpr int MaxHtmlSize = 2 * 1024 * 1024;
constexpr qint64 MaxParserWork = 512 * 1024;
// A style sheet's selectors, each matched against every element and every
// element it is nested in; one that names an ancestor walks up from each.
constexpr qint64 MaxStyleMatches = 32 * 1024;
// Declarations of a style attribute, which Qt parses on its own for every
// element (a long one costs more than its size), and of all of them; Qt
// writes fewer than 20 for an element, each of 8 characters or more.
constexpr int MaxStyleDeclarations = 64;
constexpr qint64 MaxDeclarations = 256 * 1024;
// A style sheet's declarations, each gathered for every element a rule of
// it matches and every element that one is nested in.
constexpr qint64 MaxSheetDeclarationMatches = 256 * 1024;
// Blocks and lines the parser makes: every element may begin one.
constexpr int MaxParserBreaks = 16 * 1024;

// What the document built may hold before it is laid out. Qt's layout of
// nested tables grows exponentially with their depth; its table builds
// every cell a span covers (rows times columns); a line is laid out for
// every block and forced line break; an unbroken word wider than its line
// is measured again for every line it is broken into.
constexpr int MaxTableDepth = 3;
constexpr int MaxTableCells = 400;
constexpr int MaxTextLines = 1000;
constexpr int MaxTextChars = 128 * 1024;
constexpr int MaxWordChars = 2000;
// Qt's parser goes over a block's text before a picture again for every
// picture it places: the characters before each, added up, at most this.
constexpr int MaxPictures = 256;
constexpr qint64 MaxPictureWork = 512 * 1024;
// Lines the layout would make at worst: every character an em wide, in
// the width its block leaves it (a character a line in a table or frame).
constexpr int MaxLayoutLines = 8000;
// What the layout does for every character: a Latin, Greek or Cyrillic one
// counts 1; any other (Chinese, Thai, Devanagari, Hangul... which Qt
// breaks, shapes and finds fonts for one by one, some twenty times the
// work a report) counts 16; and a table or frame lays out what it holds
// again for its own widths, so each one a block is in doubles its count.
constexpr int CostlyCharacterWeight = 16;
constexpr qint64 MaxLayoutVolume = 128 * 1024;

// What a text beyond the bounds keeps.
constexpr int KeptTextChars = 2000;

// Whether Qt's parser would build too much from the text, judged before it
// reads it: its size, the elements and how deep each is nested, the blocks
// and lines, and the cells of every table with its spans.
bool tooLargeToRead(QStringView html);
// Whether a document Qt built holds more than a head lays out quickly;
// room is the width a head text is laid out in and the page's height.
bool holdsTooMuch(const QTextDocument &document, QSizeF room);
// A rich text within the bounds, as it is (its stacked marks bounded);
// else its first characters as plain text, within them (asWords then set).
QString bounded(const QString &html, QSizeF room, bool *asWords = nullptr);
// A plain text within the same bounds, as it is; else its first
// characters, within them.
QString boundedPlain(const QString &text);
// The first characters of a plain text that a head keeps: at most
// KeptTextChars, MaxTextLines lines, no word longer than MaxWordChars.
QString kept(const QString &plain);
// The longest run of a text that a line may not break inside.
int longestWord(QStringView text);
// Lines the layout makes of a block at most: its characters an em wide
// each (the widest of the block, spacing and pictures included), in the
// width the block leaves them, and a line for every forced line break. Too
// narrow a block, and any block in a table or frame (Qt may squeeze its
// column to a character), gets a character a line.
qint64 blockLines(const QTextDocument &document, const QTextBlock &block, qreal room);
// The layout's work on a document's characters, as MaxLayoutVolume counts it.
qint64 layoutVolume(const QTextDocument &document);
// The words of a text, found without Qt's parser: every tag taken out, one
// that ends a line leaving a line break. Reads no more than a head keeps.
QString wordsOf(QStringView html);

} // namespace HeadTextBound
