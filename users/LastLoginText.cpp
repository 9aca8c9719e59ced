#include "users/LastLoginText.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

struct Bucket {
    qint64 maxDays;
    int maxMonths;
    const char *text;
};

// The first bucket that holds gives the text. Months are compared by their
// number alone, without the year: a December login seen in January is a
// difference of -11 and so "within one month".
const Bucket buckets[] = {
    {7, 12, QT_TRANSLATE_NOOP("NItemUserInfo", "一周内")},
    {31, 1, QT_TRANSLATE_NOOP("NItemUserInfo", "一个月内")},
    {93, 3, QT_TRANSLATE_NOOP("NItemUserInfo", "三个月内")},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("NItemUserInfo", text);
}

} // namespace

QString lastLoginText(const QString &stored, const QDate &today)
{
    if (stored.isEmpty())
        return tr("未曾登录");
    const QDate last =
        QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date();
    const qint64 days = last.isValid() ? last.daysTo(today) : 0;
    if (days == 0)
        return tr("一天内");
    // A login later than today (the clock was turned back) counts as recent.
    if (days < 0)
        return tr(buckets[0].text);
    const int months = today.month() - last.month();
    for (const Bucket &bucket : buckets)
        if (days <= bucket.maxDays && months <= bucket.maxMonths)
            return tr(bucket.text);
    return tr("三个月前");
}
