#include "common/TextLayout.h"

#include "common/LineBreaks.h"
#include "common/TextMarks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// Baseline y of a text centred vertically in the rectangle.
qreal centredBaseline(const QRectF &rect, qreal height)
{
    return rect.top() + height + (rect.height() - height) / 2;
}

struct TextSize {
    qreal width;
    qreal height;
};

TextSize measure(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}

// Length of the first grapheme of text, at least one code unit.
int firstGraphemeLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const int next = finder.toNextBoundary();
    return next > 0 ? next : 1;
}

} // namespace

void addPathTextTopLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                        const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left(), rect.top() + size.height), font, text);
}

void addPathTextLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                     const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left(), centredBaseline(rect, size.height)), font, text);
}

void addPathTextCenter(QPainterPath &path, const QRectF &rect, const QFont &font,
                       const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left() + (rect.width() - size.width) / 2,
                         centredBaseline(rect, size.height)),
                 font, text);
}

void addPathTextRight(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left() + rect.width() - size.width,
                         centredBaseline(rect, size.height)),
                 font, text);
}

void addPathTextCenterRaised(QPainterPath &path, const QRectF &rect, const QFont &font,
                             const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left() + (rect.width() - size.width) / 2,
                         centredBaseline(rect, size.height) - 3),
                 font, text);
}

void addPathTextLines(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qreal height = measure(font, QString()).height;
    const qreal step = rect.height() / lines.size();
    for (int i = 0; i < lines.size(); ++i)
        path.addText(QPointF(rect.left(), rect.top() + height + i * step), font, lines.at(i));
}

QString wrapTextToWidth(const QString &text, const QFont &font, int width)
{
    return wrapLines(text, font, width, INT_MAX).join(QLatin1Char('\n'));
}

QFont scaledFont(const QFont &font, double scale)
{
    QFont smaller = font;
    // A scale of 0.9 may arrive as 0.8999…: 18 pixels of 20 stay 18.
    if (font.pixelSize() > 0)
        smaller.setPixelSize(qMax(1, int(font.pixelSize() * scale + 1e-6)));
    else
        smaller.setPointSizeF(font.pointSizeF() * scale);
    return smaller;
}

namespace {

const QChar Ellipsis(0x2026);

// How much of piece an elided form of it keeps. Qt's form is the start of
// the piece, then a zero-width joiner where its last letter joins the next
// (Arabic, Mongolian), the ellipsis and the embedding marks of the part cut
// off: the kept start is what the two begin with alike.
int keptBeforeEllipsis(const QString &piece, const QString &elided)
{
    int kept = 0;
    const int most = qMin(piece.size(), elided.size());
    while (kept < most && piece.at(kept) == elided.at(kept))
        ++kept;
    return kept;
}

int previousGrapheme(const QString &text, int at)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    return qMax(0, finder.toPreviousBoundary());
}

// Length of the piece of text[from, end) that a line of the width takes
// before an ellipsis, as elidedText cuts it; at least one character when
// oneAtLeast (so wrapping always ends). The text is looked at through a
// growing window, so a long paragraph costs about what the line holds.
int lineLength(const QString &text, int from, int end, const QFontMetricsF &metrics, qreal width,
               bool oneAtLeast)
{
    for (int window = 64;; window *= 4) {
        int stop = qMin(end, from + qMin(window, MaxLineChars));
        if (stop < end && text.at(stop - 1).isHighSurrogate())
            ++stop;
        const QString piece = text.mid(from, stop - from);
        const QString elided = metrics.elidedText(piece, Qt::ElideRight, width);
        if (elided != piece) {
            int kept = keptBeforeEllipsis(piece, elided);
            // A start drawn alone takes its own letter forms, a little wider
            // than beside the joiner.
            while (kept > 0 && metrics.horizontalAdvance(piece.left(kept)) > width)
                kept = previousGrapheme(piece, kept);
            if (kept == 0 && oneAtLeast)
                kept = firstGraphemeLength(piece);
            return kept;
        }
        if (stop == end || stop - from >= MaxLineChars)
            return stop - from;
    }
}

// Scripts whose lines break between words only, while a word fits a line:
// their letters join or stack into one shape (Arabic, Mongolian, the Indic
// scripts, Tibetan), or their readers expect whole words (Hebrew, Thai).
// Other scripts break between characters.
bool breaksBetweenWordsOnly(QChar::Script script)
{
    static const QChar::Script scripts[] = {
        QChar::Script_Arabic,   QChar::Script_Syriac,    QChar::Script_Thaana,
        QChar::Script_Nko,      QChar::Script_Hebrew,    QChar::Script_Thai,
        QChar::Script_Lao,      QChar::Script_Khmer,     QChar::Script_Myanmar,
        QChar::Script_Tibetan,  QChar::Script_Mongolian, QChar::Script_Devanagari,
        QChar::Script_Bengali,  QChar::Script_Gurmukhi,  QChar::Script_Gujarati,
        QChar::Script_Oriya,    QChar::Script_Tamil,     QChar::Script_Telugu,
        QChar::Script_Kannada,  QChar::Script_Malayalam, QChar::Script_Sinhala,
    };
    return std::find(std::begin(scripts), std::end(scripts), script) != std::end(scripts);
}

// The script of the letter nearest to at in the direction step, within
// [from, end); digits, spaces and marks belong to none.
QChar::Script nearestScript(const QString &text, int at, int step, int from, int end)
{
    constexpr int Reach = 8;
    for (int i = at, n = 0; i >= from && i < end && n < Reach; i += step, ++n) {
        const QChar::Script script = text.at(i).script();
        if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            return script;
    }
    return QChar::Script_Common;
}

// The length of the line text[from, end) takes when cut after length
// characters: where the cut falls inside a word of such a script, the line
// ends at the last break between words before it; a word longer than the
// line breaks between characters.
int wordLineLength(const QString &text, int from, int end, int length)
{
    const int cut = from + length;
    if (length <= 0 || cut >= end)
        return length;
    if (!breaksBetweenWordsOnly(nearestScript(text, cut - 1, -1, from, end))
        && !breaksBetweenWordsOnly(nearestScript(text, cut, 1, from, end)))
        return length;
    // The characters after the cut that decide whether a break falls there.
    constexpr int Context = 32;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.constData() + from,
                               qMin(end - from, length + Context));
    finder.setPosition(length);
    if (finder.isAtBoundary())
        return length;
    const int back = finder.toPreviousBoundary();
    return back > 0 ? back : length;
}

// Whether the whole text stands on one line of the width in the font.
bool fitsOneLine(const QString &text, const QFont &font, qreal width)
{
    if (text.size() > MaxLineChars)
        return false;
    return QFontMetricsF(font).horizontalAdvance(text) <= width;
}

// Two lines of the width broken where a line may break (between words,
// after a hyphen, beside a Chinese character), the first as long as it can
// be; none when no such break gives two lines that fit.
QStringList linesBrokenBetweenWords(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    if (text.contains(QLatin1Char('\n')) || text.size() > MaxLineChars
        || metrics.horizontalAdvance(text) > 2 * width)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int best = -1;
    for (int pos = finder.toNextBoundary(); pos > 0 && pos < text.size();
         pos = finder.toNextBoundary()) {
        // Spaces at the end of a line take no room on paper.
        int end = pos;
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        if (metrics.horizontalAdvance(text.left(end)) > width)
            break;
        if (end > 0)
            best = pos;
    }
    if (best < 0 || metrics.horizontalAdvance(text.mid(best)) > width)
        return {};
    return {text.left(best), text.mid(best)};
}

} // namespace

QString visibleLine(const QString &whole, const QFont &font, qreal width)
{
    const QString text = TextMarks::bounded(whole);
    const QFontMetricsF metrics(font);
    // No ellipsis follows: the whole width is the line's. elidedText keeps
    // whole a text that fits the room with the ellipsis' width added, so a
    // text only that much too wide is cut as if an ellipsis followed.
    const qreal room = width + metrics.horizontalAdvance(Ellipsis);
    const QString line = text.left(lineLength(text, 0, text.size(), metrics, room, false));
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    return text.left(lineLength(text, 0, text.size(), metrics, width, false));
}

qreal widthUpTo(const QString &whole, const QFont &font, qreal room)
{
    // One character past the bound on a line tells that there is more.
    const QString text = TextMarks::bounded(whole.left(MaxLineChars + 1));
    const QFontMetricsF metrics(font);
    if (lineLength(text, 0, text.size(), metrics, room, false) < text.size())
        return room;
    return metrics.horizontalAdvance(text);
}

QStringList wrapLines(const QString &whole, const QFont &font, int width, int maxLines, bool *cut)
{
    const QString text = TextMarks::bounded(whole);
    const QFontMetricsF metrics(font);
    QStringList lines;
    int from = 0;
    bool left = false;
    for (;;) {
        int end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        int pos = from;
        do {
            if (lines.size() >= maxLines) {
                left = true;
                break;
            }
            const int length =
                pos == end
                    ? 0
                    : wordLineLength(text, pos, end,
                                     lineLength(text, pos, end, metrics, width, true));
            lines << text.mid(pos, length);
            pos += length;
        } while (pos < end);
        if (left || end == text.size())
            break;
        from = end + 1;
        if (lines.size() >= maxLines) {
            // A line feed that ends the text leaves nothing behind.
            left = from < text.size();
            break;
        }
    }
    if (cut)
        *cut = left;
    return lines;
}

WholeText fitWholeText(const QString &whole, const QFont &font, qreal width, qreal height)
{
    const QString text = TextMarks::bounded(whole);
    constexpr double OneLineSmallest = 0.7;
    constexpr double TwoLinesSmallest = 0.5;
    if (width <= 0)
        return {font, {QString()}, !text.isEmpty()};
    if (fitsOneLine(text, font, width))
        return {font, {text}, false};
    // Text widths do not shrink quite in step with the size: a size that
    // misses by a little is tried again a little smaller.
    qreal advance = QFontMetricsF(font).horizontalAdvance(text.left(MaxLineChars));
    double oneLine = 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        oneLine = qMax(OneLineSmallest, oneLine * width / advance);
        const QFont smaller = scaledFont(font, oneLine);
        if (fitsOneLine(text, smaller, width))
            return {smaller, {text}, false};
        if (oneLine <= OneLineSmallest)
            break;
        advance = QFontMetricsF(smaller).horizontalAdvance(text.left(MaxLineChars));
    }

    // Two lines as large as the height holds (no bound: the font's own size),
    // broken between words at the largest size where that fits; else at the
    // largest size where two lines hold the text at all.
    double largestScale = 1;
    if (height > 0)
        largestScale =
            qBound(TwoLinesSmallest, height / (2 * QFontMetricsF(font).height()), largestScale);
    // No line holds more than MaxLineChars: a longer text (two lines and the
    // line feed between them) is cut whatever the size, so it goes straight
    // to the smallest.
    if (text.size() > 2 * MaxLineChars + 1)
        largestScale = TwoLinesSmallest;
    WholeText largest;
    bool held = false;
    for (int step = 0;; ++step) {
        const double scale = qMax(largestScale - 0.05 * step, TwoLinesSmallest);
        const QFont scaled = scaledFont(font, scale);
        const QStringList words = linesBrokenBetweenWords(text, scaled, width);
        if (!words.isEmpty())
            return {scaled, words, false};
        if (!held) {
            largest.font = scaled;
            largest.lines = wrapLines(text, scaled, int(width), 2, &largest.cut);
            held = !largest.cut;
        }
        if (scale <= TwoLinesSmallest)
            break;
    }
    if (largest.cut)
        largest.lines.last() =
            QFontMetricsF(largest.font)
                .elidedText(largest.lines.last() + Ellipsis, Qt::ElideRight, width);
    return largest;
}

QString oneLineText(const QString &text, int characters)
{
    QString line;
    line.reserve(qMin(text.size(), characters) + 1);
    int i = 0;
    for (; i < text.size() && line.size() < characters; ++i) {
        const QChar c = text.at(i);
        if (!LineBreaks::breaksLine(c.unicode())) {
            line += c;
            continue;
        }
        line += QLatin1Char(' ');
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    // A character outside the BMP stays whole or goes.
    if (i < text.size() && line.size() > 0 && line.at(line.size() - 1).isHighSurrogate()) {
        line.chop(1);
        --i;
    }
    if (i < text.size())
        line += Ellipsis;
    return TextMarks::bounded(line);
}

QString shownStart(const QString &value)
{
    const QStringView start = QStringView(value).left(ShownChars);
    int end = LineBreaks::endOfLines(start, ShownLines);
    // A character outside the BMP stays whole or goes.
    if (end < value.size() && end > 0 && value.at(end - 1).isHighSurrogate())
        --end;
    QString shown = TextMarks::bounded(value.left(end));
    if (end < value.size())
        shown += Ellipsis;
    return shown;
}
