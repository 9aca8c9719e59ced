#include "nControls/MainWindowWidget.h"

#include "common/AppGlobals.h"

QWidget *mainWindowWidget()
{
    return reinterpret_cast<QWidget *>(AppGlobals::mainWindow);
}

void setMainWindowWidget(QWidget *window)
{
    AppGlobals::mainWindow = reinterpret_cast<NMainDialog *>(window);
}
