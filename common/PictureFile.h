#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class QUrl;

// Pictures that come from outside the program (head pictures, signatures,
// pictures a rich text names) are read here. Only a regular file is opened,
// and without waiting (a FIFO named as a picture would block for ever); only
// the formats the file dialogs offer are decoded, BMP, JPEG and PNG, told
// from the content; the size is taken from the header, and a picture larger
// than a report can use, or a PNG costlier to decode than one at that size,
// is refused before a single pixel of it is decoded (a small file can
// declare a picture of gigabytes, or hold megabytes of compressed text); a
// JPEG's scans are bounded by its decoder as it reads them (PictureJpeg).
// What is decoded is kept at 8 bits a channel.
namespace PictureFile {

// Why a picture is refused: NotAnImage, no picture in a format the station
// reads (BMP, JPEG, PNG; an SVG can name a picture of any size, which its
// reader would then load); TooCostly, inside the pixel limit but costlier to
// decode than a picture at the limit (see PictureStructure and PictureJpeg);
// TooLarge, over the pixel limit; NotAFile, missing or no regular file (a
// folder, a device, a FIFO).
enum class Read { Ok, NotAnImage, TooCostly, TooLarge, NotAFile };

// The reason, in the words of a chooser that refuses the file it was given;
// empty for Ok.
QString refusal(Read result);
// The reason and the file, for the operator who chose it.
QString refusalOf(Read result, const QString &file);
// Writes the refusal of a picture the station meant to draw (what: "logo",
// "signature", …) to the log.
void logRefusal(Read result, const QString &file, const char *what);

// The largest picture accepted, in pixels.
constexpr qint64 maxPixels = 4096LL * 4096LL;

// How a picture is decoded: at its own size, or smaller, at the size it is
// drawn (never larger than its own: what is drawn larger is stretched by the
// painter). autoTransform turns a photo as its file says.
struct Decode {
    QSize scaledTo;
    bool autoTransform = false;
};

// The picture's size from its header; nothing is decoded.
Read header(const QString &file, QSize *size = nullptr);
// Decodes what passes; picture is null unless Ok.
Read read(const QString &file, QImage &picture, const Decode &decode = {});
Read readBytes(const QByteArray &bytes, QImage &picture, const Decode &decode = {});

// A picture a rich text names, found where a text document looks for it: a
// file (a path, relative to the working folder, or a file: URL), a resource
// (":/…" or qrc:) or the bytes of a data: URL. Names the program does not
// fetch (http: and the like) read as NotAnImage.
Read headerNamed(const QUrl &name, QSize *size = nullptr);
Read readNamed(const QUrl &name, QImage &picture, const Decode &decode = {});
// What a name reads, the same for every name of one file ("a.png",
// "./a.png?1", its file: URL): the file's canonical path, or the bytes'
// own text for a data: URL; empty for names the program does not fetch.
QString namedSource(const QUrl &name);

// What names one version of a file: its path, size, modification and
// change times, inode and device (a resource: its path). What was decoded
// of one identity is that file's picture until one of them changes. Empty
// when the file cannot be looked at.
QString identity(const QString &file);

// One file opened once (as header and read open it: a regular file without
// waiting, a resource, the bytes of a data: URL): its identity is taken from
// the open file and its header and pixels are read from that same open file,
// so a name that comes to mean another file in between never puts one
// file's pixels under the other's identity.
class OpenFile {
public:
    explicit OpenFile(const QString &file);
    // A picture a rich text names (see readNamed).
    explicit OpenFile(const QUrl &name);
    ~OpenFile();
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // As identity(); for a data: URL its source (namedSource). Empty when
    // nothing could be opened.
    QString identity() const { return m_identity; }
    Read header(QSize *size = nullptr);
    Read read(QImage &picture, const Decode &decode = {});

private:
    void open(const QString &file, const QString &shown);

    std::unique_ptr<QIODevice> m_device;
    QByteArray m_bytes; // a data: URL's
    QString m_identity;
    Read m_unopened = Read::NotAFile; // what reading gives when nothing was opened
};

// The picture as PNG bytes, ready for the file writer; empty when it
// could not be encoded.
QByteArray pngBytes(const QImage &picture);

} // namespace PictureFile
