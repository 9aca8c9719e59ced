/*
 * Moves printer, paper and margins between a struct and the Print group of a category's ini file,
 * and supplies two checks on paper sizes. read and write are separate passes, so changes to the
 * struct reach the file only through write.
 */
#include "reportcfg/PrintSetup.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "transfer/PrintCfg.h"

#include <QSizeF>

PrintSetup PrintSetup::read(char category)
{
    const PrintCfg stored = readPrintGroup(category);
    PrintSetup setup;
    setup.printer = stored.printerName;
    setup.paperId = stored.paperId;
    // QMarginsF takes left, top, right, bottom, unlike the order in which write stores them.
    setup.margins = QMarginsF(stored.marginLeft, stored.marginTop, stored.marginRight,
                              stored.marginBottom);
    return setup;
}

bool PrintSetup::write(char category, bool hasPrinter, bool hasPaper, QString *problem) const
{
    SettingsFile ini(categoryIniPath(category));
    ini.beginGroup(QStringLiteral("Print"));
    // A key left out here keeps the value already in the file.
    if (hasPrinter)
        ini.setValue(QStringLiteral("Printer"), printer);
    if (hasPaper)
        ini.setValue(QStringLiteral("PaperId"), paperId);
    ini.setValue(QStringLiteral("Margins_Left"), margins.left());
    ini.setValue(QStringLiteral("Margins_Right"), margins.right());
    ini.setValue(QStringLiteral("Margins_Top"), margins.top());
    ini.setValue(QStringLiteral("Margins_Bottom"), margins.bottom());
    ini.endGroup();
    return ini.flush(problem);
}

namespace PrintPaper {

QList<QPageSize> offered(const QList<QPageSize> &supported)
{
    QList<QPageSize> sizes;
    for (const QPageSize &size : supported) {
        // Tests the name too, since a size can carry another id and still be labelled as custom
        // ("自定义").
        if (size.id() == QPageSize::Custom || size.name().contains(QStringLiteral("自定义")))
            continue;
        sizes.append(size);
    }
    return sizes;
}

bool marginsFit(const QPageSize &paper, const QMarginsF &margins)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    // Strictly less: on paper 210 mm wide, 105 + 105 does not fit, 105 + 104 does.
    return margins.left() + margins.right() < mm.width()
           && margins.top() + margins.bottom() < mm.height();
}

} // namespace PrintPaper
