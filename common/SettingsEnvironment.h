#pragma once

#include <QString>

// Defaults that come from the machine rather than from a table.
struct SettingsEnvironment {
    QString documentsDir;   // "/" separators, no trailing separator
    QString defaultPrinter; // empty when no printer is installed

    static SettingsEnvironment current();
};
