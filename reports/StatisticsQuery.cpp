#include "reports/StatisticsQuery.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TestInfo.h"
#include "storage/StatisticsIndexes.h"

#include <QCoreApplication>

namespace {

const char kContext[] = "NReportStatisticsPage";

QString pageText(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

const char *const kColumnNames[StatisticsColumnCount] = {
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试时间"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试编号"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "受试者ID"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "姓名"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "性别"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "年龄"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试设备"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试医师"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "测试描述"),
    QT_TRANSLATE_NOOP("NReportStatisticsPage", "诊断结果"),
};

struct KindRow {
    StatisticsKind kind;
    const char *name;
};

const KindRow kKinds[kStatisticsKindCount] = {
    {{'A', 0}, QT_TRANSLATE_NOOP("NReportStatisticsPage", "纯音听力报告")},
    {{'A', 1}, QT_TRANSLATE_NOOP("NReportStatisticsPage", "职业性噪声聋报告")},
    {{'C', 0}, QT_TRANSLATE_NOOP("NReportStatisticsPage", "耳声发射报告")},
};

const char kSelect[] =
    "select tData.TestDateTime,tData.TestNumber,sData.SubjectNum,sData.LastName||sData.Name,"
    "sData.Sex,sData.Birthday,tData.TestDevSN,uData.DispName,tData.DataDesc,tData.Diagnosis "
    "from TTestDataInfo as tData%1 left join TSubjectInfo as sData%2 on tData.SubjectId = "
    "sData.subjectId left join TUserInfo as uData on uData.LoginName=tData.TestDoctor";

const QString kMinuteFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QDateTime wholeMinute(const QDateTime &dt)
{
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

} // namespace

QStringList statisticsColumnNames()
{
    QStringList names;
    for (const char *name : kColumnNames)
        names << pageText(name);
    return names;
}

StatisticsKind statisticsKind(int index)
{
    return index >= 0 && index < kStatisticsKindCount ? kKinds[index].kind : StatisticsKind{0, 0};
}

QStringList statisticsKindNames()
{
    QStringList names;
    for (const KindRow &row : kKinds)
        names << pageText(row.name);
    return names;
}

QDate periodStartDate(int period, const QDate &today, const QDate &currentStart)
{
    switch (period) {
    case PeriodToday:
        return today;
    case PeriodThisWeek:
        return today.addDays(1 - today.dayOfWeek());
    case PeriodThisMonth:
        return today.addDays(1 - today.day());
    default:
        return currentStart;
    }
}

SqlStatement statisticsQuery(const StatisticsFilter &filter, bool indexesMade)
{
    // Stored times are "yyyy-MM-dd HH:mm:ss" (OAE records without seconds)
    // and compare as text; the end bound is the minute after the last one.
    // The planner prefers the subject's primary key, whose look-up reads the
    // wide subject row as well; the statistics indexes answer the query alone,
    // without reading a test's recorded data or a subject's other columns.
    const auto indexedBy = [indexesMade](const QString &index) {
        return indexesMade ? QStringLiteral(" indexed by \"%1\"").arg(index) : QString();
    };
    SqlStatement s;
    s.text = QString::fromLatin1(kSelect).arg(indexedBy(statisticsTestIndexName()),
                                              indexedBy(statisticsSubjectIndexName()))
             + QStringLiteral(" where (tData.SubjectId != '00000000') and (tData.TestDateTime >= ? "
                              "and tData.TestDateTime < ?)");
    s.values << wholeMinute(filter.start).toString(kMinuteFormat)
             << wholeMinute(filter.end).addSecs(60).toString(kMinuteFormat);
    if (filter.byDoctor) {
        s.text += QStringLiteral("and (tData.TestDoctor=?)");
        s.values << filter.doctorLogin;
    }
    if (filter.kind >= 0 && filter.kind < kStatisticsKindCount) {
        const StatisticsKind kind = statisticsKind(filter.kind);
        s.text += QStringLiteral("and (tData.TestDevCategroy=? and tData.SubType=?)");
        s.values << QString(QLatin1Char(kind.category)) << kind.subType;
    }
    if (filter.byDevice) {
        s.text += QStringLiteral("and (tData.TestDevSN=?)");
        s.values << filter.deviceSN;
    }
    return s;
}

StatisticsCells::StatisticsCells(const QHash<QString, QString> &deviceAliases, const QDate &today)
    : aliases(deviceAliases),
      today(today),
      male(pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "男"))),
      female(pageText(QT_TRANSLATE_NOOP("NReportStatisticsPage", "女"))),
      ageUnits(AgeUnits::translated())
{
}

QString StatisticsCells::text(int code, const QStringList &row) const
{
    const QString value = row.value(code);
    switch (code) {
    case ColSex:
        return value == QLatin1String("1") ? male : female;
    case ColAge: {
        // As calcAgeText(birthday, testDateKey(test time)), with today taken once.
        const QDate tested = testDate(row.value(ColTestTime));
        return ageSpanText(ageSpan(dateFromKey(value), tested.isValid() ? tested : today),
                           ageUnits);
    }
    case ColDevice:
        return aliases.value(value, value);
    default:
        return value;
    }
}

QList<int> parseDisplayColumns(const QString &dispCol)
{
    QList<int> codes;
    const QStringList parts = dispCol.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok && code >= 0 && code < StatisticsColumnCount && !codes.contains(code))
            codes << code;
    }
    return codes;
}

QString displayColumnsText(const QList<int> &codes)
{
    QStringList parts{QStringLiteral("-1")};
    for (int code : codes)
        parts << QString::number(code);
    return parts.join(QLatin1Char('_'));
}

QString statisticsCountText(const QString &language, int rows, int checked)
{
    if (rows <= 0)
        return QString();
    if (language == QLatin1String("zh"))
        return checked < 1 ? QStringLiteral("(共 %1 条)").arg(rows)
                           : QStringLiteral("(共 %1 条,选中 %2 条)").arg(rows).arg(checked);
    if (language == QLatin1String("en"))
        return checked < 1 ? QStringLiteral("(total %1 items)").arg(rows)
                           : QStringLiteral("(total %1 items, select %2 items)").arg(rows).arg(checked);
    return QString();
}
