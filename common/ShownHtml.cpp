/*
 * Writes a rich text as HTML after rearranging what Qt's writer would drop, and maps positions to
 * match. Both entry points start from the same scan, which records places in the untouched
 * document. One then edits a clone at those places, while the other only does the arithmetic of
 * the same edits, so a change to what is removed or inserted has to be made in both.
 */
#include "common/ShownHtml.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <memory>

namespace {

// What Qt's HTML would leave out, by place in the document, ascending.
struct LeftOut {
    QVector<int> objects;   // object characters that are no picture
    QVector<int> ruleTexts; // rule blocks with text besides such characters
    bool isEmpty() const { return objects.isEmpty() && ruleTexts.isEmpty(); }
};

bool drawsRule(const QTextBlock &block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

LeftOut leftOutOf(const QTextDocument &document)
{
    LeftOut leftOut;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Counts the block's characters, pictures included, less the object characters recorded
        // below; a rule block where this stays 0 has no text to move.
        int shown = 0;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            shown += text.size();
            if (fragment.charFormat().isImageFormat())
                continue;
            for (int i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
                 i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1)) {
                leftOut.objects << fragment.position() + i;
                --shown;
            }
        }
        if (shown > 0 && drawsRule(block))
            leftOut.ruleTexts << block.position();
    }
    return leftOut;
}

int objectsBefore(const LeftOut &leftOut, int position)
{
    int count = 0;
    for (const int object : leftOut.objects)
        count += object < position;
    return count;
}

} // namespace

namespace ShownHtml {

QString of(const QTextDocument &document)
{
    const LeftOut leftOut = leftOutOf(document);
    if (leftOut.isEmpty())
        return document.toHtml();
    const std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setUndoRedoEnabled(false);
    QTextCursor cursor(copy.get());
    // From the end, so that every place still names what it named.
    for (int i = leftOut.objects.size() - 1; i >= 0; --i) {
        cursor.setPosition(leftOut.objects.at(i));
        cursor.deleteChar();
    }
    for (int i = leftOut.ruleTexts.size() - 1; i >= 0; --i) {
        // The recorded start dates from before the deletions, so it drops by the object characters
        // ahead of it: a block at 10 with objects at 3 and 7 now starts at 8.
        const int start = leftOut.ruleTexts.at(i) - objectsBefore(leftOut, leftOut.ruleTexts.at(i));
        const QTextBlock rule = copy->findBlock(start);
        QTextBlockFormat format = rule.blockFormat();
        // Were the property kept, the new block would draw a rule too and its text would be left
        // out again.
        format.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        // The rule keeps its block, emptied; its text moves to a new block.
        cursor.setPosition(rule.position());
        cursor.insertBlock(format, rule.charFormat());
    }
    return copy->toHtml();
}

int placeOf(const QTextDocument &document, int position)
{
    const LeftOut leftOut = leftOutOf(document);
    int place = position - objectsBefore(leftOut, position);
    // Each split adds one block separator ahead of the moved text, its first character included,
    // hence <=. With objects at 3 and 7 and a rule block at 10, position 12 becomes 12 - 2 + 1 =
    // 11.
    for (const int start : leftOut.ruleTexts)
        place += start <= position;
    return place;
}

} // namespace ShownHtml
