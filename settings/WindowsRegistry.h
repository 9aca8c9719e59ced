#pragma once

#include <QString>
#include <QStringList>

// Read-only access to the Windows registry, limited to what the page that
// looks for the earlier Audrova program needs. Keys are written in full
// ("HKEY_CURRENT_USER\SOFTWARE\..."); a missing key or value reads as empty.
// On Windows it reads through Qt's native settings format; elsewhere there
// is no registry and it finds nothing. Tests put a reader of their own in.
class WindowsRegistry {
public:
    virtual ~WindowsRegistry() = default;

    // The key's default value (the "." entry), as text.
    virtual QString defaultValue(const QString &key) const;
    // The names of the key's direct subkeys.
    virtual QStringList subkeyNames(const QString &key) const;
    // A named value of the key, as text.
    virtual QString value(const QString &key, const QString &name) const;

    // The registry of this computer.
    static const WindowsRegistry &system();
};
