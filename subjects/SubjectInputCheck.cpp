/*
 * Checks a subject field by field, returning the first fault found, and turns a fault into the
 * operator's message. The order of the tests therefore decides which message appears when several
 * fields are wrong.
 */
#include "subjects/SubjectInputCheck.h"

#include "common/SubjectInfo.h"

#include <QCoreApplication>

QDate earliestBirthday()
{
    return QDate(1900, 1, 1);
}

SubjectInputFault checkSubjectInput(const SubjectInfo &subject, char category,
                                    bool ageYearsEmpty, const QDate &today)
{
    if (subject.subjectNum.isEmpty())
        return SubjectInputFault::EmptyNumber;
    if (subject.lastName.isEmpty())
        return SubjectInputFault::EmptyLastName;
    if (subject.name.isEmpty())
        return SubjectInputFault::EmptyName;
    const QDate birthday = subject.birthdayDate();
    // Must come before the limits: an invalid QDate sorts below valid ones and would be reported
    // as too early.
    if (!birthday.isValid())
        return SubjectInputFault::NoBirthday;
    if (birthday < earliestBirthday())
        return SubjectInputFault::BirthdayTooEarly;
    if (birthday > today)
        return SubjectInputFault::BirthdayInFuture;
    // A birthday of today passes the limit above, so it is refused here for 'A' alone; other
    // categories accept it.
    if (category == 'A' && (ageYearsEmpty || birthday == today))
        return SubjectInputFault::NoBirthday;
    return SubjectInputFault::None;
}

QString subjectInputFaultText(SubjectInputFault fault)
{
    static const struct {
        SubjectInputFault fault;
        const char *text;
    } kTexts[] = {
        {SubjectInputFault::EmptyNumber, QT_TRANSLATE_NOOP("NEditSubjectPage", "受试者ID不能为空")},
        {SubjectInputFault::EmptyLastName,
         QT_TRANSLATE_NOOP("NEditSubjectPage", "受试者姓氏不能为空")},
        {SubjectInputFault::EmptyName, QT_TRANSLATE_NOOP("NEditSubjectPage", "受试者名称不能为空")},
        {SubjectInputFault::NoBirthday, QT_TRANSLATE_NOOP("NEditSubjectPage", "请选择生日")},
        {SubjectInputFault::BirthdayTooEarly,
         QT_TRANSLATE_NOOP("NEditSubjectPage", "生日不能早于1900年1月1日")},
        {SubjectInputFault::BirthdayInFuture,
         QT_TRANSLATE_NOOP("NEditSubjectPage", "生日不能晚于今天")},
    };
    // None has no entry and falls through to the empty text.
    for (const auto &entry : kTexts) {
        if (entry.fault == fault)
            return QCoreApplication::translate("NEditSubjectPage", entry.text);
    }
    return QString();
}
