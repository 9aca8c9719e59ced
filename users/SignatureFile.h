#pragma once

#include "common/PictureFile.h"

#include <QImage>
#include <QString>

// Each account's electronic signature is one PNG in the configuration folder,
// named after the login name. Whether the file exists is the only record of
// whether an account has a signature.
namespace SignatureFile {

// Why a login name cannot name a signature file (and so cannot be an
// account's name), or an empty text when it can: no path separators, quotes
// or control characters, no leading ".", at most 50 characters, and not the
// name of a picture the station keeps in the same folder (the default head
// pictures "logo" and "picture", the head picture copies named by 32 hex
// digits).
QString loginNameProblem(const QString &loginName);

// The file of that login name inside the configuration folder; empty for a
// name that loginNameProblem refuses, so nothing outside the folder and no
// picture the station keeps for another purpose is ever read, written or
// removed as a signature.
QString path(const QString &loginName);
bool exists(const QString &loginName);
// Writes the picture as PNG beside the earlier file and replaces that only
// when the new one is whole; false with the reason (naming the file) when
// it could not be written, the earlier signature then stays as it was.
bool save(const QString &loginName, const QImage &picture, QString *problem = nullptr);
// Removes the file; true when none is left, else false with the reason.
bool remove(const QString &loginName, QString *problem = nullptr);

using Read = PictureFile::Read;
// Reads a picture the operator chose, refusing files that are not pictures
// and pictures too large to hold in memory (decided from the header, before
// any pixel is decoded); drawnAt: only at the size it is drawn.
Read readPicture(const QString &file, QImage &picture, QSize drawnAt = QSize());
// The largest picture readPicture accepts, in pixels.
constexpr qint64 maxPicturePixels = PictureFile::maxPixels;

} // namespace SignatureFile
