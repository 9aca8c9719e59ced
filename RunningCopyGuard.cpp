#include "RunningCopyGuard.h"

#include "GuardFolder.h"
#include "common/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

QString pathInGuardFolder(const QString &name)
{
    const QString folder = privateGuardFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(name + QLatin1Char('-') + QString::number(::getuid()));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// An exclusive lock on a file of the guard folder, released when the
// object goes or when the process dies (never left behind by a killed copy).
class FileLock {
public:
    explicit FileLock(const QString &path)
    {
        RegularFile::Look look;
        fd = RegularFile::openWith(QFile::encodeName(path).constData(),
                                   O_RDWR | O_CREAT | O_NOFOLLOW, 0600, &look);
        if (fd < 0) {
            reason = RegularFile::reason(look);
            return;
        }
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                reason = systemError(errno);
                return;
            }
        }
        locked = true;
    }
    ~FileLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isLocked() const { return locked; }
    QString failure() const { return reason; }

private:
    int fd = -1;
    QString reason;
    bool locked = false;
};

// The key files a renewal replaced, each kept open until the guard is done:
// a file's inode is not freed while it is open, so no later renewal can be
// given one of the keys already tried.
class KeptKeyFiles {
public:
    KeptKeyFiles() = default;
    KeptKeyFiles(const KeptKeyFiles &) = delete;
    KeptKeyFiles &operator=(const KeptKeyFiles &) = delete;
    ~KeptKeyFiles()
    {
        for (int fd : fds)
            ::close(fd);
    }
    bool keep(const QByteArray &name)
    {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return errno == ENOENT;
        fds.append(fd);
        return true;
    }

private:
    QVector<int> fds;
};

// Gives the key file a new inode, so that it stands for a new segment key
// (System V keys come from the file's inode). The old file is kept open
// meanwhile, so that its inode cannot come back.
bool renewKeyFile(const QString &path, KeptKeyFiles &kept, int *error)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray fresh = name + ".new";
    if (!kept.keep(name)) {
        *error = errno;
        return false;
    }
    ::unlink(fresh.constData());
    const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::close(fd) != 0 || ::rename(fresh.constData(), name.constData()) != 0) {
        *error = errno;
        ::unlink(fresh.constData());
        return false;
    }
    return true;
}

enum class Owner { Nobody, ThisUser, AnotherUser, Unknown };

// The segment under the key file's key, as the system keeps it.
struct Segment {
    Owner owner = Owner::Nobody;
    int id = -1;
    shmatt_t attached = 0;
    int error = 0; // errno, for Unknown
};

// Whose the segment is, by what the system records (IPC_STAT): this user's
// only when this user both made it and owns it, as its maker can give a
// segment to anybody (IPC_SET). Root may attach to and remove anybody's
// segment, so that it can is no sign that the segment is its own. A segment
// this user may not even look at is another user's.
Segment segmentUnder(const QString &keyPath)
{
    Segment found;
    const key_t key = ::ftok(QFile::encodeName(keyPath).constData(), 'Q');
    if (key == key_t(-1)) {
        found.owner = Owner::Unknown;
        found.error = errno;
        return found;
    }
    found.id = ::shmget(key, 0, 0);
    struct shmid_ds status {};
    if (found.id < 0 || ::shmctl(found.id, IPC_STAT, &status) != 0) {
        const int error = errno;
        found.owner = error == ENOENT || error == EIDRM || error == EINVAL ? Owner::Nobody
                      : error == EACCES                                    ? Owner::AnotherUser
                                                                           : Owner::Unknown;
        found.error = error;
        return found;
    }
    const uid_t user = ::geteuid();
    found.owner = status.shm_perm.cuid == user && status.shm_perm.uid == user ? Owner::ThisUser
                                                                               : Owner::AnotherUser;
    found.attached = status.shm_nattch;
    return found;
}

std::function<void(const QString &)> &beforeAttempt()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void RunningCopyGuard::setBeforeAttemptForTests(std::function<void(const QString &keyPath)> hook)
{
    beforeAttempt() = std::move(hook);
}

RunningCopyGuard::RunningCopyGuard(const QString &semaphoreKey, const QString &memoryKey)
    : lockKey(semaphoreKey), memoryKey(memoryKey)
{
}

QString RunningCopyGuard::lockFilePath(const QString &semaphoreKey)
{
    const QString path = pathInGuardFolder(semaphoreKey);
    return path.isEmpty() ? path : path + QStringLiteral(".lock");
}

QString RunningCopyGuard::segmentKeyPath(const QString &memoryKey)
{
    const QString path = pathInGuardFolder(memoryKey);
    return path.isEmpty() ? path : path + QStringLiteral(".key");
}

RunningCopyGuard::Result RunningCopyGuard::fail(const QString &what, const QString &reason)
{
    problem = QCoreApplication::translate("QObject", "无法检查本软件是否已在运行（%1）：%2")
                  .arg(what, reason);
    return Result::Failed;
}

RunningCopyGuard::Result RunningCopyGuard::acquire()
{
    problem.clear();
    const QString lockPath = lockFilePath(lockKey);
    if (lockPath.isEmpty())
        return fail(QDir::toNativeSeparators(QDir::tempPath()),
                    QCoreApplication::translate("QObject", "没有只属于当前用户的临时文件夹"));
    const FileLock lock(lockPath);
    if (!lock.isLocked())
        return fail(QDir::toNativeSeparators(lockPath), lock.failure());
    return createSegment();
}

RunningCopyGuard::Result RunningCopyGuard::createSegment()
{
    const QString keyPath = segmentKeyPath(memoryKey);
    const QString shownKeyPath = QDir::toNativeSeparators(keyPath);
    // The key comes from the file the name reaches: a link there would
    // lend the guard the key of whatever it names.
    const RegularFile::Look keyFile = RegularFile::look(keyPath, RegularFile::Links::Refuse);
    if (keyFile.found == RegularFile::Found::Link || keyFile.found == RegularFile::Found::NotAFile)
        return fail(shownKeyPath, RegularFile::reason(keyFile));
    // A segment object takes one attempt: Qt refuses a second create on an
    // object whose first one failed.
    const auto fresh = [&keyPath] {
        auto segment = std::make_unique<QSharedMemory>();
        segment->setNativeKey(keyPath);
        return segment;
    };
    // Another user's segment can carry this key. It is no copy of ours
    // (ours are this user's) and is never touched, and the lock held here
    // keeps our other copies out meanwhile: the key file is made anew for a
    // key of its own.
    const int foreignKeysTried = 4;
    int foreignKeys = 0;
    KeptKeyFiles kept;
    for (int attempt = 0; attempt < 2 * foreignKeysTried; ++attempt) {
        if (beforeAttempt())
            beforeAttempt()(keyPath);
        std::unique_ptr<QSharedMemory> segment = fresh();
        if (segment->create(1)) {
            memory = std::move(segment);
            return Result::Held;
        }
        if (segment->error() != QSharedMemory::AlreadyExists)
            return fail(shownKeyPath, segment->errorString());
        const Segment found = segmentUnder(keyPath);
        switch (found.owner) {
        case Owner::Nobody: // gone since: tried again
            break;
        case Owner::AnotherUser:
            if (++foreignKeys > foreignKeysTried)
                return fail(shownKeyPath, systemError(EACCES));
            if (int error = 0; !renewKeyFile(keyPath, kept, &error))
                return fail(shownKeyPath, systemError(error));
            break;
        case Owner::ThisUser:
            if (found.attached > 0)
                return Result::CopyRunning;
            // Left by a copy that was killed: removed by the id looked at,
            // so nothing put under the key since is touched.
            if (::shmctl(found.id, IPC_RMID, nullptr) != 0 && errno != EINVAL && errno != EIDRM)
                return fail(shownKeyPath, systemError(errno));
            break;
        case Owner::Unknown:
            return fail(shownKeyPath, systemError(found.error));
        }
    }
    return fail(shownKeyPath, systemError(EAGAIN));
}
