/*
 * Connects the port registry to every monitor and chooses which kind of monitor the running system
 * gets.
 */
#include "device/PortMonitor.h"

#include "device/PollingPortMonitor.h"
#include "device/PortIdentities.h"
#include "device/UdevPortMonitor.h"

#include <QFileInfo>

PortMonitor::PortMonitor(QObject *parent) : QObject(parent)
{
    PortIdentities *seam = PortIdentities::instance();
    // Signal is connected to signal, so a registered port bypasses the derived monitor's own list
    // of known ports.
    connect(seam, &PortIdentities::portRegistered, this, &PortMonitor::portArrived);
    connect(seam, &PortIdentities::portUnregistered, this, &PortMonitor::portRemoved);
}

PortMonitor *PortMonitor::createDefault(QObject *parent)
{
    // udevd creates its control socket at start; without it no processed
    // device events are ever sent.
    if (QFileInfo::exists(QStringLiteral("/run/udev/control"))) {
        auto *udev = new UdevPortMonitor(UdevPortMonitor::Source::Udev, parent);
        if (udev->isValid())
            return udev;
        // Otherwise the failed monitor would live on under its parent, still repeating the
        // registry's signals.
        delete udev;
    }
    return new PollingPortMonitor(PollingPortMonitor::defaultIntervalMs, parent);
}
