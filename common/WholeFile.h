#pragma once

#include <QByteArray>
#include <QString>

// Every file the station writes (settings, reports, exports, pictures) goes
// through here, so that it is complete or not there at all: the bytes are
// written to a new file beside the target, every write and the final flush
// to the disk are checked, and only a whole copy replaces the old file. A
// failure leaves the old file exactly as it was. Nothing is ever written
// through a symbolic link found at the target.
class WholeFile {
public:
    // Permissions of a file that did not exist before; a replaced file keeps
    // the permissions it had.
    enum Access { Shared, Private };

    // False with a translated reason that names the file when the file could
    // not be written whole (full disk, file size limit, missing folder, link
    // or non-file at the target).
    static bool write(const QString &path, const QByteArray &bytes, QString *problem = nullptr,
                      Access access = Shared);

    // True when the path itself is a symbolic link (dangling or not).
    static bool isLink(const QString &path);

    // The reason shown when a link is found where a file is to be written.
    static QString linkRefusal(const QString &path);
};
