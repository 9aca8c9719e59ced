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

// The bytes a PNG's rows take once inflated (a filter byte and the packed
// samples of each row, of each of the seven passes when interlaced), and
// the most its image data (IDAT, all together) may hold for them: deflate
// grows what it cannot compress by at most a bit in eight (fixed codes)
// and five bytes a block (stored blocks), and zlib adds 6 bytes. -1 for a
// bit depth and colour type that PNG does not have.
qint64 pngRowBytes(quint32 width, quint32 height, int bitDepth, int colourType, bool interlaced);
qint64 maxImageData(qint64 rowBytes);

// What a check reads: the header and the structure, or also what the image
// data inflates to, which only a decode would otherwise find out (a few
// megabytes of it can inflate to gigabytes past the rows).
enum class Scope { Header, Decode };

// Ok, TooCostly, or TooLarge for a header over the pixel limit, of a
// picture in an offered format ("png", "bmp"). Read before any decoder reads
// the header (Qt's PNG reader inflates the texts with it); a structure the
// decoder will refuse anyway is left to it, and image data the decoder
// would inflate past its rows is refused. The device is left where it was.
PictureFile::Read check(QIODevice &device, const QByteArray &format, Scope scope = Scope::Header);

} // namespace PictureStructure
