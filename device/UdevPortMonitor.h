#pragma once

#include "device/PortMonitor.h"

#include <QString>
#include <QStringList>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Listens to the device events of the tty subsystem. Source::Udev takes the
// events after udevd has processed them (device nodes exist); Source::Kernel
// takes the kernel's own events and needs no daemon.
class UdevPortMonitor : public PortMonitor {
    Q_OBJECT
public:
    enum class Source { Udev, Kernel };

    explicit UdevPortMonitor(Source source = Source::Udev, QObject *parent = nullptr);
    ~UdevPortMonitor() override;

    bool isValid() const { return notifier != nullptr; }

    // One event: action "add" or "remove" for a tty's kernel name.
    void handleEvent(const QString &action, const QString &portName);

private:
    void receive();

    struct udev *context = nullptr;
    struct udev_monitor *monitor = nullptr;
    QSocketNotifier *notifier = nullptr;
    QStringList knownPorts;
};
