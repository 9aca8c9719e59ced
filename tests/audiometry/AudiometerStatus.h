#pragma once

#include "device/DeviceTestSupport.h"

// One audiometer status as the device link hands it on, in the order the
// audiometry tests think of it.
inline AudiometerDataInfo audiometerStatus(int action, int mode, bool isLeft, int freqHz, int level,
                                           int maskDb = -20)
{
    return status(isLeft, false, mode, freqHz, level, maskDb, action);
}
