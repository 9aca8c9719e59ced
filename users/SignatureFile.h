#pragma once

#include <QImage>
#include <QString>

// Each account's electronic signature is one PNG in the configuration folder,
// named after the login name. Whether the file exists is the only record of
// whether an account has a signature.
namespace SignatureFile {

// Why a login name cannot name a signature file (and so cannot be an
// account's name), or an empty text when it can: no path separators, quotes
// or control characters, no leading ".", at most 50 characters.
QString loginNameProblem(const QString &loginName);

// The file of that login name inside the configuration folder; empty for a
// name that loginNameProblem refuses, so nothing outside the folder is ever
// read, written or removed.
QString path(const QString &loginName);
bool exists(const QString &loginName);
// Writes the picture as PNG, replacing an earlier file.
bool save(const QString &loginName, const QImage &picture);
// Removes the file; true when none is left.
bool remove(const QString &loginName);

enum class Read { Ok, NotAnImage, TooLarge };
// Reads a picture the operator chose, refusing files that are not pictures
// and pictures too large to hold in memory (decided from the header, before
// any pixel is decoded).
Read readPicture(const QString &file, QImage &picture);
// The largest picture readPicture accepts, in pixels.
constexpr qint64 maxPicturePixels = 4096LL * 4096LL;

} // namespace SignatureFile
