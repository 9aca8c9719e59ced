/*
 * Opens and reads files by path, checking that what gets read is a regular file. look() classifies
 * a path by stat alone; open() runs it first and goes on to openWith(), which checks the open
 * descriptor with fstat. Both read() overloads take their descriptor from open() and close it
 * after readAll() or readAtMost(). Results travel as a Look, whose error field reason() puts into
 * words.
 */
#include "common/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Look found(Found what, int error = 0)
{
    Look look;
    look.found = what;
    look.error = error;
    return look;
}

// Reads everything fd holds, sized from the file's length (which may still
// change while it is read); 0 or an errno.
int readAll(int fd, QByteArray *bytes)
{
    struct stat st;
    // One byte more than the file's length leaves room for the read that meets the end: 100 bytes
    // give a capacity of 101, the first read takes 100 and the second returns 0, with no growth. A
    // length of 0, as files under /proc report, or a huge one starts at 16384.
    int capacity = ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < INT_MAX / 2
                       ? int(st.st_size) + 1
                       : 16384;
    int size = 0;
    while (true) {
        if (size == capacity)
            capacity = size < INT_MAX / 2 ? size * 2 : INT_MAX - 1;
        bytes->resize(capacity);
        const ssize_t n = ::read(fd, bytes->data() + size, size_t(capacity - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Taken before clear(), which may change errno.
            const int error = errno;
            bytes->clear();
            return error;
        }
        if (n == 0)
            break;
        size += int(n);
        // At this cap the buffer cannot grow, and a read of 0 bytes would return 0 like the end of
        // the file, so this fails with EFBIG instead of passing a cut file as whole.
        if (size == INT_MAX - 1) {
            bytes->clear();
            return EFBIG;
        }
    }
    bytes->resize(size);
    return 0;
}

// Reads at most limit + 1 bytes: a file longer than limit shows as such
// without being held; 0 or an errno.
int readAtMost(int fd, QByteArray *bytes, int limit)
{
    // A limit of 10 asks for up to 11 bytes, and a size of 11 tells the caller the file is longer;
    // the cap keeps limit + 1 from overflowing int.
    const int capacity = limit < INT_MAX - 1 ? limit + 1 : INT_MAX - 1;
    bytes->resize(capacity);
    int size = 0;
    while (size < capacity) {
        const ssize_t n = ::read(fd, bytes->data() + size, size_t(capacity - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            bytes->clear();
            return error;
        }
        if (n == 0)
            break;
        size += int(n);
    }
    bytes->resize(size);
    return 0;
}

} // namespace

Look look(const char *path, Links links)
{
    struct stat st;
    if (::fstatat(AT_FDCWD, path, &st, links == Links::Refuse ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return errno == ENOENT || errno == ENOTDIR ? found(Found::Missing)
                                                   : found(Found::Unreadable, errno);
    // True only with Links::Refuse, since a followed stat describes the target; a dangling link
    // that is followed comes out as Missing through ENOENT.
    if (S_ISLNK(st.st_mode))
        return found(Found::Link);
    return found(S_ISREG(st.st_mode) ? Found::Regular : Found::NotAFile);
}

int open(const char *path, Links links, Look *look)
{
    // Looked at before it is opened too: opening a serial port or a tape
    // has effects of its own.
    *look = RegularFile::look(path, links);
    // Unreadable goes on too: the open then gives its own finding and errno.
    if (look->found != Found::Regular && look->found != Found::Unreadable)
        return -1;
    return openWith(path, O_RDONLY | (links == Links::Refuse ? O_NOFOLLOW : 0), 0, look);
}

int openWith(const char *path, int flags, mode_t mode, Look *look)
{
    // O_NONBLOCK lets a FIFO opened for reading return without a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs the
    // process executes.
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            *look = found(Found::Missing);
        else if (error == ELOOP && (flags & O_NOFOLLOW))
            *look = found(Found::Link);
        else
            *look = found(Found::Unreadable, error);
        errno = error;
        return -1;
    }
    // Once open, again: something else may have been put in its place.
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // Worked out before close(), which may overwrite errno.
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        *look = found(Found::NotAFile);
        errno = error;
        return -1;
    }
    *look = found(Found::Regular);
    return fd;
}

Look look(const QString &path, Links links)
{
    return look(QFile::encodeName(path).constData(), links);
}

Look read(const QString &path, QByteArray *bytes, Links links)
{
    bytes->clear();
    Look what;
    const int fd = open(QFile::encodeName(path).constData(), links, &what);
    if (fd < 0)
        return what;
    const int error = readAll(fd, bytes);
    ::close(fd);
    return error ? found(Found::Unreadable, error) : what;
}

Look read(const QString &path, QByteArray *bytes, Links links, int limit)
{
    bytes->clear();
    Look what;
    const int fd = open(QFile::encodeName(path).constData(), links, &what);
    if (fd < 0)
        return what;
    // A negative limit counts as 0, which still asks for one byte, enough to tell an empty file
    // from a longer one.
    const int error = readAtMost(fd, bytes, qMax(0, limit));
    ::close(fd);
    return error ? found(Found::Unreadable, error) : what;
}

QString reason(const Look &look)
{
    switch (look.found) {
    case Found::Link:
        return QCoreApplication::translate("QObject", "它是符号链接");
    case Found::NotAFile:
        return QCoreApplication::translate("QObject", "它不是普通文件");
    case Found::Unreadable:
        return QString::fromLocal8Bit(std::strerror(look.error));
    case Found::Regular:
    case Found::Missing:
        break;
    }
    return QString();
}

} // namespace RegularFile
