#include "settings/WindowsRegistry.h"

#include <QSettings>

#ifdef Q_OS_WIN

QString WindowsRegistry::defaultValue(const QString &key) const
{
    return QSettings(key, QSettings::NativeFormat).value(QStringLiteral(".")).toString();
}

QStringList WindowsRegistry::subkeyNames(const QString &key) const
{
    return QSettings(key, QSettings::NativeFormat).childGroups();
}

QString WindowsRegistry::value(const QString &key, const QString &name) const
{
    return QSettings(key, QSettings::NativeFormat).value(name).toString();
}

#else

// No registry here. QSettings' native format would read Qt's own ini files
// under the user's configuration folder instead, which are not what the page
// is looking for.
QString WindowsRegistry::defaultValue(const QString &) const
{
    return QString();
}

QStringList WindowsRegistry::subkeyNames(const QString &) const
{
    return QStringList();
}

QString WindowsRegistry::value(const QString &, const QString &) const
{
    return QString();
}

#endif

const WindowsRegistry &WindowsRegistry::system()
{
    static const WindowsRegistry registry;
    return registry;
}
