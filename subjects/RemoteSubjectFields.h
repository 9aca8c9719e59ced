#pragma once

#include <QString>

// How the station reads a hospital system's subject fields: the one reading
// of the look-up of one subject and of the batch import.

// Male exactly when the trimmed text is "男" or the station's own word for
// male in the interface language ("Male" in English); every other text is
// female.
bool remoteSexIsMale(const QString &text);

// The stored birthday (yyyyMMdd) of a remote "yyyy-MM-dd", read strictly;
// empty when the text is not such a date.
QString remoteBirthdayKey(const QString &text);
