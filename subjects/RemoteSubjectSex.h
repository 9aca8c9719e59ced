#pragma once

#include <QString>

// The sex of a hospital system's subject from the fixed texts host systems
// write: 男, M, Male, 1 are male (trimmed, any case); everything else (女, F,
// Female, 0, empty) female. The one reading of the look-up of one subject
// and of the batch import.
bool remoteSexIsMale(const QString &text);
