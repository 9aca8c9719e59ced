#include "transfer/PrintCfg.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"

#include <QPageSize>
#include <QPrinterInfo>

int knownPaperId(int pageSizeId)
{
    // Qt's custom size lies inside the range of ids but names no paper.
    const bool named = pageSizeId >= 0 && pageSizeId <= int(QPageSize::LastPageSize)
                       && pageSizeId != int(QPageSize::Custom);
    return named ? pageSizeId : int(QPageSize::A4);
}

PrintCfg readPrintGroup(char category)
{
    PrintCfg cfg;
    const QString path = categoryIniPath(category);
    if (path.isEmpty())
        return cfg;
    // Full keys: text() finds a hand-written printer name by its section.
    const SettingsFile ini(path);
    cfg.printerName = ini.text(QStringLiteral("Print/Printer"));
    cfg.paperId = knownPaperId(ini.value(QStringLiteral("Print/PaperId")).toInt());
    cfg.marginLeft = ini.value(QStringLiteral("Print/Margins_Left")).toDouble();
    cfg.marginTop = ini.value(QStringLiteral("Print/Margins_Top")).toDouble();
    cfg.marginRight = ini.value(QStringLiteral("Print/Margins_Right")).toDouble();
    cfg.marginBottom = ini.value(QStringLiteral("Print/Margins_Bottom")).toDouble();
    return cfg;
}

PrintCfg loadPrintCfg(char category)
{
    PrintCfg cfg = readPrintGroup(category);
    // A category without settings has no printer of its own either: its
    // record stays empty.
    if (cfg.printerName.isEmpty() && !categoryIniPath(category).isEmpty())
        cfg.printerName = QPrinterInfo::defaultPrinterName();
    return cfg;
}
