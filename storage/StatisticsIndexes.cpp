#include "storage/StatisticsIndexes.h"

#include "storage/SqlHelpers.h"

QString statisticsSubjectIndexName()
{
    return QStringLiteral("TSubjectInfoStatistics");
}

QString statisticsTestIndexName()
{
    return QStringLiteral("TTestDataInfoTimeStatistics");
}

bool ensureStatisticsIndexes(const QString &connection)
{
    return execSqlBatch(
        connection,
        QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS \"TTestDataInfoTime\" "
                                   "ON TTestDataInfo (TestDateTime);"),
                    QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON TSubjectInfo "
                                   "(SubjectId, SubjectNum, LastName, Name, Sex, Birthday);")
                        .arg(statisticsSubjectIndexName()),
                    // TestNumber second: tests of the same time come in
                    // the order of their numbers.
                    QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON TTestDataInfo "
                                   "(TestDateTime, TestNumber, SubjectId, TestDoctor, TestDevSN, "
                                   "TestDevCategroy, SubType, DataDesc, Diagnosis);")
                        .arg(statisticsTestIndexName())});
}
