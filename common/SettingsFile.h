#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// One of the station's ini files, opened anew by every reader or writer and
// written (as UTF-8) when the object is destroyed. Values in Qt's escaped
// form still read. Every file is created, and kept, readable by its owner
// only (Access is kept for the callers that name it); a symbolic link in the
// file's place is replaced by a regular file, never written through.
class SettingsFile : public QSettings {
public:
    enum Access { Shared, Private };
    // What start-up finds in a settings file's place.
    enum Health { Sound, Missing, Damaged, Link, NotAFile };
    static Health health(const QString &path);
    // The links replaced by regular files since the last call.
    static QStringList takeReplacedLinks();

    explicit SettingsFile(const QString &path, Access access = Shared);

    // A value read as one text whatever characters it holds (a hand-written
    // comma would otherwise make a list of it).
    QString text(const QString &key) const;

    // The flag under key (see settingFlag).
    bool flag(const QString &key) const;

    // Writes pending changes now; false (with a translated reason) when the
    // file could not be read or written.
    bool flush(QString *problem = nullptr);

private:
    static QString prepare(const QString &path, Access access);
};

// Flags are stored as "0" and "1": one is on only when its value reads as the
// integer 1 (a word such as "true" is off).
bool settingFlag(const QVariant &value);

// system.ini in the configuration folder; it holds the FTP and database
// passwords, so always open it Private.
QString systemIniPath();
