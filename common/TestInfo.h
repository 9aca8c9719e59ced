#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One stored test as it travels from the test pages to the reports and the
// transfer workers. A plain value: copied, never shared between threads.
class TestInfo {
public:
    TestInfo();

    // Assigns all twelve fields from the first twelve texts in the column
    // order SubjectId, TestNumber, TestDateTime, TestDoctor, TestDoctorName,
    // TestDevSN, TestDevCategroy, SubType, TestData, DataDesc, Diagnosis,
    // Additional. A shorter list (no row found) leaves the record unchanged.
    void fromRow(const QStringList &row);

    // Stores the test for the subject and refreshes the subject's summary row
    // in one transaction; the record keeps the subject id and the category
    // derived from the serial. Defined with the test storage (storage/).
    bool insertToDb(const QString &subjectId);
    // Deletes the test and refreshes its subject's summary row in one
    // transaction. Defined with the test storage (storage/).
    bool deleteFromDb() const;

    // A pure-tone test typed in by hand: no device measured it, so it has no
    // report to upload (every page that uploads asks this).
    bool isHandEntered() const { return testDevSN.isEmpty() && subType == 0; }

    QString testNumber;
    QString testDateTime;
    QString testDevSN;
    char testDevCategroy = 0; // 'A' audiometer, 'C' OAE screener
    int subType = 0;          // 0 measured test, 1 noise-deafness evaluation
    QString testDoctor;       // login name
    QString testDoctorName;   // display name
    QString testData;
    QString dataDesc;
    QString diagnosis;
    QString additional;
    QString subjectId;
};

Q_DECLARE_METATYPE(TestInfo)

// The "yyyyMMdd" of a stored test time ("yyyy-MM-dd HH:mm[:ss]"): the date
// every age of a stored test is taken at, on its pages, reports, XML and
// statistics alike. Empty (the age helpers then take today, as for a test
// not stored yet) when the text before the first blank is not such a date.
QString testDateKey(const QString &testDateTime);
// The date of testDateKey; no date when the key would be empty.
QDate testDate(const QString &testDateTime);
