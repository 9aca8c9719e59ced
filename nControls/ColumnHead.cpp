/*
 * Measures a label's text, polishing it first so the style sheet's font counts.
 */
#include "nControls/ColumnHead.h"

#include <QLabel>

int columnHeadWidth(QLabel *head)
{
    head->ensurePolished();
    return head->fontMetrics().horizontalAdvance(head->text());
}
