#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One bookmark of a generated manual: its title, nesting level (1 for a
// chapter) and the page it points at, counted from 0.
struct OutlineEntry {
    QString title;
    int level = 1;
    int page = 0;
};

// Appends an incremental update to a PDF written by QPdfWriter that gives it
// a document outline (bookmarks) and opens it with the outline shown.
// Returns an empty array when the file does not have the expected layout.
QByteArray addPdfOutline(const QByteArray &pdf, const QList<OutlineEntry> &entries);
