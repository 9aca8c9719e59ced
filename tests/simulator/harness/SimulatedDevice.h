#pragma once

#include "simulator/harness/PtyPair.h"
#include "simulator/harness/SimulatorProcess.h"

#include <memory>

// A simulated device ready on a pseudo-terminal pair: the simulator serves
// one end, the station opens stationPort().
class SimulatedDevice {
public:
    // kind is "audiometer" or "oae"; the script lines have run on return.
    bool start(const QString &kind, const QString &serial, const QStringList &script = {});

    QString stationPort() const { return pty ? pty->stationEnd() : QString(); }
    SimulatorProcess &simulator() { return *process; }
    QString errorText() const { return error; }

private:
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SimulatorProcess> process;
    QString error;
};
