#pragma once

class QDialog;
class QLabel;
class QLayout;
class QMovie;
class QWidget;

// Makes a frameless dialog a child that covers its parent, or the main window
// when no parent is given; returns false (leaving a top-level window) when
// there is neither. The cover keeps the size the parent has now.
bool coverParentOrMainWindow(QDialog *dialog, QWidget *parent);

// A waiting or notice window of its own (no main window yet) shows only its
// centred panel: the rest is transparent where the display composes
// translucent windows; elsewhere the window shrinks to the panel.
void showOnlyPanel(QDialog *dialog, QWidget *panel, QLayout *outerLayout);

// Starts the waiting animation in the label. The movie has no parent: the
// dialog that shows it hands it to deleteLater when it goes.
QMovie *startWaitingAnimation(QLabel *label);
