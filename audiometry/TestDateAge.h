#pragma once

#include <QString>

class SubjectInfo;

// Ages of stored tests are taken on the test's date, not today.

// The "yyyy-MM-dd HH:mm" of a stored test as the "yyyyMMdd" the age helpers
// read; empty (meaning today) for a test not stored yet or a date that
// cannot be read.
QString ageDateOfTest(const QString &testDateTime);
// The subject's age in whole years on that date.
int ageYearsOnTestDate(const SubjectInfo &subject, const QString &testDateTime);
