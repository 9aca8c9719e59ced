#pragma once

#include <QString>

// The station's warning: the framed warning page under a title, over the
// main window once it exists.

// Modal: returns when the operator has closed it.
void showWarningBox(const QString &title, const QString &text);
// Opens it and returns at once (for pages that keep taking device data while
// it shows); the dialog frees itself when closed.
void openWarningBox(const QString &title, const QString &text);
