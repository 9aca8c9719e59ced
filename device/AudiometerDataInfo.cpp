/*
 * Compares two status frames field by field, so a change in any one makes them differ.
 */
#include "device/AudiometerDataInfo.h"

bool AudiometerDataInfo::operator==(const AudiometerDataInfo &other) const
{
    return isLeft == other.isLeft && response == other.response && mode == other.mode &&
           freqHz == other.freqHz && levelDb == other.levelDb && maskDb == other.maskDb &&
           action == other.action;
}
