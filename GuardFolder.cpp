/*
 * Finds a folder that only this user can enter, trying the temporary folder first and the runtime
 * folder second. Each candidate is created when missing and then judged by what is really there.
 */
#include "GuardFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of that name that is not a private folder of this user is
// passed over.
bool isPrivateFolder(const QString &path)
{
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    struct stat st;
    // The result of mkdir is not needed, as it also fails for a folder that exists. lstat does not
    // follow links, so a link to a folder is refused. Mode 0700 & 077 is 0 and passes; 0755 & 077
    // is 055 and does not.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString privateGuardFolder(const std::function<bool(const QString &)> &suits)
{
    const auto take = [&suits](const QString &folder) {
        return isPrivateFolder(folder) && (!suits || suits(folder));
    };
    const QString inTemp =
        QDir(QDir::tempPath()).filePath(QStringLiteral("tonvela-%1").arg(::getuid()));
    if (take(inTemp))
        return inTemp;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    const QString inRuntime = QDir(runtime).filePath(QStringLiteral("tonvela"));
    return inRuntime != inTemp && take(inRuntime) ? inRuntime : QString();
}
