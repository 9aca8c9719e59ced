#pragma once

#include "device/AudiometerDataInfo.h"

// One audiometer status as the device link hands it on.
inline AudiometerDataInfo audiometerStatus(int action, int mode, bool isLeft, int freqHz, int level,
                                           int maskDb = -20)
{
    AudiometerDataInfo info;
    info.action = action;
    info.mode = mode;
    info.isLeft = isLeft;
    info.freqHz = freqHz;
    info.levelDb = level;
    info.maskDb = maskDb;
    return info;
}
