/*
 * Keeps the column choice as text in the settings file; load() passes what it reads through
 * readable(), while save() writes the flags as given.
 */
#include "subjects/SubjectColumnFlags.h"

#include "common/RememberedValues.h"
#include "common/SettingsFile.h"

namespace SubjectColumnFlags {

namespace {
const char kKey[] = "Display/SubjectMsg";
}

QString defaultFlags()
{
    return QStringLiteral("100");
}

QString readable(const QString &stored)
{
    // The whole value is checked before it is cut: "110x" gives "100", not "110".
    for (const QChar c : stored) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return defaultFlags();
    }
    return stored.left(kColumnCount);
}

QString load()
{
    SettingsFile ini(systemIniPath(), SettingsFile::Private);
    return readable(ini.value(QLatin1String(kKey)).toString());
}

bool save(const QString &flags)
{
    SettingsFile ini(systemIniPath(), SettingsFile::Private);
    ini.setValue(QLatin1String(kKey), flags);
    return saveRemembered(RememberedValue::SubjectColumns, ini);
}

Visibility visibility(const QString &flags, int column)
{
    // With flags "1", column 0 is shown and columns 1 and 2 stay unchanged.
    if (column < 0 || column >= kColumnCount || column >= flags.size())
        return Unchanged;
    return flags.at(column) == QLatin1Char('1') ? Shown : Hidden;
}

} // namespace SubjectColumnFlags
