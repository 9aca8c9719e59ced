#pragma once

#include <QString>
#include <functional>

class SettingsFile;
class QWidget;

// Writes a group of keys into one settings file and tells whether it reached
// the disk; on failure the reason is shown in an error box over parent (or
// the main window) and false is returned, so a page never claims a save that
// did not happen.
bool writeSettingsChecked(const QString &path, const std::function<void(SettingsFile &)> &write,
                          QWidget *parent, bool privateFile = false);

// The same without any box: the reason goes to *problem.
bool writeSettings(const QString &path, const std::function<void(SettingsFile &)> &write,
                   QString *problem, bool privateFile = false);

// An error box titled "保存失败" with the text.
void showSaveError(QWidget *parent, const QString &text);
