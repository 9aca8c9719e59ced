#pragma once

#include <QString>
#include <QStringList>

class SettingsFile;

// The transfer channels of system.ini (group Transfer: the HL7 receiver, the
// FTP server, the remote database and the subject look-up source; group
// SubjectDB: the remote subject table) as every reader takes them: each text
// whole, a hand-written comma included (administrators write DBIP as
// "host,port"), each flag by settingFlag. Missing keys read as empty texts
// and flags that are off.
struct TransferSettings {
    QString hl7Ip;
    QString hl7Port;
    QString hl7RecvName;
    bool hl7Send = false;
    QString ftpIp;
    QString ftpPort;
    QString ftpUserName;
    QString ftpPassword;
    QString dbIp;
    QString dbName;
    QString dbUserName;
    QString dbPassword;
    QString dbDriver;
    bool hl7GetSubject = false;
    bool dbGetSubject = false;
    QString subjectTableName;
    // One name per subjectColumnKeys entry, in that order.
    QStringList subjectColumns;

    // The keys of group SubjectDB that name the remote subject table's
    // columns: the eleven subject fields in field order, then "FinishCtrl",
    // the key of the read-flag column.
    static const QStringList &subjectColumnKeys();

    static TransferSettings read(const SettingsFile &file);
    // From system.ini in the configuration folder.
    static TransferSettings read();
};
