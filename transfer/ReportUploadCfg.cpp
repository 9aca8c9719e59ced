/*
 * Moves the upload settings of one report kind between a struct and its ini group, and words them
 * for display. Category and report index together pick the file and the group, and loading and
 * saving must use the same pair. The file name pattern is saved by a call of its own, so saving
 * the other settings leaves a stored pattern untouched. The remote columns travel as a list whose
 * positions follow one shared key list.
 */
#include "transfer/ReportUploadCfg.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"

// The order here fixes what each position of DBColumns means. Loading and saving both walk this
// list, so moving an entry shifts the columns for code that reads them by position.
const QStringList &reportUploadColumnKeys()
{
    static const QStringList keys = {
        QStringLiteral("DBSubjectNum"), QStringLiteral("DBTestNum"),
        QStringLiteral("DBDate"),       QStringLiteral("DBType"),
        QStringLiteral("DBDev"),        QStringLiteral("DBDoctorName"),
        QStringLiteral("DBData"),       QStringLiteral("DBDiagnosis"),
        QStringLiteral("DBUploadDate")};
    return keys;
}

// The first report kind has no number in its group name: 0 gives "Report_Upload", 2 gives
// "Report_Upload_2".
QString reportUploadGroup(int reportIndex)
{
    if (reportIndex < 1)
        return QStringLiteral("Report_Upload");
    return QStringLiteral("Report_Upload_%1").arg(reportIndex);
}

ReportUploadCfg loadReportUploadCfg(char category, int reportIndex)
{
    ReportUploadCfg cfg;
    const QString path = categoryIniPath(category);
    // Without a settings file the defaults are returned, but the column list is still filled with
    // empty names so that its length holds.
    if (path.isEmpty()) {
        for (int i = 0; i < reportUploadColumnKeys().size(); ++i)
            cfg.DBColumns << QString();
        return cfg;
    }
    SettingsFile ini(path);
    ini.beginGroup(reportUploadGroup(reportIndex));
    cfg.DBUpload = ini.flag(QStringLiteral("DBUpload"));
    cfg.HL7Upload = ini.flag(QStringLiteral("HL7Upload"));
    cfg.OBR4 = ini.text(QStringLiteral("OBR4"));
    cfg.Additional = ini.flag(QStringLiteral("Additional"));
    cfg.OBX5 = ini.text(QStringLiteral("OBX5"));
    cfg.FileUpload = ini.flag(QStringLiteral("FileUpload"));
    cfg.FileUploadType = ini.value(QStringLiteral("FileUploadType")).toInt();
    cfg.Path = ini.text(QStringLiteral("Path"));
    cfg.ReportType = ini.value(QStringLiteral("ReportType")).toInt();
    cfg.AdditionReportType = ini.value(QStringLiteral("AdditionReportType")).toInt();
    cfg.FileName = ini.text(QStringLiteral("FileName"));
    cfg.DBTableName = ini.text(QStringLiteral("DBTableName"));
    // A missing key adds an empty text rather than nothing, which keeps the later columns at their
    // positions.
    for (const QString &key : reportUploadColumnKeys())
        cfg.DBColumns << ini.text(key);
    ini.endGroup();
    return cfg;
}

bool saveReportUploadCfg(char category, int reportIndex, const ReportUploadCfg &cfg,
                         QString *problem)
{
    SettingsFile ini(categoryIniPath(category));
    ini.beginGroup(reportUploadGroup(reportIndex));
    // Flags are stored as 0 or 1 because reading accepts only the integer 1 as on; a bool would be
    // written as the word "true".
    ini.setValue(QStringLiteral("DBUpload"), int(cfg.DBUpload));
    ini.setValue(QStringLiteral("HL7Upload"), int(cfg.HL7Upload));
    ini.setValue(QStringLiteral("OBR4"), cfg.OBR4);
    ini.setValue(QStringLiteral("Additional"), int(cfg.Additional));
    ini.setValue(QStringLiteral("OBX5"), cfg.OBX5);
    ini.setValue(QStringLiteral("FileUpload"), int(cfg.FileUpload));
    ini.setValue(QStringLiteral("FileUploadType"), cfg.FileUploadType);
    ini.setValue(QStringLiteral("Path"), cfg.Path);
    ini.setValue(QStringLiteral("ReportType"), cfg.ReportType);
    ini.setValue(QStringLiteral("AdditionReportType"), cfg.AdditionReportType);
    ini.setValue(QStringLiteral("DBTableName"), cfg.DBTableName);
    const QStringList &keys = reportUploadColumnKeys();
    // The keys set the count, not the list: a short list writes empty names for the missing
    // positions, and entries beyond the keys are ignored.
    for (int i = 0; i < keys.size(); ++i)
        ini.setValue(keys.at(i), cfg.DBColumns.value(i));
    ini.endGroup();
    // The values reach the disk here, and the result tells the caller whether that worked.
    return ini.flush(problem);
}

bool saveReportUploadFileName(char category, int reportIndex, const QString &pattern,
                              QString *problem)
{
    SettingsFile ini(categoryIniPath(category));
    ini.beginGroup(reportUploadGroup(reportIndex));
    // Only this key of the group changes.
    ini.setValue(QStringLiteral("FileName"), pattern);
    ini.endGroup();
    return ini.flush(problem);
}

QString uploadChannelText(const ReportUploadCfg &cfg, const QString &localText,
                          const QString &dbText)
{
    QStringList names;
    if (cfg.HL7Upload)
        names << QStringLiteral("HL7");
    if (cfg.FileUpload) {
        // A file type other than 0 or 1 adds no word, even with the file channel on.
        if (cfg.FileUploadType == 0)
            names << QStringLiteral("FTP");
        else if (cfg.FileUploadType == 1)
            names << localText;
    }
    if (cfg.DBUpload)
        names << dbText;
    return names.join(QLatin1Char('+'));
}

QString uploadFileNameText(const ReportUploadCfg &cfg, const QStringList &labels)
{
    QStringList parts;
    for (const QString &part : cfg.FileName.split(QLatin1Char('_'))) {
        const int code = part.toInt(); // not a number reads as code 0
        // With ten labels, code 12 shows as "?", while the real file name simply leaves that part
        // out. The preview thus makes a wrong code visible.
        parts << (code >= 0 && code < labels.size() ? labels.at(code) : QStringLiteral("?"));
    }
    QString suffix = reportFileSuffix(cfg.ReportType);
    // The first suffix is passed in as an argument before the variable is overwritten, so the main
    // type stays in front.
    if (cfg.AdditionReportType > 0)
        suffix = QStringLiteral("(%1+%2)").arg(suffix, reportFileSuffix(cfg.AdditionReportType));
    return parts.join(QLatin1Char('_')) + suffix;
}
