#include "subjects/RemoteSubjectSex.h"

#include <QStringList>

bool remoteSexIsMale(const QString &text)
{
    const QString value = text.trimmed();
    static const QStringList maleTexts = {QStringLiteral("男"), QStringLiteral("M"),
                                          QStringLiteral("Male"), QStringLiteral("1")};
    for (const QString &male : maleTexts) {
        if (value.compare(male, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
