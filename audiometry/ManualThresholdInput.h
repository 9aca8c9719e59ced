#pragma once

#include <QString>

#include <optional>

// The level typed into a manual-entry table cell: a whole number of decibels
// from -10 to 120 dB HL. Anything else (an empty cell, a level off the scale,
// letters) gives none, and the column then has no point: a typing error never
// becomes a level, letters are not 0 dB.
std::optional<int> manualThresholdLevel(const QString &text);
