#include "reports/ReportSettings.h"

#include <QDate>

QString testDateKey(const QString &testDateTime)
{
    const QDate date = QDate::fromString(testDateTime.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}
