#pragma once

#include "device/PortIdentity.h"

#include <QStringList>

// The maker's USB identities: an FTDI vendor id with a product id of its own
// per device kind, and fixed description and manufacturer strings.
struct DeviceUsbIdentity {
    char category;
    quint16 vendorIdentifier;
    quint16 productIdentifier;
    const char *description;
    const char *manufacturer;
};

const QList<DeviceUsbIdentity> &deviceUsbIdentities();

// 'A' audiometer port, 'C' OAE screener port, '0' any other port; decided
// from the USB identity alone, without opening the port.
char categoryOfIdentity(const PortIdentity &identity);
char portCategory(const QString &portName);

// The attached ports whose identity matches the category ('A' or 'C').
QStringList portsOfCategory(char category);
