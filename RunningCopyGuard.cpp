#include "RunningCopyGuard.h"

#include "GuardFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = errno;
            return;
        }
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = errno;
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
    int errorCode() const { return error; }

private:
    int fd = -1;
    int error = 0;
    bool locked = false;
};

// Gives the key file a new inode, so that it stands for a new segment key
// (System V keys come from the file's inode). The new file is made before
// the old one goes, so the old inode cannot come back at once.
bool renewKeyFile(const QString &path, int *error)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray fresh = name + ".new";
    ::unlink(fresh.constData());
    const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::close(fd) != 0 || ::rename(fresh.constData(), name.constData()) != 0) {
        *error = errno;
        ::unlink(fresh.constData());
        return false;
    }
    return true;
}

} // namespace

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
        return fail(QDir::toNativeSeparators(lockPath), systemError(lock.errorCode()));
    return createSegment();
}

RunningCopyGuard::Result RunningCopyGuard::createSegment()
{
    const QString keyPath = segmentKeyPath(memoryKey);
    // A segment object takes one attempt: Qt refuses a second create on an
    // object whose first one failed.
    const auto fresh = [&keyPath] {
        auto segment = std::make_unique<QSharedMemory>();
        segment->setNativeKey(keyPath);
        return segment;
    };
    // Another user's segment can carry this key. It is no copy of ours
    // (ours are this user's), and the lock held here keeps our other copies
    // out meanwhile: the key file is made anew for a key of its own.
    const int foreignKeysTried = 4;
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<QSharedMemory> segment = fresh();
        if (segment->create(1)) {
            memory = std::move(segment);
            return Result::Held;
        }
        if (segment->error() != QSharedMemory::AlreadyExists)
            return fail(QDir::toNativeSeparators(keyPath), segment->errorString());
        // A segment outlives a copy that was killed. Attaching and detaching
        // removes a segment nobody else is attached to; a running copy
        // keeps its own.
        const std::unique_ptr<QSharedMemory> probe = fresh();
        if (probe->attach()) {
            probe->detach();
        } else if (probe->error() == QSharedMemory::PermissionDenied &&
                   attempt < foreignKeysTried) {
            int error = 0;
            if (!renewKeyFile(keyPath, &error))
                return fail(QDir::toNativeSeparators(keyPath), systemError(error));
            continue;
        } else if (probe->error() != QSharedMemory::NotFound) {
            return fail(QDir::toNativeSeparators(keyPath), probe->errorString());
        }
        segment = fresh();
        if (segment->create(1)) {
            memory = std::move(segment);
            return Result::Held;
        }
        if (segment->error() == QSharedMemory::AlreadyExists)
            return Result::CopyRunning;
        return fail(QDir::toNativeSeparators(keyPath), segment->errorString());
    }
}
