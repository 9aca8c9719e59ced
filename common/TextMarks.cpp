#include "common/TextMarks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <iterator>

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

// Emoji and the other pictographic characters, which Qt's clusters join on
// after a joiner that follows one of them (the Extended_Pictographic
// characters of Unicode 13, which Qt 5.15 follows, that are no mark).
bool isPictographic(uint c)
{
    static const struct {
        uint first;
        uint last;
    } ranges[] = {
        {0xA9, 0xA9},       {0xAE, 0xAE},       {0x203C, 0x203C},   {0x2049, 0x2049},
        {0x2122, 0x2122},   {0x2139, 0x2139},   {0x2194, 0x2199},   {0x21A9, 0x21AA},
        {0x231A, 0x231B},   {0x2328, 0x2328},   {0x2388, 0x2388},   {0x23CF, 0x23CF},
        {0x23E9, 0x23F3},   {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB},
        {0x25B6, 0x25B6},   {0x25C0, 0x25C0},   {0x25FB, 0x25FE},   {0x2600, 0x2605},
        {0x2607, 0x2612},   {0x2614, 0x2685},   {0x2690, 0x2705},   {0x2708, 0x2712},
        {0x2714, 0x2714},   {0x2716, 0x2716},   {0x271D, 0x271D},   {0x2721, 0x2721},
        {0x2728, 0x2728},   {0x2733, 0x2734},   {0x2744, 0x2744},   {0x2747, 0x2747},
        {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},
        {0x2763, 0x2767},   {0x2795, 0x2797},   {0x27A1, 0x27A1},   {0x27B0, 0x27B0},
        {0x27BF, 0x27BF},   {0x2934, 0x2935},   {0x2B05, 0x2B07},   {0x2B1B, 0x2B1C},
        {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x3030, 0x3030},   {0x303D, 0x303D},
        {0x3297, 0x3297},   {0x3299, 0x3299},   {0x1F000, 0x1F0FF}, {0x1F10D, 0x1F10F},
        {0x1F12F, 0x1F12F}, {0x1F16C, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F18E, 0x1F18E},
        {0x1F191, 0x1F19A}, {0x1F1AD, 0x1F1E5}, {0x1F201, 0x1F20F}, {0x1F21A, 0x1F21A},
        {0x1F22F, 0x1F22F}, {0x1F232, 0x1F23A}, {0x1F23C, 0x1F23F}, {0x1F249, 0x1F3FA},
        {0x1F400, 0x1F53D}, {0x1F546, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F774, 0x1F77F},
        {0x1F7D5, 0x1F7FF}, {0x1F80C, 0x1F80F}, {0x1F848, 0x1F84F}, {0x1F85A, 0x1F85F},
        {0x1F888, 0x1F88F}, {0x1F8AE, 0x1F8FF}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
        {0x1F947, 0x1FAFF}, {0x1FC00, 0x1FFFD},
    };
    // The first range that does not end before c.
    const auto range = std::lower_bound(std::begin(ranges), std::end(ranges), c,
                                        [](const auto &r, uint v) { return r.last < v; });
    return range != std::end(ranges) && c >= range->first;
}

// Whether a character belongs to the cluster of the one before it, as
// Unicode's extended grapheme clusters (which Qt shapes and breaks lines by)
// join them: after an extending character, after a prepended one, and
// Hangul jamo of one syllable. A pictographic character after a joiner is
// told by the caller, which knows what came before the joiner.
bool joinsCluster(uint previous, uint c)
{
    if (extendsAnyCluster(c) || isPrepended(previous))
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
    // An emoji and what extends it so far; a joiner right after them.
    bool pictographic = false;
    bool joinerAfterPictographic = false;
    for (int i = 0; i < text.size(); i += units) {
        const uint c = codePointAt(text, i, &units);
        const bool pictograph = isPictographic(c);
        const bool joins = joinsCluster(previous, c) || (joinerAfterPictographic && pictograph);
        previous = c;
        joinerAfterPictographic = c == Joiner && pictographic;
        if (c == Joiner || (!pictograph && !extendsAnyCluster(c)))
            pictographic = false;
        else if (pictograph)
            pictographic = true;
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
