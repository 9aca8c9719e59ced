#pragma once

#include <QObject>

// Tells the device discovery when a serial port arrives or goes away. On
// Linux the kernel's device events take the place of the Windows
// device-change messages; where no udev daemon runs, the port list is
// compared periodically instead. Ports registered through the test seam of
// PortIdentities arrive and go away through every monitor.
class PortMonitor : public QObject {
    Q_OBJECT
public:
    explicit PortMonitor(QObject *parent = nullptr);

    // A udev monitor when a udev daemon runs, otherwise a polling monitor.
    static PortMonitor *createDefault(QObject *parent = nullptr);

signals:
    void portArrived(const QString &portName);
    void portRemoved(const QString &portName);
};
