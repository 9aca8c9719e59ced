// libFuzzer target: the picture check and decoder over arbitrary bytes, as
// a file from outside reaches them. Whatever the bytes, a picture that is
// accepted is decoded at the size asked for (its own when smaller) and no
// larger than the pixel limit; the decoder's own bounds (scans, blocks,
// memory, text chunks) keep each input cheap.

#include "common/PictureFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first bytes: the drawn size, small as a report's boxes are, and
    // whether the picture is turned as its file says.
    const QSize drawn(1 + data[0] % 64, 1 + data[1] % 64);
    const bool turn = data[0] & 0x80;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), int(size - 2));
    QImage picture;
    const PictureFile::Read result = PictureFile::readBytes(bytes, picture, {drawn, turn});
    if (result != PictureFile::Read::Ok) {
        if (!picture.isNull())
            std::abort();
        return 0;
    }
    if (picture.isNull() || picture.width() > drawn.width() || picture.height() > drawn.height()
        || qint64(picture.width()) * picture.height() > PictureFile::maxPixels
        || picture.depth() > 32)
        std::abort();
    return 0;
}
