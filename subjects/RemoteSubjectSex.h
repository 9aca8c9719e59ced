#pragma once

#include <QString>

// The sex of a hospital system's subject: male exactly when the trimmed text
// is "男" or the station's own word for male in the interface language
// ("Male" in English); every other text is female. The one reading of the
// look-up of one subject and of the batch import.
bool remoteSexIsMale(const QString &text);
