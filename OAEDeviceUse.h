#pragma once

#include "device/NUseDevice.h"

class NDeviceMsg;
class QObject;
class QWidget;

// The device-use page of an OAE screener login: the test host page with the
// OAE receive page, wired to the device page's link. subjectPage (may be
// null) carries the subject management's global notices.
NUseDevice *createOAEDeviceUse(NDeviceMsg *deviceMsg, QObject *subjectPage, QWidget *parent);
