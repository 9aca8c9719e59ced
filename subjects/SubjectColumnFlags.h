#pragma once

#include <QString>

// The operator's choice of the optional columns of the subject list page
// (telephone, identity number, allergy): Display/SubjectMsg in system.ini,
// one character per column in that order, '1' shown.
namespace SubjectColumnFlags {

constexpr int kColumnCount = 3;

QString defaultFlags(); // "100"

// The stored value as the page applies it: empty when the key is missing
// (the columns keep the form's visibility); the first three characters of a
// longer value; a shorter value as far as it goes; the default for a value
// holding anything but '0' and '1'.
QString readable(const QString &stored);

QString load();
// False, after telling the operator as every remembered value does, when
// the choice could not be written.
bool save(const QString &flags);

// Whether column index (0..2) is shown, hidden, or left alone by flags.
enum Visibility { Unchanged, Shown, Hidden };
Visibility visibility(const QString &flags, int column);

} // namespace SubjectColumnFlags
