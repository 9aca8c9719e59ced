#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QPainterPath;
class QRectF;

// Texts placed as glyph outlines in painter paths, so a report block or a
// chart can be scaled, filled and printed as one shape. The point given to
// the path is the start of the baseline, put at the bottom of the font's full
// height (ascent plus descent).
void addPathTextTopLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                        const QString &text);
void addPathTextLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                     const QString &text);
void addPathTextCenter(QPainterPath &path, const QRectF &rect, const QFont &font,
                       const QString &text);
void addPathTextRight(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text);
// 3 units above addPathTextCenter; used by the audiogram and its legend.
void addPathTextCenterRaised(QPainterPath &path, const QRectF &rect, const QFont &font,
                             const QString &text);
// One line per line feed, each 1/n of the rectangle's height below the last.
void addPathTextLines(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text);

// Breaks every line so that it fits the width, between characters; in a
// script whose letters join or stack, or whose readers expect whole words
// (Arabic, Hebrew, Thai, Devanagari, Tibetan, Mongolian and their kin),
// between words where a word fits the line. Below the width of one character
// plus the ellipsis each piece takes one character, so the function always
// ends.
QString wrapTextToWidth(const QString &text, const QFont &font, int width);

// The font at scale times its size, in the unit it was given in.
QFont scaledFont(const QFont &font, double scale);

// Texts of any length (a field of a remote database, a hand-edited setting)
// cost only what a line shows: no line holds more than MaxLineChars code
// units, far beyond what a page line shows at any font a report offers.
// The functions below measure a text with its stacked combining marks
// bounded (TextMarks) and return pieces of that text.
constexpr int MaxLineChars = 4096;

// The start of a one-line text that a line of the width shows; empty when
// not even its first character fits.
QString visibleLine(const QString &text, const QFont &font, qreal width);

// The width a one-line text takes, or room when it takes more (as a text
// longer than MaxLineChars does): no more of the text is measured than a
// line of room shows.
qreal widthUpTo(const QString &text, const QFont &font, qreal room);

// The lines wrapTextToWidth makes, but at most maxLines of them; cut tells
// whether text was left over.
QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines,
                      bool *cut = nullptr);

// A text that must be read whole (a subject's number or name) in a box of
// the width: at the font when it fits; else on one line drawn smaller, down
// to 70 %; else on two lines, as large as the height holds two (height 0: at
// the font's size), smaller down to half size where two lines need it. Two
// lines break between words at the largest size where such a break fits,
// else between characters at the largest size that holds the text. What two
// lines at half size cannot hold (some 40 characters of Chinese in a quarter
// of a report's width) is cut at half size, and the cut ends in "…".
struct WholeText {
    QFont font;
    QStringList lines;
    bool cut = false;
};
WholeText fitWholeText(const QString &text, const QFont &font, qreal width, qreal height);

// A text shown on one line of a list or a tree: every line break reads as
// a space, and a text longer than characters shows its start and "…".
QString oneLineText(const QString &text, int characters);

// What a label, a tool tip or a list column shows of a stored value (a
// subject's fields come whole from hospital look-ups and imports, of any
// length): its first ShownLines lines and at most ShownChars code units of
// them, never half a character, stacked marks bounded (TextMarks), and "…"
// after a cut. Far more than a screen's line or a tool tip shows, so an
// ordinary value stands whole; measuring and laying it out costs only that.
constexpr int ShownChars = 1000;
constexpr int ShownLines = 20;
QString shownStart(const QString &value);
