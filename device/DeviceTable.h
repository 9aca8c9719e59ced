#pragma once

#include <QList>
#include <QString>

// The stored devices (table TDeviceInfo) on the connection "sqlite3". Every
// value is bound: serial numbers come from the devices themselves. A failure
// has shown the database error box when the helpers return false.
namespace DeviceTable {

struct StoredDevice {
    QString sn;
    QString alias;
};

// The devices of a category, the most recently used first; devices never
// used come last.
bool loadDevices(char category, QList<StoredDevice> &devices);
bool addDevice(const QString &sn, const QString &alias, char category);
// Stamps the device as used now, in local time.
bool touchLastUsed(const QString &sn);
bool removeDevice(const QString &sn);

} // namespace DeviceTable
