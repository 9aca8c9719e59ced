#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// A folder no one can write into, root included. A user gets a folder
// without write permission; root writes through permissions, so it gets a
// small tmpfs mounted read-only over the folder, unmounted again when this
// object goes. unavailable() says why neither could be made.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path) : path(path)
    {
        if (!QDir().mkpath(path)) {
            problem = QStringLiteral("cannot make ") + path;
            return;
        }
        if (::geteuid() != 0) {
            if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner))
                problem = QStringLiteral("cannot take the write permission from ") + path;
            return;
        }
        if (::mount("tonvela-test", QFile::encodeName(path).constData(), "tmpfs",
                    MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k,mode=0755")
            != 0) {
            problem = QStringLiteral("root needs a read-only file system here, and mounting one "
                                     "failed: ")
                      + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted = true;
    }
    ~ReadOnlyFolder()
    {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        else
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    QString unavailable() const { return problem; }
    // The system's words for a file refused in the folder.
    QString refusal() const { return QString::fromLocal8Bit(std::strerror(mounted ? EROFS : EACCES)); }

private:
    QString path;
    QString problem;
    bool mounted = false;
};
