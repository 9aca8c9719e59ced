#pragma once

#include "common/PictureFile.h"

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <memory>

class QIODevice;

// A JPEG read through libjpeg itself, so that what a decode costs is bounded
// where the decoder spends it: every scan is counted as the decoder starts it
// (its progress monitor, as libjpeg-turbo's own -maxscans does), with the
// blocks it runs over, and the coefficients a progressive or multi-scan file
// keeps are bounded by the decoder's own memory limit. No walk of the file
// beforehand can disagree with the decoder on what a stray byte means.
// Pictures are decoded at the smallest of libjpeg's scaled sizes that still
// covers the size asked for.
namespace PictureJpeg {

// The scans a file may have, whatever its size.
constexpr int maxScans = 256;
// The 8 x 8 blocks all scans together may run over: thirty-two passes over
// every component of a picture at the pixel limit (a usual progressive colour
// file without subsampling makes fourteen).
constexpr qint64 maxScanBlocks = 32 * (PictureFile::maxPixels / 64);
// The bytes the decoder may read of a file (its scans' data above all, and
// whatever it skips): a scan's blocks are bounded, the bytes that code them
// are not (a 74 MB file of 34 scans costs seconds). Sixteen MiB hold a
// detailed photo at the pixel limit at the highest quality; a progressive
// file's bytes cost the decoder several times a baseline one's (each scan
// refines coefficients decoded before), and twelve MiB of them hold such a
// photo with its usual scans.
constexpr qint64 maxReadBytes = 16LL << 20;
constexpr qint64 maxProgressiveReadBytes = 12LL << 20;
// What the decoder may allocate, above all the coefficients it keeps of a
// progressive or multi-scan file: two bytes a sample of four components at
// full resolution at the pixel limit, and room for its tables.
constexpr long maxMemory = long(2 * 4 * PictureFile::maxPixels + (16 << 20));

class Decoder {
public:
    // Reads from the device's position; the device must stay open while
    // the decoder lives.
    explicit Decoder(QIODevice &device);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // The frame's size and the turn its Exif data asks for; nothing of a
    // scan is decoded. Ok, NotAnImage, TooCostly, or TooLarge for a frame
    // over the decoder's own limit of 65,500 pixels a side.
    PictureFile::Read readHeader();
    QSize size() const { return m_size; }
    QImageIOHandler::Transformations transformation() const { return m_transformation; }

    // Decodes, after readHeader, at decodeAt (the picture's own orientation;
    // invalid: its own size), turned as its Exif data says when turn is set.
    PictureFile::Read read(QImage &picture, QSize decodeAt, bool turn);

    struct Session;

private:
    std::unique_ptr<Session> m_session;
    QSize m_size;
    QImageIOHandler::Transformations m_transformation = QImageIOHandler::TransformationNone;
};

// The turn an Exif block (an APP1 segment's data, "Exif\0\0" and a TIFF
// structure) asks for; none when it names none or cannot be read.
QImageIOHandler::Transformations exifTransformation(const QByteArray &app1);

} // namespace PictureJpeg
