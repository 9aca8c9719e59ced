/*
 * Fills a list of default settings with the groups that reports, printing and export use, each
 * value held as a string even when it is a number. The append functions hold the keys, take what
 * varies from their parameters or the environment, and pass the table to appendGroup(), which
 * forms the full names. Captions and font names come from ReportTexts; the captions are translated
 * during the call, so a translator must be installed earlier to have an effect.
 */
#include "common/ReportGroupDefaults.h"

#include "common/ReportTexts.h"

namespace {

// Built at static initialisation, so the functions that use them must not be called from another
// file's static initialisers.
const QString kZero = QStringLiteral("0");
const QString kOne = QStringLiteral("1");

} // namespace

void appendGroup(SettingDefaults &defaults, const QString &group, const KeyValues &values)
{
    // Group "Print" and key "PaperId" become "Print/PaperId". Nothing looks for a name already in
    // the list, so a group appended twice stands there twice.
    for (const auto &kv : values)
        defaults.append({group + QLatin1Char('/') + kv.first, kv.second});
}

QString defaultExportType()
{
    return QStringLiteral("PDF (*.pdf)");
}

void appendPrintGroup(SettingDefaults &defaults, const SettingsEnvironment &env)
{
    appendGroup(defaults, QStringLiteral("Print"),
                {{"Printer", env.defaultPrinter},
                 {"Margins_Left", kZero},
                 {"Margins_Right", kZero},
                 {"Margins_Top", kZero},
                 {"Margins_Bottom", kZero},
                 {"PaperId", kZero}});
}

void appendDataExchangeGroup(SettingDefaults &defaults, const SettingsEnvironment &env)
{
    appendGroup(defaults, QStringLiteral("DataExchange"),
                {{"LastExportDir", env.documentsDir}, {"LastExportType", defaultExportType()}});
}

void appendReportHeadGroup(SettingDefaults &defaults, const QString &group,
                           const ReportHeadLayout &layout)
{
    // The caller names the group, so one table serves several reports. The spelling Pictrue_ is
    // part of the key: written otherwise, it would name a different setting.
    appendGroup(defaults, group,
                {{"HeadHeightToPrint", layout.heightToPrint},
                 {"HeadMode", layout.mode},
                 {"Logo_FileName", QString()},
                 {"Logo_FillMode", layout.logoFillMode},
                 {"Logo_Width_Offset", kZero},
                 {"Pictrue_FileName", QString()},
                 {"Pictrue_FillMode", kZero},
                 {"Pictrue_Height_Offset", kZero},
                 {"Text", layout.text}});
}

void appendReportSubjectGroup(SettingDefaults &defaults, const QString &group)
{
    // Reports share all of these values and differ in the group name alone.
    appendGroup(defaults, group,
                {{"SubjectHeightToPrint", QStringLiteral("99")},
                 {"RowCount", QStringLiteral("2")},
                 {"FontFamily", subjectBlockFontFamily()},
                 {"FontPointSize", QStringLiteral("15")},
                 {"FontBold", kZero},
                 {"FontItalic", kZero},
                 {"FontUnderline", kZero},
                 {"LineSpace", QStringLiteral("1.5")},
                 {"Margins_Left", QStringLiteral("80")},
                 {"Margins_Right", QStringLiteral("80")},
                 {"Margins_Top", QStringLiteral("10")},
                 {"Margins_Bottom", QStringLiteral("29")}});
}

void appendReportInfoGroup(SettingDefaults &defaults, const QString &group,
                           const QString &lineSpace, bool withTestResult)
{
    KeyValues values{{"FontFamily", infoBlockFontFamily()},
                     {"FontPointSize", QStringLiteral("12")},
                     {"FontBold", kZero},
                     {"LineSpace", lineSpace},
                     {"TextContent_Show", kOne},
                     {"TextContent_Text", referenceOnlyCaption()},
                     {"TextContent_Align", kZero},
                     {"TestDevice_Show", kOne},
                     {"TestNumber_Show", kOne},
                     {"TestDate_Show", kOne},
                     {"PrintDate_Show", kOne},
                     {"TestDoctor_Mode", kOne},
                     {"TestDoctor_Rename", testDoctorCaption()},
                     {"DoctorSign_Show", kOne},
                     {"DoctorSign_Rename", doctorSignCaption()}};
    // Added after the fixed keys, so their order is the same either way: 15 entries without the
    // result line, 17 with it.
    if (withTestResult)
        values << qMakePair(QStringLiteral("TestResult_Show"), kOne)
               << qMakePair(QStringLiteral("TestResult_Rename"), testResultCaption());
    appendGroup(defaults, group, values);
}

void appendReportUploadGroup(SettingDefaults &defaults, const QString &group, const QString &obr4)
{
    // Calls differ in group and obr4 alone. OBX5 and Path are listed with empty values, so these
    // keys are still among the defaults.
    appendGroup(defaults, group,
                {{"DBUpload", kZero},
                 {"HL7Upload", kZero},
                 {"OBR4", obr4},
                 {"Additional", kZero},
                 {"OBX5", QString()},
                 {"FileUpload", kZero},
                 {"FileUploadType", kZero},
                 {"Path", QString()},
                 {"ReportType", kOne},
                 {"AdditionReportType", kZero},
                 {"FileName", QStringLiteral("2_1")}});
}
