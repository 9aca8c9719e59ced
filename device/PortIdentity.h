#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// What the system tells about a serial port without opening it: its name as
// QSerialPort takes it and its USB identity, when it has one.
struct PortIdentity {
    QString portName;
    bool hasVendorIdentifier = false;
    bool hasProductIdentifier = false;
    quint16 vendorIdentifier = 0;
    quint16 productIdentifier = 0;
    QString description;
    QString manufacturer;
    QString systemLocation;
    QString serialNumber;

    bool isNull() const { return portName.isEmpty(); }
};

Q_DECLARE_METATYPE(PortIdentity)
