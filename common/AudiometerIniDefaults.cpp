/*
 * Builds the default list of audiometer.ini by passing one list through a chain of append
 * functions, each adding a settings group. The groups Test, Report_PureToneChart and Report_ONID
 * are spelled out here; the others come from the shared helpers, which take the group name and the
 * values that differ. The second report reuses the head, subject, info and upload helpers under
 * names ending in "_1".
 */
#include "common/AudiometerIniDefaults.h"

#include "common/ReportGroupDefaults.h"
#include "common/ReportTexts.h"

namespace {

// Set during static initialisation, so audiometerIniDefaults must not be called from the
// initialiser of a global in another source file, where these may still be empty.
const QString kZero = QStringLiteral("0");
const QString kOne = QStringLiteral("1");

// Frequency selections are 18 characters over the audiogram frequencies
// 125 Hz to 18 kHz in ascending order.
void appendTestGroup(SettingDefaults &defaults)
{
    // Position i of a selection belongs to AppGlobals::freqLabels[i]. PTAFreq has "1" at positions
    // 2, 4, 6 and 8, which are 500, 1K, 2K and 4K; BonePTAFreq selects none. A changed selection
    // must keep its 18 characters.
    appendGroup(defaults, QStringLiteral("Test"),
                {{"DamageLevel", kOne},
                 {"BananaLine", kOne},
                 {"Letter", kZero},
                 {"Reverse", kZero},
                 {"TableDisp", kOne},
                 {"TableHead", kZero},
                 {"HighFreq", kZero},
                 {"TestFreq", QStringLiteral("111010111110000000")},
                 {"PTAFreq", QStringLiteral("001010101000000000")},
                 {"BonePTAFreq", QStringLiteral("000000000000000000")},
                 {"ONIDEnable", kZero},
                 {"SpeechTotalWords", QStringLiteral("10")},
                 {"DataCheckToONID", kOne},
                 {"BHFTA", kOne},
                 {"MTWV", kOne},
                 {"HighFreqAvr", kOne},
                 {"SpeechFreqAvr", kOne}});
}

void appendPureToneChartGroup(SettingDefaults &defaults)
{
    // Some keys are also in the group Test with values of their own: DamageLevel is "1" there and
    // "0" here.
    appendGroup(defaults, QStringLiteral("Report_PureToneChart"),
                {{"DamageLevel", kZero},
                 {"BananaLine", kZero},
                 {"Letter", kZero},
                 {"TableDisp", kOne},
                 {"TableHead", kOne},
                 {"AgeChartShift", kZero},
                 {"AgeTableShift", kZero},
                 {"Stretching", kZero}});
}

} // namespace

SettingDefaults audiometerIniDefaults(const SettingsEnvironment &env)
{
    SettingDefaults defaults;
    appendTestGroup(defaults);
    appendPrintGroup(defaults, env);
    appendDataExchangeGroup(defaults, env);
    appendReportHeadGroup(
        defaults, QStringLiteral("Report_Head"),
        {QStringLiteral("168"), QStringLiteral("2"), kZero, defaultAudiometerHeadText()});
    appendReportSubjectGroup(defaults, QStringLiteral("Report_Subject"));
    appendPureToneChartGroup(defaults);
    appendReportInfoGroup(defaults, QStringLiteral("Report_Info"), QStringLiteral("2"), true);
    appendReportHeadGroup(
        defaults, QStringLiteral("Report_Head_1"),
        {QStringLiteral("250"), QStringLiteral("4"), QStringLiteral("2"), defaultOnidHeadText()});
    appendReportSubjectGroup(defaults, QStringLiteral("Report_Subject_1"));
    appendGroup(defaults, QStringLiteral("Report_ONID"),
                {{"TotalTable", kOne}, {"TotalTableRemark", kOne}});
    appendReportInfoGroup(defaults, QStringLiteral("Report_Info_1"), QStringLiteral("2"), true);
    appendReportUploadGroup(defaults, QStringLiteral("Report_Upload"),
                            QStringLiteral("Audiometer"));
    appendReportUploadGroup(defaults, QStringLiteral("Report_Upload_1"), QStringLiteral("ONID"));
    return defaults;
}
