#include "storage/TestStorage.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

namespace {

const QString kConnection = mainConnectionName();

// A test without a known category (no serial either) is stored with an empty
// category text, which reads back as "no category".
QString categoryText(char category)
{
    return category ? QString(QLatin1Char(category)) : QString();
}

} // namespace

SqlStatement testInsertStatement(const TestInfo &test)
{
    return {QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                           "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,TestData,"
                           "DataDesc,Diagnosis,Additional)values(?,?,?,?,?,?,?,?,?,?,?,?)"),
            {test.subjectId, test.testNumber, test.testDateTime, test.testDoctor,
             AppGlobals::users.value(test.testDoctor), test.testDevSN,
             categoryText(test.testDevCategroy), test.subType, test.testData, test.dataDesc,
             test.diagnosis, test.additional}};
}

SqlStatement testDeleteStatement(const QString &testNumber)
{
    return {QStringLiteral("delete from TTestDataInfo where TestNumber=?;"), {testNumber}};
}

// TSubjectInfo.SubjectId is declared STRING (numeric affinity), the tests'
// column CHAR (text): the "+" drops the subject side's affinity so the join
// searches the tests' SubjectId index instead of scanning every test.
SqlStatement subjectSummaryRefreshStatement(const QString &subjectId)
{
    return {QStringLiteral(
                "REPLACE INTO TSubjectTestInfo select sData.SubjectId,count(tData.SubjectId),"
                "max(tData.TestDateTime) ,datetime('now','localtime') from TSubjectInfo as sData "
                "left join TTestDataInfo as tData on tData.SubjectId = +sData.SubjectId where "
                "sData.SubjectId=? group by sData.SubjectId"),
            {subjectId}};
}

bool TestInfo::insertToDb(const QString &id)
{
    subjectId = id;
    if (!testDevCategroy && !testDevSN.isEmpty())
        testDevCategroy = categoryFromSN(testDevSN);
    return execSqlBatch(kConnection,
                        {testInsertStatement(*this), subjectSummaryRefreshStatement(subjectId)});
}

bool TestInfo::deleteFromDb() const
{
    return execSqlBatch(
        kConnection, {testDeleteStatement(testNumber), subjectSummaryRefreshStatement(subjectId)});
}

bool deleteTestRecordOnly(const QString &testNumber)
{
    const SqlStatement statement = testDeleteStatement(testNumber);
    return execSql(kConnection, statement.text, statement.values);
}
