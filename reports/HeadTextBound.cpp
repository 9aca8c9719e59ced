#include "reports/HeadTextBound.h"

#include "common/LineBreaks.h"
#include "common/TextMarks.h"
#include "reports/HeadTextLengths.h"
#include "reports/WrittenHtml.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVector>

namespace HeadTextBound {

namespace {

// Reads HTML as Qt's parser reads it (QTextHtmlParser: every "<" opens a
// tag, names and values are words that may be quoted and hold character
// references) and counts what the parser would build, without building it.
// Where Qt's rules are not followed to the letter the count is the larger.
class ParserScan {
public:
    explicit ParserScan(QStringView html) : m_text(html) {}

    bool tooMuch()
    {
        if (m_text.size() > MaxHtmlSize)
            return true;
        while (m_pos < m_text.size() && !m_over) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('<')) {
                tag();
            } else if ((c == QLatin1Char('{') || c == QLatin1Char(',')) && m_openStyles > 0) {
                ++m_styleRules;
            } else if (c == QLatin1Char('\r') && m_pos < m_text.size()
                       && m_text.at(m_pos) == QLatin1Char('\n')) {
                continue; // one line break
            } else {
                countBreak(c == QLatin1Char('&') ? entity() : c.unicode());
                ++m_lineChars;
            }
        }
        m_tagStart = m_text.size(); // what is still open ends with the text
        while (!m_over && !m_stack.isEmpty())
            pop();
        // A style sheet's selectors are matched against every element and
        // each element it is nested in; one that names an ancestor walks up
        // from each of them. The declarations of a rule that matches are
        // gathered at every one of them too.
        const qint64 simple = qMax<qint64>(0, m_styleRules - m_ancestorSelectors);
        return m_over || m_work > MaxParserWork
               || simple * m_visits + m_ancestorSelectors * m_walks > MaxStyleMatches
               || m_sheetDeclarations * m_visits > MaxSheetDeclarationMatches;
    }

private:
    enum class Kind { Other, Table, Row, Cell, RowGroup, Paragraph, ListItem };
    struct Element {
        QString name;
        Kind kind = Kind::Other;
        int table = -1; // a table's own, or the row's
        int contentFrom = 0; // where the text inside it begins
    };
    // Qt's table scan (QTextHtmlImporter::scanTable), cell by cell: the
    // columns a row reaches with the spans of earlier rows that reach into
    // it, and every row; the table builds rows times columns cells.
    struct Span {
        int row = 0, rowSpan = 1, colSpan = 1;
    };
    struct TableScan {
        QVector<Span> spanForColumn;
        int rows = 0;
        bool inRow = false;
        int colsInRow = 0;
        int columns = 0;
    };

    void countBreak(uint c)
    {
        if (LineBreaks::breaksLine(c) && ++m_breaks > MaxParserBreaks)
            m_over = true;
    }

    void over() { m_over = true; }

    // A character reference as Qt's parser reads one: at most nine
    // characters up to ";"; a number, or one of the names that stand for
    // ASCII punctuation (no name stands for a letter or digit). Anything
    // else reads as "&".
    uint entity()
    {
        const int start = m_pos;
        int length = 0;
        bool ended = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c.isSpace() || m_pos - start > 9)
                break;
            if (c == QLatin1Char(';')) {
                ended = true;
                break;
            }
            ++length;
        }
        if (!ended || length == 0) {
            m_pos = start;
            return '&';
        }
        const QStringView name = m_text.mid(start, length);
        static const struct {
            const char *name;
            char c;
        } named[] = {{"amp", '&'}, {"AMP", '&'}, {"lt", '<'},   {"LT", '<'},    {"gt", '>'},
                     {"GT", '>'},  {"quot", '"'}, {"QUOT", '"'}, {"apos", '\''}};
        for (const auto &n : named) {
            if (name == QLatin1String(n.name))
                return uchar(n.c);
        }
        if (length > 1 && name.at(0) == QLatin1Char('#')) {
            QStringView number = name.mid(1);
            int base = 10;
            if (number.at(0).toLower() == QLatin1Char('x')) {
                number = number.mid(1);
                base = 16;
            }
            bool ok = false;
            const uint code = number.toString().toUInt(&ok, base);
            if (ok)
                return code;
        }
        // Another name: some character that is no ASCII letter or digit.
        return 0xFFFD;
    }

    void eatSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool next(QChar c, int ahead = 0) const
    {
        return m_pos + ahead < m_text.size() && m_text.at(m_pos + ahead) == c;
    }

    void append(QString &word, uint code)
    {
        if (word.size() < 64)
            word += QString::fromUcs4(&code, 1);
    }

    // A name or a value: quoted, or up to a blank, "<", "=", ">" or "/>".
    QString word()
    {
        QString found;
        if (m_pos < m_text.size()
            && (m_text.at(m_pos) == QLatin1Char('"') || m_text.at(m_pos) == QLatin1Char('\''))) {
            const QChar quote = m_text.at(m_pos++);
            while (m_pos < m_text.size()) {
                const QChar c = m_text.at(m_pos++);
                if (c == quote)
                    break;
                append(found, c == QLatin1Char('&') ? entity() : c.unicode());
            }
            return found;
        }
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('>') || (c == QLatin1Char('/') && next(QLatin1Char('>')))
                || c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace()) {
                --m_pos;
                break;
            }
            append(found, c == QLatin1Char('&') ? entity() : c.unicode());
        }
        return found;
    }

    void skipPast(QLatin1String end)
    {
        const int at = m_text.indexOf(end, m_pos);
        m_pos = at < 0 ? m_text.size() : at + end.size();
    }

    // A style attribute's value (from its opening quote, if any, to past
    // its end) is parsed on its own for every element that has one.
    bool styleWithinBound(int from, int end)
    {
        const QChar quote = from < end ? m_text.at(from) : QChar();
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            ++from;
            if (end > from && m_text.at(end - 1) == quote)
                --end;
        }
        const qint64 declarations = declarationsIn(from, end);
        m_declarations += declarations;
        return declarations <= MaxStyleDeclarations && m_declarations <= MaxDeclarations;
    }

    // Qt styles an element by matching the sheets' selectors against it and
    // again against every element it is nested in (for the background it
    // inherits); a selector that names an ancestor walks up from each. An
    // end tag, or a tag that opens nothing, counts once.
    void countVisits()
    {
        qint64 depth = 0;
        if (!next(QLatin1Char('/')) && !next(QLatin1Char('!')) && !next(QLatin1Char('?')))
            depth = m_stack.size();
        m_visits += depth + 1;
        m_walks += (depth + 1) * (depth + 2) / 2;
    }

    // The selectors of a style sheet that name an ancestor or a sibling
    // (a blank, ">", "+" or "~" between their parts): the text before a "{"
    // or a "," that no ";" or "}" ends first, its strings and comments
    // passed over. A declaration with a comma may count as one: the count
    // is the larger.
    qint64 ancestorSelectorsIn(int from, int end)
    {
        const QString css = decoded(from, end);
        qint64 found = 0;
        int start = 0;
        for (int i = 0; i < css.size(); ++i) {
            const QChar c = css.at(i);
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const int close = css.indexOf(c, i + 1);
                i = close < 0 ? css.size() : close;
            } else if (c == QLatin1Char('/') && css.midRef(i, 2) == QLatin1String("/*")) {
                const int close = css.indexOf(QLatin1String("*/"), i + 2);
                i = close < 0 ? css.size() : close + 1;
            } else if (c == QLatin1Char(';') || c == QLatin1Char('}')) {
                start = i + 1;
            } else if (c == QLatin1Char('{') || c == QLatin1Char(',')) {
                const QString selector = css.mid(start, i - start).trimmed();
                for (const QChar s : selector) {
                    if (s.isSpace() || s == QLatin1Char('>') || s == QLatin1Char('+')
                        || s == QLatin1Char('~')) {
                        ++found;
                        break;
                    }
                }
                start = i + 1;
            }
        }
        return found;
    }

    // A text of the document with its character references read.
    QString decoded(int from, int end)
    {
        QString text;
        const int resume = m_pos;
        for (m_pos = from; m_pos < end;) {
            const QChar c = m_text.at(m_pos++);
            const uint code = c == QLatin1Char('&') ? entity() : c.unicode();
            text += QString::fromUcs4(&code, 1);
        }
        m_pos = resume;
        return text;
    }

    // The declarations Qt's style parser walks in a text of the document,
    // its character references read: one, and one more after every ";"
    // that is not in a quoted string, a comment or parentheses (url(),
    // rgb(): Qt's parser goes to their end). Inside braces or brackets Qt
    // does not part them either; they are counted all the same.
    qint64 declarationsIn(int from, int end)
    {
        const QString css = decoded(from, end);
        qint64 declarations = 1;
        QChar quote;
        int parentheses = 0;
        for (int i = 0; i < css.size(); ++i) {
            const QChar c = css.at(i);
            if (c == QLatin1Char('\\')) {
                ++i; // escapes the next character
            } else if (!quote.isNull()) {
                // A string ends at its quote, or unclosed at a control character.
                if (c == quote || (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                    || c.unicode() == 0x7f)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('/') && css.midRef(i, 2) == QLatin1String("/*")) {
                const int close = css.indexOf(QLatin1String("*/"), i + 2);
                if (close >= 0) // unclosed, it is no comment
                    i = close + 1;
            } else if (c == QLatin1Char('(')) {
                ++parentheses;
            } else if (c == QLatin1Char(')')) {
                parentheses = qMax(0, parentheses - 1);
            } else if (c == QLatin1Char(';') && parentheses == 0) {
                ++declarations;
            }
        }
        return declarations;
    }

    void tag()
    {
        m_tagStart = m_pos - 1;
        // Every tag walks the elements it is nested in.
        m_work += m_stack.size() + 1;
        if (m_work > MaxParserWork)
            return over();
        countVisits();
        eatSpace();
        if (next(QLatin1Char('!'))) {
            if (m_text.mid(m_pos, 3) == QLatin1String("!--")) {
                m_pos += 3;
                skipPast(QLatin1String("-->"));
            } else {
                skipPast(QLatin1String(">"));
            }
            return;
        }
        if (next(QLatin1Char('?')))
            return skipPast(QLatin1String(">"));
        if (next(QLatin1Char('/'))) {
            ++m_pos;
            const QString name = word().toLower().trimmed();
            skipPast(QLatin1String(">"));
            return close(name);
        }
        const QString name = word().toLower();
        // Any element may begin a block.
        if (++m_breaks > MaxParserBreaks)
            return over();
        int colSpan = 1, rowSpan = 1;
        attributes(&colSpan, &rowSpan);
        skipPast(QLatin1String(">"));
        open(name, colSpan, rowSpan);
    }

    void attributes(int *colSpan, int *rowSpan)
    {
        while (m_pos < m_text.size()) {
            eatSpace();
            if (next(QLatin1Char('>')) || next(QLatin1Char('/')))
                break;
            const QString key = word().toLower();
            if (key.isEmpty())
                break;
            eatSpace();
            QString value = QStringLiteral("1");
            if (next(QLatin1Char('='))) {
                ++m_pos;
                eatSpace();
                const int from = m_pos;
                value = word();
                if (key == QLatin1String("style") && !styleWithinBound(from, m_pos))
                    return over();
            }
            // Qt reads a span as a number, at least 1.
            bool ok = false;
            const int number = value.toInt(&ok);
            if (!ok)
                continue;
            if (key == QLatin1String("colspan"))
                *colSpan = qMax(1, number);
            else if (key == QLatin1String("rowspan"))
                *rowSpan = qMax(1, number);
        }
    }

    static bool isVoid(const QString &name)
    {
        return name == QLatin1String("br") || name == QLatin1String("img")
               || name == QLatin1String("hr") || name == QLatin1String("meta");
    }

    static bool beginsALine(const QString &name)
    {
        static const QStringList names{
            QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("br"), QStringLiteral("li"),
            QStringLiteral("h1"), QStringLiteral("h2"),  QStringLiteral("h3"), QStringLiteral("h4"),
            QStringLiteral("h5"), QStringLiteral("h6"),  QStringLiteral("pre"), QStringLiteral("hr"),
            QStringLiteral("dt"), QStringLiteral("dd"),  QStringLiteral("blockquote")};
        return names.contains(name);
    }

    int nearest(Kind kind) const
    {
        for (int i = m_stack.size() - 1; i >= 0; --i) {
            if (m_stack.at(i).kind == kind)
                return i;
        }
        return -1;
    }

    void popTo(int size)
    {
        while (!m_over && m_stack.size() > size)
            pop();
    }

    void pop()
    {
        const Element element = m_stack.takeLast();
        m_openStyles -= element.name == QLatin1String("style");
        if (element.name == QLatin1String("style")) {
            const int end = qMax(element.contentFrom, m_tagStart);
            m_sheetDeclarations += declarationsIn(element.contentFrom, end);
            m_ancestorSelectors += ancestorSelectorsIn(element.contentFrom, end);
        }
        if (element.kind == Kind::Table)
            endTable(element.table);
    }

    void push(const QString &name, Kind kind, int table = -1)
    {
        m_stack.append({name, kind, table, m_pos});
        m_openStyles += name == QLatin1String("style");
        int depth = 0;
        for (const Element &e : qAsConst(m_stack))
            depth += e.kind == Kind::Table;
        if (depth > MaxTableDepth)
            over();
    }

    void pushTable(const QString &name)
    {
        m_tables.append(TableScan());
        push(name, Kind::Table, m_tables.size() - 1);
    }

    // A row begins: the table's row before it ends.
    void beginRow(int table)
    {
        TableScan &t = m_tables[table];
        if (t.inRow)
            endRow(t);
        t.inRow = true;
        t.colsInRow = 0;
    }

    void endRow(TableScan &t)
    {
        t.columns = qMax(t.columns, t.colsInRow);
        ++t.rows;
        t.inRow = false;
        checkCells(t);
    }

    void endTable(int table)
    {
        TableScan &t = m_tables[table];
        if (t.inRow)
            endRow(t);
        m_cells += qint64(t.rows) * t.columns;
        t = TableScan();
        if (m_cells > MaxTableCells)
            over();
    }

    void checkCells(const TableScan &t)
    {
        const qint64 rows = t.rows + (t.inRow ? 1 : 0);
        if (m_cells + rows * qMax(t.columns, t.colsInRow) > MaxTableCells)
            over();
    }

    void cell(int table, int colSpan, int rowSpan)
    {
        TableScan &t = m_tables[table];
        while (t.colsInRow < t.spanForColumn.size()) {
            const Span &span = t.spanForColumn.at(t.colsInRow);
            if (qint64(span.row) + span.rowSpan > t.rows)
                t.colsInRow += span.colSpan;
            else
                break;
        }
        const int current = t.colsInRow;
        // Every column is a cell of the row: beyond the bound no vector of
        // columns is built.
        if (qint64(current) + colSpan > MaxTableCells)
            return over();
        t.colsInRow += colSpan;
        if (t.spanForColumn.size() < t.colsInRow)
            t.spanForColumn.resize(t.colsInRow);
        for (int i = current; i < t.colsInRow; ++i)
            t.spanForColumn[i] = {t.rows, rowSpan, colSpan};
        checkCells(t);
    }

    void open(const QString &name, int colSpan, int rowSpan)
    {
        if (name == QLatin1String("table"))
            return pushTable(name);
        if (name == QLatin1String("tr")) {
            if (nearest(Kind::Table) < 0)
                pushTable(QString());
            // A row belongs to the nearest table or row group.
            for (int i = m_stack.size() - 1; i >= 0; --i) {
                const Kind kind = m_stack.at(i).kind;
                if (kind == Kind::Table || kind == Kind::RowGroup) {
                    popTo(i + 1);
                    break;
                }
            }
            const int table = m_stack.at(nearest(Kind::Table)).table;
            beginRow(table);
            return push(name, Kind::Row, table);
        }
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            int row = nearest(Kind::Row);
            if (row < 0) {
                pushTable(QString());
                const int table = m_stack.last().table;
                beginRow(table);
                push(QString(), Kind::Row, table);
                row = m_stack.size() - 1;
            }
            popTo(row + 1);
            if (m_over)
                return;
            cell(m_stack.at(row).table, colSpan, rowSpan);
            return push(name, Kind::Cell);
        }
        if (name == QLatin1String("thead") || name == QLatin1String("tbody")
            || name == QLatin1String("tfoot") || name == QLatin1String("caption")) {
            const int table = nearest(Kind::Table);
            if (table >= 0)
                popTo(table + 1);
            return push(name, name == QLatin1String("caption") ? Kind::Other : Kind::RowGroup);
        }
        if (name == QLatin1String("img")) {
            m_pictureWork += m_lineChars++;
            if (++m_pictures > MaxPictures || m_pictureWork > MaxPictureWork)
                return over();
        }
        if ((beginsALine(name) && name != QLatin1String("br")) || name == QLatin1String("table")
            || name == QLatin1String("tr") || name == QLatin1String("td") || name == QLatin1String("th")
            || name == QLatin1String("ul") || name == QLatin1String("ol"))
            m_lineChars = 0;
        // Every line these begin is a line of the text; Qt writes an empty
        // paragraph with a line break in it, one line.
        const bool emptyParagraph = name == QLatin1String("br") && m_tagStart == m_lineBegun;
        if (beginsALine(name) && !emptyParagraph && ++m_lines > MaxTextLines)
            return over();
        if (beginsALine(name))
            m_lineBegun = m_pos;
        if (isVoid(name))
            return;
        // A paragraph or list item opened right inside another closes it.
        const Kind kind = name == QLatin1String("p")    ? Kind::Paragraph
                          : name == QLatin1String("li") ? Kind::ListItem
                                                        : Kind::Other;
        if (kind != Kind::Other && !m_stack.isEmpty() && m_stack.last().kind == kind)
            pop();
        push(name, kind);
    }

    // An end tag closes the nearest element of its name and all within it;
    // one that closes nothing is passed over.
    void close(const QString &name)
    {
        if (name.isEmpty())
            return;
        for (int i = m_stack.size() - 1; i >= 0; --i) {
            if (m_stack.at(i).name == name) {
                popTo(i);
                return;
            }
        }
    }

    QStringView m_text;
    int m_pos = 0;
    bool m_over = false;
    qint64 m_work = 0;
    qint64 m_visits = 0; // elements styled, each with those it is nested in
    qint64 m_walks = 0; // the same, each with the ancestors a selector walks
    qint64 m_styleRules = 0;
    qint64 m_ancestorSelectors = 0;
    int m_openStyles = 0;
    int m_breaks = 0;
    int m_lines = 0;
    int m_tagStart = -1;
    int m_lineBegun = -2; // where the text of the last line begun starts
    int m_pictures = 0;
    qint64 m_lineChars = 0; // characters of the block so far
    qint64 m_pictureWork = 0;
    qint64 m_cells = 0;
    qint64 m_declarations = 0; // of every style attribute
    qint64 m_sheetDeclarations = 0;
    QVector<Element> m_stack;
    QVector<TableScan> m_tables;
};

// A text read for its structure only: nothing it names is fetched (Qt's
// own document would load and decode a named file, and wait on a FIFO).
class StructureOnlyDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

struct Tables {
    int depth = 0;
    qint64 cells = 0;
};

Tables tablesIn(const QTextFrame *frame)
{
    Tables found;
    for (const QTextFrame *child : frame->childFrames()) {
        const Tables inner = tablesIn(child);
        found.cells += inner.cells;
        if (const auto *table = qobject_cast<const QTextTable *>(child)) {
            found.cells += qint64(table->rows()) * table->columns();
            found.depth = qMax(found.depth, inner.depth + 1);
        } else {
            found.depth = qMax(found.depth, inner.depth);
        }
    }
    return found;
}

// The frames (tables among them) a block is laid out in.
int frameDepth(const QTextDocument &document, const QTextBlock &block)
{
    int depth = 0;
    for (QTextFrame *frame = document.frameAt(block.position()); frame && frame->parentFrame();
         frame = frame->parentFrame())
        ++depth;
    return depth;
}

// The width a block's lines get at least: the room less its margins and
// indents. A block in a table or frame may get as little as Qt's table
// gives a squeezed column (the table's own width, paddings, spacing and
// borders, the other columns all take from it): no width at all.
qreal blockWidth(const QTextDocument &document, const QTextBlock &block, qreal room)
{
    if (frameDepth(document, block) > 0)
        return 0;
    const QTextBlockFormat format = block.blockFormat();
    qreal width = room - (format.leftMargin() + format.rightMargin() + qAbs(format.textIndent())
                          + format.indent() * document.indentWidth());
    if (const QTextList *list = block.textList())
        width -= list->format().indent() * document.indentWidth();
    return width;
}

// The largest em of a block's characters, in pixels.
qreal largestEm(const QTextBlock &block, const QFont &documentFont)
{
    const auto em = [](const QFont &font) {
        return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * 96 / 72;
    };
    qreal largest = em(documentFont);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        const QFont font = format.font().resolve(documentFont);
        // Spacing widens every character, or every blank.
        qreal spacing = font.letterSpacingType() == QFont::AbsoluteSpacing
                            ? font.letterSpacing()
                            : em(font) * (font.letterSpacing() - 100) / 100;
        largest = qMax(largest, em(font) + qMax<qreal>(0, spacing) + qMax<qreal>(0, font.wordSpacing()));
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            largest = qMax(largest, image.width());
        }
    }
    return largest;
}

// Latin, Greek and Cyrillic letters, the blanks, digits and punctuation
// between them and their accents: the characters Qt lays out fastest.
bool isCheapCharacter(QChar c)
{
    return c.unicode() < 0x0530 || (c.unicode() >= 0x2000 && c.unicode() < 0x2070);
}

// Lines the layout makes of the document at most, block by block.
qint64 layoutLines(const QTextDocument &document, qreal room)
{
    qint64 lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lines += blockLines(document, block, room);
        if (lines > MaxLayoutLines)
            return lines;
    }
    return lines;
}

QString withoutObjects(QString plain)
{
    // Pictures and other objects of the cut text leave only their
    // placeholder character behind; it is dropped with them.
    plain.remove(QChar::ObjectReplacementCharacter);
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    return plain;
}

QString plainHead(const QString &plain)
{
    return Qt::convertFromPlainText(kept(withoutObjects(plain)));
}

// Elements whose end starts a new line of the text's words.
bool endsALine(const QString &name)
{
    static const QStringList names{
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("br"), QStringLiteral("li"),
        QStringLiteral("tr"), QStringLiteral("td"),  QStringLiteral("th"), QStringLiteral("table"),
        QStringLiteral("h1"), QStringLiteral("h2"),  QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"),  QStringLiteral("pre"), QStringLiteral("hr"),
        QStringLiteral("dt"), QStringLiteral("dd"),  QStringLiteral("blockquote")};
    return names.contains(name);
}

} // namespace

// Qt's boundary finder gives no break after a line feed: the lines are
// split first. Blanks at a line's end take no room on it.
int longestWord(QStringView text)
{
    int longest = 0;
    int from = 0;
    for (int end = 0; end <= text.size(); ++end) {
        if (end < text.size() && !LineBreaks::breaksLine(text.at(end).unicode()))
            continue;
        const QString line = text.mid(from, end - from).toString();
        from = end + 1;
        if (line.size() <= longest)
            continue;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
        int start = 0;
        for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
            int wordEnd = at;
            while (wordEnd > start && line.at(wordEnd - 1).isSpace())
                --wordEnd;
            longest = qMax(longest, wordEnd - start);
            start = at;
        }
        longest = qMax(longest, int(line.size()) - start);
    }
    return longest;
}

QString kept(const QString &whole)
{
    QString plain = whole.trimmed().left(KeptTextChars);
    if (!plain.isEmpty() && plain.at(plain.size() - 1).isHighSurrogate())
        plain.chop(1);
    // The lines beyond the bound go.
    plain.truncate(LineBreaks::endOfLines(plain, MaxTextLines));
    return TextMarks::bounded(plain);
}

bool tooLargeToRead(QStringView html)
{
    return ParserScan(html).tooMuch();
}

qint64 layoutVolume(const QTextDocument &document)
{
    qint64 volume = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        qint64 weight = 1; // the block's end
        for (const QChar c : text)
            weight += isCheapCharacter(c) ? 1 : CostlyCharacterWeight;
        volume += weight << qMin(frameDepth(document, block), 20);
        if (volume > MaxLayoutVolume)
            return volume;
    }
    return volume;
}

bool holdsTooMuch(const QTextDocument &document, QSizeF room)
{
    if (document.characterCount() > MaxTextChars || layoutVolume(document) > MaxLayoutVolume)
        return true;
    const Tables tables = tablesIn(document.rootFrame());
    if (tables.depth > MaxTableDepth || tables.cells > MaxTableCells)
        return true;
    int lines = 0;
    int pictures = 0;
    qint64 pictureWork = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        lines += 1 + text.count(QChar::LineSeparator);
        if (lines > MaxTextLines || longestWord(text) > MaxWordChars)
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat())
                continue;
            const qint64 count = it.fragment().length();
            const qint64 before = it.fragment().position() - block.position();
            pictures += int(count);
            pictureWork += count * before + count * (count - 1) / 2;
        }
        if (pictures > MaxPictures || pictureWork > MaxPictureWork)
            return true;
    }
    // Lengths far beyond a page stop Qt's layout for good.
    if (!HeadTextLengths(document, room).withinPage())
        return true;
    // A text Qt would write back larger than its parser reads is beyond the
    // bound already: an edit would save what no report reads.
    return WrittenHtml::sizeOf(document, MaxHtmlSize) > MaxHtmlSize
           || layoutLines(document, room.width()) > MaxLayoutLines;
}

QString bounded(const QString &html, QSizeF room, bool *asWords)
{
    if (asWords)
        *asWords = true;
    // Qt's parser builds whatever structure a tag spells, however it is
    // written: what it would build is counted before it reads the text, and
    // the document it built is looked at before anything lays it out.
    if (tooLargeToRead(html))
        return plainHead(wordsOf(html));
    StructureOnlyDocument document;
    document.setHtml(html);
    // Marks beyond what a cluster holds go first: a letter with 50,000 of
    // them is one letter, not a word too long.
    const bool marksDropped = TextMarks::bound(document);
    if (holdsTooMuch(document, room))
        return plainHead(document.toPlainText());
    if (asWords)
        *asWords = false;
    return marksDropped ? document.toHtml() : html;
}

QString boundedPlain(const QString &text)
{
    const bool within = text.size() <= MaxTextChars && LineBreaks::linesOf(text) <= MaxTextLines
                        && longestWord(text) <= MaxWordChars;
    return within ? TextMarks::bounded(text) : kept(text);
}

// Every tag is taken out (a comment, and what a head, style or script
// element holds, with it), a tag that ends a line leaves a line break, and
// what is left, free of any element, is read by Qt for its character
// references alone, which costs the same for every spelling. Words beyond
// what a head keeps are not read.
QString wordsOf(QStringView html)
{
    // Character references spell a character in at most ten.
    const int enough = 10 * KeptTextChars;
    QString words;
    int breaks = 0;
    QString skipTo; // the end tag whose element's content is no words
    int i = 0;
    while (i < html.size() && words.size() < enough && breaks <= MaxTextLines) {
        const int open = html.indexOf(QLatin1Char('<'), i);
        if (skipTo.isEmpty())
            words += html.mid(i, qMin(qsizetype((open < 0 ? html.size() : open) - i), qsizetype(enough)));
        if (open < 0)
            break;
        if (html.mid(open, 4) == QLatin1String("<!--")) {
            const int end = html.indexOf(QLatin1String("-->"), open + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        const int close = html.indexOf(QLatin1Char('>'), open);
        const int end = close < 0 ? html.size() : close + 1;
        int n = open + 1;
        while (n < end && (html.at(n).isSpace() || html.at(n) == QLatin1Char('/')))
            ++n;
        int nameEnd = n;
        while (nameEnd < end && html.at(nameEnd).isLetterOrNumber())
            ++nameEnd;
        const QString name = html.mid(n, nameEnd - n).toString().toLower();
        const bool isEnd = html.mid(open + 1, n - open - 1).contains(QLatin1Char('/'));
        if (!skipTo.isEmpty()) {
            if (isEnd && name == skipTo)
                skipTo.clear();
        } else if (!isEnd
                   && (name == QLatin1String("head") || name == QLatin1String("style")
                       || name == QLatin1String("script") || name == QLatin1String("title"))) {
            skipTo = name;
        } else if (endsALine(name)) {
            words += QLatin1String("<br>");
            ++breaks;
        }
        i = end;
    }
    QString plain = QTextDocumentFragment::fromHtml(words).toPlainText();
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return plain;
}

qint64 blockLines(const QTextDocument &document, const QTextBlock &block, qreal room)
{
    const QString text = block.text();
    const qreal width = blockWidth(document, block, room);
    const qreal em = largestEm(block, document.defaultFont());
    const qint64 perLine = width <= em ? 1 : qint64(width / em);
    return 1 + text.count(QChar::LineSeparator) + text.size() / qMax<qint64>(1, perLine);
}

} // namespace HeadTextBound
