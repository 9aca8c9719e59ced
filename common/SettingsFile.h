#pragma once

#include "common/IniText.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// One of the station's ini files, opened anew by every reader or writer.
// The file is read once, as UTF-8 (values in Qt's escaped form still read),
// and written only when a value changed: by flush, or when the object is
// destroyed. A write replaces the file only with a whole new copy (the old
// one stays exactly as it was when the disk is full), leaves every group no
// key of which changed byte for byte, and takes in what another writer saved
// in the meantime. Reading never creates the file; a symbolic link in the
// file's place is neither read nor written through. Files are readable by
// their owner only (they hold passwords and the database key).
//
// The interface is the part of QSettings the station uses, so that readers
// look as they always did; no QSettings is ever opened on these files (Qt
// keeps one parsed copy per file for the whole process, and one reader
// without the UTF-8 codec would garble every later read and write).
class SettingsFile {
public:
    enum Access { Shared, Private };
    enum Status { NoError, AccessError, FormatError };
    // What start-up finds in a settings file's place. Missing: no file, or
    // one that holds no key and no damaged line (empty, a byte-order mark,
    // comments). Damaged: read, but with lines no reader takes. Unreadable:
    // there, but this user cannot read it (its reason in *reason).
    enum Health { Sound, Missing, Damaged, Link, NotAFile, Unreadable };
    static Health health(const QString &path, QString *reason = nullptr);
    // The words for a file that is there but cannot be read: the defaults
    // are in use and nothing is written to it.
    static QString unreadableText(const QString &path, const QString &reason);
    // Start-up: removes a symbolic link found in a settings file's place,
    // so that the station's own file is written there. True when one was
    // removed.
    static bool removeLink(const QString &path);

    explicit SettingsFile(const QString &path, Access access = Shared);
    // Writes pending changes; a caller that must know whether they reached
    // the disk calls flush first.
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QString fileName() const { return path; }
    Status status() const { return state; }

    void beginGroup(const QString &prefix);
    void endGroup();
    QString group() const { return groups.join(QLatin1Char('/')); }

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // A value read as one text whatever characters it holds (a hand-written
    // comma would otherwise make a list of it).
    QString text(const QString &key) const;
    bool contains(const QString &key) const;
    // Keys below the current group, relative to it.
    QStringList allKeys() const;
    QStringList childKeys() const;
    QStringList childGroups() const;

    // The flag under key (see settingFlag).
    bool flag(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Writes pending changes now; false (with a translated reason naming the
    // file) when the file could not be read or written whole. A file with
    // damaged lines was read: with nothing to write, that is no failure. A
    // failed write is not tried again: the file keeps what it held.
    bool flush(QString *problem = nullptr);
    void sync() { flush(); }

private:
    struct Change {
        QString key;
        QVariant value;
        bool removed;
    };
    QString fullKey(const QString &key) const;
    bool read(IniText &into, QString *problem);

    QString path;
    QStringList groups;
    IniText ini;
    QVector<Change> changes;
    Status state = NoError;
    QString problemText;
};

// While one lives, the settings files opened on this thread are read once:
// every later SettingsFile on the same path takes what the first one read.
// Composing a report opens its category's file in each block, and a file
// holding long texts would be read and parsed again for every one. A write
// through any SettingsFile of the thread forgets that file's copy. Scopes
// nest; keep one only as long as the work that reads.
class SettingsReadScope {
public:
    SettingsReadScope();
    ~SettingsReadScope();
    SettingsReadScope(const SettingsReadScope &) = delete;
    SettingsReadScope &operator=(const SettingsReadScope &) = delete;
};

// Flags are stored as "0" and "1": one is on only when its value reads as the
// integer 1 (a word such as "true" is off).
bool settingFlag(const QVariant &value);

// system.ini in the configuration folder; it holds the FTP and database
// passwords, so always open it Private.
QString systemIniPath();
