/*
 * Turns a list of images into the bytes of one endlessly repeating animation. encodeAnimatedGif
 * has paletteOf gather one palette for the whole list, writes the header and that palette once,
 * then adds for each frame its delay, its descriptor and the stream lzwEncode makes of its palette
 * indices. CodeWriter packs the codes of one frame into bytes. An empty list gives an empty array.
 */
#include "GifWriter.h"

#include <QHash>

namespace {

// Low byte first, and only the low 16 bits: 300 goes out as 44, then 1.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first, in sub-blocks of
// at most 255 bytes, as GIF's LZW stream wants them.
class CodeWriter {
public:
    void write(int code, int width)
    {
        // At most 7 bits wait from the last call and a code has at most 12, so the buffer never
        // holds more than 19.
        bits |= quint32(code) << count;
        count += width;
        while (count >= 8) {
            bytes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    QByteArray finish()
    {
        if (count > 0)
            bytes.append(char(bits & 0xFF));
        // Each block starts with its length: 600 bytes become blocks of 255, 255 and 90, and a
        // zero length ends them.
        QByteArray out;
        for (int i = 0; i < bytes.size(); i += 255) {
            const QByteArray block = bytes.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray bytes;
    quint32 bits = 0;
    int count = 0;
};

QByteArray lzwEncode(const QImage &indexed)
{
    const int minCodeSize = 8;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    CodeWriter writer;
    QHash<quint32, int> table;
    int next = end + 1;
    int width = minCodeSize + 1;
    writer.write(clear, width);
    int prefix = -1;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const int pixel = line[x];
            if (prefix < 0) {
                prefix = pixel;
                continue;
            }
            // The pixel takes the low 8 bits and the prefix code those above, so no two pairs
            // share a key.
            const quint32 key = (quint32(prefix) << 8) | quint32(pixel);
            const auto found = table.constFind(key);
            if (found != table.constEnd()) {
                prefix = found.value();
                continue;
            }
            writer.write(prefix, width);
            if (next < 4096) {
                // A decoder adds each entry one code later than this table does, so the width
                // grows when code 512 is taken, not 511: next is then 513 and the following code
                // has 10 bits.
                table.insert(key, next++);
                if (next > (1 << width) && width < 12)
                    ++width;
            } else {
                writer.write(clear, width);
                table.clear();
                next = end + 1;
                width = minCodeSize + 1;
            }
            prefix = pixel;
        }
    }
    if (prefix >= 0)
        writer.write(prefix, width);
    writer.write(end, width);
    return char(minCodeSize) + writer.finish();
}

QVector<QRgb> paletteOf(const QList<QImage> &frames)
{
    // The frames are drawn from few colours; keep the first 256 seen.
    QVector<QRgb> palette;
    for (const QImage &f : frames) {
        const QImage img = f.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height() && palette.size() < 256; ++y)
            for (int x = 0; x < img.width() && palette.size() < 256; ++x) {
                const QRgb c = img.pixel(x, y) | 0xFF000000u;
                if (!palette.contains(c))
                    palette.append(c);
            }
    }
    // The header announces 256 entries, so a shorter palette is filled up.
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0));
    return palette;
}

} // namespace

QByteArray encodeAnimatedGif(const QList<QImage> &frames, int delayMs)
{
    if (frames.isEmpty())
        return QByteArray();
    const QVector<QRgb> palette = paletteOf(frames);
    // Every descriptor repeats this size while lzwEncode goes by the frame's own, so the frames
    // must match the first.
    const QSize size = frames.first().size();
    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append('\0');
    out.append('\0');
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    put16(out, 0); // loop for ever
    out.append('\0');
    for (const QImage &frame : frames) {
        out.append("\x21\xF9\x04\x04", 4);
        // Counted in hundredths of a second, rounded down: 125 ms becomes 12.
        put16(out, delayMs / 10);
        out.append("\x00\x00", 2);
        out.append('\x2C');
        put16(out, 0);
        put16(out, 0);
        put16(out, size.width());
        put16(out, size.height());
        out.append('\0');
        const QImage indexed = frame.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, palette,
                                                    Qt::ThresholdDither | Qt::AvoidDither);
        out.append(lzwEncode(indexed));
    }
    out.append('\x3B');
    return out;
}
