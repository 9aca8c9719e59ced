/*
 * Hands the birthday and the test's date key to calcAgeText and returns the years it reports.
 */
#include "audiometry/TestDateAge.h"

#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

int ageYearsOnTestDate(const SubjectInfo &subject, const QString &testDateTime)
{
    int years = 0;
    calcAgeText(subject.birthday, testDateKey(testDateTime), &years);
    return years;
}
