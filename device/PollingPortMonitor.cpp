/*
 * A timer compares the system's port names with the last list kept; names present at construction
 * form the baseline and are not announced.
 */
#include "device/PollingPortMonitor.h"

#include "device/PortIdentities.h"

PollingPortMonitor::PollingPortMonitor(int intervalMs, QObject *parent)
    : PortMonitor(parent), knownPorts(PortIdentities::systemPortNames())
{
    connect(&timer, &QTimer::timeout, this, &PollingPortMonitor::poll);
    timer.start(intervalMs);
}

void PollingPortMonitor::poll()
{
    const QStringList current = PortIdentities::systemPortNames();
    const QStringList previous = knownPorts;
    // Updated before emitting, so a slot that calls poll() again does not see the old differences.
    knownPorts = current;
    for (const QString &port : previous) {
        if (!current.contains(port))
            emit portRemoved(port);
    }
    for (const QString &port : current) {
        if (!previous.contains(port))
            emit portArrived(port);
    }
}
