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

// Reads the "Print" group of the category's settings file; an empty printer
// name becomes the system's default printer. A category without a settings
// file gives the empty record.
PrintCfg loadPrintCfg(char category);
