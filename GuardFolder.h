#pragma once

#include <QString>

#include <functional>

// The folder of this user's only where the single-instance guards keep
// their files: "tonvela-<uid>" in the temporary folder, else "tonvela" in
// the runtime folder. In a shared folder anybody could create the guards'
// files first. Empty when neither is a private folder of this user.
// With suits, the first of the two folders that also suits it (a socket
// needs a short path).
QString privateGuardFolder(const std::function<bool(const QString &)> &suits = nullptr);
