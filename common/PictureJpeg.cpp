/*
 * Decodes a JPEG from an open device through libjpeg's C interface and stops a decode that costs
 * too much. A Session carries the state the callbacks and the Decoder share: the constructor wires
 * the callbacks, readHeader takes the size and the Exif turn, and read, which needs that header,
 * decodes, scales and turns the pixels. Meanwhile fillSource bounds the bytes read and countScan
 * the scans and their blocks. A failure jumps back to the step function that called libjpeg; it
 * returns false and the Decoder reports session.failure.
 */
#include "common/PictureJpeg.h"

#include <QIODevice>
#include <QTransform>
#include <QtEndian>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace PictureJpeg {

// Everything libjpeg calls back into, reached from the decompressor's
// client_data. A failure jumps back to the function that called libjpeg,
// which holds no object that needs destroying across the jump.
struct Decoder::Session {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    // Usable only while the function that last called setjmp on it is still running, so each step
    // function sets it anew before its first libjpeg call.
    std::jmp_buf jump;
    bool created = false;
    QIODevice *device = nullptr;
    QByteArray buffer;
    // Stays NotAnImage unless a callback knows a more exact reason, so a step that returns false
    // without a jump reports that too.
    PictureFile::Read failure = PictureFile::Read::NotAnImage;
    int countedScan = 0;
    // Counts from the constructor on: the header's bytes and the pixels' share one bound.
    qint64 readBytes = 0;
    qint64 scanBlocks = 0;
    QByteArray exif;
    // Kept here and not in decodeSteps, because a jump out of libjpeg would skip a local image's
    // destructor.
    QImage decoded;
    std::vector<JSAMPLE> row; // a CMYK row before it becomes RGB
};

namespace {

using Session = Decoder::Session;

Session &sessionOf(j_common_ptr info)
{
    return *static_cast<Session *>(info->client_data);
}

// libjpeg does not expect its error_exit to return, so this has to leave by the jump.
[[noreturn]] void fail(j_common_ptr info)
{
    Session &session = sessionOf(info);
    // The memory limit is reached where the decoder would need a backing
    // store for the coefficients it keeps.
    const int code = info->err->msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        session.failure = PictureFile::Read::TooCostly;
    else if (code == JERR_IMAGE_TOO_BIG)
        session.failure = PictureFile::Read::TooLarge;
    std::longjmp(session.jump, 1);
}

// Warnings (data damaged or cut short) are the decoder's own to mend, as
// Qt's reader leaves them; nothing is written to the terminal.
void quiet(j_common_ptr, int) {}

// Counted as each scan starts, before its data is decoded.
void countScan(j_common_ptr common)
{
    auto *info = reinterpret_cast<j_decompress_ptr>(common);
    Session &session = sessionOf(common);
    // The monitor runs many times within one scan; only a changed scan number adds to the totals.
    if (info->input_scan_number == session.countedScan)
        return;
    session.countedScan = info->input_scan_number;
    // A component's blocks are rounded up to whole ones: a scan of a single 100 x 100 component
    // adds 13 x 13 = 169.
    for (int c = 0; c < info->comps_in_scan; ++c)
        session.scanBlocks += qint64(info->cur_comp_info[c]->width_in_blocks)
                              * info->cur_comp_info[c]->height_in_blocks;
    if (session.countedScan > maxScans || session.scanBlocks > maxScanBlocks) {
        session.failure = PictureFile::Read::TooCostly;
        std::longjmp(session.jump, 1);
    }
}

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info)
{
    Session &session = sessionOf(reinterpret_cast<j_common_ptr>(info));
    // Known once the frame header is read.
    const qint64 bound = info->progressive_mode ? maxProgressiveReadBytes : maxReadBytes;
    // Also keeps the read length below positive: the bound can drop from sixteen to twelve MiB
    // once the frame proves progressive, when more than the new bound may have been read.
    if (session.readBytes >= bound) {
        session.failure = PictureFile::Read::TooCostly;
        std::longjmp(session.jump, 1);
    }
    qint64 got = session.device->read(session.buffer.data(),
                                      qMin<qint64>(session.buffer.size(), bound - session.readBytes));
    if (got > 0)
        session.readBytes += got;
    if (got <= 0) {
        // Cut short: an end marker lets the decoder finish what it has.
        WARNMS(info, JWRN_JPEG_EOF);
        session.buffer[0] = char(0xFF);
        session.buffer[1] = char(JPEG_EOI);
        got = 2;
    }
    info->src->next_input_byte = reinterpret_cast<const JOCTET *>(session.buffer.constData());
    info->src->bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    // A skip may span several buffers, and what it passes over counts towards the byte bound. With
    // 30 bytes left, a skip of 100 uses those, refills, and moves 70 into the new buffer. Past the
    // end of the file each refill still yields two bytes, so the loop ends.
    while (count > long(info->src->bytes_in_buffer)) {
        count -= long(info->src->bytes_in_buffer);
        fillSource(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= size_t(count);
}

// Qt's transformation for each Exif orientation (1 to 8).
QImageIOHandler::Transformations fromExif(int orientation)
{
    // Indexed by orientation less one: 6 takes the sixth entry, Rotate90.
    static const QImageIOHandler::Transformations turns[] = {
        QImageIOHandler::TransformationNone,        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,   QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270};
    return orientation >= 1 && orientation <= 8 ? turns[orientation - 1]
                                               : QImageIOHandler::TransformationNone;
}

QImage turned(const QImage &picture, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return picture;
    if (turn == QImageIOHandler::TransformationRotate270)
        return picture.transformed(QTransform().rotate(270));
    // Qt's transformations are bit flags, and the mirroring comes before the quarter turn; the
    // other order would give a different picture for the combined cases.
    QImage result = picture.mirrored(turn & QImageIOHandler::TransformationMirror,
                                     turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        result = result.transformed(QTransform().rotate(90));
    return result;
}

// The scale (in eighths) of libjpeg's smallest output that still covers
// the size asked for.
unsigned int scaleEighths(QSize own, QSize wanted)
{
    if (!wanted.isValid())
        return 8;
    // Rounds up, as libjpeg does for its output size. For 4000 x 3000 wanted at 1000 x 750, one
    // eighth gives 500 x 375, too small; two give exactly 1000 x 750, so 2 is returned.
    for (unsigned int eighths = 1; eighths < 8; ++eighths) {
        if ((qint64(own.width()) * eighths + 7) / 8 >= wanted.width()
            && (qint64(own.height()) * eighths + 7) / 8 >= wanted.height())
            return eighths;
    }
    return 8;
}

// Adobe's CMYK JPEGs store the inks inverted, as Qt's reader reads them.
void cmykToRgb(const JSAMPLE *in, QRgb *out, int width)
{
    for (int x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        // An inverted ink of 255 means none, so the samples multiply as light: k = 128 and in[0] =
        // 200 give a red of 25600 / 255 = 100, and k = 0 gives black.
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// The libjpeg calls of a header read, apart from any C++ object a failure
// would jump past.
bool headerSteps(Session &session)
{
    if (setjmp(session.jump))
        return false;
    // Has to come before the header is read, or libjpeg drops the APP1 segments; the length keeps
    // each one whole.
    jpeg_save_markers(&session.info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&session.info, TRUE) != JPEG_HEADER_OK)
        return false;
    for (jpeg_saved_marker_ptr marker = session.info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6
            && memcmp(marker->data, "Exif\0\0", 6) == 0) {
            // Copied because the marker belongs to libjpeg's memory, which is released when the
            // decode finishes. Other data may also use APP1, hence the test of the prefix.
            session.exif = QByteArray(reinterpret_cast<const char *>(marker->data),
                                      int(marker->data_length));
            break;
        }
    }
    return true;
}

bool createSteps(Session &session)
{
    if (setjmp(session.jump))
        return false;
    jpeg_create_decompress(&session.info);
    return true;
}

bool decodeSteps(Session &session, unsigned int eighths)
{
    if (setjmp(session.jump))
        return false;
    jpeg_decompress_struct &info = session.info;
    // Scale and colour space take effect only when set between the header read and
    // jpeg_start_decompress, which works out the output size from them.
    info.scale_num = eighths;
    info.scale_denom = 8;
    const bool gray = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // The colour orders match how Format_RGB32 lies in memory on each byte order, so rows decode
    // straight into the image; only CMYK goes through session.row.
    info.out_color_space = gray ? JCS_GRAYSCALE
                           : cmyk ? JCS_CMYK
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                                  : JCS_EXT_BGRX;
#else
                                  : JCS_EXT_XRGB;
#endif
    // For a multi-scan file this call already reads the scans in, so the limits can end the decode
    // here, before an image is allocated.
    if (!jpeg_start_decompress(&info))
        return false;
    session.decoded = QImage(int(info.output_width), int(info.output_height),
                             gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (session.decoded.isNull())
        return false;
    if (cmyk)
        session.row.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        uchar *line = session.decoded.scanLine(int(info.output_scanline));
        JSAMPROW into = cmyk ? session.row.data() : line;
        if (jpeg_read_scanlines(&info, &into, 1) != 1)
            return false;
        if (cmyk)
            cmykToRgb(session.row.data(), reinterpret_cast<QRgb *>(line), int(info.output_width));
    }
    // May still read up to the end marker, so a bound can be met even here; the finished pixels
    // are then discarded.
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

QImageIOHandler::Transformations exifTransformation(const QByteArray &app1)
{
    const QByteArray tiff = app1.mid(6);
    if (tiff.size() < 8)
        return QImageIOHandler::TransformationNone;
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM"))
        return QImageIOHandler::TransformationNone;
    // Reads 2 or 4 bytes in the block's own byte order; a position outside the data gives 0, so a
    // truncated block yields no entries instead of a read past its end.
    const auto number = [&](int at, int bytes) -> quint32 {
        if (at < 0 || at + bytes > tiff.size())
            return 0;
        const char *p = tiff.constData() + at;
        if (bytes == 2)
            return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const quint32 ifd = number(4, 4);
    // Compared unsigned, before the casts to int below, so a huge offset cannot turn negative.
    if (ifd > quint32(tiff.size()))
        return QImageIOHandler::TransformationNone;
    const int entries = int(number(int(ifd), 2));
    for (int i = 0; i < entries; ++i) {
        // Two bytes of entry count, then 12 bytes an entry: with the directory at 8, the entries
        // start at 10, 22, 34. The value sits 8 bytes into its entry.
        const int entry = int(ifd) + 2 + 12 * i;
        if (entry + 12 > tiff.size())
            break;
        if (number(entry, 2) == 0x0112) // Orientation, a SHORT
            return fromExif(int(number(entry + 8, 2)));
    }
    return QImageIOHandler::TransformationNone;
}

Decoder::Decoder(QIODevice &device) : m_session(std::make_unique<Session>())
{
    Session &session = *m_session;
    session.device = &device;
    session.buffer.resize(1 << 16);
    // The error handler and client_data go in before creation, which can already fail and call
    // them.
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = fail;
    session.errors.emit_message = quiet;
    session.info.client_data = &session;
    session.created = createSteps(session);
    if (!session.created)
        return;
    // Creation clears the structure except for err and client_data, so the memory limit, source
    // and progress monitor can only be set after it.
    session.info.mem->max_memory_to_use = maxMemory;
    session.source.init_source = startSource;
    session.source.fill_input_buffer = fillSource;
    session.source.skip_input_data = skipSource;
    session.source.resync_to_restart = jpeg_resync_to_restart;
    session.source.term_source = endSource;
    session.info.src = &session.source;
    session.progress.progress_monitor = countScan;
    session.info.progress = &session.progress;
}

Decoder::~Decoder()
{
    // Frees what libjpeg allocated, also when a jump left a decode half done.
    if (m_session->created)
        jpeg_destroy_decompress(&m_session->info);
}

PictureFile::Read Decoder::readHeader()
{
    Session &session = *m_session;
    if (!session.created || !headerSteps(session))
        return session.failure;
    // The size as stored, before any Exif turn.
    m_size = QSize(int(session.info.image_width), int(session.info.image_height));
    if (m_size.isEmpty())
        return PictureFile::Read::NotAnImage;
    if (!session.exif.isEmpty())
        m_transformation = exifTransformation(session.exif);
    return PictureFile::Read::Ok;
}

// Works once per header: finishing a decode returns libjpeg to its start state, where starting
// another is an error.
PictureFile::Read Decoder::read(QImage &picture, QSize decodeAt, bool turn)
{
    Session &session = *m_session;
    picture = QImage();
    if (!decodeSteps(session, scaleEighths(m_size, decodeAt))) {
        session.decoded = QImage();
        return session.failure;
    }
    picture = std::move(session.decoded);
    // Scaled before turning, because decodeAt is in the stored orientation. A 4000 x 3000 photo
    // wanted at 900 x 675 decodes at 1000 x 750, is scaled to 900 x 675, and a quarter turn makes
    // it 675 x 900.
    if (decodeAt.isValid() && picture.size() != decodeAt)
        picture = picture.scaled(decodeAt, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (turn)
        picture = turned(picture, m_transformation);
    return PictureFile::Read::Ok;
}

} // namespace PictureJpeg
