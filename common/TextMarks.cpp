#include "common/TextMarks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace TextMarks {

namespace {

bool isMark(uint codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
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

// The stretches of marks beyond the limit, in UTF-16 units.
struct Stretch {
    int from;
    int length;
};

QVector<Stretch> beyondLimit(const QString &text, bool firstOnly = false)
{
    QVector<Stretch> found;
    int inARow = 0;
    int units = 1;
    for (int i = 0; i < text.size(); i += units) {
        if (!isMark(codePointAt(text, i, &units))) {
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
