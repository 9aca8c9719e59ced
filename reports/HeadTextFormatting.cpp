/*
 * Decides whether a head text carries more than plain paragraphs, from raw HTML or from a built
 * QTextDocument. The HTML path hops from one '<' to the next, reads each start tag's name, and
 * hands its attributes and any style sheet to helpers that compare property names with short lists
 * of what counts as plain. Whatever is not listed counts as formatting, so an unknown tag gives
 * true. Both paths return at the first hit and keep no findings between calls.
 */
#include "reports/HeadTextFormatting.h"

#include "reports/HeadTextBound.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace HeadTextFormatting {

namespace {

// Elements that hold or make nothing but plain paragraphs and lines.
bool isPlain(const QString &name)
{
    // Names are matched exactly in lower case, so the caller lowers them first. A tag left out
    // here, such as b or img, counts as formatting.
    static const QStringList plain{
        QStringLiteral("html"), QStringLiteral("head"), QStringLiteral("body"),
        QStringLiteral("meta"), QStringLiteral("title"), QStringLiteral("p"),
        QStringLiteral("br"),   QStringLiteral("div"),   QStringLiteral("span"),
        QStringLiteral("style")};
    return plain.contains(name);
}

// Declarations Qt writes of every plain paragraph (margins, indents, the
// white-space rule); the body's font is the document's default besides.
bool isPlainDeclaration(const QString &property, bool ofBody)
{
    static const QStringList plain{
        QStringLiteral("margin"),          QStringLiteral("margin-top"),
        QStringLiteral("margin-bottom"),   QStringLiteral("margin-left"),
        QStringLiteral("margin-right"),    QStringLiteral("-qt-block-indent"),
        QStringLiteral("text-indent"),     QStringLiteral("-qt-paragraph-type"),
        QStringLiteral("-qt-user-state"),  QStringLiteral("white-space")};
    static const QStringList bodyFont{
        QStringLiteral("font-family"), QStringLiteral("font-size"), QStringLiteral("font-weight"),
        QStringLiteral("font-style")};
    return property.isEmpty() || plain.contains(property) || (ofBody && bodyFont.contains(property));
}

// Whether declarations ("a:b; c:d", or a sheet's "p { a:b }") set more.
bool stylesMore(QStringView css, bool ofBody)
{
    const QString text = css.toString();
    int start = 0;
    // One step past the end a ';' is assumed, so a last declaration without its own is still
    // checked: in "margin-top:0px; color:red" the ';' at 14 closes the plain margin, and the
    // assumed one closes color, which returns true.
    for (int i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QLatin1Char(';');
        // Drops the selector before a brace: from "p, li { white-space: pre-wrap; }" the name
        // compared is white-space, not "p, li { white-space".
        if (c == QLatin1Char('{')) {
            start = i + 1;
            continue;
        }
        if (c != QLatin1Char(';') && c != QLatin1Char('}'))
            continue;
        const QString declaration = text.mid(start, i - start);
        start = i + 1;
        // The first colon splits, so colons inside a value stay out of the name. Blank pieces have
        // none and are skipped.
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (!isPlainDeclaration(declaration.left(colon).trimmed().toLower(), ofBody))
            return true;
    }
    return false;
}

bool isNameCharacter(QChar c)
{
    // The '!' and '-' let "!DOCTYPE", "!--" and "http-equiv" each be read as one name; a '/' ends
    // a name, so "br/" gives br.
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('!');
}

// Whether a start tag's attributes ("a=b c='d'") set more than plain text.
bool attributesSetMore(QStringView attributes, bool ofBody)
{
    int i = 0;
    while (i < attributes.size()) {
        while (i < attributes.size() && !isNameCharacter(attributes.at(i)))
            ++i;
        const int keyStart = i;
        while (i < attributes.size() && isNameCharacter(attributes.at(i)))
            ++i;
        const QString key = attributes.mid(keyStart, i - keyStart).toString().toLower();
        while (i < attributes.size() && attributes.at(i).isSpace())
            ++i;
        QStringView value;
        if (i < attributes.size() && attributes.at(i) == QLatin1Char('=')) {
            ++i;
            while (i < attributes.size() && attributes.at(i).isSpace())
                ++i;
            int end = i;
            if (i < attributes.size()
                && (attributes.at(i) == QLatin1Char('"') || attributes.at(i) == QLatin1Char('\''))) {
                const QChar quote = attributes.at(i++);
                end = i;
                while (end < attributes.size() && attributes.at(end) != quote)
                    ++end;
                value = attributes.mid(i, end - i);
                // Steps over the closing quote. Without one, i lands one past the end, so the
                // loops must test i against the size before reading.
                i = end + 1;
            } else {
                while (end < attributes.size() && !attributes.at(end).isSpace())
                    ++end;
                value = attributes.mid(i, end - i);
                i = end;
            }
        }
        if (key.isEmpty())
            continue;
        if (key == QLatin1String("style")) {
            if (stylesMore(value, ofBody))
                return true;
        } else if (key != QLatin1String("name") && key != QLatin1String("content")
                   && key != QLatin1String("type") && key != QLatin1String("charset")
                   && key != QLatin1String("http-equiv") && key != QLatin1String("dir")
                   && key != QLatin1String("lang") && key != QLatin1String("class")
                   && key != QLatin1String("id") && key != QLatin1String("xmlns")) {
            return true; // align, colours, fonts, sizes, links
        }
    }
    return false;
}

} // namespace

bool holdsFormattingOrPictures(QStringView html)
{
    // A pasted page spells its formatting early; what a head may hold at
    // most is read.
    const QStringView text = html.left(HeadTextBound::MaxHtmlSize);
    int at = text.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        int nameStart = at + 1;
        while (nameStart < text.size() && text.at(nameStart).isSpace())
            ++nameStart;
        const bool isEnd = nameStart < text.size() && text.at(nameStart) == QLatin1Char('/');
        int nameEnd = nameStart;
        while (nameEnd < text.size() && isNameCharacter(text.at(nameEnd)))
            ++nameEnd;
        const QString name = text.mid(nameStart, nameEnd - nameStart).toString().toLower();
        // A comment's text may follow without a space, as in <!--StartFragment-->, hence the
        // prefix test. Tags inside a comment are not judged, and one that is never closed ends the
        // scan.
        if (name.startsWith(QLatin1String("!--"))) {
            const int close = text.indexOf(QLatin1String("-->"), nameStart);
            at = close < 0 ? -1 : text.indexOf(QLatin1Char('<'), close);
            continue;
        }
        const int close = text.indexOf(QLatin1Char('>'), nameEnd);
        // A tag with no '>' before the size limit is still judged on what there is of it, after
        // which the scan stops.
        const int end = close < 0 ? text.size() : close;
        // A declaration (<!DOCTYPE ...>) formats nothing.
        if (!isEnd && !name.isEmpty() && !name.startsWith(QLatin1Char('!'))) {
            const bool ofBody = name == QLatin1String("body") || name == QLatin1String("html");
            if (!isPlain(name) || attributesSetMore(text.mid(nameEnd, end - nameEnd), ofBody))
                return true;
            if (name == QLatin1String("style")) {
                const int sheetEnd = text.indexOf(QLatin1String("</style"), end, Qt::CaseInsensitive);
                const int last = sheetEnd < 0 ? text.size() : sheetEnd;
                // The sheet is read from the tag's own '>', which falls away with the first
                // selector. Fonts set for body get no allowance here, unlike those in the body
                // tag's attributes.
                if (stylesMore(text.mid(end, last - end), false))
                    return true;
            }
        }
        at = close < 0 ? -1 : text.indexOf(QLatin1Char('<'), close);
    }
    return false;
}

bool holdsFormattingOrPictures(const QTextDocument &document)
{
    // Tables are frames in Qt too, so a child of the root frame covers both.
    if (!document.rootFrame()->childFrames().isEmpty())
        return true;
    bool first = true;
    QFont font;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Alignment counts by being set at all, even to left.
        if (block.textList() || block.blockFormat().hasProperty(QTextFormat::BlockAlignment))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                return true;
            if (format.fontWeight() != QFont::Normal || format.fontItalic() || format.fontUnderline()
                || format.fontStrikeOut() || format.fontOverline() || format.isAnchor()
                || format.verticalAlignment() != QTextCharFormat::AlignNormal
                || format.foreground().style() != Qt::NoBrush
                || format.background().style() != Qt::NoBrush)
                return true;
            const QFont own = format.font();
            if (!first && (own.family() != font.family() || own.pointSizeF() != font.pointSizeF()
                           || own.pixelSize() != font.pixelSize()))
                return true;
            // The first fragment only sets the font to compare with. Each later one is compared
            // with the one before, which matches the first because a difference returns at once:
            // sizes 12, 12, 14 give true at the third. A document without fragments gives false.
            font = own;
            first = false;
        }
    }
    return false;
}

} // namespace HeadTextFormatting
