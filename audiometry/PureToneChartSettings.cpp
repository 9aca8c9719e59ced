/*
 * Turns the ini file into one settings value. reportMode selects the group for keys that the
 * report and the on-screen chart hold separately; keys such as HighFreq and the noise items come
 * from [Test] in both modes. The diagnosis settings are filled last because they depend on the age
 * shifts read before them.
 */
#include "audiometry/PureToneChartSettings.h"

#include "common/SettingsFile.h"

namespace {

// A switch is on only when its value reads as the integer 1.
bool readSwitch(const SettingsFile &ini, const QString &key)
{
    bool ok = false;
    const int value = ini.value(key).toInt(&ok);
    return ok && value == 1;
}

} // namespace

PureToneChartSettings PureToneChartSettings::read(const QString &iniPath, bool reportMode,
                                                  bool english)
{
    const SettingsFile ini(iniPath);
    const QString group =
        reportMode ? QStringLiteral("/Report_PureToneChart") : QStringLiteral("/Test");
    const QString test = QStringLiteral("/Test");

    PureToneChartSettings s;
    s.damageLevel = readSwitch(ini, group + "/DamageLevel");
    s.bananaLine = readSwitch(ini, group + "/BananaLine");
    s.letter = readSwitch(ini, group + "/Letter");
    // A report stays unreversed even when [Test] turns Reverse on.
    s.reverse = !reportMode && readSwitch(ini, test + "/Reverse");
    s.tableDisp = readSwitch(ini, group + "/TableDisp");
    s.tableHead = readSwitch(ini, group + "/TableHead");
    s.highFreq = readSwitch(ini, test + "/HighFreq");
    // TableAllFreq wins over the stored selection: TestFreq is then not read at all.
    s.testFreq = readSwitch(ini, test + "/TableAllFreq") ? QStringLiteral("111111111111111111")
                                                         : ini.value(test + "/TestFreq").toString();
    if (!english) {
        s.ageChartShift = readSwitch(ini, group + "/AgeChartShift");
        s.ageTableShift = readSwitch(ini, group + "/AgeTableShift");
        s.diagnosis.showBHFTA = readSwitch(ini, test + "/Air_BHFTA");
        s.diagnosis.showBSFTA = readSwitch(ini, test + "/Air_BSFTA");
        s.diagnosis.showMTWV = readSwitch(ini, test + "/Air_MTWV");
        s.diagnosis.showHighFreqAvr = readSwitch(ini, test + "/Air_HighFreqAvr");
        s.diagnosis.showSpeechFreqAvr = readSwitch(ini, test + "/Air_SpeechFreqAvr");
    }
    // Must follow the block above. Either shift is enough to correct the noise items; in English
    // both still hold their default, so this stays false.
    s.diagnosis.noiseCorrected = s.ageChartShift || s.ageTableShift;
    s.diagnosis.ptaFreq = ini.value(test + "/PTAFreq").toString();
    s.diagnosis.bonePtaFreq = ini.value(test + "/BonePTAFreq").toString();
    // Outside a report the value keeps its default 0.
    if (reportMode)
        s.stretching = ini.value(QStringLiteral("/Report_PureToneChart/Stretching")).toInt();
    return s;
}
