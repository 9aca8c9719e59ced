#include "nControls/NMenu.h"

#include "nControls/WindowTranslucency.h"

#include <QGraphicsDropShadowEffect>

NMenu::NMenu(QWidget *parent) : QMenu(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Without a compositor the margin would show black; it then keeps the
    // menu's own background and the shadow stays inside the window.
    if (translucentWindowsSupported())
        setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("margin:4px;"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 255));
    shadow->setBlurRadius(4);
    setGraphicsEffect(shadow);
}

void NMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
}
