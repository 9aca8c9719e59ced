/*
 * Builds the table of default settings for system.ini, one appendGroup call for each group, and
 * takes two of its values from functions that can also be called on their own. The table is made
 * anew on each call, and only the statistics folder depends on the environment passed in; the
 * other values are constants.
 */
#include "common/SystemIniDefaults.h"

#include "common/ReportGroupDefaults.h"

#include <QDir>

SettingDefaults systemIniDefaults(const SettingsEnvironment &env)
{
    const QString one = QStringLiteral("1");
    const QString localHost = QStringLiteral("127.0.0.1");
    SettingDefaults defaults;
    appendGroup(defaults, QStringLiteral("Categroy"), {{"LastCategroy", QStringLiteral("A")}});
    appendGroup(defaults, QStringLiteral("zh"), {{"Categroy_A", one}, {"Categroy_C", one}});
    appendGroup(defaults, QStringLiteral("en"), {{"Categroy_A", one}, {"Categroy_C", one}});
    appendGroup(defaults, QStringLiteral("Transfer"),
                {{"HL7IP", localHost},
                 {"HL7Port", QStringLiteral("60000")},
                 {"HL7RecvName", QStringLiteral("DataCenter")},
                 {"HL7Send", one},
                 {"FTPIP", localHost},
                 {"FTPPort", QStringLiteral("21")},
                 {"FTPUserName", QStringLiteral("tonvela")},
                 {"FTPPW", QStringLiteral("580937")},
                 {"DBIP", localHost},
                 {"DBName", QStringLiteral("TTonvelaData")},
                 {"DBUserName", QStringLiteral("sa")},
                 {"DBDriver", QStringLiteral("SQL SERVER")}});
    appendGroup(defaults, QStringLiteral("Display"),
                {{"Language", QStringLiteral("0")}, {"SubjectMsg", QStringLiteral("100")}});
    appendGroup(
        defaults, QStringLiteral("Statistics"),
        {{"DispCol", QStringLiteral("0_1_2_3_4_5_6_7_8_9")}, {"SavePath", statisticsSavePathDefault(env)}});
    appendGroup(defaults, QStringLiteral("Database"), {{"Password", defaultDatabasePassword()}});
    return defaults;
}

QString statisticsSavePathDefault(const SettingsEnvironment &env)
{
    // Without this exit an empty folder would come out as a lone separator, which names a root
    // folder.
    if (env.documentsDir.isEmpty())
        return QString();
    const QString folder = QDir::toNativeSeparators(env.documentsDir);
    // A root folder already ends in a separator, so one is added only where it is missing: on
    // Windows "C:/Data" becomes "C:\Data\", while "D:/" becomes just "D:\".
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

QString defaultDatabasePassword()
{
    return QStringLiteral("wuptracHN");
}
