#include "audiometry/PureToneChartSettings.h"

#include "common/SettingsFile.h"

PureToneChartSettings PureToneChartSettings::read(const QString &iniPath, bool reportMode,
                                                  bool english)
{
    const SettingsFile ini(iniPath);
    const QString group =
        reportMode ? QStringLiteral("/Report_PureToneChart") : QStringLiteral("/Test");
    const QString test = QStringLiteral("/Test");

    PureToneChartSettings s;
    s.damageLevel = ini.flag(group + "/DamageLevel");
    s.bananaLine = ini.flag(group + "/BananaLine");
    s.letter = ini.flag(group + "/Letter");
    s.reverse = !reportMode && ini.flag(test + "/Reverse");
    s.tableDisp = ini.flag(group + "/TableDisp");
    s.tableHead = ini.flag(group + "/TableHead");
    s.highFreq = ini.flag(test + "/HighFreq");
    s.testFreq = ini.flag(test + "/TableAllFreq") ? QStringLiteral("111111111111111111")
                                                         : ini.value(test + "/TestFreq").toString();
    if (!english) {
        s.ageChartShift = ini.flag(group + "/AgeChartShift");
        s.ageTableShift = ini.flag(group + "/AgeTableShift");
        s.diagnosis.showBHFTA = ini.flag(test + "/Air_BHFTA");
        s.diagnosis.showBSFTA = ini.flag(test + "/Air_BSFTA");
        s.diagnosis.showMTWV = ini.flag(test + "/Air_MTWV");
        s.diagnosis.showHighFreqAvr = ini.flag(test + "/Air_HighFreqAvr");
        s.diagnosis.showSpeechFreqAvr = ini.flag(test + "/Air_SpeechFreqAvr");
    }
    s.diagnosis.noiseCorrected = s.ageChartShift || s.ageTableShift;
    s.diagnosis.ptaFreq = ini.value(test + "/PTAFreq").toString();
    s.diagnosis.bonePtaFreq = ini.value(test + "/BonePTAFreq").toString();
    if (reportMode)
        s.stretching = ini.value(QStringLiteral("/Report_PureToneChart/Stretching")).toInt();
    return s;
}
