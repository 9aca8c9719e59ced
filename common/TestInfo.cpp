/*
 * Fills a test record from a row of texts, either whole or not at all, and reads the day out of a
 * stored test time. The key is made from the parsed date, so both functions agree on which texts
 * hold one.
 */
#include "common/TestInfo.h"

#include "common/GlobalHelpers.h"

#include <QDate>

namespace {

// Queued signals between the GUI thread and the workers carry tests by value.
void registerTestInfoType()
{
    qRegisterMetaType<TestInfo>("TestInfo");
}
Q_CONSTRUCTOR_FUNCTION(registerTestInfoType)

} // namespace

TestInfo::TestInfo() = default;

void TestInfo::fromRow(const QStringList &row)
{
    if (row.size() < 12)
        return;
    subjectId = row.at(0);
    testNumber = row.at(1);
    testDateTime = row.at(2);
    testDoctor = row.at(3);
    testDoctorName = row.at(4);
    testDevSN = row.at(5);
    const QString category = row.at(6);
    // Only the first character is kept; an empty text has none to read and gives 0.
    testDevCategroy = category.isEmpty() ? char(0) : category.at(0).toLatin1();
    subType = row.at(7).toInt();
    testData = row.at(8);
    dataDesc = row.at(9);
    diagnosis = row.at(10);
    additional = row.at(11);
}

QString testDateKey(const QString &testDateTime)
{
    return dateKey(testDate(testDateTime));
}

QDate testDate(const QString &testDateTime)
{
    // Without a blank indexOf gives -1, and left(-1) returns the whole text, so a bare date is
    // read too.
    return strictDate(testDateTime.left(testDateTime.indexOf(QLatin1Char(' '))),
                      QStringLiteral("yyyy-MM-dd"));
}
