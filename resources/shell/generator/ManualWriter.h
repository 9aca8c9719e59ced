#pragma once

#include "PdfOutline.h"

#include <QString>

// Lays out a user manual from its text source onto A4 pages and writes it as
// a PDF whose bookmarks are the source's headings. Source format, UTF-8:
//   title: <document title>     (first line; the cover page)
//   # <chapter>                 (starts a new page, bookmark of level 1)
//   ## <section>                (bookmark of level 2 under its chapter)
//   any other non-empty line    (one paragraph)
bool writeManual(const QString &sourcePath, const QString &pdfPath,
                 QList<OutlineEntry> *outline = nullptr);
