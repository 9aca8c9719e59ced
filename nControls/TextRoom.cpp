/*
 * Measures the room a text needs in the font its widget really gets. Each measurement first has
 * the widget polished, because until then the style sheet's font may not be applied and the width
 * would come from another font. A line edit's width also goes through its style, which adds frame
 * and padding.
 */
#include "nControls/TextRoom.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPushButton>

int textWidthIn(QWidget *widget, const QString &text)
{
    widget->ensurePolished();
    return widget->fontMetrics().horizontalAdvance(text);
}

int columnHeadWidth(QLabel *head)
{
    return textWidthIn(head, head->text());
}

int columnHeadWidth(QHeaderView *header, int section)
{
    header->ensurePolished();
    return header->sectionSizeHint(section);
}

void fitButtonToText(QPushButton *button, int width, int padding)
{
    // With width 80 and padding 10, a text of 70 gives 90; one of 50 needs only 70, so the button
    // stays at 80.
    button->setFixedWidth(qMax(width, textWidthIn(button, button->text()) + 2 * padding));
}

int lineEditWidthFor(QLineEdit *edit, const QString &text)
{
    edit->ensurePolished();
    // Qt keeps two pixels beside the text and one for the cursor, inside the
    // text and contents margins; the style adds its frame and padding.
    const int horizontalMargin = 2;
    const int cursorWidth = 1;
    const QMargins tm = edit->textMargins();
    const QMargins cm = edit->contentsMargins();
    // Without margins, a text of 100 gives 100 + 4 + 1 = 105 before the style adds its part.
    const int inner = edit->fontMetrics().horizontalAdvance(text) + 2 * horizontalMargin +
                      cursorWidth + tm.left() + tm.right() + cm.left() + cm.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->height()), edit)
        .width();
}
