#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

QString failure(const QString &path, int error)
{
    return tr("文件未能写入：%1（%2）").arg(shown(path), QString::fromLocal8Bit(std::strerror(error)));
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

// Writes the copy, flushes it to the disk and closes it; an errno or 0.
int writeCopy(int fd, const QByteArray &bytes, mode_t mode)
{
    int error = writeAll(fd, bytes);
    if (!error && ::fchmod(fd, mode) != 0)
        error = errno;
    // A full disk may only show when the last blocks are allocated: the
    // flush is checked like every write.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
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

bool WholeFile::write(const QString &path, const QByteArray &bytes, QString *problem, Access access)
{
    if (path.isEmpty())
        return report(problem, failure(path, ENOENT));
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    mode_t mode = access == Private ? 0600 : 0644;
    struct stat st;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return report(problem, linkRefusal(path));
        if (!S_ISREG(st.st_mode))
            return report(problem, failure(path, EISDIR));
        mode = st.st_mode & 07777;
    }

    const QFileInfo info(QString::fromLocal8Bit(target));
    QByteArray pattern = QFile::encodeName(
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return report(problem, failure(path, errno));
    int error = writeCopy(fd, bytes, mode);
    if (!error && ::rename(pattern.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(pattern.constData());
        return report(problem, failure(path, error));
    }
    return true;
}
