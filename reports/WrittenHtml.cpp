#include "reports/WrittenHtml.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace WrittenHtml {

namespace {

// The longest number the writer makes of a length (QString::number, six
// digits and an exponent: "-1.23457e+308").
constexpr qint64 Number = 13;

// The document's head, its body tag with the default font, and its end.
constexpr qint64 DocumentParts = 512;
// A frame or table with every attribute and style its format can give
// (border, float, page breaks, border colour and style, margins, width,
// height, spacing, padding, colour), its row and cell around a frame's
// content, and its end.
constexpr qint64 FrameParts = 512;
constexpr qint64 RowParts = 10; // "\n<tr>" "</tr>"
constexpr qint64 CellParts = 10; // "\n<td" ">" "</td>"
constexpr qint64 CellStyle = 9; // ' style="' and its end
constexpr qint64 CellStyleProperty = 34; // " border-bottom-style:groove;"
constexpr qint64 Attribute = 9 + Number; // ' colspan="…"' and the like
constexpr qint64 ColourAttribute = 40; // ' bgcolor="rgba(255,255,255,0.501961)"'
// A list's start tag with its style, numbering prefix and suffix apart, and
// its end tag.
constexpr qint64 ListParts = 180 + 5;
constexpr qint64 ListItemParts = 3 + 8 + 1 + 1 + 5; // '<li style="' '"' '>' "</li>"
// A picture's tag: width, height, alignment and float at their longest;
// its name, alternative text and title apart.
constexpr qint64 PictureParts = 4 + 3 * 9 + 2 * Attribute + 40 + 40 + 3;
constexpr qint64 SpanParts = 13 + 2 + 7; // '<span style="' '">' "</span>"

qint64 numberSize(qreal value)
{
    return QString::number(value).size();
}

qint64 numberSize(int value)
{
    return QString::number(value).size();
}

// A text as the writer escapes it ("&quot;" for a quote, "<br />" for a
// line separator), or as a list's numbering writes a quote ("\\27").
qint64 escapedSize(QStringView text)
{
    qint64 size = text.size();
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
        case '>':
            size += 3;
            break;
        case '&':
            size += 4;
            break;
        case '\'':
            size += 2;
            break;
        case '"':
        case '\n':
        case QChar::LineSeparator:
            size += 5;
            break;
        default:
            break;
        }
    }
    return size;
}

// The texts of a format (links, picture names, list prefixes, tool tips),
// escaped; font names are the style's.
qint64 textsOf(const QTextFormat &format)
{
    qint64 size = 0;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == QTextFormat::FontFamily || it.key() == QTextFormat::FontFamilies)
            continue;
        if (it.value().userType() == QMetaType::QString) {
            size += escapedSize(it.value().toString());
        } else if (it.value().userType() == QMetaType::QStringList) {
            for (const QString &s : it.value().toStringList())
                size += 1 + escapedSize(s);
        }
    }
    return size;
}

// Font names as the writer gives them: each quoted ("&quot;" when it holds
// a quote), a comma between.
qint64 familiesSize(const QStringList &families)
{
    qint64 size = 14; // " font-family:" ";"
    for (const QString &family : families)
        size += 2 * 6 + 1 + escapedSize(family);
    return size;
}

// A format's font names: its list, and its family after them.
QStringList familyNames(const QTextCharFormat &format)
{
    QStringList names = format.fontFamilies().toStringList();
    const QString family = format.fontFamily();
    if (!family.isEmpty() && !names.contains(family))
        names << family;
    return names;
}

// The declarations of a character format's style ("font-weight:700;" and
// the like) at their longest: the writer leaves out the font's family, size,
// weight and slant where they are the default's, and writes the rest when
// the format holds the property behind it.
qint64 styleOf(const QTextCharFormat &format, const QTextCharFormat &byDefault)
{
    qint64 size = 0;
    // The names are written together, unless they are the default's one.
    const QStringList names = familyNames(format);
    if (!names.isEmpty()
        && (names != familyNames(byDefault) || names != QStringList{byDefault.fontFamily()}))
        size += familiesSize(names);
    if ((format.hasProperty(QTextFormat::FontPointSize)
         && format.fontPointSize() != byDefault.fontPointSize())
        || format.hasProperty(QTextFormat::FontSizeAdjustment)
        || format.hasProperty(QTextFormat::FontPixelSize))
        size += 11 + Number + 3;
    if (format.hasProperty(QTextFormat::FontWeight)
        && format.fontWeight() != byDefault.fontWeight())
        size += 13 + 11 + 1;
    if (format.hasProperty(QTextFormat::FontItalic)
        && format.fontItalic() != byDefault.fontItalic())
        size += 12 + 6 + 1;
    // " text-decoration: underline overline line-through;"
    if (format.hasProperty(QTextFormat::FontUnderline)
        || format.hasProperty(QTextFormat::TextUnderlineStyle)
        || format.hasProperty(QTextFormat::FontOverline)
        || format.hasProperty(QTextFormat::FontStrikeOut))
        size += 17 + 10 + 9 + 13 + 1;
    static const struct {
        int property;
        qint64 size;
    } others[] = {
        {QTextFormat::ForegroundBrush, 25 + 20 + 1}, // a texture's " -qt-fg-texture-cachekey:…;"
        {QTextFormat::BackgroundBrush, 18 + 26 + 1}, // " background-color:rgba(…);"
        {QTextFormat::TextVerticalAlignment, 16 + 6 + 1},
        {QTextFormat::FontCapitalization, 26},
        {QTextFormat::FontLetterSpacing, 16 + Number + 3},
        {QTextFormat::FontWordSpacing, 14 + Number + 3},
    };
    for (const auto &other : others)
        size += format.hasProperty(other.property) ? other.size : 0;
    return size;
}

// What the writer makes of the fragments of one character format, apart
// from their text; counted once for each format the document holds.
struct FragmentParts {
    qint64 each = 0; // around every fragment
    qint64 perPicture = 0; // for every picture character
};

FragmentParts fragmentParts(const QTextCharFormat &format, const QTextCharFormat &byDefault)
{
    FragmentParts parts;
    const qint64 texts = textsOf(format);
    if (format.isAnchor())
        parts.each += 9 + 6 + 9 + 2 + 4; // '<a name="…"></a><a href="…">' "</a>"
    if (format.isImageFormat()) {
        parts.perPicture = PictureParts + texts;
        return parts;
    }
    const qint64 style = styleOf(format, byDefault);
    parts.each += texts + (style > 0 ? SpanParts + style : 0);
    return parts;
}

// The format the writer leaves out what equals of a fragment's style: the
// document's font, underlining and striking out apart.
QTextCharFormat writersDefault(const QFont &font)
{
    QTextCharFormat format;
    format.setFont(font);
    for (const int property : {QTextFormat::FontUnderline, QTextFormat::FontOverline,
                               QTextFormat::FontStrikeOut, QTextFormat::TextUnderlineStyle})
        format.clearProperty(property);
    return format;
}

class Count {
public:
    explicit Count(const QTextDocument &document, qint64 enough)
        : m_document(document), m_enough(enough), m_default(writersDefault(document.defaultFont()))
    {
    }

    qint64 size()
    {
        const QFont font = m_document.defaultFont();
        m_size = DocumentParts + m_document.metaInformation(QTextDocument::DocumentTitle).size()
                 + familiesSize(font.families()) + familiesSize({font.family()}) + FrameParts
                 + textsOf(m_document.rootFrame()->frameFormat());
        frames(m_document.rootFrame());
        for (QTextBlock block = m_document.begin(); block.isValid() && m_size <= m_enough;
             block = block.next())
            m_size += blockSize(block);
        return m_size;
    }

private:
    void frames(const QTextFrame *frame)
    {
        for (const QTextFrame *child : frame->childFrames()) {
            if (m_size > m_enough)
                return;
            // A floating picture's frame holds no text, and the writer
            // never reaches it.
            if (child->lastPosition() < child->firstPosition())
                continue;
            m_size += FrameParts + textsOf(child->frameFormat());
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                m_size += cellsSize(*table);
            frames(child);
        }
    }

    // Every cell that begins where it stands, its spans and style counted
    // as written; the caller bounds the cells a table has.
    qint64 cellsSize(const QTextTable &table) const
    {
        static const int styled[] = {
            QTextFormat::TextVerticalAlignment,     QTextFormat::TableCellLeftPadding,
            QTextFormat::TableCellRightPadding,     QTextFormat::TableCellTopPadding,
            QTextFormat::TableCellBottomPadding,    QTextFormat::TableCellTopBorder,
            QTextFormat::TableCellRightBorder,      QTextFormat::TableCellBottomBorder,
            QTextFormat::TableCellLeftBorder,       QTextFormat::TableCellTopBorderBrush,
            QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellBottomBorderBrush,
            QTextFormat::TableCellLeftBorderBrush,  QTextFormat::TableCellTopBorderStyle,
            QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellBottomBorderStyle,
            QTextFormat::TableCellLeftBorderStyle};
        const bool widths = !table.format().columnWidthConstraints().isEmpty();
        qint64 size = qint64(table.rows()) * RowParts;
        for (int row = 0; row < table.rows(); ++row) {
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                const QTextCharFormat format = cell.format();
                size += CellParts + (widths ? Attribute : 0)
                        + (cell.columnSpan() > 1 ? Attribute : 0)
                        + (cell.rowSpan() > 1 ? Attribute : 0) + textsOf(format);
                if (format.hasProperty(QTextFormat::BackgroundBrush))
                    size += ColourAttribute;
                qint64 style = 0;
                for (const int property : styled)
                    style += format.hasProperty(property) ? CellStyleProperty : 0;
                size += style > 0 ? CellStyle + style : 0;
            }
        }
        return size;
    }

    qint64 blockSize(const QTextBlock &block)
    {
        const QTextBlockFormat format = block.blockFormat();
        const bool empty = block.begin().atEnd();
        // "\n" "<pre" ' style="' '"' '>' "</pre>", the margins, indents and
        // what an empty block or a background adds.
        qint64 size = 1 + 4 + 8 + 1 + 1 + 6;
        size += 54 + 4 * 3 + numberSize(format.topMargin()) + numberSize(format.bottomMargin())
                + numberSize(format.leftMargin()) + numberSize(format.rightMargin());
        size += 19 + numberSize(format.indent()) + 16 + numberSize(format.textIndent());
        if (block.userState() != -1)
            size += 17 + numberSize(block.userState());
        if (format.lineHeightType() != QTextBlockFormat::SingleHeight)
            // "line-height:…" and "; -qt-line-height-type: line-distance;"
            size += 13 + numberSize(format.lineHeight()) + 38;
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            size += 26;
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
            size += 25;
        if (format.hasProperty(QTextFormat::BlockAlignment))
            size += 17; // ' align="justify"'
        if (block.textDirection() == Qt::RightToLeft)
            size += 10;
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            size += 3 + Attribute + 2;
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            size += 18 + 26 + 1;
        size += textsOf(format);
        const QTextCharFormat blockCharFormat = block.charFormat();
        if (empty)
            size += 25 + 6 + styleOf(blockCharFormat, m_default) + textsOf(blockCharFormat);
        // The writer takes a list item's format for the default of its text.
        int defaultIndex = -1;
        if (const QTextList *list = block.textList()) {
            if (!m_lists.contains(list)) {
                m_lists.insert(list);
                size += ListParts + textsOf(list->format());
            }
            size += ListItemParts + styleOf(blockCharFormat, m_default) + textsOf(blockCharFormat);
            defaultIndex = block.charFormatIndex();
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const FragmentParts parts = partsOf(fragment, defaultIndex, blockCharFormat);
            size += parts.each + parts.perPicture * fragment.length();
        }
        return size + escapedSize(block.text());
    }

    // Counted once for each format and default the document holds.
    FragmentParts partsOf(const QTextFragment &fragment, int defaultIndex,
                          const QTextCharFormat &item)
    {
        const qint64 key = (qint64(defaultIndex + 1) << 32) | quint32(fragment.charFormatIndex());
        const auto found = m_fragmentParts.constFind(key);
        if (found != m_fragmentParts.cend())
            return *found;
        QTextCharFormat byDefault = m_default;
        if (defaultIndex >= 0)
            byDefault.merge(item);
        return *m_fragmentParts.insert(key, fragmentParts(fragment.charFormat(), byDefault));
    }

    const QTextDocument &m_document;
    const qint64 m_enough;
    const QTextCharFormat m_default;
    qint64 m_size = 0;
    QSet<const QTextList *> m_lists;
    QHash<qint64, FragmentParts> m_fragmentParts;
};

} // namespace

qint64 sizeOf(const QTextDocument &document, qint64 enough)
{
    return Count(document, enough).size();
}

} // namespace WrittenHtml
