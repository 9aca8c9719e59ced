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
        return items;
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

QString readSection(const QByteArray &content)
{
    const QByteArray name = content.trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1));
    return unescapedKey(name);
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One logical line of bytes, as positions into them: physical lines joined
// while one ends in a backslash. As in Qt's reader, a ";" outside quotes
// starts a comment that runs to the end of its physical line. Positions
// rather than copies, so that a value of megabytes is copied once.
struct Line {
    int start = 0;
    int end = 0;     // before the line end
    int content = 0; // before the comment, or end
    int next = 0;    // after the line end
};

Line takeLine(const QByteArray &bytes, int pos)
{
    const char *data = bytes.constData();
    const int size = bytes.size();
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    const auto skipLineEnd = [&](int &at) {
        const char c = data[at++];
        if (at < size && isLineEnd(data[at]) && data[at] != c)
            ++at;
    };
    Line line;
    line.start = pos;
    int commentAt = -1;
    bool quoted = false;
    while (pos < size && !isLineEnd(data[pos])) {
        const char c = data[pos];
        if (commentAt >= 0) {
            // The rest of the line is the comment.
            while (pos < size && !isLineEnd(data[pos]))
                ++pos;
        } else if (c == '\\' && pos + 1 < size) {
            // An escaped character, or a line continued.
            ++pos;
            if (isLineEnd(data[pos]))
                skipLineEnd(pos);
            else
                ++pos;
        } else {
            if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted)
                commentAt = pos;
            ++pos;
        }
    }
    line.end = pos;
    line.content = commentAt < 0 ? pos : commentAt;
    if (pos < size)
        skipLineEnd(pos);
    line.next = pos;
    return line;
}

// [from, to) without blanks at either end, as QByteArray::trimmed counts them.
void trim(const char *data, int &from, int &to)
{
    while (from < to && isSpace(data[from]))
        ++from;
    while (to > from && isSpace(data[to - 1]))
        --to;
}

// The first c in [from, to), or -1.
int find(const char *data, int from, int to, char c)
{
    const void *at = from < to ? std::memchr(data + from, c, size_t(to - from)) : nullptr;
    return at ? int(static_cast<const char *>(at) - data) : -1;
}

bool hasText(const char *data, int from, int to)
{
    trim(data, from, to);
    return from < to;
}

// The value after the "=" at equals, up to the line's comment, read without
// a copy.
QVariant readValue(const QByteArray &bytes, const Line &line, int equals, bool splitLists)
{
    const QByteArray value = QByteArray::fromRawData(bytes.constData() + equals + 1,
                                                     line.content - equals - 1);
    return ValueReader(value, splitLists).read();
}

// The end of [from, to) without its trailing blank lines and line ends.
int withoutTrailingBlankLines(const char *data, int from, int to)
{
    while (to > from && (data[to - 1] == '\n' || data[to - 1] == '\r'))
        --to;
    while (true) {
        int cut = to - 1;
        while (cut >= from && data[cut] != '\n')
            --cut;
        if (cut < from || hasText(data, cut + 1, to))
            break;
        to = cut;
        if (to > from && data[to - 1] == '\r')
            --to;
    }
    return to;
}

} // namespace

QString IniText::sectionOf(const QString &key)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

bool IniText::parse(const QByteArray &bytes)
{
    entries.clear();
    sectionBytes.clear();
    changedSections.clear();
    const char *data = bytes.constData();
    bool ok = true;
    QString section;
    // The group's lines as they stand, line ends included: they run from
    // sectionStart to the line read.
    int sectionStart = 0;
    bool sectionHasText = false;
    QSet<QString> seen;
    QVector<QPair<int, int>> leftOut; // malformed lines in the text, start and end
    auto closeSection = [&](int sectionEnd) {
        if (seen.contains(section))
            changedSections.insert(section); // a group given twice is written as one
        seen.insert(section);
        QByteArray text;
        if (leftOut.isEmpty()) {
            text = bytes.mid(sectionStart,
                             withoutTrailingBlankLines(data, sectionStart, sectionEnd) -
                                 sectionStart);
        } else {
            int from = sectionStart;
            for (const auto &span : qAsConst(leftOut)) {
                text += bytes.mid(from, span.first - from);
                from = span.second;
            }
            text += bytes.mid(from, sectionEnd - from);
            text.truncate(withoutTrailingBlankLines(text.constData(), 0, text.size()));
        }
        sectionBytes.insert(section, text);
        sectionStart = sectionEnd;
        sectionHasText = false;
        leftOut.clear();
    };
    int pos = 0;
    bool started = false;
    while (pos < bytes.size()) {
        const Line line = takeLine(bytes, pos);
        pos = line.next;
        int from = line.start;
        int to = line.content;
        trim(data, from, to);
        if (from < to && data[from] == '[') {
            const int close = find(data, from, to, ']');
            if (close < 0) {
                // The line stays out of the group's text; the group is written anew.
                ok = false;
                changedSections.insert(section);
                leftOut.append({line.start, line.next});
                continue;
            }
            if (started || sectionHasText)
                closeSection(line.start);
            started = true;
            section = readSection(QByteArray(data + from + 1, close - from - 1));
        }
        sectionHasText = sectionHasText || hasText(data, line.start, line.next);
        if (from == to || data[from] == '#' || data[from] == '[')
            continue;
        const int equals = find(data, line.start, line.content, '=');
        int nameFrom = line.start;
        int nameTo = equals;
        if (equals >= 0)
            trim(data, nameFrom, nameTo);
        const QString name = equals < 0 ? QString()
                                        : unescapedKey(QByteArray::fromRawData(data + nameFrom,
                                                                               nameTo - nameFrom));
        if (name.isEmpty()) {
            // A group with lines no reader understands is written anew.
            ok = false;
            changedSections.insert(section);
            continue;
        }
        if (!started)
            changedSections.insert(section); // keys before any group get "[General]"

        const QString key = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        if (entries.contains(key))
            changedSections.insert(section); // the later line counts
        if (sectionOf(key) != section) {
            // "[A\\b]" or "a\\b=" outside a group: written under the first
            // part of the key, as Qt writes it.
            changedSections.insert(section);
            changedSections.insert(sectionOf(key));
        }
        entries.insert(key, {readValue(bytes, line, equals, true),
                             bytes.mid(line.start, line.end - line.start)});
    }
    if (started || sectionHasText)
        closeSection(bytes.size());
    return ok;
}

QByteArray IniText::serialise() const
{
    QMap<QString, QStringList> bySection;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        bySection[sectionOf(it.key())].append(it.key());
    QByteArray out;
    for (auto it = bySection.constBegin(); it != bySection.constEnd(); ++it) {
        const QString &section = it.key();
        if (!out.isEmpty())
            out += '\n';
        if (!changedSections.contains(section) && sectionBytes.contains(section)) {
            out += sectionBytes.value(section) + '\n';
            continue;
        }
        if (section.isEmpty())
            out += "[General]\n";
        else if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
            out += "[%General]\n";
        else
            out += '[' + escapedKey(section) + "]\n";
        const int prefix = section.isEmpty() ? 0 : section.size() + 1;
        for (const QString &key : it.value()) {
            const Entry &e = entries[key];
            out += e.raw.isEmpty() ? escapedKey(key.mid(prefix)) + '=' + escapedValue(e.value)
                                   : e.raw;
            out += '\n';
        }
    }
    return out;
}

QString IniText::text(const QString &key) const
{
    const Entry e = entries.value(key);
    if (!e.raw.isEmpty()) {
        const Line line = takeLine(e.raw, 0);
        return readValue(e.raw, line, e.raw.indexOf('='), false).toString();
    }
    if (e.value.userType() == QMetaType::QStringList)
        return e.value.toStringList().join(QLatin1Char(','));
    return e.value.toString();
}

void IniText::touch(const QString &key)
{
    changedSections.insert(sectionOf(key));
}

void IniText::setValue(const QString &key, const QVariant &value)
{
    auto it = entries.find(key);
    if (it != entries.end() && escapedValue(it->value) == escapedValue(value) &&
        it->value.userType() == value.userType())
        return;
    if (it != entries.end() && escapedValue(it->value) == escapedValue(value) &&
        !it->raw.isEmpty()) {
        // Same text, other type (a number set over its stored text): the
        // line stays, the value reads as it was set.
        it->value = value;
        return;
    }
    entries.insert(key, {value, QByteArray()});
    touch(key);
}

void IniText::remove(const QString &key)
{
    const QString below = key + QLatin1Char('/');
    for (auto it = entries.begin(); it != entries.end();) {
        if (key.isEmpty() || it.key() == key || it.key().startsWith(below)) {
            touch(it.key());
            it = entries.erase(it);
        } else {
            ++it;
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
