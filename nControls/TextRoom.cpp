#include "nControls/TextRoom.h"

#include <QHeaderView>
#include <QLabel>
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
    button->setFixedWidth(qMax(width, textWidthIn(button, button->text()) + 2 * padding));
}
