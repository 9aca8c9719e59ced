#pragma once

class QWidget;

// A page shown in an NDialog closes that dialog itself: accepted after it
// has done its work, rejected by its cancel button.
void closeHostDialog(QWidget *page, bool accepted);
