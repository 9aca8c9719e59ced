#pragma once

#include <QByteArray>
#include <QString>

// The FTP server's address and the remote file of one upload, as libcurl
// takes them. The remote path is the folder and file name the queue
// composed; it goes into the STOR command as its UTF-8 bytes, relative to
// the login folder unless it starts with "/".
class FtpUploadTarget {
public:
    // Empty when host and port are usable, otherwise the translated reason.
    static QString serverProblem(const QString &host, int port);
    // A port setting as text: 1 to 65535, digits only; 0 when it is not one.
    static int portFromText(const QString &text);
    // Empty when the path can be sent: not empty, no CR, LF or NUL (they
    // would end the STOR command early and start another one).
    static QString pathProblem(const QString &path);

    // "ftp://host:port/" for the login; with a path, the file's URL with
    // every byte of each path segment percent-encoded.
    static QByteArray serverUrl(const QString &host, int port);
    static QByteArray fileUrl(const QString &host, int port, const QString &path);
};
