#pragma once

#include "device/PortIdentity.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>

// The serial ports of the computer with their USB identities. Ports that
// have no USB identity (pseudo-terminals used by tests and the device
// simulator) are unknown to the station unless a test registers them here
// explicitly; nothing is ever registered by default.
//
// A test that runs the real program registers its ports through a list
// named by the environment variable TONVELA_TEST_PORTS, read once at the
// first look at the ports and only when the variable is set. Each line names
// one port, its fields separated by tabs: the port's path, the USB vendor
// and product ids in hex, the description and the manufacturer. Every port
// taken from it, and every line refused, is logged.
class PortIdentities : public QObject {
    Q_OBJECT
public:
    static PortIdentities *instance();

    // The system's ports followed by the registered ones.
    static QList<PortIdentity> availablePorts();
    static QStringList availablePortNames();
    // The ports the system itself lists, without the registered ones.
    static QStringList systemPortNames();
    // The identity of one port; a null identity when the port is not there.
    static PortIdentity identityOf(const QString &portName);

    // Test seam: makes a port without USB identity (a pseudo-terminal path)
    // look like an attached USB serial port. Emits portRegistered /
    // portUnregistered, which every port monitor reports as arrival/removal.
    static void registerPort(const PortIdentity &identity);
    static void unregisterPort(const QString &portName);
    static QList<PortIdentity> registeredPorts();
    // The ports of a test port list's text; refused lines are named in
    // problems.
    static QList<PortIdentity> parseTestPortList(const QByteArray &text, QStringList *problems);

signals:
    void portRegistered(const QString &portName);
    void portUnregistered(const QString &portName);

private:
    PortIdentities() = default;
    void loadTestPortList();

    mutable QMutex mutex;
    QList<PortIdentity> registered;
};
