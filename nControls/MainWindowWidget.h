#pragma once

class QWidget;

// The station's main window as a plain widget, for the dialogs of this
// folder to cover and centre on. The main window registers itself; a test
// may register any widget. It is kept apart from AppGlobals::mainWindow,
// whose services only the real main window has, so that a stand-in is never
// taken for one.
QWidget *mainWindowWidget();
void setMainWindowWidget(QWidget *window);
