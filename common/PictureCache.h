#pragma once

#include "common/PictureFile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QUrl;

// The pictures reports draw from files (signatures, pictures a head text
// names), each decoded once for one version of its file (PictureFile::
// identity: a changed file is read again) and one drawn size, and shared by
// every report and every thread that composes one. The file is opened once
// and its version taken from the open file, which is what is then read; a
// smaller size of a version already decoded larger is scaled from it. A refusal is kept as well,
// so a costly picture costs its bounded first decode once, and it is written
// to the log the first time. What is kept is bounded in bytes; the pictures
// used longest ago give way first.
namespace PictureCache {

// What the decoded pictures kept may hold together.
constexpr qint64 maxKeptBytes = 96LL << 20;

// As PictureFile::header and read; what names the use in the log ("signature",
// "head text"); null: the caller says it.
PictureFile::Read header(const QString &file, QSize *size, const char *what);
// identity, when given, gets the version of the file that was read (as
// PictureFile::identity; empty when it could not be opened).
PictureFile::Read read(const QString &file, QImage &picture, const PictureFile::Decode &decode,
                       const char *what, QString *identity = nullptr);
PictureFile::Read headerNamed(const QUrl &name, QSize *size, const char *what);
PictureFile::Read readNamed(const QUrl &name, QImage &picture, const PictureFile::Decode &decode,
                            const char *what);

// Forgets every picture (tests, and a change of every file at once).
void clear();

// Tests: runs hook before each decode, after the file is opened and its
// identity taken (where another file can be put in its place); empty: none.
void setBeforeDecodeForTests(std::function<void()> hook);

} // namespace PictureCache
