#pragma once

#include <QSettings>
#include <QString>

// One of the station's ini files, opened anew by every reader or writer and
// written (as UTF-8) when the object is destroyed. Values in Qt's escaped
// form still read. A file that holds passwords is opened Private: it is
// created, and kept, readable by its owner only.
class SettingsFile : public QSettings {
public:
    enum Access { Shared, Private };

    explicit SettingsFile(const QString &path, Access access = Shared);

    // Writes pending changes now; false (with a translated reason) when the
    // file could not be read or written.
    bool flush(QString *problem = nullptr);

private:
    static QString prepare(const QString &path, Access access);
};

// system.ini in the configuration folder; it holds the FTP and database
// passwords, so always open it Private.
QString systemIniPath();
