#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Every file the station reads from its folders or that an operator names is
// opened here: without waiting (a FIFO in a file's place blocks an ordinary
// open until a writer comes, and its reads for ever; a device node has
// effects of its own), and kept only when it is a regular file, as fstat
// finds it once open, so that nothing swapped in between is read. A link in
// the file's own place is refused where the caller asks for it; links above
// the file are the administrator's choice and always followed.
namespace RegularFile {

enum class Found { Regular, Missing, Link, NotAFile, Unreadable };
enum class Links { Follow, Refuse };

// What a file's place holds, with errno in *error when Unreadable.
struct Look {
    Found found = Found::Missing;
    int error = 0;
};

// What the file's place holds, by its name alone: nothing is opened (the
// database engine's locks on a file would go with any descriptor of it that
// the process closes).
Look look(const char *path, Links links);
Look look(const QString &path, Links links);

// Opens path read-only; the descriptor of a regular file, else -1 with what
// was found in *look.
int open(const char *path, Links links, Look *look);

// Opens path with the caller's flags (a writer's, the database engine's)
// in the same way: the descriptor of a regular file, else -1 with what was
// found in *look and errno set (EISDIR for a folder, ENXIO for any other
// kind of file). O_NOFOLLOW among the flags refuses a link in the file's
// own place.
int openWith(const char *path, int flags, mode_t mode, Look *look);

// The whole of a regular file; bytes is empty unless Regular.
Look read(const QString &path, QByteArray *bytes, Links links = Links::Refuse);

// As read, but no more than limit + 1 bytes: a file longer than limit
// gives limit + 1 bytes, whatever its size.
Look read(const QString &path, QByteArray *bytes, Links links, int limit);

// Why a file was not read, for a message that names it: "它是符号链接",
// "它不是普通文件" or the system's words; empty for Regular and Missing.
QString reason(const Look &look);

} // namespace RegularFile
