#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<WholeFile::SyncCall> syncCall{&::fsync};

// A copy is ".NAME" + kCopyMark + kRandomSize lowercase hexadecimal digits:
// the mark makes it a name only this writer gives.
const char kCopyMark[] = ".tonvela-copy-";
const int kCopyMarkSize = int(sizeof kCopyMark) - 1;
const int kRandomSize = 16;
// The mode a file has when only the user's umask limits it.
const mode_t kUmaskMode = 0666;
// Tells the copy to keep the mode it was created with.
const mode_t kAsCreated = mode_t(-1);

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString failure(const QString &path, const QString &reason)
{
    return tr("文件未能写入：%1（%2）").arg(shown(path), reason);
}

QString failure(const QString &path, int error)
{
    return failure(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Names what stands in the target's place, so that a refusal never calls a
// FIFO or a device a folder.
QString notAFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    if (S_ISFIFO(mode))
        return tr("它是命名管道（FIFO）");
    if (S_ISSOCK(mode))
        return tr("它是套接字");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("它是设备文件");
    return tr("它不是普通文件");
}

bool report(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

// Writes all of bytes to fd; a short write is retried, a failed one reported.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// Writes the copy, gives it its mode, flushes it to the disk and closes it;
// an errno or 0.
int writeCopy(int fd, const QByteArray &bytes, mode_t mode)
{
    int error = writeAll(fd, bytes);
    if (!error && mode != kAsCreated && ::fchmod(fd, mode) != 0)
        error = errno;
    // A full disk may only show when the last blocks are allocated: the
    // flush is checked like every write.
    if (!error && syncCall.load()(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

// NAME as it stands in its copy's name: cut between two characters where
// needed, so that the copy's name fits any folder that takes NAME itself.
QByteArray copyStem(const QByteArray &name)
{
    const int room = NAME_MAX - 1 - kCopyMarkSize - kRandomSize;
    if (name.size() <= room)
        return name;
    int cut = room;
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    return name.left(cut);
}

bool isRandomChar(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9');
}

// True when entry has the form of a copy made for a file with this stem, or
// for any file when stem is empty.
bool isCopyName(const QByteArray &entry, const QByteArray &stem)
{
    const int stemSize = entry.size() - 1 - kCopyMarkSize - kRandomSize;
    if (stemSize < 1 || entry.at(0) != '.' ||
        std::memcmp(entry.constData() + 1 + stemSize, kCopyMark, kCopyMarkSize) != 0)
        return false;
    for (int i = entry.size() - kRandomSize; i < entry.size(); ++i) {
        if (!isRandomChar(entry.at(i)))
            return false;
    }
    return stem.isEmpty() || entry.mid(1, stemSize) == stem;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes one copy unless a live writer holds its lock. A link is removed as
// a link; a folder or a device is left alone.
void removeLeftover(int folderFd, const char *name)
{
    struct stat found;
    if (::fstatat(folderFd, name, &found, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISLNK(found.st_mode)) {
        ::unlinkat(folderFd, name, 0);
        return;
    }
    if (!S_ISREG(found.st_mode))
        return;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat now;
    // Checked again once locked: a writer that just finished has given the
    // copy the target's name.
    if (::fstat(fd, &opened) == 0 && sameFile(opened, found) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, opened))
        ::unlinkat(folderFd, name, 0);
    ::close(fd);
}

void removeCopies(const QByteArray &folder, const QByteArray &stem)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR *listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return;
    }
    QList<QByteArray> copies;
    while (const dirent *entry = ::readdir(listing)) {
        if (isCopyName(QByteArray(entry->d_name), stem))
            copies.append(QByteArray(entry->d_name));
    }
    for (const QByteArray &copy : copies)
        removeLeftover(folderFd, copy.constData());
    ::closedir(listing);
}

bool stillNamed(int fd, const QByteArray &name)
{
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 &&
           ::lstat(name.constData(), &named) == 0 && sameFile(opened, named);
}

QByteArray randomPart()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        .rightJustified(kRandomSize, '0');
}

// Creates a new copy named prefix + random part with the given mode (the
// umask applies) and locks it; the descriptor (name holds the copy's name),
// or -1 with errno. A writer cleaning the folder may take a copy for a dead
// one in the moment before it is locked: then another name is tried.
int createCopy(const QByteArray &prefix, mode_t mode, QByteArray &name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        name = prefix + randomPart();
        const int fd = ::open(name.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // A folder without locks has no cleaner able to lock either.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken && stillNamed(fd, name))
            return fd;
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

} // namespace

bool WholeFile::isLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString WholeFile::linkRefusal(const QString &path)
{
    return tr("%1 是符号链接，未写入。").arg(shown(path));
}

void WholeFile::ignoreFileSizeSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO))
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool WholeFile::write(const QString &path, const QByteArray &bytes, QString *problem, Access access)
{
    ignoreFileSizeSignal();
    if (path.isEmpty())
        return report(problem, failure(path, ENOENT));
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const mode_t createMode = access == Shared ? kUmaskMode : 0600;
    // A new file keeps the mode it is created with; a replaced one gets its own.
    mode_t mode = access == Shared ? kAsCreated : 0600;
    struct stat st;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return report(problem, linkRefusal(path));
        if (!S_ISREG(st.st_mode))
            return report(problem, failure(path, notAFileReason(st.st_mode)));
        if (access != OwnerOnly)
            mode = st.st_mode & 07777;
    }

    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : QByteArray("/");
    const QByteArray stem = copyStem(target.mid(slash + 1));
    removeCopies(folder, stem);
    QByteArray copy;
    const int fd = createCopy(folder + "/." + stem + kCopyMark, createMode, copy);
    if (fd < 0)
        return report(problem, failure(path, errno));
    // The lock stays on a second descriptor until the copy has the target's
    // name, so that closing the first (checked) never frees it early.
    const int lockHolder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int error = writeCopy(fd, bytes, mode);
    if (!error && ::rename(copy.constData(), target.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(copy.constData());
    if (lockHolder >= 0)
        ::close(lockHolder);
    if (error)
        return report(problem, failure(path, error));
    return true;
}

void WholeFile::removeLeftovers(const QString &folder)
{
    removeCopies(QFile::encodeName(QDir(folder).absolutePath()), QByteArray());
}

WholeFile::SyncCall WholeFile::setSyncCall(SyncCall call)
{
    return syncCall.exchange(call);
}
