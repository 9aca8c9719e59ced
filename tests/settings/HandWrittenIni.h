#pragma once

#include "common/SettingsFile.h"

#include <QFile>
#include <QString>
#include <QStringList>

// Replaces a group of a settings file by lines as an administrator types
// them into the file: no quotes, so a comma is a character of the value like
// any other. False when the file could not be written.
inline bool writeGroupByHand(const QString &path, const QString &group, const QStringList &lines)
{
    {
        SettingsFile ini(path);
        ini.remove(group);
        if (!ini.flush())
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    const QByteArray text =
        "\n[" + group.toUtf8() + "]\n" + lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    return file.write(text) == text.size() && file.flush();
}
