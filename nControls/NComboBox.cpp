/*
 * Restyles the pop-up of a combo box and sizes it after Qt has placed it. The constructor fetches
 * the list view and its container once, and the later steps work on those two. showPopup lets the
 * base class open the list, then widens it, by the widest item as well when setItemsOfAnyLength
 * was called. The event filter on the view paints the outline.
 */
#include "nControls/NComboBox.h"

#include "nControls/WindowTranslucency.h"

#include "common/TextLayout.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>
#include <QStyledItemDelegate>

#include <cmath>

NComboBox::NComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
    popupView = view();
    // view() has built the pop-up by now, so its container exists and can take window flags before
    // it is first shown.
    popupContainer = popupView->parentWidget();
    popupContainer->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint |
                                   Qt::NoDropShadowWindowHint);
    if (translucentWindowsSupported())
        popupContainer->setAttribute(Qt::WA_TranslucentBackground);
    popupContainer->setStyleSheet(QStringLiteral("margin-top:1px;background-color:white;"));
    popupView->installEventFilter(this);
}

void NComboBox::setItemsOfAnyLength()
{
    m_itemsOfAnyLength = true;
    // The box's size hint now follows the minimum contents length instead of the items.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popupView->setTextElideMode(Qt::ElideRight);
}

void NComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list stands out 2 pixels beyond the box on both sides.
    QRect list = popupContainer->geometry().adjusted(-2, 0, 2, 2);
    if (m_itemsOfAnyLength) {
        const QRect screenRoom = screen()->availableGeometry();
        // What surrounds the items, plus the 4 pixels the list stands out. With a container of
        // 120, a viewport of 110 and items of 300, this is 14 and the list wants 314. The widths
        // are read after the base class has laid the pop-up out.
        const int beside = popupContainer->width() - popupView->viewport()->width() + 4;
        const int wanted = beside + itemsWidth(screenRoom.width());
        list.setWidth(qMin(qMax(list.width(), wanted), screenRoom.width()));
        list = keptOnScreen(list);
    }
    popupContainer->setGeometry(list);
}

// What the widest item takes in the list: its text and the room the item
// style gives it beside the text (told by the shortest item).
int NComboBox::itemsWidth(int room) const
{
    if (count() == 0)
        return 0;
    const QFont font = popupView->font();
    qreal widest = 0;
    int shortest = 0;
    for (int i = 0; i < count(); ++i) {
        const QString text = itemText(i);
        widest = qMax(widest, widthUpTo(text, font, room));
        if (text.size() < itemText(shortest).size())
            shortest = i;
    }
    const QModelIndex index = model()->index(shortest, modelColumn(), rootModelIndex());
    // The size hint less the text leaves the style's own room: a hint of 26 for a text of 8.4
    // gives 26 - 9 = 17, so a widest text of 200.2 needs 201 + 17 = 218.
    const int padding = popupView->sizeHintForIndex(index).width()
                        - qCeil(widthUpTo(itemText(shortest), font, room));
    return qMin(room, qCeil(widest) + qMax(0, padding));
}

QRect NComboBox::keptOnScreen(QRect list) const
{
    const QRect screenRoom = screen()->availableGeometry();
    if (list.right() > screenRoom.right())
        list.moveRight(screenRoom.right());
    // The left edge is checked last, so it wins if both cannot hold.
    if (list.left() < screenRoom.left())
        list.moveLeft(screenRoom.left());
    return list;
}

bool NComboBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && event->type() == QEvent::Paint) {
        QPainter painter(widget);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Two faint outlines, the outer one lighter, for a soft edge.
        for (int i = 2; i >= 1; --i) {
            // The inner line (i = 2) gets alpha 34, the outer one (i = 1) alpha 16.
            const int alpha = int(255 - 90 * std::sqrt(8.0 - i));
            painter.setPen(QColor(0, 0, 0, alpha));
            painter.drawRoundedRect(QRectF(i, i, widget->width() - 2 * i, widget->height() - 2 * i),
                                    5, 5, Qt::RelativeSize);
        }
    }
    return QComboBox::eventFilter(watched, event);
}
