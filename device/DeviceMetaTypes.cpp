/*
 * Gives Qt's meta-type system the names under which queued signals look up the device data
 * structures.
 */
#include "device/DeviceMetaTypes.h"

#include "device/AudiometerDataInfo.h"
#include "device/OAEDataInfo.h"

void registerDeviceMetaTypes()
{
    qRegisterMetaType<AudiometerDataInfo>("AudiometerDataInfo");
    qRegisterMetaType<OAEDataInfo>("OAEDataInfo");
    qRegisterMetaType<QList<OAEDataInfo>>("QList<OAEDataInfo>");
}
