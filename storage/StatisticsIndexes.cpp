#include "storage/StatisticsIndexes.h"

#include "storage/SqlHelpers.h"

QString statisticsSubjectIndexName()
{
    return QStringLiteral("TSubjectInfoStatistics");
}

bool ensureStatisticsIndexes(const QString &connection)
{
    return execSqlBatch(
        connection,
        QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS \"TTestDataInfoTime\" "
                                   "ON TTestDataInfo (TestDateTime);"),
                    QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON TSubjectInfo "
                                   "(SubjectId, SubjectNum, LastName, Name, Sex, Birthday);")
                        .arg(statisticsSubjectIndexName())});
}
