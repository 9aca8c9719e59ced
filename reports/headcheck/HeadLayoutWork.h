#pragma once

#include <QFont>
#include <QString>
#include <QVector>

// What the station makes Qt do with a report head's text: parse it with
// the head's font, lay it out at its natural width and at every width a
// head or the head editor lays it out at, paint the page's part of each,
// and write its HTML back as the editor does.
namespace HeadLayoutWork {

void run(const QString &html, const QFont &font, const QVector<int> &widths);

} // namespace HeadLayoutWork
