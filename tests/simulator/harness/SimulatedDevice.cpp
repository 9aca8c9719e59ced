/*
 * Builds the terminal pair first, then starts the simulator on its device end.
 */
#include "simulator/harness/SimulatedDevice.h"

bool SimulatedDevice::start(const QString &kind, const QString &serial, const QStringList &script)
{
    // The old simulator must close its port before its pair goes.
    process.reset();
    pty = std::make_unique<PtyPair>();
    if (!pty->start()) {
        error = pty->errorText();
        return false;
    }
    process = std::make_unique<SimulatorProcess>();
    if (!process->start(pty->deviceEnd(), kind, serial, script)) {
        error = process->errorText();
        return false;
    }
    return true;
}
