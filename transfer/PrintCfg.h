#pragma once

#include <QString>

// The print settings of one device category: printer, paper (a QPageSize
// id, 0 is A4) and margins in millimetres.
struct PrintCfg {
    QString printerName;
    int paperId = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
};

// The "Print" group of the category's settings file as stored, the printer
// name included; a paper id that names no page size reads as A4. A category
// without a settings file gives the empty record.
PrintCfg readPrintGroup(char category);

// The stored group with an empty printer name replaced by the system's
// default printer: what the station prints with. A category without a
// settings file gives the empty record, printer name included.
PrintCfg loadPrintCfg(char category);

// pageSizeId when it names a page size, otherwise 0 (A4).
int knownPaperId(int pageSizeId);
