#pragma once

#include <QString>

// The database error box: the framed error page over the window that has the
// focus, modal until the operator closes it. The shell installs it as the
// SQL helpers' presenter at start-up; without a QApplication it shows nothing.
void showDbErrorBox(const QString &title, const QString &text);
