#include "common/TextMarks.h"

namespace TextMarks {

namespace {

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

} // namespace

QString bounded(const QString &text)
{
    int inARow = 0;
    int from = -1; // the first mark beyond the limit, once found
    for (int i = 0; i < text.size(); ++i) {
        inARow = isMark(text.at(i)) ? inARow + 1 : 0;
        if (inARow > MaxMarksInARow) {
            from = i;
            break;
        }
    }
    if (from < 0)
        return text;
    QString kept = text.left(from);
    kept.reserve(text.size());
    for (int i = from; i < text.size(); ++i) {
        inARow = isMark(text.at(i)) ? inARow + 1 : 0;
        if (inARow <= MaxMarksInARow)
            kept.append(text.at(i));
    }
    return kept;
}

} // namespace TextMarks
