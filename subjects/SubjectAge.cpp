/*
 * Turns an age into a birthday and picks the age parts shown; both change rule above two years.
 */
#include "subjects/SubjectAge.h"

QDate birthdayFromAge(int years, int months, int days, const QDate &today)
{
    if (years > 2)
        return QDate(today.year() - years, 1, 1);
    // A missing day becomes the month's last: one month before 31 March is 28 or 29 February.
    return today.addYears(-years).addMonths(-months).addDays(-days);
}

AgeParts visibleAgeParts(char category, int years)
{
    if (category == 'A' || years > 2)
        return AgeParts::Years;
    return years >= 1 ? AgeParts::YearsMonths : AgeParts::YearsMonthsDays;
}
