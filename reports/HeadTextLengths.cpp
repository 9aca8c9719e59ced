#include "reports/HeadTextLengths.h"

#include "common/PictureCache.h"
#include "common/PictureCheckedDocument.h"
#include "reports/HeadTextBound.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace {

constexpr qreal PixelsPerPoint = 96.0 / 72.0;
// A font's line, its ascent and descent: less than an em and a half in the
// fonts the station draws with (Noto CJK: 1.45).
constexpr qreal LinePerEm = 1.5;

qreal lengthOf(const QTextLength &length, qreal whole)
{
    switch (length.type()) {
    case QTextLength::FixedLength:
        return length.rawValue();
    case QTextLength::PercentageLength:
        return whole * length.rawValue() / 100;
    default:
        return 0;
    }
}

} // namespace

HeadTextLengths::HeadTextLengths(const QTextDocument &document, QSizeF room)
    : m_room(room), m_font(document.defaultFont())
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        m_vertical += blockRoom(document, block);
    frameRoom(document.rootFrame());
}

bool HeadTextLengths::withinPage() const
{
    return m_longest <= MaxLength && m_longestPicture <= MaxPictureSide
           && m_percent <= MaxLineHeightPercent && m_vertical <= MaxVerticalRoom;
}

// A length as far as it moves what follows; one that is no number moves
// it beyond any bound.
qreal HeadTextLengths::note(qreal length)
{
    const qreal size = std::isnan(length) ? qInf() : qAbs(length);
    m_longest = qMax(m_longest, size);
    return size;
}

qreal HeadTextLengths::notePicture(qreal side)
{
    const qreal size = std::isnan(side) ? qInf() : qAbs(side);
    m_longestPicture = qMax(m_longestPicture, size);
    return size;
}

// A block takes its margins and every line it is broken into at the height
// of its tallest line.
qreal HeadTextLengths::blockRoom(const QTextDocument &document, const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal indentWidth = document.indentWidth();
    for (const qreal across : {format.leftMargin(), format.rightMargin(), format.textIndent(),
                               format.indent() * indentWidth})
        note(across);
    if (const QTextList *list = block.textList())
        note(list->format().indent() * indentWidth);
    note(lengthOf(format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth),
                  m_room.width()));
    const qreal line = lineHeight(block, lineOf(document, block));
    return note(format.topMargin()) + note(format.bottomMargin())
           + line * qreal(HeadTextBound::blockLines(document, block, m_room.width()));
}

// The tallest line of a block's fonts and pictures; an empty block's line
// has the block's own font.
qreal HeadTextLengths::lineOf(const QTextDocument &document, const QTextBlock &block)
{
    qreal line = fontLine(block.charFormat().font().resolve(m_font));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        line = qMax(line, fontLine(format.font().resolve(m_font)));
        if (format.isImageFormat()) {
            const QSizeF size = pictureSize(document, format.toImageFormat());
            notePicture(size.width());
            line = qMax(line, notePicture(size.height()));
        }
    }
    return line;
}

qreal HeadTextLengths::fontLine(const QFont &font)
{
    const qreal em =
        note(font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * PixelsPerPoint);
    note(font.letterSpacingType() == QFont::AbsoluteSpacing
             ? font.letterSpacing()
             : em * (font.letterSpacing() - 100) / 100);
    note(font.wordSpacing());
    return em * LinePerEm;
}

// A picture's size as the layout takes it: a side the text leaves out comes
// from the picture, in its proportion, as the head's document shows it (at
// most the room's width); a picture that is not read is drawn as a point.
QSizeF HeadTextLengths::pictureSize(const QTextDocument &document, const QTextImageFormat &format)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    if (hasWidth && hasHeight)
        return QSizeF(format.width(), format.height());
    QSize own(1, 1);
    QSize header;
    if (PictureCache::headerNamed(PictureCheckedDocument::pictureUrl(document, format.name()),
                                  &header, nullptr)
            == PictureFile::Read::Ok
        && !header.isEmpty())
        own = PictureCheckedDocument::shownSize(header, m_room.toSize());
    if (hasWidth)
        return QSizeF(format.width(), format.width() * own.height() / own.width());
    if (hasHeight)
        return QSizeF(format.height() * own.width() / own.height(), format.height());
    return QSizeF(own);
}

qreal HeadTextLengths::lineHeight(const QTextBlock &block, qreal natural)
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal value = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        m_percent = qMax(m_percent, std::isnan(value) ? qInf() : qAbs(value));
        return natural * qAbs(value) / 100;
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight:
        return qMax(natural, note(value));
    case QTextBlockFormat::LineDistanceHeight:
        return natural + note(value);
    default:
        return natural;
    }
}

// A frame (a table among them) takes its margins, padding and border, a
// height it is given, and every row its cells' spacing, padding and
// borders; each is a length of its own too.
void HeadTextLengths::frameRoom(const QTextFrame *frame)
{
    const QTextFrameFormat format = frame->frameFormat();
    note(format.leftMargin());
    note(format.rightMargin());
    note(lengthOf(format.width(), m_room.width()));
    qreal room = note(format.topMargin()) + note(format.bottomMargin())
                 + 2 * (note(format.padding()) + note(format.border()))
                 + note(lengthOf(format.height(), m_room.height()));
    if (const auto *table = qobject_cast<const QTextTable *>(frame)) {
        const QTextTableFormat tableFormat = table->format();
        for (const QTextLength &column : tableFormat.columnWidthConstraints())
            note(lengthOf(column, m_room.width()));
        const qreal rows = table->rows();
        room += (rows + 1) * note(tableFormat.cellSpacing())
                + rows * 2 * (note(tableFormat.cellPadding()) + note(format.border()));
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCellFormat cell =
                    table->cellAt(row, column).format().toTableCellFormat();
                note(cell.leftPadding());
                note(cell.rightPadding());
                note(cell.leftBorder());
                note(cell.rightBorder());
                room += note(cell.topPadding()) + note(cell.bottomPadding())
                        + note(cell.topBorder()) + note(cell.bottomBorder());
            }
        }
    }
    m_vertical += room;
    for (const QTextFrame *child : frame->childFrames())
        frameRoom(child);
}
