#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// A folder no one in this test can write into, root included, made with
// permissions alone: the folder loses its write permission, and a process
// that may write through permissions (root's CAP_DAC_OVERRIDE) gives that
// up for good, for its own checks and for the programs it starts. No mount
// right is needed and nothing is mounted, so a case ended early leaves only
// a folder in its temporary folder. unavailable() says why the folder could
// not be made so.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path) : path(path)
    {
        if (!QDir().mkpath(path)) {
            problem = QStringLiteral("cannot make ") + path;
            return;
        }
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther)) {
            problem = QStringLiteral("cannot take the write permission from ") + path;
            return;
        }
        problem = giveUpWritingThroughPermissions();
    }
    ~ReadOnlyFolder()
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    QString unavailable() const { return problem; }
    // The system's words for a file refused in the folder.
    static QString refusal() { return QString::fromLocal8Bit(std::strerror(EACCES)); }

private:
    // Capabilities belong to the thread: the test's own thread gives this
    // one up, and so do the threads and programs it starts afterwards.
    static QString giveUpWritingThroughPermissions()
    {
        // Root gets every capability of the bounding set back when it starts
        // a program; dropping it there needs CAP_SETPCAP, which root keeps
        // in containers that deny it mounts.
        if (::prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE) == 1 &&
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 && ::geteuid() == 0)
            return QStringLiteral("root cannot give up writing through permissions for the "
                                  "programs it starts: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return QStringLiteral("cannot read this process's capabilities: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        const __u32 bit = CAP_TO_MASK(CAP_DAC_OVERRIDE);
        __user_cap_data_struct &word = data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)];
        word.effective &= ~bit;
        word.permitted &= ~bit;
        word.inheritable &= ~bit;
        if (::syscall(SYS_capset, &header, data) != 0)
            return QStringLiteral("cannot give up writing through permissions: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }

    QString path;
    QString problem;
};
