#include "nControls/NMenu.h"

#include "nControls/WindowTranslucency.h"

#include <QGraphicsDropShadowEffect>

NMenu::NMenu(QWidget *parent) : QMenu(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The margin around the menu holds its shadow, and only a compositor can
    // show it see-through: without one the margin and shadow would be drawn
    // as a thick black frame, so the menu is then a plain panel with a thin
    // outline, as the dialogs are.
    if (translucentWindowsSupported()) {
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("margin:4px;"));
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, 255));
        shadow->setBlurRadius(4);
        setGraphicsEffect(shadow);
    } else {
        setStyleSheet(QStringLiteral("QMenu{border:1px solid #C8CDD4;border-radius:0px;}"));
    }
}

void NMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
}
