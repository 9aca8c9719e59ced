#include "reports/HeadWords.h"

#include "common/LineBreaks.h"
#include "common/TextMarks.h"

#include <QStringList>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace HeadWords {

namespace {

QString withoutObjects(QString plain)
{
    // Pictures and other objects of the cut text leave only their
    // placeholder character behind; it is dropped with them.
    plain.remove(QChar::ObjectReplacementCharacter);
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    return plain;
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

bool holdsNoWords(const QString &name)
{
    return name == QLatin1String("head") || name == QLatin1String("style")
           || name == QLatin1String("script") || name == QLatin1String("title");
}

} // namespace

QString kept(const QString &whole)
{
    QString plain = whole.trimmed().left(KeptTextChars);
    if (!plain.isEmpty() && plain.at(plain.size() - 1).isHighSurrogate())
        plain.chop(1);
    // The lines beyond the bound go.
    plain.truncate(LineBreaks::endOfLines(plain, KeptLines));
    return TextMarks::bounded(plain);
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
    while (i < html.size() && words.size() < enough && breaks <= KeptLines) {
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
        } else if (!isEnd && holdsNoWords(name)) {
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

QString ofRichText(QStringView html)
{
    return Qt::convertFromPlainText(kept(withoutObjects(wordsOf(html))));
}

QString ofPlainText(const QString &plain)
{
    return kept(plain);
}

} // namespace HeadWords
