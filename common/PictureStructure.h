#pragma once

#include "common/PictureFile.h"

#include <QByteArray>

class QIODevice;

// What decoding a PNG costs beyond its pixel count, read from the file's
// structure before a decoder sees it: the texts and colour profiles Qt's PNG
// reader inflates and copies (a few kilobytes of zTXt can hold megabytes of
// text), the chunks it reads one by one, and the 16 bits a channel it decodes
// whole. A JPEG's scans are bounded by its decoder (PictureJpeg).
namespace PictureStructure {

// PNG: the chunks read as texts or colour profiles (tEXt, zTXt, iTXt,
// iCCP, sPLT, eXIf), by number and by their inflated size together, and
// the chunks of a file in all.
constexpr int maxReadChunks = 64;
constexpr qint64 maxReadChunkBytes = 256 * 1024;
constexpr int maxChunks = 65536;

// Ok, TooCostly, or TooLarge for a header over the pixel limit, of a
// picture in an offered format ("png", "bmp"). Read before any decoder reads
// the header (Qt's PNG reader inflates the texts with it); a structure the
// decoder will refuse anyway is left to it. The device is left where it was.
PictureFile::Read check(QIODevice &device, const QByteArray &format);

} // namespace PictureStructure
