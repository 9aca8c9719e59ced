#pragma once

#include "device/PortMonitor.h"

#include <QStringList>
#include <QTimer>

// Compares the system's list of serial ports with the previous one at a
// fixed interval and reports the differences.
class PollingPortMonitor : public PortMonitor {
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 1000;

    explicit PollingPortMonitor(int intervalMs = defaultIntervalMs, QObject *parent = nullptr);

    // Compares once, at once.
    void poll();

private:
    QTimer timer;
    QStringList knownPorts;
};
