#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

// The printer, paper and margins of a device kind, [Print] of its ini file.
struct PrintSetup {
    QString printer;
    int paperId = 0; // QPageSize::PageSizeId, 0 is A4
    QMarginsF margins; // millimetres

    static PrintSetup read(char category);
    // Writes every key, but the printer only when one was chosen and the
    // paper only when one was offered: a station without printers keeps
    // the stored choice. False, with the reason naming the file in
    // *problem, when the file could not be written.
    bool write(char category, bool hasPrinter, bool hasPaper, QString *problem = nullptr) const;
};

namespace PrintPaper {

// The sizes a printer offers without the custom ones, in its order.
QList<QPageSize> offered(const QList<QPageSize> &supported);

// Whether the margins leave a printable area on the paper.
bool marginsFit(const QPageSize &paper, const QMarginsF &margins);

} // namespace PrintPaper
