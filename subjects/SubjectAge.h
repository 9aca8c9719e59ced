#pragma once

#include <QDate>

// The editor keeps a subject's age fields and birthday in step. An age of
// more than two years is entered in whole years and stands for 1 January of
// that year; a younger subject's age counts back from today in years, then
// months, then days.
QDate birthdayFromAge(int years, int months, int days, const QDate &today);

// The age parts the editor shows: audiometer subjects and anyone older than
// two years give years only; one or two years add the months; babies under
// a year show years, months and days.
enum class AgeParts { Years, YearsMonths, YearsMonthsDays };
AgeParts visibleAgeParts(char category, int years);
