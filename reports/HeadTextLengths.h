#pragma once

#include <QFont>
#include <QSizeF>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;

// The lengths a head text's document sets, judged on the document Qt built
// before anything lays it out: block margins and indents, line heights,
// font sizes, letter and word spacing, picture sizes, frame margins,
// paddings and borders, table cell paddings and spacing, whatever spelling
// gave them. Qt's layout never returns once a block starts below about
// 2^23 px, and each of these moves every block after it down.
class HeadTextLengths {
public:
    // One length at most a page's height (the report page is 1050 x 1485
    // px): a margin, an indent, a picture side or an em longer than the page
    // puts nothing of the head on it, so no real head has one.
    static constexpr qreal MaxLength = 1485;
    // A picture as drawn may be taller than the page, which cuts it (a
    // pasted letterhead shows its top): each side at most that of the
    // largest square picture the station decodes.
    static constexpr qreal MaxPictureSide = 4096;
    // A line at most ten times its font's height; a real head uses two or
    // three at most.
    static constexpr qreal MaxLineHeightPercent = 1000;
    // The blocks stacked at most this high, in px: some 700 pages, an
    // eighth of where Qt's layout stops returning, so an estimate that a
    // wide glyph or a tall font puts wrong stays clear of it. 8,000 lines
    // of 72 pt text fit.
    static constexpr qreal MaxVerticalRoom = 1 << 20;

    // room: the width the text is laid out in (a picture wider is shown at
    // that width) and the page's height.
    HeadTextLengths(const QTextDocument &document, QSizeF room);

    bool withinPage() const;
    // The longest single length found, in px (absolute: a negative margin
    // moves blocks as far), the longest side of a picture as drawn, and the
    // largest line height in percent.
    qreal longest() const { return m_longest; }
    qreal longestPictureSide() const { return m_longestPicture; }
    qreal largestLineHeightPercent() const { return m_percent; }
    // The height the blocks stack to at most, in px.
    qreal verticalRoom() const { return m_vertical; }

private:
    qreal note(qreal length);
    qreal notePicture(qreal side);
    qreal blockRoom(const QTextDocument &document, const QTextBlock &block);
    qreal lineOf(const QTextDocument &document, const QTextBlock &block);
    qreal fontLine(const QFont &font);
    QSizeF pictureSize(const QTextDocument &document, const QTextImageFormat &format);
    qreal lineHeight(const QTextBlock &block, qreal natural);
    void frameRoom(const QTextFrame *frame);

    QSizeF m_room;
    QFont m_font;
    qreal m_longest = 0;
    qreal m_longestPicture = 0;
    qreal m_percent = 0;
    qreal m_vertical = 0;
};
