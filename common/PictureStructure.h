#pragma once

#include "common/PictureFile.h"

#include <QByteArray>

class QIODevice;

// What decoding a picture costs beyond its pixel count, read from the
// file's structure before a decoder sees it: the texts and colour profiles
// Qt's PNG reader inflates and copies (a few kilobytes of zTXt can hold
// megabytes of text), the 16 bits a channel it decodes whole, and the scans
// of a JPEG, each of which the decoder runs over the whole picture.
namespace PictureStructure {

// What a decode may hold: a picture at the pixel limit, 8 bits a channel
// (a progressive JPEG's coefficients count against it). A PNG of 16 bits a
// channel may have an eighth of the pixel limit.
constexpr qint64 maxDecodeBytes = PictureFile::maxPixels * 4;
// PNG: the chunks read as texts or colour profiles (tEXt, zTXt, iTXt,
// iCCP, sPLT, eXIf), by number and by their inflated size together, and
// the chunks of a file in all.
constexpr int maxReadChunks = 64;
constexpr qint64 maxReadChunkBytes = 256 * 1024;
constexpr int maxChunks = 65536;
// JPEG: scans of the whole picture at the pixel limit; a smaller picture
// may have as many more as its size leaves, up to maxScans.
constexpr qint64 maxScanPixels = 16 * PictureFile::maxPixels;
constexpr int maxScans = 256;

// False when the picture (format "png", "jpeg" or "bmp") costs more to
// decode than the bounds above allow. Read before any decoder reads the
// header (Qt's PNG reader inflates the texts with it); a structure the
// decoder will refuse anyway is left to it. The device is left where it was.
bool withinBounds(QIODevice &device, const QByteArray &format);

} // namespace PictureStructure
