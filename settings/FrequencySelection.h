#pragma once

#include <QString>

// Frequency selections of the test options: 18 characters '0' or '1', one
// per audiogram frequency from 125 Hz to 18 kHz.
namespace FrequencySelection {

constexpr int kCount = 18;
constexpr int kFirstHighFrequency = 11; // 9 kHz

QString whoPreset();     // 500, 1000, 2000, 4000 Hz
QString ansiPreset();    // 500, 1000, 2000 Hz
QString none();          // eighteen '0'
QString defaultTestFrequencies();

bool isValid(const QString &selection);
// The stored selection, or fallback when it is malformed (not 18
// characters of '0' and '1', as only a hand-edited file holds). A missing or
// empty key stays empty: the page then shows the form's own choice.
QString orDefault(const QString &stored, const QString &fallback);

} // namespace FrequencySelection
