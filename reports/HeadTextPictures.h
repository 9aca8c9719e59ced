#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

// The pictures a report head's text names from outside the station (a
// letterhead pasted from a word processor names its logo in the word
// processor's temporary folder): when the head is saved, each is copied
// beside the settings, as the logo box copies its picture (a PNG named by
// 32 hexadecimal digits), and the text names the copy. Pictures already in
// the configuration folder, the program's own and those a text holds in
// itself (data: URLs) stay as they are, except the station's own copies
// named by another path (in a data folder since moved, or in the folder a
// linked configuration folder leads to): the text names them as the station
// names its copies, the configuration folder joined with the copy's name.
namespace HeadTextPictures {

struct Copied {
    bool ok = true; // false: a copy could not be written (problem says why)
    bool renamed = false; // the text names a copy now
    QStringList written; // the copies, for a save that fails after them
    QStringList unreadable; // names whose picture could not be read
    QString problem;
};

// Copies the outside pictures document names and names the copies in it.
// A picture that cannot be read keeps its name and is listed.
Copied copyOutside(QTextDocument *document);

// Whether a picture file lies where the station keeps its own.
bool isInside(const QString &path);

} // namespace HeadTextPictures
