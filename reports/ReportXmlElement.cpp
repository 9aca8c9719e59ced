#include "reports/ReportXmlElement.h"

#include <QTextCodec>

namespace {

// Sets length on failure too, so the caller can step over what it drops. U+1F600 is stored as D83D
// DE00 and gives length 2; a lone D83D gives false and length 1.
bool isLegalXmlChar(const QString &text, int i, int *length)
{
    const QChar c = text.at(i);
    *length = 1;
    if (c.isHighSurrogate()) {
        if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            *length = 2;
            return true;
        }
        return false;
    }
    if (c.isLowSurrogate())
        return false;
    const ushort u = c.unicode();
    if (u < 0x20)
        return u == 0x9 || u == 0xA || u == 0xD;
    return u != 0xFFFE && u != 0xFFFF;
}

// As Qt's DOM writer escapes: "<" and "&" as entities, a carriage return as
// a character reference, ">" only where it would end "]]>"; in attribute
// values also the double quote, line feed and tab.
QString escapeText(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '>':
            if (i >= 2 && text.at(i - 1) == QLatin1Char(']') && text.at(i - 2) == QLatin1Char(']'))
                out += QLatin1String("&gt;");
            else
                out += c;
            break;
        // Parsers read a raw carriage return as a line feed, so it needs a reference in element
        // text as well.
        case '\r':
            out += QLatin1String("&#xd;");
            break;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        // Parsers turn a raw line feed or tab in an attribute value into a blank; in element text
        // both survive unescaped.
        case '\n':
            out += attribute ? QLatin1String("&#xa;") : QLatin1String("\n");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#x9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString xmlLegalText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        int length = 1;
        if (isLegalXmlChar(text, i, &length))
            out += text.midRef(i, length);
        i += length;
    }
    return out;
}

ReportXmlElement &ReportXmlElement::appendChild(const QString &name)
{
    // Each child has its own allocation, so the returned reference stays valid when siblings are
    // added later.
    m_children.push_back(std::make_unique<ReportXmlElement>(name));
    return *m_children.back();
}

void ReportXmlElement::setAttribute(const QString &name, const QString &value)
{
    // Setting a name again replaces the value in place, which keeps the attribute's first position
    // and avoids a duplicate name, which XML forbids.
    for (auto &attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

void ReportXmlElement::setText(const QString &text)
{
    m_hasText = true;
    m_text = text;
}

void ReportXmlElement::write(QString &out, int level) const
{
    const QString indent(level * 4, QLatin1Char(' '));
    out += indent + QLatin1Char('<') + m_name;
    for (const auto &attribute : m_attributes)
        out += QLatin1Char(' ') + attribute.first + QLatin1String("=\"")
               + escapeText(xmlLegalText(attribute.second), true) + QLatin1Char('"');
    // Text takes precedence: children of an element with text are not written. Cleaning must come
    // before escaping, since dropping a control character between two brackets can create a "]]>"
    // that needs escaping.
    if (m_hasText) {
        out += QLatin1Char('>') + escapeText(xmlLegalText(m_text), false) + QLatin1String("</")
               + m_name + QLatin1String(">\n");
        return;
    }
    if (m_children.empty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1String(">\n");
    for (const auto &child : m_children)
        child->write(out, level + 1);
    out += indent + QLatin1String("</") + m_name + QLatin1String(">\n");
}

QByteArray ReportXmlElement::toDocument(const char *codecName) const
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    // An unknown codec name falls back to UTF-8. The declaration takes its name from the codec in
    // use, so it matches the bytes even then.
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n")
                      .arg(QString::fromLatin1(codec->name()));
    write(out, 0);
    return codec->fromUnicode(out);
}
