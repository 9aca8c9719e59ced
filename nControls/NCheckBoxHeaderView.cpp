/*
 * Draws a check box over one header section and toggles it on a press there. The state lives in
 * the header alone: a press flips it, repaints that section and then emits the signal with the new
 * value, while setChecked only stores and repaints.
 */
#include "nControls/NCheckBoxHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

NCheckBoxHeaderView::NCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation,
                                         QWidget *parent)
    : QHeaderView(orientation, parent), checkColumn(checkColumn)
{
}

void NCheckBoxHeaderView::setChecked(bool on)
{
    isChecked = on;
    viewport()->update();
}

void NCheckBoxHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Keeps changes the base class makes to the painter out of the check box drawn afterwards.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != checkColumn)
        return;
    // The box stays at the header's own corner, as the table's first column.
    QStyleOptionButton option;
    option.rect = QRect(3, 5, 21, 21);
    option.state = isChecked ? QStyle::State_On : QStyle::State_Off;
    style()->drawControl(QStyle::CE_CheckBox, &option, painter);
}

void NCheckBoxHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int position = int(std::lround(event->localPos().x()));
    const int index = visualIndexAt(position);
    if (index == checkColumn) {
        isChecked = !isChecked;
        updateSection(index);
        emit checkStausChange(isChecked);
    }
    // The base class still gets the press, so its own section handling goes on working.
    QHeaderView::mousePressEvent(event);
}
