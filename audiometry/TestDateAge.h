#pragma once

#include <QString>

class SubjectInfo;

// Ages of stored tests are taken on the test's date, not today.

// The subject's age in whole years on the date of the stored test time
// (testDateKey; today for a test not stored yet).
int ageYearsOnTestDate(const SubjectInfo &subject, const QString &testDateTime);
