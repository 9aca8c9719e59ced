#pragma once

class QWidget;

// AppGlobals::mainWindow as the widget it is. NMainDialog derives from
// QDialog through single inheritance, so its QWidget part shares its address;
// going through these two functions keeps this folder free of the shell's
// header and lets tests stand in any QWidget as the main window.
QWidget *mainWindowWidget();
void setMainWindowWidget(QWidget *window);
