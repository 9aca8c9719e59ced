#include "common/IniText.h"

#include <QDataStream>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const char kHex[] = "0123456789ABCDEF";
const char kByteOrderMark[] = "\xef\xbb\xbf";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The characters a value escapes with a letter after the backslash.
char letterEscape(ushort ch)
{
    switch (ch) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
    }
}

char letterUnescape(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': case '?': case '\'': case '\\': return c;
    default: return 0;
    }
}

QByteArray escapedString(const QString &text)
{
    // Byte arrays and streamed variants hold Latin-1 bytes: those stay escaped.
    const bool rawUnicode = !text.startsWith(QLatin1String("@ByteArray(")) &&
                            !text.startsWith(QLatin1String("@Variant("));
    QByteArray out;
    bool needsQuotes = false;
    bool hexPending = false; // a hex digit right after "\x.." must be escaped too
    for (int i = 0; i < text.size(); ++i) {
        const ushort ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (hexPending && ch < 0x80 && isHexDigit(char(ch))) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        hexPending = false;
        if (ch == 0) {
            out += "\\0";
            hexPending = true;
        } else if (const char letter = letterEscape(ch)) {
            out += '\\';
            out += letter;
        } else if (ch <= 0x1F || (ch >= 0x7F && !rawUnicode)) {
            out += "\\x" + QByteArray::number(ch, 16);
            hexPending = true;
        } else if (ch < 0x80) {
            out += char(ch);
        } else if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                   text.at(i + 1).isLowSurrogate()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else {
            out += QString(text.at(i)).toUtf8();
        }
    }
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        return '"' + out + '"';
    return out;
}

QString variantToString(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        // Sized: a byte array's own conversion would stop at its first NUL.
        const QByteArray bytes = v.toByteArray();
        return QLatin1String("@ByteArray(") + QString::fromLatin1(bytes.constData(), bytes.size()) +
               QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double: {
        const QString s = v.toString();
        return s.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + s : s;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(
            r.height());
    }
    case QMetaType::QSize:
        return QStringLiteral("@Size(%1 %2)").arg(v.toSize().width()).arg(v.toSize().height());
    case QMetaType::QPoint:
        return QStringLiteral("@Point(%1 %2)").arg(v.toPoint().x()).arg(v.toPoint().y());
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << v;
        return QLatin1String("@Variant(") + QString::fromLatin1(bytes.constData(), bytes.size()) +
               QLatin1Char(')');
    }
    }
}

// The types the writer streams as "@Variant(...)": numbers of the widths the
// plain forms do not cover. Qt 4's streams, which the writer uses, number
// the later core types 97 higher.
bool isStreamedNumber(quint32 streamedType)
{
    static const int numbers[] = {QMetaType::Long,   QMetaType::Short, QMetaType::Char,
                                  QMetaType::ULong,  QMetaType::UShort, QMetaType::UChar,
                                  QMetaType::Float,  QMetaType::SChar};
    const quint32 firstQt4ExtraType = 128;
    const quint32 type = streamedType >= firstQt4ExtraType ? streamedType - 97 : streamedType;
    return std::find(std::begin(numbers), std::end(numbers), int(type)) != std::end(numbers);
}

// A value in Qt's streamed form, decoded only when it holds a type the
// writer streams. Any other (a list whose count takes all memory, a picture,
// a type the station never wrote) is a damaged value: its text is kept as
// it stands, never decoded.
QVariant streamedValue(const QString &s)
{
    QByteArray bytes = s.mid(9, s.size() - 10).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok || !isStreamedNumber(type))
        return s;
    stream.device()->seek(0);
    QVariant result;
    stream >> result;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return s;
    return result;
}

QStringList splitArguments(const QString &s, int open)
{
    return s.mid(open + 1, s.size() - open - 2).split(QLatin1Char(' '));
}

QVariant stringToVariant(const QString &s)
{
    if (!s.startsWith(QLatin1Char('@')))
        return s;
    if (s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return s.mid(11, s.size() - 12).toLatin1();
        if (s.startsWith(QLatin1String("@String(")))
            return s.mid(8, s.size() - 9);
        if (s.startsWith(QLatin1String("@Variant(")))
            return streamedValue(s);
        const QStringList args = splitArguments(s, s.indexOf(QLatin1Char('(')));
        if (s.startsWith(QLatin1String("@Rect(")) && args.size() == 4)
            return QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt());
        if (s.startsWith(QLatin1String("@Size(")) && args.size() == 2)
            return QSize(args[0].toInt(), args[1].toInt());
        if (s.startsWith(QLatin1String("@Point(")) && args.size() == 2)
            return QPoint(args[0].toInt(), args[1].toInt());
        if (s == QLatin1String("@Invalid()"))
            return QVariant();
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.mid(1);
    return s;
}

QString unescapedKey(const QByteArray &key)
{
    QString out;
    for (int i = 0; i < key.size(); ++i) {
        const char c = key.at(i);
        if (c == '\\') {
            out += QLatin1Char('/');
            continue;
        }
        if (c == '%') {
            const bool wide = i + 1 < key.size() && key.at(i + 1) == 'U';
            const int first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            bool ok = first + digits <= key.size();
            // Read as Qt reads the digits: a sign or a blank before them
            // counts, and the number is taken modulo 2^16 ("%-7" is U+FFF9).
            const int code = ok ? key.mid(first, digits).toInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(ushort(code));
                i = first + digits - 1;
                continue;
            }
        }
        out += QLatin1Char(c);
    }
    return out;
}

// A list's items as Qt reads them: "@@" stands for "@"; an item in another
// "@" form makes every item a value of its own.
QVariant listValue(const QStringList &items)
{
    QStringList texts = items;
    for (QString &item : texts) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (!item.startsWith(QLatin1String("@@"))) {
            QVariantList values;
            for (const QString &each : items)
                values.append(stringToVariant(each));
            return values;
        }
        item.remove(0, 1);
    }
    return texts;
}

// A value's text after "=": quotes, escapes and (when lists are wanted)
// commas that separate list items. Unquoted blanks at either end are
// dropped; escaped ones stay.
class ValueReader {
public:
    ValueReader(const QByteArray &bytes, bool splitLists) : b(bytes), lists(splitLists) {}

    QVariant read()
    {
        skipBlanks();
        while (i < b.size()) {
            const char c = b.at(i);
            if (c == '\\')
                escape();
            else if (c == '"')
                quote();
            else if (c == ',' && lists && !quoted)
                nextItem();
            else
                plain();
        }
        finishItem();
        if (!isList)
            return stringToVariant(items.value(0));
        return listValue(items);
    }

private:
    void skipBlanks()
    {
        while (i < b.size() && isBlank(b.at(i)))
            ++i;
        kept = current.size();
    }

    void plain()
    {
        int j = i + 1;
        while (j < b.size() && b.at(j) != '\\' && b.at(j) != '"' &&
               !(lists && b.at(j) == ','))
            ++j;
        current += QString::fromUtf8(b.constData() + i, j - i);
        i = j;
    }

    void escape()
    {
        ++i;
        if (i >= b.size())
            return;
        const char c = b.at(i++);
        if (const char plainChar = letterUnescape(c)) {
            current += QLatin1Char(plainChar);
        } else if (c == 'x' || (c >= '0' && c <= '7')) {
            const bool hex = c == 'x';
            uint code = hex ? 0 : uint(c - '0');
            bool any = !hex;
            while (i < b.size() && (hex ? isHexDigit(b.at(i)) : (b.at(i) >= '0' && b.at(i) <= '7'))) {
                code = hex ? code * 16 + uint(hexValue(b.at(i))) : code * 8 + uint(b.at(i) - '0');
                any = true;
                ++i;
            }
            if (any)
                current += QChar(ushort(code));
        } else if (c == '\n' || c == '\r') {
            // A line continued after a backslash.
            if (i < b.size() && (b.at(i) == '\n' || b.at(i) == '\r') && b.at(i) != c)
                ++i;
        }
        kept = current.size();
    }

    void quote()
    {
        ++i;
        wasQuoted = true;
        quoted = !quoted;
        kept = current.size();
        if (!quoted)
            skipBlanks();
    }

    void nextItem()
    {
        ++i;
        finishItem();
        isList = true;
        current.clear();
        wasQuoted = false;
        skipBlanks();
    }

    void finishItem()
    {
        if (!wasQuoted) {
            int n = current.size();
            while (n > kept && (current.at(n - 1) == QLatin1Char(' ') ||
                                current.at(n - 1) == QLatin1Char('\t')))
                --n;
            current.truncate(n);
        }
        items.append(current);
    }

    const QByteArray &b;
    const bool lists;
    int i = 0;
    int kept = 0; // characters of current that trailing-blank removal keeps
    bool quoted = false;
    bool wasQuoted = false;
    bool isList = false;
    QString current;
    QStringList items;
};

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The blanks Qt's reader skips before a line.
bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || isLineEnd(c);
}

// One logical line as Qt's reader takes it: blanks and comment lines before
// it skipped; it ends at a line end or a ";" outside quotes, and a
// backslash carries the character after it (a line end too) into it.
struct LogicalLine {
    int start = 0;
    int length = 0;
    int equals = -1; // the first "=" outside quotes
};

bool readLogicalLine(const QByteArray &data, int &dataPos, LogicalLine &line)
{
    const int dataLen = data.size();
    const char *d = data.constData();
    bool inQuotes = false;
    line.equals = -1;
    int lineStart = dataPos;
    while (lineStart < dataLen && isLineSpace(d[lineStart]))
        ++lineStart;
    int i = lineStart;
    while (i < dataLen) {
        const char ch = d[i++];
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (isLineEnd(ch)) {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < dataLen) {
                const char escaped = d[i++];
                if (i < dataLen && ((escaped == '\n' && d[i] == '\r') ||
                                    (escaped == '\r' && d[i] == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == lineStart + 1) {
                while (i < dataLen && !isLineEnd(d[i]))
                    ++i;
                while (i < dataLen && isLineSpace(d[i]))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    dataPos = i;
    line.start = lineStart;
    line.length = i - lineStart;
    return line.length > 0;
}

// The group a "[...]" line opens, named as Qt's reader names it: "" for
// General, otherwise the unescaped name and "/". A line without "]" still
// opens a group (the rest of the line) but is a format error.
QString groupOpened(const QByteArray &line, bool *closed)
{
    const int close = line.indexOf(']');
    *closed = close >= 0;
    const QByteArray name = (close >= 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    return unescapedKey(name) + QLatin1Char('/');
}

// Where the physical line holding position at begins, and where the next
// one begins (after its line end; at the end of bytes when it has none).
int lineBegin(const QByteArray &bytes, int at)
{
    while (at > 0 && !isLineEnd(bytes.at(at - 1)))
        --at;
    return at;
}

int nextLineBegin(const QByteArray &bytes, int at)
{
    while (at < bytes.size() && !isLineEnd(bytes.at(at)))
        ++at;
    if (at < bytes.size()) {
        const char end = bytes.at(at++);
        if (at < bytes.size() && isLineEnd(bytes.at(at)) && bytes.at(at) != end)
            ++at;
    }
    return at;
}

bool isBlankRun(const QByteArray &bytes, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (!isBlank(bytes.at(i)))
            return false;
    }
    return true;
}

// Whether the character at `at` is escaped: an odd run of backslashes
// stands before it.
bool isEscaped(const QByteArray &bytes, int at)
{
    int backslashes = 0;
    for (int i = at - 1; i >= 0 && bytes.at(i) == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1;
}

// What ends the last line of text, so that a line written after it stands
// on its own: nothing when it ends in a line end of its own, else a line
// end, two where a backslash would carry one (or one after it) into the
// line.
QByteArray lineEndAfter(const QByteArray &text)
{
    if (text.isEmpty())
        return QByteArray();
    int last = text.size() - 1;
    if (!isLineEnd(text.at(last)))
        return isEscaped(text, text.size()) ? "\n\n" : "\n";
    if (last > 0 && isLineEnd(text.at(last - 1)) && text.at(last - 1) != text.at(last))
        --last; // a pair of line ends is one
    if (!isEscaped(text, last))
        return "";
    // A carriage return carried alone would take a line feed with it.
    return last == text.size() - 1 && text.at(last) == '\r' ? "\n\n" : "\n";
}

// A logical line with a quote left open runs to the end of the file: what
// comes after it would be part of it. A closing quote (after a line end
// when a backslash would take the quote) ends it without changing its value.
QByteArray quoteClosing(const QByteArray &line)
{
    bool inQuotes = false;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == '\\')
            ++i;
        else if (line.at(i) == '"')
            inQuotes = !inQuotes;
    }
    if (!inQuotes)
        return QByteArray();
    return isEscaped(line, line.size()) ? "\n\"" : "\"";
}

} // namespace

QVariant IniText::valueOf(const Piece &piece, bool splitLists)
{
    const QByteArray value = QByteArray::fromRawData(piece.bytes.constData() + piece.equals + 1,
                                                     piece.bytes.size() - piece.equals - 1);
    return ValueReader(value, splitLists).read();
}

bool IniText::parse(const QByteArray &file)
{
    pieces.clear();
    entries.clear();
    // A byte-order mark (Windows editors write one) is kept apart from the
    // lines, so that it stays at the start whatever goes in before the first
    // of them. Qt's reader finds a group line after it, but takes a key on
    // its line with the mark in front of the key's name: so does this one.
    mark = file.startsWith(kByteOrderMark) ? QByteArray(kByteOrderMark) : QByteArray();
    const QByteArray bytes = file.mid(mark.size());
    bool ok = true;
    int taken = 0; // bytes already in a piece
    int dataPos = 0;
    QString group;
    // Qt reads the groups in the order of their names, each group's lines in
    // the order of the file; a later line of a key wins.
    QMap<QString, QVector<int>> keyLines;
    LogicalLine line;
    while (readLogicalLine(bytes, dataPos, line)) {
        if (line.start > taken)
            pieces.append({bytes.mid(taken, line.start - taken), Kind::Other, QString(), -1});
        Piece piece{bytes.mid(line.start, line.length), Kind::Other, QString(), -1};
        if (bytes.at(line.start) == '[') {
            bool closed = true;
            group = groupOpened(piece.bytes, &closed);
            ok = ok && closed;
            piece.kind = Kind::Header;
            piece.name = group;
        } else if (line.equals < 0) {
            ok = false;
            piece.kind = Kind::Unread;
        } else {
            int keyEnd = line.equals;
            while (keyEnd > line.start && isBlank(bytes.at(keyEnd - 1)))
                --keyEnd;
            const bool onMarksLine = !mark.isEmpty() && isBlankRun(bytes, 0, line.start);
            const int keyStart = onMarksLine ? 0 : line.start;
            piece.kind = Kind::Key;
            piece.name = group + unescapedKey((onMarksLine ? mark : QByteArray()) +
                                              bytes.mid(keyStart, keyEnd - keyStart));
            piece.equals = line.equals - line.start;
            keyLines[group].append(pieces.size());
        }
        pieces.append(piece);
        taken = line.start + line.length;
    }
    if (taken < bytes.size())
        pieces.append({bytes.mid(taken), Kind::Other, QString(), -1});
    for (const QVector<int> &lines : qAsConst(keyLines)) {
        for (int at : lines)
            entries.insert(pieces.at(at).name, {valueOf(pieces.at(at), true), at, true});
    }
    return ok;
}

QByteArray IniText::serialise() const
{
    return mark + body();
}

QByteArray IniText::body() const
{
    QByteArray out;
    for (const Piece &piece : pieces)
        out += piece.bytes;
    return out;
}

QString IniText::text(const QString &key) const
{
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return QString();
    if (it->asRead)
        return valueOf(pieces.at(it->piece), false).toString();
    if (it->value.userType() == QMetaType::QStringList)
        return it->value.toStringList().join(QLatin1Char(','));
    return it->value.toString();
}

// Replaces pieces [at, at + removed) with with; bytes between lines are
// kept together in one piece, so that a line's neighbours are one piece
// each. No entry may name a piece replaced.
void IniText::splice(int at, int removed, const QVector<Piece> &with)
{
    int from = at;
    int to = at + removed;
    QVector<Piece> put;
    if (from > 0 && pieces.at(from - 1).kind == Kind::Other)
        put.append(pieces.at(--from));
    for (const Piece &piece : with) {
        if (piece.kind == Kind::Other && piece.bytes.isEmpty())
            continue;
        if (piece.kind == Kind::Other && !put.isEmpty() && put.last().kind == Kind::Other)
            put.last().bytes += piece.bytes;
        else
            put.append(piece);
    }
    if (to < pieces.size() && pieces.at(to).kind == Kind::Other) {
        if (!put.isEmpty() && put.last().kind == Kind::Other)
            put.last().bytes += pieces.at(to).bytes;
        else
            put.append(pieces.at(to));
        ++to;
    }
    const int shift = put.size() - (to - from);
    for (Entry &entry : entries) {
        if (entry.piece >= to)
            entry.piece += shift;
    }
    pieces.erase(pieces.begin() + from, pieces.begin() + to);
    for (int i = 0; i < put.size(); ++i)
        pieces.insert(from + i, put.at(i));
    for (int i = 0; i < put.size(); ++i) {
        if (put.at(i).kind == Kind::Key)
            entries[put.at(i).name].piece = from + i;
    }
}

// Whether piece is a key on the byte-order mark's line, the mark part of
// its name as Qt reads it.
bool IniText::takesTheMark(int piece) const
{
    if (mark.isEmpty() || pieces.at(piece).kind != Kind::Key)
        return false;
    return piece == 0 || (piece == 1 && pieces.at(0).kind == Kind::Other &&
                          isBlankRun(pieces.at(0).bytes, 0, pieces.at(0).bytes.size()));
}

// lines go on lines of their own before the physical line of piece; after
// it when it is the mark's key (a line put before it would take the mark).
void IniText::insertBefore(int piece, QVector<Piece> lines)
{
    if (takesTheMark(piece)) {
        insertAfter(piece, lines);
        return;
    }
    lines.append({"\n", Kind::Other, QString(), -1});
    if (piece == 0 || pieces.at(piece - 1).kind != Kind::Other) {
        splice(piece, 0, lines);
        return;
    }
    const QByteArray before = pieces.at(piece - 1).bytes;
    const int begin = lineBegin(before, before.size());
    QVector<Piece> with{{before.left(begin), Kind::Other, QString(), -1}};
    with += lines;
    with.append({before.mid(begin), Kind::Other, QString(), -1});
    splice(piece - 1, 1, with);
}

// The file's last line may be left unfinished: a quote left open, or a
// backslash that carries the line end to come (or a carriage return that
// would take a line feed with it). What follows it would be part of its
// value, and a later change of its line would open it again: it is
// finished within its own piece, its value as it was read.
void IniText::finishLastLine()
{
    if (pieces.isEmpty() || pieces.last().kind == Kind::Other)
        return;
    QByteArray &line = pieces.last().bytes;
    line += quoteClosing(line);
    if (isEscaped(line, line.size()) ||
        (line.endsWith('\r') && isEscaped(line, line.size() - 1)))
        line += '\n';
}

// lines go on lines of their own after the physical line of piece.
void IniText::insertAfter(int piece, QVector<Piece> lines)
{
    const bool hasNext = piece + 1 < pieces.size() && pieces.at(piece + 1).kind == Kind::Other;
    if (!hasNext)
        finishLastLine();
    const QByteArray after = hasNext ? pieces.at(piece + 1).bytes : QByteArray();
    const int next = nextLineBegin(after, 0);
    QByteArray end = after.left(next);
    if (hasNext && (end.isEmpty() || !isLineEnd(end.at(end.size() - 1))))
        end += '\n';
    else if (!hasNext)
        end += lineEndAfter(pieces.at(piece).bytes);
    QVector<Piece> with{{end, Kind::Other, QString(), -1}};
    with += lines;
    with.append({"\n" + after.mid(next), Kind::Other, QString(), -1});
    splice(piece + 1, hasNext ? 1 : 0, with);
}

void IniText::insertKey(const QString &key, const QVariant &value)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    const QString group = slash < 0 ? QString() : key.left(slash);
    const QString opened = slash < 0 ? QString() : group + QLatin1Char('/');
    const QString relative = key.mid(slash + 1);
    const QByteArray keyText = escapedKey(relative) + '=';
    const Piece line{keyText + escapedValue(value), Kind::Key, key, keyText.size() - 1};
    entries.insert(key, {value, -1, false});

    // The group's last block: its last "[...]" line, or for General the
    // lines before the first group when they give keys.
    int firstHeader = pieces.size();
    int block = -2;
    for (int i = pieces.size() - 1; i >= 0; --i) {
        if (pieces.at(i).kind != Kind::Header)
            continue;
        firstHeader = i;
        if (block == -2 && pieces.at(i).name == opened)
            block = i;
    }
    if (block == -2 && opened.isEmpty()) {
        for (int i = 0; i < firstHeader; ++i) {
            if (pieces.at(i).kind == Kind::Key)
                block = -1;
        }
    }
    if (block != -2) {
        int last = block;
        for (int i = block + 1; i < pieces.size() && pieces.at(i).kind != Kind::Header; ++i) {
            if (pieces.at(i).kind != Kind::Key)
                continue;
            if (pieces.at(i).name.mid(opened.size()) > relative) {
                insertBefore(i, {line});
                return;
            }
            last = i;
        }
        if (last >= 0)
            insertAfter(last, {line});
        else
            insertBefore(0, {line});
        return;
    }

    // A new group, where Qt's writer puts it: [General] first, the others
    // by name.
    QByteArray header;
    if (group.isEmpty())
        header = "[General]";
    else if (group.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        header = "[%General]";
    else
        header = '[' + escapedKey(group) + ']';
    const QVector<Piece> lines{{header, Kind::Header, opened, -1},
                               {"\n", Kind::Other, QString(), -1},
                               line};
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).kind == Kind::Header && pieces.at(i).name > opened) {
            insertBefore(i, lines + QVector<Piece>{{"\n", Kind::Other, QString(), -1}});
            return;
        }
    }
    finishLastLine();
    const QByteArray ending = body();
    QByteArray separator = lineEndAfter(ending);
    if (!ending.isEmpty())
        separator += '\n'; // a blank line between groups
    QVector<Piece> with{{separator, Kind::Other, QString(), -1}};
    with += lines;
    with.append({"\n", Kind::Other, QString(), -1});
    splice(pieces.size(), 0, with);
}

void IniText::setValue(const QString &key, const QVariant &value)
{
    auto it = entries.find(key);
    if (it == entries.end()) {
        insertKey(key, value);
        return;
    }
    const QByteArray text = escapedValue(value);
    if (text == escapedValue(it->value)) {
        // Same text (perhaps another type: a number set over its stored
        // text): the line stays, the value reads as it was set.
        it->value = value;
        return;
    }
    // The key as it stands and the blanks after "=" stay.
    Piece &line = pieces[it->piece];
    int kept = line.equals + 1;
    while (kept < line.bytes.size() && isBlank(line.bytes.at(kept)))
        ++kept;
    line.bytes = line.bytes.left(kept) + text;
    it->value = value;
    it->asRead = false;
}

// Takes a key's line out, with the blanks and the line end around it when
// nothing else stands on its physical line.
void IniText::removePiece(int piece)
{
    const bool otherBefore = piece > 0 && pieces.at(piece - 1).kind == Kind::Other;
    const bool otherAfter = piece + 1 < pieces.size() && pieces.at(piece + 1).kind == Kind::Other;
    QByteArray before = otherBefore ? pieces.at(piece - 1).bytes : QByteArray();
    QByteArray after = otherAfter ? pieces.at(piece + 1).bytes : QByteArray();
    const int begin = lineBegin(before, before.size());
    const int next = nextLineBegin(after, 0);
    int lineEnd = next;
    while (lineEnd > 0 && isLineEnd(after.at(lineEnd - 1)))
        --lineEnd;
    if (isBlankRun(before, begin, before.size()) && isBlankRun(after, 0, lineEnd)) {
        before.truncate(begin);
        after.remove(0, next);
    }
    const int from = otherBefore ? piece - 1 : piece;
    const int to = otherAfter ? piece + 2 : piece + 1;
    // The mark's key gone, the next key would take the mark: a line end
    // keeps the mark on a line of its own.
    const QByteArray markLineEnd = takesTheMark(piece) ? "\n" : "";
    splice(from, to - from, {{markLineEnd + before + after, Kind::Other, QString(), -1}});
}

void IniText::remove(const QString &key)
{
    const QString below = key + QLatin1Char('/');
    for (auto it = entries.begin(); it != entries.end();) {
        if (key.isEmpty() || it.key() == key || it.key().startsWith(below))
            it = entries.erase(it);
        else
            ++it;
    }
    // Every line of such a key: an earlier one would be read again. A
    // removal takes the blanks before the line with it, so the pieces left
    // may end before i.
    int i = pieces.size();
    while (--i >= 0) {
        const Piece &piece = pieces.at(i);
        if (piece.kind == Kind::Key &&
            (key.isEmpty() || piece.name == key || piece.name.startsWith(below))) {
            removePiece(i);
            i = qMin(i, int(pieces.size()));
        }
    }
}

QByteArray IniText::escapedValue(const QVariant &value)
{
    const bool list = value.userType() == QMetaType::QStringList ||
                      (value.userType() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list)
        return escapedString(variantToString(value));
    const QVariantList items = value.toList();
    if (items.isEmpty())
        return "@Invalid()";
    QByteArray out;
    for (int i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        out += escapedString(variantToString(items.at(i)));
    }
    return out;
}

QByteArray IniText::escapedKey(const QString &key)
{
    QByteArray out;
    for (const QChar qc : key) {
        const ushort ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                   (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHex[ch / 16];
            out += kHex[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(ch >> shift) & 0xF];
        }
    }
    return out;
}
