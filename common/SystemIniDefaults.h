#pragma once

#include "common/SettingDefault.h"
#include "common/SettingsEnvironment.h"

#include <QString>

// The defaults of system.ini: device categories at login, transfer channels,
// display, statistics page and the database password.
SettingDefaults systemIniDefaults(const SettingsEnvironment &env);

// The statistics page's first export folder: the documents folder in native
// form ending in its separator, so the save dialog opens in it rather than
// taking "Documents" for a file name. Empty when there is no documents folder.
QString statisticsSavePathDefault(const SettingsEnvironment &env);

// The password of the local database file; system.ini Database/Password
// overrides it.
QString defaultDatabasePassword();
