#pragma once

#include <QStringList>

// The folder of this user's only where the single-instance guards keep
// their files: "tonvela-<uid>" in the temporary folder, else "tonvela" in
// the runtime folder. In a shared folder anybody could create the guards'
// files first. Empty when neither is a private folder of this user.
QString privateGuardFolder();

// Every private folder of this user that privateGuardFolder() may choose,
// in the order it prefers them.
QStringList privateGuardFolders();
