/*
 * Builds the list in one pass: every helper is handed the same list to add to, and only the
 * printing and data exchange groups also take the environment.
 */
#include "common/OaeIniDefaults.h"

#include "common/ReportGroupDefaults.h"
#include "common/ReportTexts.h"

SettingDefaults oaeIniDefaults(const SettingsEnvironment &env)
{
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    SettingDefaults defaults;
    appendGroup(defaults, QStringLiteral("Display"),
                {{"ChartMode", zero}, {"NumberDisp", one}, {"ThroughAreaDisp", one}});
    appendPrintGroup(defaults, env);
    appendDataExchangeGroup(defaults, env);
    // The head text is asked for anew on each call, so a list built before the interface language
    // changes keeps the earlier text.
    appendReportHeadGroup(defaults, QStringLiteral("Report_Head"),
                          {QStringLiteral("425"), QStringLiteral("6"), zero, defaultOaeHeadText()});
    appendReportSubjectGroup(defaults, QStringLiteral("Report_Subject"));
    appendReportInfoGroup(defaults, QStringLiteral("Report_Info"), QStringLiteral("1.5"), false);
    appendReportUploadGroup(defaults, QStringLiteral("Report_Upload"), QStringLiteral("OAE"));
    return defaults;
}
