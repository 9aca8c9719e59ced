#pragma once

// Head texts made from a stream of bytes, of the kinds that make Qt build
// more: spans and their font sizes and spacing, paragraphs with margins,
// indents and line heights up to far beyond a page, tables with widths and spans, nested lists,
// pictures with sizes, links, style sheets with class, attribute,
// descendant and sibling selectors, many siblings with long class
// attributes, character references, long
// words and every line-break character, literal or referenced, repeated up
// to beyond the size a head text may have. The suite's seeded run and the
// fuzz target read their bytes from a random generator and from libFuzzer.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class HeadTextGenerator {
public:
    HeadTextGenerator(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    // Some 2.5 MB at most: beyond what the parser is given.
    static constexpr int MaxSize = 5 * 512 * 1024;

    QString html()
    {
        QString text;
        QStringList open;
        QStringList pieces;
        while (m_pos < m_size && text.size() < MaxSize) {
            const QString piece = next(open, pieces);
            text += piece;
            pieces << piece;
            if (pieces.size() > 16)
                pieces.removeFirst();
        }
        return text;
    }

private:
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int pick(int n) { return byte() % n; }
    template <size_t N>
    const char *oneOf(const char *const (&choices)[N])
    {
        return choices[pick(int(N))];
    }

    QString number()
    {
        static const char *const numbers[] = {"0", "1", "-1", "7", "20", "72", "400", "401", "1000",
                                              "20480", "100000", "2147483647", "0.01", "1e9", "&#52;&#48;&#49;",
                                              "1485", "1486", "9000000", "-40000"};
        return QLatin1String(oneOf(numbers));
    }

    QString word()
    {
        static const char *const letters[] = {"x", "听", "a\u0301", "\u00a0", "-", "\xf0\x9f\x91\x8d", "&nbsp;", "&amp;", "&#x542c;"};
        const char *letter = oneOf(letters);
        const int kind = pick(4);
        const int length = kind == 0 ? 1 + pick(16) : kind == 1 ? 100 * (1 + pick(40)) : kind == 2 ? 1990 + pick(20) : 1 + pick(200) * 20;
        return QString::fromUtf8(letter).repeated(length);
    }

    QString lineBreak()
    {
        static const char *const breaks[] = {"\n", "\r", "\r\n", "\u2028", "\u2029", "\v", "\f", "\u0085",
                                             "&#10;", "&#13;", "&#x2028;", "&#8233;", "<br>", "<br/>", "< br >"};
        return QString::fromUtf8(oneOf(breaks));
    }

    QString style()
    {
        static const char *const properties[] = {"font-size:%1pt", "font-size:%1px", "letter-spacing:%1px",
                                                 "word-spacing:%1px", "margin-left:%1px", "margin-right:%1px",
                                                 "text-indent:%1px", "line-height:%1%", "white-space:pre",
                                                 "white-space:nowrap", "white-space:pre-wrap", "-qt-block-indent:%1",
                                                 "font-family:%1", "width:%1px", "padding:%1px",
                                                 "margin-top:%1px", "margin-bottom:%1px", "line-height:%1px",
                                                 "-qt-list-indent:%1", "height:%1px"};
        QString declarations;
        for (int i = pick(4); i >= 0; --i)
            declarations += QString::fromLatin1(oneOf(properties)).replace(QLatin1String("%1"), number()) + QLatin1Char(';');
        return QStringLiteral(" style=\"%1\"").arg(declarations);
    }

    QString openTag(QStringList &open)
    {
        static const char *const names[] = {"b", "i", "u", "span", "p", "div", "pre", "h1", "font", "a",
                                            "table", "tr", "td", "th", "tbody", "ul", "ol", "li", "blockquote", "center"};
        const QString name = QLatin1String(oneOf(names));
        QString tag = QLatin1Char('<') + name;
        const int attributes = pick(3);
        for (int i = 0; i < attributes; ++i) {
            switch (pick(8)) {
            case 0: tag += style(); break;
            case 1: tag += QStringLiteral(" colspan=") + number(); break;
            case 2: tag += QStringLiteral(" rowspan=") + number(); break;
            case 3: tag += QStringLiteral(" width=") + number(); break;
            case 4: tag += QStringLiteral(" size=") + number(); break;
            case 5: tag += QStringLiteral(" href=\"") + QString(pick(2) ? 4000 : 10, QLatin1Char('h')) + QLatin1Char('"'); break;
            case 6: tag += QStringLiteral(" cellpadding=") + number(); break;
            default: tag += QStringLiteral(" border=") + number(); break;
            }
        }
        open << name;
        return tag + QLatin1Char('>');
    }

    // A style sheet whose rules every element is matched against: type,
    // class and attribute selectors, descendant, child and sibling
    // combinators (a sibling one walks back over every earlier sibling).
    QString styleSheet()
    {
        static const char *const selectors[] = {"p span b td li", "x~b", "b+b", "p > b", ".z", "b.z",
                                                "[class~=z]", "td p", "x ~ b ~ i", "q b"};
        QString rules;
        const int count = pick(4) == 0 ? 1000 * (1 + pick(8)) : 1 + pick(50);
        for (int i = 0; i < count; ++i)
            rules += QStringLiteral("%1 { color: red; font-size: %2pt } ")
                         .arg(QLatin1String(oneOf(selectors)), number());
        return QStringLiteral("<style>%1</style>").arg(rules);
    }

    // Many siblings in one parent, some with a long class or title.
    QString siblings()
    {
        static const char *const names[] = {"b", "i", "span", "p", "x"};
        const QString name = QLatin1String(oneOf(names));
        const int count = 1 + pick(4) * (1 + pick(256)) * (1 + pick(8));
        QString attribute;
        if (pick(2)) {
            const int words = 1 + pick(3) * (1 + pick(256)) * (1 + pick(128));
            attribute = QStringLiteral(" class=\"%1\"").arg(QStringLiteral("z y ").repeated(words));
        }
        return QStringLiteral("<%1%2></%1>").arg(name, attribute).repeated(count);
    }

    QString next(QStringList &open, const QStringList &pieces)
    {
        switch (pick(13)) {
        case 0:
        case 1:
            return word() + (pick(2) ? QStringLiteral(" ") : QString());
        case 2:
            return lineBreak();
        case 3:
        case 4:
            return openTag(open);
        case 5:
            return open.isEmpty() ? QString() : QStringLiteral("</%1>").arg(open.takeLast());
        case 6:
            return QStringLiteral("<img src=\"missing%1.png\" width=%2 height=%3>")
                .arg(pick(4)).arg(number(), number());
        case 7:
            return styleSheet();
        case 9:
            return siblings();
        case 8:
            return QStringLiteral("<!-- %1 -->").arg(pick(2) ? QStringLiteral("<table>") : QString());
        default: {
            // The last pieces again, up to some thousands of times.
            if (pieces.isEmpty())
                return QString();
            const int taken = 1 + pick(qMin(8, int(pieces.size())));
            const int times = 1 + pick(4) * (1 + pick(256)) * (1 + pick(32));
            const QString run = pieces.mid(pieces.size() - taken).join(QString());
            if (run.isEmpty() || run.size() > MaxSize)
                return QString();
            return run.repeated(qMin(times, MaxSize / int(run.size()) + 1));
        }
        }
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};
