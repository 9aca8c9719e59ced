#pragma once

#include "device/NSerialPort.h"
#include "simulator/harness/SimulatedDevice.h"

#include <QSignalSpy>

#include <memory>

// A device played by the simulator on one end of a pseudo-terminal pair and
// the station's link, with its state reports recorded. A test class derives
// from it, opens the link in init() and closes it in cleanup(), after its own
// spies on the link.
class SimulatedLinkFixture {
protected:
    std::unique_ptr<SimulatedDevice> device;
    SimulatorProcess *sim = nullptr;
    std::unique_ptr<NSerialPort> link;
    std::unique_ptr<QSignalSpy> states;

    void openLink()
    {
        link = std::make_unique<NSerialPort>();
        states = std::make_unique<QSignalSpy>(link.get(), &NSerialPort::signal_connectStateChanged);
    }

    void closeLink()
    {
        states.reset();
        link.reset();
        sim = nullptr;
        device.reset();
    }

    // kind is "audiometer" or "oae"; the script has run on success.
    bool startSimulator(const QString &kind, const QString &serial, const QStringList &script)
    {
        device = std::make_unique<SimulatedDevice>();
        if (!device->start(kind, serial, script)) {
            qWarning("%s", qPrintable(device->errorText()));
            return false;
        }
        sim = &device->simulator();
        return true;
    }
};
