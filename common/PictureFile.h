#pragma once

#include <QImage>
#include <QString>

class QImageReader;
class QUrl;

// Pictures that come from outside the program (head pictures, signatures)
// are read here: the size is taken from the file's header, and a picture
// larger than a report can use is refused before a single pixel of it is
// decoded (a small file can declare a picture of gigabytes).
namespace PictureFile {

enum class Read { Ok, NotAnImage, TooLarge };

// The largest picture accepted, in pixels.
constexpr qint64 maxPixels = 4096LL * 4096LL;

// Reads with a reader the caller has set up (format rules, orientation);
// picture is null unless Ok. A file whose header gives no size is not a
// picture this program reads.
Read read(QImageReader &reader, QImage &picture);

// A picture a rich text names, found where a text document looks for it: a
// file (a path, relative to the working folder, or a file: URL), a resource
// (":/…" or qrc:) or the bytes of a data: URL. Names the program does not
// fetch (http: and the like) read as NotAnImage. checkNamed reads only the
// header; readNamed decodes what passes.
Read checkNamed(const QUrl &name);
Read readNamed(const QUrl &name, QImage &picture);

// The picture as PNG bytes, ready for the file writer; empty when it
// could not be encoded.
QByteArray pngBytes(const QImage &picture);

} // namespace PictureFile
