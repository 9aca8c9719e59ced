#pragma once

#include "device/AudiometerDataInfo.h"

#include <QByteArray>
#include <QString>

// The audiometer's poll and reply frames (9600 baud). Both functions are
// stateless; the caller owns the receive buffer.

constexpr int AudiometerPollSize = 18;
constexpr int AudiometerReplySize = 31;

// The 18-byte poll. A non-zero step asks the device to move that many
// frequency columns on (only its low 8 bits are sent).
QByteArray buildAudiometerFrame(int step);

// Takes at most one reply frame from the front of the buffer. Bytes that
// cannot start a frame are discarded; an incomplete frame stays in the buffer.
// On success writes the device serial number and the status; on failure both
// are left untouched.
bool parseAudiometerFrame(QByteArray &buffer, QString &serial, AudiometerDataInfo &info);
