#pragma once

#include <QByteArray>
#include <QString>

// Every file the station writes (settings, reports, exports, pictures) goes
// through here, so that it is complete or not there at all: the bytes are
// written to a new file beside the target, every write and the final flush
// to the disk are checked, and only a whole copy replaces the old file. A
// failure leaves the old file exactly as it was. Nothing is ever written
// through a symbolic link found at the target.
//
// The copy is named ".NAME.tonvela-copy-" and sixteen random hexadecimal
// digits (NAME shortened so that the copy's name fits the disk whatever
// NAME's length), a form no other program makes, and is locked while it is
// written: a copy left by a writer that was killed is removed when the same
// file is written next, while one that another live writer holds stays. No
// file of any other name is ever removed.
class WholeFile {
public:
    // Permissions of a file that did not exist before; a replaced file keeps
    // the permissions it had. Shared: files for people (reports, exports,
    // statistics), with the mode the user's umask gives, as any program
    // makes them. Private: the station's own files, its owner's only.
    // OwnerOnly: files that hold passwords (settings), its owner's only
    // also when the file replaced had another mode. The mode is set on the
    // new copy's descriptor: the old file and anything else of its name
    // keep theirs.
    enum Access { Shared, Private, OwnerOnly };

    // False with a translated reason that names the file when the file could
    // not be written whole (full disk, file size limit, missing folder, link
    // or non-file at the target).
    static bool write(const QString &path, const QByteArray &bytes, QString *problem = nullptr,
                      Access access = Private);

    // Removes every copy in folder that a killed writer left, whatever file
    // it was for (start-up, for the station's own folders).
    static void removeLeftovers(const QString &folder);

    // A write past the file size limit (ulimit -f) must fail with EFBIG and
    // be reported, not end the process with SIGXFSZ: start-up and every
    // writer, before it writes, ignore the signal where it still has its
    // default action (a handler the process installed stays).
    static void ignoreFileSizeSignal();

    // True when the path itself is a symbolic link (dangling or not).
    static bool isLink(const QString &path);

    // The reason shown when a link is found where a file is to be written.
    static QString linkRefusal(const QString &path);

    // The flush of the copy to the disk (fsync's contract: 0, or -1 with
    // errno); a test puts in one that fails as a failing disk would. Returns
    // the call it replaces.
    using SyncCall = int (*)(int fd);
    static SyncCall setSyncCall(SyncCall call);
};
