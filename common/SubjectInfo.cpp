/*
 * Builds a subject record from a row of texts and derives display texts from its fields. The sex
 * is held twice, as a flag and as a word in the interface language, and setSex writes both
 * together. That word is fixed when it is set, so a later change of language does not reach it,
 * whereas ages, dates and full names are worked out on each call.
 */
#include "common/SubjectInfo.h"

#include "common/GlobalHelpers.h"

#include <QCoreApplication>
#include <QDate>

namespace {

// Queued signals between the GUI thread and the workers carry subjects by value.
void registerSubjectInfoType()
{
    qRegisterMetaType<SubjectInfo>("SubjectInfo");
}
// Runs during static initialisation, so the type is registered before main starts.
Q_CONSTRUCTOR_FUNCTION(registerSubjectInfoType)

} // namespace

QString sexDisplayText(bool male)
{
    return male ? QCoreApplication::translate("QObject", "男")
                : QCoreApplication::translate("QObject", "女");
}

// Eight zeros name no day, so a new subject has no valid birthday.
SubjectInfo::SubjectInfo() : sexText(sexDisplayText(true)), birthday(QStringLiteral("00000000"))
{
}

SubjectInfo SubjectInfo::fromRow(const QStringList &row)
{
    SubjectInfo s;
    QString *const textColumns[] = {&s.subjectId, &s.subjectNum, &s.lastName, &s.name};
    const int count = row.size();
    for (int i = 0; i < 4 && i < count; ++i)
        *textColumns[i] = row.at(i);
    // Any number but 0 means male; a text that is no number converts to 0 and reads as female.
    if (count > 4)
        s.setSex(row.at(4).toInt() != 0);
    QString *const laterColumns[] = {&s.birthday, &s.phone,   &s.addr,
                                     &s.identity, &s.allergy, &s.remark};
    for (int i = 5; i < 11 && i < count; ++i)
        *laterColumns[i - 5] = row.at(i);
    if (count > 11)
        s.testCount = row.at(11).toInt(); // NULL (no test yet) reads as 0
    if (count > 12)
        s.lastTestDT = row.at(12);
    return s;
}

void SubjectInfo::setSex(bool isMale)
{
    male = isMale;
    sexText = sexDisplayText(isMale);
}

QString SubjectInfo::ageText(int *years, int *months, int *days) const
{
    return calcAgeText(birthday, QString(), years, months, days);
}

QString SubjectInfo::ageTextAt(const QString &date) const
{
    return calcAgeText(birthday, date);
}

QDate SubjectInfo::birthdayDate() const
{
    return dateFromKey(birthday);
}

QString SubjectInfo::birthdayText() const
{
    const QDate date = birthdayDate();
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString SubjectInfo::fullName() const
{
    return joinFullName(lastName, name);
}
