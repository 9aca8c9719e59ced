#pragma once

#include "common/SettingDefault.h"
#include "common/SettingsEnvironment.h"

// The 133 defaults of audiometer.ini (device category 'A'): test options,
// printing, export, and the layout and upload of the pure-tone report
// (groups without suffix) and the noise-deafness report (suffix "_1").
// Captions and heads are in the interface language of the moment.
SettingDefaults audiometerIniDefaults(const SettingsEnvironment &env);
