#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QVector>

// What the station makes Qt do with a report head's text: parse it with
// the head's font into a document whose pictures are read as the head reads
// them (regular files only, bounded, those refused taken out), lay it out
// at its natural width and at every width a head or the head editor lays
// it out at, paint the page's part of each, and write its HTML back as the
// editor does.
namespace HeadLayoutWork {

// The room a head text is shown in, as the head gives it to its document.
constexpr int RoomWidth = 1010;
constexpr int RoomHeight = 1485;

void run(const QString &html, const QFont &font, const QVector<int> &widths);

// A paste into the head editor's box as the box takes it: the box's HTML
// with the selection from start to end replaced by the pasted HTML (or
// plain text), laid out at every width as the box lays it out; the box's
// HTML afterwards.
QString pasted(const QString &boxHtml, int start, int end, const QString &paste, bool plain,
               const QFont &font, const QVector<int> &widths);

} // namespace HeadLayoutWork
