/*
 * Compares the trimmed text with "男" and with the sexText that setSex(true) produces.
 */
#include "subjects/RemoteSubjectSex.h"

#include "common/SubjectInfo.h"

bool remoteSexIsMale(const QString &text)
{
    SubjectInfo male;
    male.setSex(true);
    const QString value = text.trimmed();
    return value == QStringLiteral("男") || value == male.sexText;
}
