#pragma once

#include <QString>
#include <QUrl>

// The copies the station makes of the pictures a report head shows (the
// logo, the picture, the pictures its text names): PNGs named by 32
// hexadecimal digits in the configuration folder, which the settings name by
// absolute path. A data folder copied or moved elsewhere names them in a
// folder that may be gone (its old configuration folder, or the folder a
// linked one led to); they are then read from the current configuration
// folder under the same name. No other name is followed.
namespace PictureCopies {

// 32 hexadecimal digits and ".png": the name of a copy the station made.
bool isCopyName(const QString &fileName);

// The file a stored picture path reads: the path as it stands while anything
// is in its place; when nothing is, and it is an absolute path ending in a
// copy's name (what the station stores), in whatever folder, the same name
// in the current configuration folder if something is there. Otherwise the
// path as it stands.
QString fileToRead(const QString &stored);

// The same for a picture a rich text names (a path or a file: URL); any
// other name (a resource, a data: URL, another scheme) as it is.
QUrl nameToRead(const QUrl &name);

} // namespace PictureCopies
