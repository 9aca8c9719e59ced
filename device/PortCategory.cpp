/*
 * Classifies ports by comparing their USB identity with one fixed table, which serves both the
 * lookup by name and the search by category.
 */
#include "device/PortCategory.h"

#include "device/PortIdentities.h"

const QList<DeviceUsbIdentity> &deviceUsbIdentities()
{
    static const QList<DeviceUsbIdentity> identities = {
        {'A', 0x0403, 0x79D8, "Tonvela Audiometer", "Tonvela"},
        {'C', 0x0403, 0x79D9, "Tonvela OAE", "Tonvela"},
    };
    return identities;
}

char categoryOfIdentity(const PortIdentity &identity)
{
    if (!identity.hasVendorIdentifier || !identity.hasProductIdentifier)
        return '0';
    for (const DeviceUsbIdentity &known : deviceUsbIdentities()) {
        // All four fields must match exactly: 0403:79D9 with a different description gives '0',
        // not 'C'.
        if (identity.vendorIdentifier == known.vendorIdentifier &&
            identity.productIdentifier == known.productIdentifier &&
            identity.description == QLatin1String(known.description) &&
            identity.manufacturer == QLatin1String(known.manufacturer))
            return known.category;
    }
    return '0';
}

char portCategory(const QString &portName)
{
    // A name that is not found yields a null identity with both id flags false, so the result is
    // '0'.
    return categoryOfIdentity(PortIdentities::identityOf(portName));
}

QStringList portsOfCategory(char category)
{
    QStringList ports;
    // Without this check '0' would match every unrecognised port.
    if (category != 'A' && category != 'C')
        return ports;
    const auto available = PortIdentities::availablePorts();
    for (const PortIdentity &port : available) {
        if (categoryOfIdentity(port) == category)
            ports.append(port.portName);
    }
    return ports;
}
