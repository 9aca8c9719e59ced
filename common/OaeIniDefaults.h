#pragma once

#include "common/SettingDefault.h"
#include "common/SettingsEnvironment.h"

// The 58 defaults of oae.ini (device category 'C'): chart display,
// printing, export, and the layout and upload of the OAE report. Captions
// and the head are in the interface language of the moment.
SettingDefaults oaeIniDefaults(const SettingsEnvironment &env);
