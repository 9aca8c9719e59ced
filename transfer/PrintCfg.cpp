#include "transfer/PrintCfg.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"

#include <QPrinterInfo>

PrintCfg loadPrintCfg(char category)
{
    PrintCfg cfg;
    const QString path = categoryIniPath(category);
    if (path.isEmpty())
        return cfg;
    SettingsFile ini(path);
    ini.beginGroup(QStringLiteral("Print"));
    cfg.printerName = ini.value(QStringLiteral("Printer")).toString();
    cfg.paperId = ini.value(QStringLiteral("PaperId")).toInt();
    cfg.marginLeft = ini.value(QStringLiteral("Margins_Left")).toDouble();
    cfg.marginTop = ini.value(QStringLiteral("Margins_Top")).toDouble();
    cfg.marginRight = ini.value(QStringLiteral("Margins_Right")).toDouble();
    cfg.marginBottom = ini.value(QStringLiteral("Margins_Bottom")).toDouble();
    ini.endGroup();
    if (cfg.printerName.isEmpty())
        cfg.printerName = QPrinterInfo::defaultPrinterName();
    return cfg;
}
