/*
 * Runs a simulated device on a pseudo-terminal and announces its station end as a USB port.
 * start() must succeed before plugIn(), which reads the terminal's name without a null check;
 * unplug() undoes both.
 */
#include "SimulatedPort.h"

#include "device/PortIdentities.h"

#include <QDebug>

SimulatedPort::~SimulatedPort()
{
    // Covers a test that returns early on a failed check: its port still leaves the registry.
    unplug();
}

bool SimulatedPort::start(char category, const QString &serial, const QStringList &script,
                          bool withoutDevice)
{
    identity = category;
    pty = std::make_unique<PtyPair>();
    if (!pty->start()) {
        qWarning() << pty->errorText();
        return false;
    }
    // On this path sim stays null, and so does what device() returns.
    if (withoutDevice)
        return true;
    sim = std::make_unique<SimulatorProcess>();
    const QString kind = category == 'C' ? QStringLiteral("oae") : QStringLiteral("audiometer");
    if (!sim->start(pty->deviceEnd(), kind, serial, script)) {
        qWarning() << sim->errorText();
        return false;
    }
    return true;
}

void SimulatedPort::plugIn()
{
    PortIdentity id;
    id.portName = pty->stationEnd();
    id.systemLocation = id.portName;
    id.hasVendorIdentifier = id.hasProductIdentifier = true;
    id.vendorIdentifier = 0x0403;
    if (identity == 'A') {
        id.productIdentifier = 0x79D8;
        id.description = QStringLiteral("Tonvela Audiometer");
        id.manufacturer = QStringLiteral("Tonvela");
    } else if (identity == 'C') {
        id.productIdentifier = 0x79D9;
        id.description = QStringLiteral("Tonvela OAE");
        id.manufacturer = QStringLiteral("Tonvela");
    } else {
        id.productIdentifier = 0x6001;
        id.description = QStringLiteral("FT232R USB UART");
        id.manufacturer = QStringLiteral("FTDI");
    }
    PortIdentities::registerPort(id);
    plugged = true;
}

void SimulatedPort::unplug()
{
    // The name to unregister comes from the terminal, so this precedes pty.reset(). A repeated
    // call, as from the destructor, finds plugged false and changes nothing.
    if (plugged && pty)
        PortIdentities::unregisterPort(pty->stationEnd());
    plugged = false;
    sim.reset();
    pty.reset();
}

QString SimulatedPort::port() const
{
    return pty ? pty->stationEnd() : QString();
}
