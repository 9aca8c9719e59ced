/*
 * Turns a hospital system's sex and birthday texts into the station's own forms, ignoring
 * surrounding spaces.
 */
#include "subjects/RemoteSubjectFields.h"

#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"

bool remoteSexIsMale(const QString &text)
{
    const QString value = text.trimmed();
    return value == QStringLiteral("男") || value == sexDisplayText(true);
}

QString remoteBirthdayKey(const QString &text)
{
    const QDate birthday = strictDate(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    // For example, "1990-05-07" becomes "19900507".
    return birthday.isValid() ? birthday.toString(QStringLiteral("yyyyMMdd")) : QString();
}
