#include "storage/StatisticsIndexes.h"

#include "storage/SqlHelpers.h"

bool ensureStatisticsIndexes(const QString &connection)
{
    return execSql(connection, QStringLiteral("CREATE INDEX IF NOT EXISTS \"TTestDataInfoTime\" "
                                              "ON TTestDataInfo (TestDateTime);"));
}
