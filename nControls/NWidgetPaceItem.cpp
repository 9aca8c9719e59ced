/*
 * Stacks widgets in a column and sets its own height to their sum. Adding and removing change the
 * list, then updateLayout places the items if automatic layout is on; resizeEvent stacks again on
 * a new height and refits on a new width, whatever that setting.
 */
#include "nControls/NWidgetPaceItem.h"

#include <QResizeEvent>

namespace {
// Room left for the scroll area's vertical scroll bar.
const int scrollBarRoom = 10;
} // namespace

NWidgetPaceItem::NWidgetPaceItem(QWidget *parent) : QWidget(parent)
{
    resize(0, 0);
}

int NWidgetPaceItem::contentWidth() const
{
    const QWidget *viewport = parentWidget();
    // QAbstractScrollArea gives its viewport this name; measuring the area itself gives 290 for
    // one 300 wide, whether or not the bar shows.
    if (viewport && viewport->objectName() == QLatin1String("qt_scrollarea_viewport") &&
        viewport->parentWidget())
        return viewport->parentWidget()->width() - scrollBarRoom;
    return width();
}

void NWidgetPaceItem::updateLayout()
{
    int y = 0;
    const QList<QPointer<QWidget>> list = itemList;
    for (QWidget *item : list) {
        if (!item)
            continue;
        item->move(0, y);
        y += item->height();
    }
    // Items 40 and 60 high land at 0 and 40 and give height 100. The resize event can call back
    // here, but the second pass asks for the same size, so it ends.
    resize(contentWidth(), y);
    updateGeometry();
}

void NWidgetPaceItem::fitItemsToWidth()
{
    const int width = contentWidth();
    for (QWidget *item : qAsConst(itemList)) {
        if (item)
            item->resize(width, item->height());
    }
}

void NWidgetPaceItem::setAutoLayout(bool on)
{
    autoLayout = on;
    if (on)
        updateLayout();
}

void NWidgetPaceItem::addItem(QWidget *item, bool atFront)
{
    item->resize(width(), item->height());
    item->show();
    if (atFront)
        itemList.prepend(item);
    else
        itemList.append(item);
    if (autoLayout)
        updateLayout();
}

void NWidgetPaceItem::addItems(const QList<QWidget *> &list)
{
    if (list.isEmpty())
        return;
    for (QWidget *item : list) {
        item->resize(width(), item->height());
        item->show();
        itemList.append(item);
    }
    // One layout after the loop serves the whole batch.
    if (autoLayout)
        updateLayout();
}

void NWidgetPaceItem::removeItem(QWidget *item)
{
    itemList.removeAll(item);
    item->hide();
    if (autoLayout)
        updateLayout();
}

void NWidgetPaceItem::removeItems(const QList<QWidget *> &list)
{
    for (QWidget *item : list) {
        itemList.removeAll(item);
        item->hide();
    }
    if (autoLayout)
        updateLayout();
}

void NWidgetPaceItem::clear()
{
    // Emptied first: the resize event can run updateLayout, which would otherwise set the old
    // height again.
    itemList.clear();
    resize(0, 0);
}

void NWidgetPaceItem::hideAndClear()
{
    for (QWidget *item : qAsConst(itemList)) {
        if (item)
            item->hide();
    }
    clear();
}

QList<QWidget *> NWidgetPaceItem::items() const
{
    QList<QWidget *> list;
    for (QWidget *item : itemList) {
        if (item)
            list.append(item);
    }
    return list;
}

void NWidgetPaceItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (height() != event->oldSize().height())
        updateLayout();
    if (width() != event->oldSize().width())
        fitItemsToWidth();
}
