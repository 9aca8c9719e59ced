/*
 * Turns field values into text that can stand in an HL7 message and back again, and makes the time
 * stamps and identifiers such messages carry. hl7Escape and hl7Unescape share one table of
 * separators, so both directions agree on the codes. hl7DecodeReply works on the raw bytes
 * instead: it must read the character set from the MSH segment before it can turn the reply into
 * text. Nothing here keeps state between calls.
 */
#include "transfer/Hl7Text.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QTextCodec>

namespace {

struct EscapedChar {
    QChar plain;
    QChar code;
};

// The separators of MSH-1 and MSH-2 and the escape character itself.
const EscapedChar EscapedChars[] = {
    {QLatin1Char('|'), QLatin1Char('F')},  {QLatin1Char('^'), QLatin1Char('S')},
    {QLatin1Char('&'), QLatin1Char('T')},  {QLatin1Char('~'), QLatin1Char('R')},
    {QLatin1Char('\\'), QLatin1Char('E')},
};

// Character sets of MSH-18 that replies may name, and the codec for each.
struct CharsetName {
    const char *hl7Name;
    const char *codecName;
};

// Keys must stay in capitals, because hl7DecodeReply upper-cases the name it looks up. ASCII maps
// to UTF-8, which decodes plain ASCII bytes unchanged.
const CharsetName CharsetNames[] = {
    {"UNICODE UTF-8", "UTF-8"}, {"UNICODE", "UTF-8"},          {"ASCII", "UTF-8"},
    {"8859/1", "ISO-8859-1"},   {"GB 18030-2000", "GB18030"}, {"BIG-5", "Big5"},
};

QString hexByte(uchar byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString unescapeSequence(const QString &sequence)
{
    if (sequence.size() == 1) {
        for (const EscapedChar &c : EscapedChars)
            if (c.code == sequence.at(0))
                return QString(c.plain);
    }
    if (sequence == QLatin1String(".br"))
        return QStringLiteral("\r");
    // The hex digits are decoded together as UTF-8, so a character of several bytes survives:
    // "XC3A9" gives the bytes C3 A9 and then one "é".
    if (sequence.startsWith(QLatin1Char('X'))) {
        const QByteArray bytes = QByteArray::fromHex(sequence.mid(1).toLatin1());
        return QString::fromUtf8(bytes);
    }
    return QString(); // highlighting and unknown sequences carry no text
}

QByteArray mshField18(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\r');
    const QByteArray msh = end < 0 ? bytes : bytes.left(end);
    if (!msh.startsWith("MSH"))
        return QByteArray();
    const QList<QByteArray> fields = msh.split('|');
    // Index n of the split is MSH-(n+1): "MSH" itself takes index 0. The
    // first repetition names the character set of the whole message.
    if (fields.size() <= 17)
        return QByteArray();
    return fields.at(17).split('~').first().trimmed();
}

} // namespace

// Works in a single pass, so the backslashes it writes are not escaped again: "a|b" becomes
// "a\F\b", and a tab becomes "\X09\".
QString hl7Escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        const EscapedChar *hit = nullptr;
        for (const EscapedChar &c : EscapedChars)
            if (c.plain == ch)
                hit = &c;
        if (hit)
            out += QLatin1Char('\\') + hit->code + QLatin1Char('\\');
        else if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            out += QLatin1String("\\X") + hexByte(uchar(ch.unicode())) + QLatin1Char('\\');
        else
            out += ch;
    }
    return out;
}

QString hl7Unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    int pos = 0;
    while (pos < value.size()) {
        const int start = value.indexOf(QLatin1Char('\\'), pos);
        const int end = start < 0 ? -1 : value.indexOf(QLatin1Char('\\'), start + 1);
        // A backslash without a partner starts no escape, so the rest is kept as it stands;
        // "5\S\3" becomes "5^3", but "5\S" stays "5\S".
        if (end < 0) {
            out += value.midRef(pos);
            break;
        }
        out += value.midRef(pos, start - pos);
        out += unescapeSequence(value.mid(start + 1, end - start - 1));
        pos = end + 1;
    }
    return out;
}

QString hl7TimeText(const QString &storedTime)
{
    const QDateTime time = QDateTime::fromString(storedTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    return time.isValid() ? time.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
}

QString hl7Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString hl7NewId()
{
    QRandomGenerator *random = QRandomGenerator::system();
    const quint64 high = random->generate64();
    // Keeping 16 bits gives exactly four digits, which with the sixteen of the high part makes 20.
    const quint32 low = random->generate() & 0xFFFF;
    return QStringLiteral("%1%2")
        .arg(high, 16, 16, QLatin1Char('0'))
        .arg(low, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString hl7DecodeReply(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    const QByteArray charset = mshField18(text).toUpper();
    QTextCodec *codec = nullptr;
    for (const CharsetName &name : CharsetNames)
        if (charset == name.hl7Name)
            codec = QTextCodec::codecForName(name.codecName);
    // An absent or unlisted name, or a codec Qt does not have, ends up here as UTF-8.
    if (!codec)
        return QString::fromUtf8(text);
    return codec->toUnicode(text);
}
