/*
 * Each call asks Qt afresh for the documents folder and the default printer; nothing is kept
 * between calls.
 */
#include "common/SettingsEnvironment.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>

SettingsEnvironment SettingsEnvironment::current()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return {QDir::cleanPath(QDir::fromNativeSeparators(documents)),
            QPrinterInfo::defaultPrinterName()};
}
