#include "device/PortIdentities.h"

#include <QSerialPortInfo>

namespace {

PortIdentity identityFromInfo(const QSerialPortInfo &info)
{
    PortIdentity id;
    id.portName = info.portName();
    id.hasVendorIdentifier = info.hasVendorIdentifier();
    id.hasProductIdentifier = info.hasProductIdentifier();
    id.vendorIdentifier = info.vendorIdentifier();
    id.productIdentifier = info.productIdentifier();
    id.description = info.description();
    id.manufacturer = info.manufacturer();
    id.systemLocation = info.systemLocation();
    id.serialNumber = info.serialNumber();
    return id;
}

} // namespace

PortIdentities *PortIdentities::instance()
{
    static PortIdentities *registry = new PortIdentities;
    return registry;
}

QList<PortIdentity> PortIdentities::availablePorts()
{
    QList<PortIdentity> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(identityFromInfo(info));
    ports.append(registeredPorts());
    return ports;
}

QStringList PortIdentities::availablePortNames()
{
    QStringList names;
    const auto ports = availablePorts();
    for (const PortIdentity &port : ports)
        names.append(port.portName);
    return names;
}

QStringList PortIdentities::systemPortNames()
{
    QStringList names;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        names.append(info.portName());
    return names;
}

PortIdentity PortIdentities::identityOf(const QString &portName)
{
    if (portName.isEmpty())
        return PortIdentity();
    const auto registered = registeredPorts();
    for (const PortIdentity &port : registered) {
        if (port.portName == portName)
            return port;
    }
    // QSerialPortInfo(name) makes up an empty info for a name the system does
    // not list, so the port is looked up in the list instead.
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        if (info.portName() == portName || info.systemLocation() == portName)
            return identityFromInfo(info);
    }
    return PortIdentity();
}

void PortIdentities::registerPort(const PortIdentity &identity)
{
    if (identity.isNull())
        return;
    PortIdentities *self = instance();
    {
        QMutexLocker lock(&self->mutex);
        for (int i = 0; i < self->registered.size(); ++i) {
            if (self->registered.at(i).portName == identity.portName) {
                self->registered[i] = identity;
                return;
            }
        }
        self->registered.append(identity);
    }
    emit self->portRegistered(identity.portName);
}

void PortIdentities::unregisterPort(const QString &portName)
{
    PortIdentities *self = instance();
    bool removed = false;
    {
        QMutexLocker lock(&self->mutex);
        for (int i = 0; i < self->registered.size(); ++i) {
            if (self->registered.at(i).portName == portName) {
                self->registered.removeAt(i);
                removed = true;
                break;
            }
        }
    }
    if (removed)
        emit self->portUnregistered(portName);
}

QList<PortIdentity> PortIdentities::registeredPorts()
{
    PortIdentities *self = instance();
    QMutexLocker lock(&self->mutex);
    return self->registered;
}
