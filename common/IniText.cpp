#include "common/IniText.h"

#include <QDataStream>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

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
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QString::fromLatin1(v.toByteArray()) +
               QLatin1Char(')');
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
        return QLatin1String("@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')');
    }
    }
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
        if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = s.at(1) == QLatin1Char('D');
            QByteArray bytes = s.mid(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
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

// One logical line: physical lines joined while one ends in a backslash.
// As in Qt's reader, a ";" outside quotes starts a comment that runs to the
// end of its physical line; *content is the size of the line before it.
QByteArray takeLine(const QByteArray &bytes, int &pos, int *content = nullptr)
{
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    const auto skipLineEnd = [&](int &at) {
        const char c = bytes.at(at++);
        if (at < bytes.size() && isLineEnd(bytes.at(at)) && bytes.at(at) != c)
            ++at;
    };
    const int start = pos;
    int commentAt = -1;
    bool quoted = false;
    while (pos < bytes.size() && !isLineEnd(bytes.at(pos))) {
        const char c = bytes.at(pos);
        if (commentAt >= 0) {
            ++pos;
        } else if (c == '\\' && pos + 1 < bytes.size()) {
            // An escaped character, or a line continued.
            ++pos;
            if (isLineEnd(bytes.at(pos)))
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
    const QByteArray line = bytes.mid(start, pos - start);
    if (content)
        *content = commentAt < 0 ? line.size() : commentAt - start;
    if (pos < bytes.size())
        skipLineEnd(pos);
    return line;
}

// The text after "=" that a value is read from, comment left out.
QByteArray valueBytes(const QByteArray &line)
{
    int pos = 0;
    int content = 0;
    takeLine(line, pos, &content);
    const int equals = line.indexOf('=');
    return line.mid(equals + 1, content - equals - 1);
}

QByteArray withoutTrailingBlankLines(QByteArray bytes)
{
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    while (true) {
        const int cut = bytes.lastIndexOf('\n');
        if (cut < 0 || !bytes.mid(cut + 1).trimmed().isEmpty())
            break;
        bytes.truncate(cut);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
    }
    return bytes;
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
    bool ok = true;
    QString section;
    QByteArray sectionText;
    QSet<QString> seen;
    auto closeSection = [&]() {
        if (seen.contains(section))
            changedSections.insert(section); // a group given twice is written as one
        seen.insert(section);
        sectionBytes.insert(section, withoutTrailingBlankLines(sectionText));
        sectionText.clear();
    };
    int pos = 0;
    bool started = false;
    while (pos < bytes.size()) {
        const int lineStart = pos;
        int contentSize = 0;
        const QByteArray line = takeLine(bytes, pos, &contentSize);
        const QByteArray trimmed = line.left(contentSize).trimmed();
        if (trimmed.startsWith('[')) {
            const int close = trimmed.indexOf(']');
            if (close < 0) {
                ok = false;
                changedSections.insert(section);
                continue;
            }
            if (started || !sectionText.trimmed().isEmpty())
                closeSection();
            started = true;
            section = readSection(trimmed.mid(1, close - 1));
        }
        // The group's lines as they stand, line ends included.
        sectionText += bytes.mid(lineStart, pos - lineStart);
        if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith('['))
            continue;
        const int equals = line.left(contentSize).indexOf('=');
        const QString name = equals < 0 ? QString() : unescapedKey(line.left(equals).trimmed());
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
        entries.insert(key, {ValueReader(valueBytes(line), true).read(), line});
    }
    if (started || !sectionText.trimmed().isEmpty())
        closeSection();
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
        return ValueReader(valueBytes(e.raw), false).read().toString();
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
