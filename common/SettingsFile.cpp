/*
 * Parses an ini file into memory when an object is constructed, answers lookups from that copy,
 * and collects edits in a list until they are written. Lookups and edits share one form of key,
 * the open groups joined with the given name and stray slashes removed. A flush reads the file
 * again, replays the list on the fresh content and writes the result whole, so the object's first
 * copy is not what reaches the disk. Read scopes share parsed copies between objects through
 * per-thread variables, and a flush with pending edits drops the copy of its path.
 */
#include "common/SettingsFile.h"

#include "common/AppGlobals.h"
#include "common/RegularFile.h"
#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What a SettingsFile read of its file while a read scope lives.
struct ReadCopy {
    IniText ini;
    SettingsFile::Status state;
    QString problem;
};
// Per thread, so no lock is needed; a scope also keeps its copy when another thread writes the
// file.
thread_local int readScopes = 0;
thread_local QHash<QString, ReadCopy> readCopies;

// "/Display//Language/" names "Display/Language".
QString normalised(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace

SettingsFile::SettingsFile(const QString &path, Access) : path(path)
{
    if (path.isEmpty())
        return;
    // The copy carries status and reason too, so a file that failed to read fails alike for later
    // objects in the scope.
    if (readScopes > 0) {
        const auto copy = readCopies.constFind(path);
        if (copy != readCopies.constEnd()) {
            ini = copy->ini;
            state = copy->state;
            problemText = copy->problem;
            return;
        }
    }
    read(ini, &problemText);
    if (readScopes > 0)
        readCopies.insert(path, {ini, state, problemText});
}

SettingsFile::~SettingsFile()
{
    // A flush empties the list even when it fails, so nothing is written a second time here.
    if (!changes.isEmpty())
        flush();
}

// Sets state even when into is the temporary of flush, which therefore assigns state again
// afterwards. The problem pointer must not be null; it is written only on failure.
bool SettingsFile::read(IniText &into, QString *problem)
{
    QByteArray bytes;
    // Without waiting, and only a regular file: a FIFO in the file's place
    // would hold the start for ever.
    const RegularFile::Look look = RegularFile::read(path, &bytes, RegularFile::Links::Refuse);
    const bool parsed = into.parse(bytes);
    switch (look.found) {
    // A missing file counts as read, which lets the first flush create it.
    case RegularFile::Found::Missing:
        state = NoError;
        return true;
    case RegularFile::Found::Link:
        *problem = tr("设置文件 %1 是符号链接，未读取。").arg(shown(path));
        state = AccessError;
        return false;
    case RegularFile::Found::NotAFile:
        *problem = tr("设置文件 %1 不是普通文件，未作修改。").arg(shown(path));
        state = AccessError;
        return false;
    case RegularFile::Found::Unreadable:
        *problem = unreadableText(path, RegularFile::reason(look));
        state = AccessError;
        return false;
    case RegularFile::Found::Regular:
        break;
    }
    // Lines no reader takes are kept as they stand and every other key is
    // read: nothing here stops a write.
    state = parsed ? NoError : FormatError;
    return true;
}

QString SettingsFile::unreadableText(const QString &path, const QString &reason)
{
    return tr("设置文件 %1 无法读取（%2），本次使用默认设置，文件未作修改。").arg(shown(path), reason);
}

SettingsFile::Health SettingsFile::health(const QString &path, QString *reason)
{
    struct stat st;
    // lstat looks at the entry itself, so a link is recognised instead of its target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Missing;
    if (S_ISLNK(st.st_mode))
        return Link;
    if (!S_ISREG(st.st_mode))
        return NotAFile;
    if (st.st_size == 0)
        return Missing;
    QByteArray bytes;
    IniText text;
    // The entry may have changed since lstat, so the outcome of the read is sorted by kind once
    // more.
    const RegularFile::Look look = RegularFile::read(path, &bytes);
    switch (look.found) {
    case RegularFile::Found::Regular:
        if (!text.parse(bytes))
            return Damaged;
        return text.isEmpty() ? Missing : Sound;
    case RegularFile::Found::Missing:
        return Missing;
    case RegularFile::Found::Link:
        return Link;
    case RegularFile::Found::NotAFile:
        return NotAFile;
    case RegularFile::Found::Unreadable:
        break;
    }
    // Only an unreadable file gets this far; the other results leave reason untouched.
    if (reason)
        *reason = RegularFile::reason(look);
    return Unreadable;
}

bool SettingsFile::removeLink(const QString &path)
{
    // The link test comes first because unlink would delete a regular file just as readily.
    return WholeFile::isLink(path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

QString SettingsFile::fullKey(const QString &key) const
{
    // With no group open the joined text starts with "/", which normalised drops.
    return normalised(group() + QLatin1Char('/') + key);
}

void SettingsFile::beginGroup(const QString &prefix)
{
    // One call adds one entry even for "A/B", so a single endGroup closes both levels.
    groups.append(normalised(prefix));
}

void SettingsFile::endGroup()
{
    if (!groups.isEmpty())
        groups.removeLast();
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    const QString k = fullKey(key);
    // The default stands in only for an absent key; a key stored with an empty value returns that
    // empty value.
    return ini.contains(k) ? ini.value(k) : defaultValue;
}

bool settingFlag(const QVariant &value)
{
    bool ok = false;
    // Surrounding spaces and leading zeros pass, so " 1 " and "01" are on, while "2" and "1.0" are
    // off.
    return value.toString().trimmed().toInt(&ok) == 1 && ok;
}

bool SettingsFile::flag(const QString &key) const
{
    return settingFlag(text(key));
}

QString SettingsFile::text(const QString &key) const
{
    return ini.text(fullKey(key));
}

bool SettingsFile::contains(const QString &key) const
{
    return ini.contains(fullKey(key));
}

QStringList SettingsFile::allKeys() const
{
    // The slash belongs to the prefix: in group "Print" it keeps "Printer/Name" from being taken
    // as a key of the group.
    const QString prefix = group().isEmpty() ? QString() : group() + QLatin1Char('/');
    QStringList keys;
    for (const QString &key : ini.keys()) {
        if (key.startsWith(prefix))
            keys.append(key.mid(prefix.size()));
    }
    return keys;
}

QStringList SettingsFile::childKeys() const
{
    QStringList keys;
    for (const QString &key : allKeys()) {
        if (!key.contains(QLatin1Char('/')))
            keys.append(key);
    }
    return keys;
}

QStringList SettingsFile::childGroups() const
{
    QStringList names;
    for (const QString &key : allKeys()) {
        const int slash = key.indexOf(QLatin1Char('/'));
        // Several keys of one group give its name once, at the place of the first of them.
        if (slash > 0 && !names.contains(key.left(slash)))
            names.append(key.left(slash));
    }
    return names;
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    const QString k = fullKey(key);
    if (k.isEmpty())
        return;
    // The edit shows in this object's lookups at once; the list entry is what flush later carries
    // to the file.
    ini.setValue(k, value);
    changes.append({k, value, false});
}

void SettingsFile::remove(const QString &key)
{
    const QString k = fullKey(key);
    ini.remove(k);
    changes.append({k, QVariant(), true});
}

bool SettingsFile::flush(QString *problem)
{
    if (!changes.isEmpty()) {
        // What another writer saved since this file was read stays; this
        // object's changes go on top of it.
        IniText current;
        QString why;
        // A link is refused as every writer refuses one: this is a write.
        bool ok = !WholeFile::isLink(path);
        if (!ok)
            why = WholeFile::linkRefusal(path);
        else
            ok = read(current, &why);
        if (ok) {
            // Replayed in the order they were made: a key set and then removed ends up gone, the
            // reverse leaves it set.
            for (const Change &c : changes) {
                if (c.removed)
                    current.remove(c.key);
                else
                    current.setValue(c.key, c.value);
            }
            const QByteArray bytes = current.serialise();
            ok = WholeFile::write(path, bytes, &why, WholeFile::OwnerOnly);
            // Parsing the written bytes gives this object the values a later reader gets, not the
            // variants passed to setValue.
            if (ok)
                current.parse(bytes);
        }
        changes.clear();
        // Dropped after a failure as well, so the next object in a read scope goes back to the
        // disk.
        readCopies.remove(path);
        if (ok) {
            ini = current;
            state = NoError;
            problemText.clear();
        } else {
            // The file holds what it held: so does this object.
            QString ignored;
            read(ini, &ignored);
            // Must follow the read, which may just have set state to NoError.
            state = AccessError;
            problemText = why;
        }
    }
    // With nothing pending, this reports how the constructor's read went.
    if (state == AccessError && problem)
        *problem = problemText;
    return state != AccessError;
}

SettingsReadScope::SettingsReadScope()
{
    ++readScopes;
}

SettingsReadScope::~SettingsReadScope()
{
    // Only the end of the outermost scope discards the copies; an inner one leaves them for the
    // work around it.
    if (--readScopes == 0)
        readCopies.clear();
}

QString systemIniPath()
{
    return QDir(AppGlobals::configDir).filePath(QStringLiteral("system.ini"));
}
