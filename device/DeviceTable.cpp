/*
 * Runs one SQL statement per function against the device table and reports success as a bool. The
 * category travels as a one-character string, converted in one place so that what addDevice()
 * writes is what loadDevices() matches. Updates and deletes pick their row by serial number.
 */
#include "device/DeviceTable.h"

#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

namespace {

const QString connectionName = mainConnectionName();

QString categoryText(char category)
{
    return QString(QChar::fromLatin1(category));
}

} // namespace

namespace DeviceTable {

bool loadDevices(char category, QList<StoredDevice> &devices)
{
    // Emptied before the query, so a failed load leaves no old entries behind.
    devices.clear();
    QList<QStringList> rows;
    // SQLite ranks NULL lowest, so descending order puts it last.
    if (!selectRows(connectionName,
                    QStringLiteral("select SN,Alias from TDeviceInfo where Category=? "
                                   "order by LastUsed desc"),
                    {categoryText(category)}, 2, rows))
        return false;
    for (const QStringList &row : rows)
        devices.append({row.value(0), row.value(1)});
    return true;
}

bool addDevice(const QString &sn, const QString &alias, char category)
{
    return execSql(connectionName,
                   QStringLiteral("insert into TDeviceInfo(SN,Alias,Category) values(?,?,?)"),
                   {sn, alias, categoryText(category)});
}

bool touchLastUsed(const QString &sn)
{
    return execSql(connectionName,
                   QStringLiteral("update TDeviceInfo set LastUsed=datetime('now','localtime') "
                                  "where SN=?"),
                   {sn});
}

bool removeDevice(const QString &sn)
{
    return execSql(connectionName, QStringLiteral("delete from TDeviceInfo where SN=?"), {sn});
}

} // namespace DeviceTable
