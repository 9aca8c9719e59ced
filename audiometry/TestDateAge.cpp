#include "audiometry/TestDateAge.h"

#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"

#include <QDate>

QString ageDateOfTest(const QString &testDateTime)
{
    const QDate date = QDate::fromString(testDateTime.section(QLatin1Char(' '), 0, 0),
                                         QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

int ageYearsOnTestDate(const SubjectInfo &subject, const QString &testDateTime)
{
    int years = 0;
    calcAgeText(subject.birthday, ageDateOfTest(testDateTime), &years);
    return years;
}
