/*
 * Keeps one window in a static QPointer, so the getter returns null once that window is destroyed.
 */
#include "nControls/MainWindowWidget.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &registeredWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *mainWindowWidget()
{
    return registeredWindow();
}

void setMainWindowWidget(QWidget *window)
{
    registeredWindow() = window;
}
