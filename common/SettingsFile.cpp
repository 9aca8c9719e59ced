#include "common/SettingsFile.h"

#include "common/AppGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

SettingsFile::SettingsFile(const QString &path, Access access)
    : QSettings(prepare(path, access), QSettings::IniFormat)
{
    setIniCodec("UTF-8");
}

// Runs before QSettings first touches the file: the atomic rewrite on sync
// keeps the permissions of the file it replaces, so a private file that
// exists with mode 0600 stays so.
QString SettingsFile::prepare(const QString &path, Access access)
{
    if (access != Private || path.isEmpty())
        return path;
    QFile file(path);
    if (!file.exists() && QFileInfo(path).dir().exists()) {
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    if (file.exists())
        file.setPermissions(kOwnerOnly);
    return path;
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

QString systemIniPath()
{
    return QDir(AppGlobals::configDir).filePath(QStringLiteral("system.ini"));
}
