#pragma once

#include <QString>

// Report layout flags are read with settingFlag (common/SettingsFile.h) and
// written as "1"/"0".
inline QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// "yyyyMMdd" of a stored test time ("yyyy-MM-dd hh:mm[:ss]"), the date ages
// on a report are taken at; empty when the text holds no date.
QString testDateKey(const QString &testDateTime);
