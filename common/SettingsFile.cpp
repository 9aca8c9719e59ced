#include "common/SettingsFile.h"

#include "common/AppGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QStringList &replacedLinks()
{
    static QStringList paths;
    return paths;
}

} // namespace

SettingsFile::SettingsFile(const QString &path, Access access)
    : QSettings(prepare(path, access), QSettings::IniFormat)
{
    setIniCodec("UTF-8");
}

// Runs before QSettings first touches the file: the atomic rewrite on sync
// keeps the permissions of the file it replaces, so a file made with mode
// 0600 stays so. Every settings file is made owner-only (they hold passwords
// and the database key). A link is never followed: it is replaced by a
// regular file before QSettings could write through it; anything else that
// is not a regular file is left alone (QSettings then reports it).
QString SettingsFile::prepare(const QString &path, Access)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path);
        replacedLinks().append(path);
    } else if (info.exists() && !info.isFile())
        return path;
    QFile file(path);
    if (!file.exists() && QFileInfo(path).dir().exists()) {
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
        file.setPermissions(kOwnerOnly);
    return path;
}

QStringList SettingsFile::takeReplacedLinks()
{
    return std::exchange(replacedLinks(), QStringList());
}

SettingsFile::Health SettingsFile::health(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return Link;
    if (!info.exists())
        return Missing;
    if (!info.isFile())
        return NotAFile;
    if (info.size() == 0)
        return Missing;
    QSettings reader(path, QSettings::IniFormat);
    const bool hasKeys = !reader.allKeys().isEmpty();
    return reader.status() == QSettings::NoError && hasKeys && info.isReadable() ? Sound
                                                                                : Damaged;
}

bool SettingsFile::flush(QString *problem)
{
    sync();
    switch (status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        if (problem)
            *problem = QCoreApplication::translate("QObject", "设置文件无法写入：%1")
                           .arg(QDir::toNativeSeparators(fileName()));
        return false;
    case QSettings::FormatError:
        if (problem)
            *problem = QCoreApplication::translate("QObject", "设置文件格式错误：%1")
                           .arg(QDir::toNativeSeparators(fileName()));
        return false;
    }
    return false;
}

bool settingFlag(const QVariant &value)
{
    bool ok = false;
    return value.toString().trimmed().toInt(&ok) == 1 && ok;
}

bool SettingsFile::flag(const QString &key) const
{
    return settingFlag(text(key));
}

QString SettingsFile::text(const QString &key) const
{
    const QVariant v = value(key);
    if (v.type() != QVariant::StringList)
        return v.toString();
    // An unquoted comma made a list of the value: the text is read as the
    // file holds it, everything after "=".
    QFile file(fileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return v.toStringList().join(QLatin1Char(','));
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    const QString section = QLatin1Char('[') + key.left(slash) + QLatin1Char(']');
    const QString name = key.mid(slash + 1);
    bool inSection = slash < 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (inSection && equals > 0 && line.left(equals).trimmed() == name)
            return line.mid(equals + 1).trimmed();
    }
    return v.toStringList().join(QLatin1Char(','));
}

QString systemIniPath()
{
    return QDir(AppGlobals::configDir).filePath(QStringLiteral("system.ini"));
}
