#pragma once

#include "simulator/harness/PtyPair.h"
#include "simulator/harness/SimulatorProcess.h"

#include <QString>
#include <QStringList>

#include <memory>

// A device simulator on a pseudo-terminal whose station end is registered
// with a USB identity through the port seam, so the station sees it as a
// plugged-in device. 'A' and 'C' register the maker's identities, '0' that
// of an unrelated USB serial adapter. Unplugging unregisters the port and
// ends the pseudo-terminal.
class SimulatedPort {
public:
    SimulatedPort() = default;
    ~SimulatedPort();

    // Starts the pair and, unless withoutDevice, the simulator (kind by the
    // category, 'A' when '0'); the port is not yet registered.
    bool start(char identity, const QString &serial, const QStringList &script = {},
               bool withoutDevice = false);
    void plugIn();
    void unplug();

    QString port() const;
    SimulatorProcess *device() const { return sim.get(); }

private:
    char identity = '0';
    bool plugged = false;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SimulatorProcess> sim;
};
