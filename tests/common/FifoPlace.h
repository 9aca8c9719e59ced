#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

// Makes a FIFO at path (mode 0600); false when it could not be made.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool isFifo(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Runs work on a thread of its own and tells whether it ended by itself. A
// reader stuck on the FIFO at fifo (in its open or its reads) is set free by
// a writer that comes and goes, so that a failing test ends instead of
// hanging; the bound is generous, it only tells a hang from slow work.
template <class Work> bool endsWithoutAWriter(const QString &fifo, Work work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
        return true;
    // The work may open the FIFO again: it is set free as often as it waits.
    do {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    return false;
}
