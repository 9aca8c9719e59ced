#pragma once

#include "common/IniText.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>

// Qt's own ini reader as the judge of the station's: what each reads from
// the same bytes, every key with its value as Qt writes it.
namespace QtIniReader {

// Marks a key Qt lists but whose value its own look-up cannot reach.
inline QByteArray unreachable()
{
    return QByteArrayLiteral("<unreachable>");
}

// What Qt's reader reads from bytes. Each call reads a file of its own: Qt
// keeps what it read of a file for the whole process.
inline QMap<QString, QByteArray> read(const QString &folder, const QByteArray &bytes)
{
    static int files = 0;
    const QString file = QDir(folder).filePath(QStringLiteral("qt-read-%1.ini").arg(++files));
    QMap<QString, QByteArray> values;
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {{QStringLiteral("<not written>"), file.toUtf8()}};
    }
    {
        QSettings qt(file, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        for (const QString &key : qt.allKeys()) {
            // Qt looks a key up by its name with the slashes at its ends
            // and doubled ones dropped: "k/" (a key "k\" in the file) gives
            // the value of "k".
            const bool reachable =
                key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')) == key &&
                qt.contains(key);
            values.insert(key, reachable ? IniText::escapedValue(qt.value(key)) : unreachable());
        }
    }
    QFile::remove(file);
    return values;
}

// The same, as the station reads it; a key Qt cannot reach is marked alike.
inline QMap<QString, QByteArray> readByStation(const QByteArray &bytes,
                                               const QMap<QString, QByteArray> &qt)
{
    IniText text;
    text.parse(bytes);
    QMap<QString, QByteArray> values;
    for (const QString &key : text.keys())
        values.insert(key, qt.value(key) == unreachable() ? unreachable()
                                                          : IniText::escapedValue(text.value(key)));
    return values;
}

} // namespace QtIniReader
