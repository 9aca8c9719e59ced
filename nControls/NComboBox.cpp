#include "nControls/NComboBox.h"

#include "nControls/WindowTranslucency.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

NComboBox::NComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
    popupView = view();
    popupContainer = popupView->parentWidget();
    popupContainer->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint |
                                   Qt::NoDropShadowWindowHint);
    if (translucentWindowsSupported())
        popupContainer->setAttribute(Qt::WA_TranslucentBackground);
    popupContainer->setStyleSheet(QStringLiteral("margin-top:1px;background-color:white;"));
    popupView->installEventFilter(this);
}

void NComboBox::setWidthFromBoxOnly()
{
    m_widthFromBoxOnly = true;
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popupView->setTextElideMode(Qt::ElideRight);
}

void NComboBox::showPopup()
{
    QComboBox::showPopup();
    if (m_widthFromBoxOnly && popupContainer->width() > width()) {
        popupContainer->setGeometry(mapToGlobal(QPoint(0, 0)).x(), popupContainer->y(), width(),
                                    popupContainer->height());
    }
    popupContainer->move(popupContainer->x() - 2, popupContainer->y());
    popupContainer->resize(popupContainer->width() + 4, popupContainer->height() + 2);
}

bool NComboBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && event->type() == QEvent::Paint) {
        QPainter painter(widget);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Two faint outlines, the outer one lighter, for a soft edge.
        for (int i = 2; i >= 1; --i) {
            const int alpha = int(255 - 90 * std::sqrt(8.0 - i));
            painter.setPen(QColor(0, 0, 0, alpha));
            painter.drawRoundedRect(QRectF(i, i, widget->width() - 2 * i, widget->height() - 2 * i),
                                    5, 5, Qt::RelativeSize);
        }
    }
    return QComboBox::eventFilter(watched, event);
}
