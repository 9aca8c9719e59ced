#pragma once

#include "device/AudiometerDataInfo.h"

#include <QtTest>

// An audiometer status in the order of the reply frame's meaning.
inline AudiometerDataInfo status(bool left, bool response, int mode, int freq, int level, int mask,
                                 int action)
{
    AudiometerDataInfo info;
    info.isLeft = left;
    info.response = response;
    info.mode = mode;
    info.freqHz = freq;
    info.levelDb = level;
    info.maskDb = mask;
    info.action = action;
    return info;
}

// Readable failures for the device value types.
namespace QTest {
template <> inline char *toString(const AudiometerDataInfo &info)
{
    return qstrdup(
        QStringLiteral("{%1 ear, response %2, mode %3, %4 Hz, %5 dB, mask %6, action %7}")
            .arg(info.isLeft ? "left" : "right")
            .arg(info.response)
            .arg(info.mode)
            .arg(info.freqHz)
            .arg(info.levelDb)
            .arg(info.maskDb)
            .arg(info.action)
            .toUtf8()
            .constData());
}
} // namespace QTest
