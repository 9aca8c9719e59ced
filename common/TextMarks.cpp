#include "common/TextMarks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace TextMarks {

namespace {

// Hangul jamo and syllables, for the rules that join them into one
// syllable cluster.
enum class Hangul { None, L, V, T, LV, LVT };

Hangul hangul(uint c)
{
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C))
        return Hangul::L;
    if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6))
        return Hangul::V;
    if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB))
        return Hangul::T;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return (c - 0xAC00) % 28 == 0 ? Hangul::LV : Hangul::LVT;
    return Hangul::None;
}

// Characters written before the letter they belong to (Arabic number signs
// and the like): the letter after them is of their cluster.
bool isPrepended(uint c)
{
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x08E2
           || c == 0x0D4E || c == 0x110BD || c == 0x110CD || c == 0x111C2 || c == 0x111C3
           || c == 0x1193F || c == 0x11941 || c == 0x11A3A || (c >= 0x11A84 && c <= 0x11A89)
           || c == 0x11D46;
}

constexpr uint Joiner = 0x200D;

// Characters that extend whatever cluster they follow: marks of every kind
// (variation selectors among them), the joiners, tag characters, emoji
// skin tones, the halfwidth sound marks and the two Thai and Lao vowels
// that join as spacing marks.
bool extendsAnyCluster(uint c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        break;
    }
    return c == 0x200C || c == Joiner || (c >= 0xE0020 && c <= 0xE007F)
           || (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0xFF9E || c == 0xFF9F || c == 0x0E33
           || c == 0x0EB3;
}

// Whether a character belongs to the cluster of the one before it, as
// Unicode's extended grapheme clusters (which Qt shapes and breaks lines by)
// join them: after an extending character, after a prepended one, Hangul
// jamo of one syllable, and a symbol joined to an emoji by the joiner.
bool joinsCluster(uint previous, uint c)
{
    if (extendsAnyCluster(c) || isPrepended(previous))
        return true;
    if (previous == Joiner && QChar::category(c) == QChar::Symbol_Other)
        return true;
    const Hangul before = hangul(previous);
    const Hangul now = hangul(c);
    switch (before) {
    case Hangul::L:
        return now == Hangul::L || now == Hangul::V || now == Hangul::LV || now == Hangul::LVT;
    case Hangul::LV:
    case Hangul::V:
        return now == Hangul::V || now == Hangul::T;
    case Hangul::LVT:
    case Hangul::T:
        return now == Hangul::T;
    default:
        return false;
    }
}

// The code point at i and the UTF-16 units it takes; a lone surrogate
// stands for itself.
uint codePointAt(const QString &text, int i, int *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

// The stretches of joining characters beyond the limit, in UTF-16 units.
struct Stretch {
    int from;
    int length;
};

QVector<Stretch> beyondLimit(const QString &text, bool firstOnly = false)
{
    QVector<Stretch> found;
    int inARow = 0;
    int units = 1;
    uint previous = 0;
    for (int i = 0; i < text.size(); i += units) {
        const uint c = codePointAt(text, i, &units);
        const bool joins = joinsCluster(previous, c);
        previous = c;
        if (!joins) {
            inARow = 0;
            continue;
        }
        if (++inARow <= MaxMarksInARow)
            continue;
        if (!found.isEmpty() && found.last().from + found.last().length == i) {
            found.last().length += units;
        } else {
            found.append({i, units});
            if (firstOnly)
                break;
        }
    }
    return found;
}

} // namespace

bool exceeds(const QString &text)
{
    return !beyondLimit(text, true).isEmpty();
}

QString bounded(const QString &text)
{
    const QVector<Stretch> dropped = beyondLimit(text);
    if (dropped.isEmpty())
        return text;
    QString kept;
    kept.reserve(text.size());
    int from = 0;
    for (const Stretch &stretch : dropped) {
        kept.append(text.midRef(from, stretch.from - from));
        from = stretch.from + stretch.length;
    }
    kept.append(text.midRef(from));
    return kept;
}

bool bound(QTextDocument &document)
{
    QTextCursor cursor(&document);
    bool changed = false;
    // From the end, so each block keeps its place while a later one shrinks.
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        const QVector<Stretch> dropped = beyondLimit(block.text());
        for (int i = dropped.size() - 1; i >= 0; --i) {
            if (!changed)
                cursor.beginEditBlock();
            changed = true;
            cursor.setPosition(block.position() + dropped.at(i).from);
            cursor.setPosition(block.position() + dropped.at(i).from + dropped.at(i).length,
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    if (changed)
        cursor.endEditBlock();
    return changed;
}

} // namespace TextMarks
