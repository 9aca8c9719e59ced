#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the serial-port page shows in place of the Windows device manager and
// driver installer: the ports with their USB identities, and the udev rule
// that hands the devices' USB ids to the FTDI USB serial driver.
namespace SerialPortOverview {

// One row per port: name, location, vendor id, product id, description,
// manufacturer, recognised category ('A', 'C' or empty).
QList<QStringList> portRows();
QString udevRule();
QString udevRuleFileName();

} // namespace SerialPortOverview
