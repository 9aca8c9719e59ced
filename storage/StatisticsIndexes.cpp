#include "storage/StatisticsIndexes.h"

#include "storage/SqlHelpers.h"

namespace {

// The tests' statistics index of an earlier version held the description and
// diagnosis whole: up to a page a test.
const char kOldTestIndex[] = "TTestDataInfoTimeStatistics";

} // namespace

QString statisticsSubjectIndexName()
{
    return QStringLiteral("TSubjectInfoStatistics");
}

QString statisticsTestIndexName()
{
    return QStringLiteral("TTestDataInfoStatistics");
}

bool statisticsIndexesMissing(const QString &connection)
{
    // The three indexes there and the earlier one gone.
    QString counts;
    return !selectValue(connection,
                        QStringLiteral("select (select count(*) from sqlite_master where type='index' "
                                       "and name in ('TTestDataInfoTime',?,?)) || ',' || (select "
                                       "count(*) from sqlite_master where name=?)"),
                        {statisticsSubjectIndexName(), statisticsTestIndexName(),
                         QLatin1String(kOldTestIndex)},
                        counts)
           || counts != QLatin1String("3,0");
}

bool ensureStatisticsIndexes(const QString &connection)
{
    return execSqlBatch(
        connection,
        QStringList{QStringLiteral("DROP INDEX IF EXISTS \"%1\";").arg(QLatin1String(kOldTestIndex)),
                    QStringLiteral("CREATE INDEX IF NOT EXISTS \"TTestDataInfoTime\" "
                                   "ON TTestDataInfo (TestDateTime);"),
                    QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON TSubjectInfo "
                                   "(SubjectId, SubjectNum, LastName, Name, Sex, Birthday);")
                        .arg(statisticsSubjectIndexName()),
                    // TestNumber second: tests of the same time come in
                    // the order of their numbers.
                    QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON TTestDataInfo "
                                   "(TestDateTime, TestNumber, SubjectId, TestDoctor, TestDevSN, "
                                   "TestDevCategroy, SubType);")
                        .arg(statisticsTestIndexName())});
}
