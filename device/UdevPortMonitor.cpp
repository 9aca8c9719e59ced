/*
 * Receives tty events from libudev through a socket notifier on the Qt event loop and turns them
 * into arrival and removal signals. The constructor stops at the first step that fails and leaves
 * notifier null, which is what isValid() tests. knownPorts starts with the ports already present,
 * so their removal is reported too.
 */
#include "device/UdevPortMonitor.h"

#include "device/PortIdentities.h"

#include <QSocketNotifier>

#include <libudev.h>

UdevPortMonitor::UdevPortMonitor(Source source, QObject *parent)
    : PortMonitor(parent), knownPorts(PortIdentities::systemPortNames())
{
    context = udev_new();
    if (!context)
        return;
    monitor = udev_monitor_new_from_netlink(context, source == Source::Udev ? "udev" : "kernel");
    if (!monitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0)
        return;
    const int fd = udev_monitor_get_fd(monitor);
    if (fd < 0)
        return;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UdevPortMonitor::receive);
}

UdevPortMonitor::~UdevPortMonitor()
{
    // The notifier watches the monitor's descriptor, so it must go before the monitor is released.
    delete notifier;
    if (monitor)
        udev_monitor_unref(monitor);
    if (context)
        udev_unref(context);
}

void UdevPortMonitor::receive()
{
    // The socket is non-blocking: take every event that is waiting.
    while (struct udev_device *device = udev_monitor_receive_device(monitor)) {
        // The returned strings belong to the device, so they are copied before the unref.
        const QString action = QString::fromLatin1(udev_device_get_action(device));
        const QString name = QString::fromLocal8Bit(udev_device_get_sysname(device));
        udev_device_unref(device);
        handleEvent(action, name);
    }
}

void UdevPortMonitor::handleEvent(const QString &action, const QString &portName)
{
    if (portName.isEmpty())
        return;
    if (action == QLatin1String("add")) {
        // The tty subsystem also holds consoles and pseudo-terminals; only
        // what the serial port module lists is a serial port.
        if (!PortIdentities::systemPortNames().contains(portName))
            return;
        // A repeated "add" keeps a single entry but still emits portArrived.
        if (!knownPorts.contains(portName))
            knownPorts.append(portName);
        emit portArrived(portName);
    } else if (action == QLatin1String("remove")) {
        // The system may no longer list the port by now, so knownPorts decides; consoles never
        // entered it and are ignored.
        if (knownPorts.removeAll(portName) > 0)
            emit portRemoved(portName);
    }
}
