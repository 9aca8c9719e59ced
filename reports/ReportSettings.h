#pragma once

#include <QString>
#include <QVariant>

// Report layout settings are stored as "1"/"0"; a flag is on only when its
// value reads as the integer 1 ("true" does not).
inline bool settingFlag(const QVariant &value)
{
    bool ok = false;
    return value.toString().toInt(&ok) == 1 && ok;
}

inline QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// "yyyyMMdd" of a stored test time ("yyyy-MM-dd hh:mm[:ss]"), the date ages
// on a report are taken at; empty when the text holds no date.
QString testDateKey(const QString &testDateTime);
