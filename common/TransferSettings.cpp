/*
 * Copies transfer settings key by key from a settings file into a plain struct, with no check of
 * the values: ports stay text.
 */
#include "common/TransferSettings.h"

#include "common/SettingsFile.h"

const QStringList &TransferSettings::subjectColumnKeys()
{
    // A key's position here is its column's index in subjectColumns, so inserting or moving one
    // shifts the names after it.
    static const QStringList keys = {
        QStringLiteral("SubjectNum"), QStringLiteral("LastName"), QStringLiteral("Name"),
        QStringLiteral("Sex"),        QStringLiteral("Birthday"), QStringLiteral("Phone"),
        QStringLiteral("Addr"),       QStringLiteral("Identity"), QStringLiteral("Allergy"),
        QStringLiteral("Remark"),     QStringLiteral("CreateDT"), QStringLiteral("FinishCtrl")};
    return keys;
}

TransferSettings TransferSettings::read(const SettingsFile &file)
{
    const auto text = [&file](const char *key) { return file.text(QLatin1String(key)); };
    const auto flag = [&file](const char *key) { return file.flag(QLatin1String(key)); };
    TransferSettings s;
    s.hl7Ip = text("Transfer/HL7IP");
    s.hl7Port = text("Transfer/HL7Port");
    s.hl7RecvName = text("Transfer/HL7RecvName");
    s.hl7Send = flag("Transfer/HL7Send");
    s.ftpIp = text("Transfer/FTPIP");
    s.ftpPort = text("Transfer/FTPPort");
    s.ftpUserName = text("Transfer/FTPUserName");
    s.ftpPassword = text("Transfer/FTPPW");
    s.dbIp = text("Transfer/DBIP");
    s.dbName = text("Transfer/DBName");
    s.dbUserName = text("Transfer/DBUserName");
    s.dbPassword = text("Transfer/DBPW");
    s.dbDriver = text("Transfer/DBDriver");
    s.hl7GetSubject = flag("Transfer/HL7GetSubject");
    s.dbGetSubject = flag("Transfer/DBGetSubject");
    s.subjectTableName = text("SubjectDB/TableName");
    // Appends an entry even when the key is missing, so the list keeps twelve entries and index 11
    // stays the FinishCtrl column.
    for (const QString &key : subjectColumnKeys())
        s.subjectColumns.append(file.text(QStringLiteral("SubjectDB/") + key));
    return s;
}

TransferSettings TransferSettings::read()
{
    // The temporary SettingsFile lives until the inner read returns, and the result keeps no
    // reference to it.
    return read(SettingsFile(systemIniPath(), SettingsFile::Private));
}
