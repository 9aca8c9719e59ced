#pragma once

#include <QByteArray>
#include <QString>

// The OBX segments that carry the measured values of a stored test in a
// result message. Each builder numbers its segments 1, 2, 3 ... and leaves
// in setId the last set id it wrote (0 when it wrote nothing).

// Pure tone: two segments per audiogram point, "LE" then "RE".
QByteArray pureToneHL7OBX(const QString &testData, int &setId);
// Noise-induced deafness evaluation: 25 segments per record, then 31 with the
// combined result when the calculation gives one.
QByteArray onidHL7OBX(const QString &testData, int &setId);
// OAE record: 19 segments per tested TEOAE section, 13 per DPOAE section.
QByteArray oaeHL7OBX(const QString &testData, int &setId);
