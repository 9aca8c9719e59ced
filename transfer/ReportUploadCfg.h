#pragma once

#include <QString>
#include <QStringList>

// The upload settings of one report kind: which channels carry its tests,
// the HL7 identifiers, the report file type and name pattern, and the remote
// table with its nine column names. Stored as one ini group of the
// category's settings file ("Report_Upload", "Report_Upload_1", ...).
struct ReportUploadCfg {
    bool HL7Upload = false;
    QString OBR4;
    bool Additional = false;
    QString OBX5;
    bool FileUpload = false;
    int FileUploadType = 0; // 0 FTP server, 1 local folder
    QString Path;
    int ReportType = 0;
    int AdditionReportType = 0; // 0 no additional file
    QString FileName;
    bool DBUpload = false;
    QString DBTableName;
    QStringList DBColumns; // always nine entries after loading

    bool usesAnyChannel() const { return HL7Upload || FileUpload || DBUpload; }
    bool hasAdditionalFile() const { return FileUpload && AdditionReportType > 0; }
    bool isFtp() const { return FileUploadType == 0; }
};

// The ini keys of the nine remote columns, in list order.
const QStringList &reportUploadColumnKeys();

// "Report_Upload" for report index 0 (and below), else "Report_Upload_<n>".
QString reportUploadGroup(int reportIndex);

// Reads the group of (category, reportIndex) from the category's settings
// file. Missing keys read as false, 0 or empty; a bool is on only when its
// value is the integer 1. The file is never written.
ReportUploadCfg loadReportUploadCfg(char category, int reportIndex);

// Writes every field but FileName into the group.
// Both saves tell whether the file was written whole; on failure the file
// keeps what it held and *problem says why.
bool saveReportUploadCfg(char category, int reportIndex, const ReportUploadCfg &cfg,
                         QString *problem = nullptr);
bool saveReportUploadFileName(char category, int reportIndex, const QString &pattern,
                              QString *problem = nullptr);

// "HL7+FTP+数据库"-style summary of the channels, in the order HL7, file,
// database; localText and dbText are the caller's words for the local
// folder and the database.
QString uploadChannelText(const ReportUploadCfg &cfg, const QString &localText,
                          const QString &dbText);

// The labels of the pattern's field codes joined by "_", then the report
// suffix, or "(<main>+<additional>)" with an additional file. A code without
// a label shows as "?"; labels holds the ten field labels.
QString uploadFileNameText(const ReportUploadCfg &cfg, const QStringList &labels);
