/*
 * Sets up the world the page tests run in: fixed subject and test texts, plus a temporary station
 * whose clock, folders and database are known in advance. Station's constructor sets the
 * AppGlobals date and time, opens the database, creates the tables and calls seed, which writes
 * the subject and his tests through insertTest. A test checks the ok flag first, then hands
 * subject() and the stored rows to the page. The settings live in AppGlobals, which is shared by
 * the whole process, so a new Station has to be built before the page that reads them.
 */
#pragma once

#include "../puretone/PureToneTestSupport.h"
#include "OnidWidgetSupport.h"
#include "../storage_schema/DatabaseFixture.h"
#include "common/SubjectInfo.h"
#include "storage/DatabaseSchema.h"

#include <QtTest>

#include <memory>

// A station with one subject (a man born 1962-06-15) and his stored tests:
// three complete pure-tone tests a week apart in March 2022, one without a
// serial number, one with air points of the left ear only, one whose data
// text is damaged; plus tests the evaluation must never list.
namespace OnidPage {

const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString OtherSubjectId = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString AudiometerSN = QStringLiteral("AB0C1234"); // a ZR770

// Points are separated by "|": the first number is 0 for air or 1 for bone, the second the
// frequency index (6 is 2000 Hz, 8 is 4000 Hz), the third the level in dB. Bone lies 5 dB below
// air throughout.
const QString CompleteEar = QStringLiteral(
    "0,2,40,1|0,4,40,1|0,6,40,1|0,7,60,1|0,8,55,1|0,9,60,1|1,2,35,1|1,4,35,1|1,6,35,1|1,7,55,1|"
    "1,8,50,1|1,9,55,1");
// The left ear stands before "}{" and the right ear after it. Both get the same points here.
const QString CompleteText = CompleteEar + QStringLiteral("}{") + CompleteEar;
const QString IncompleteText = QStringLiteral("0,2,40,1|0,4,40,1}{");
// The left part has a level that is no number and a point with a field short, while the right part
// is intact, so a reader can be shown to keep the good ear.
const QString DamagedText = QStringLiteral("0,2,4x,1|0,4,40}{0,2,40,1");

// Must agree with the TSubjectInfo row written by seed, since the page is handed this object while
// the tests are found by its id.
inline SubjectInfo subject()
{
    SubjectInfo s;
    s.subjectId = SubjectId;
    s.subjectNum = QStringLiteral("N1");
    s.lastName = QStringLiteral("张");
    s.name = QStringLiteral("三");
    s.birthday = QStringLiteral("19620615");
    s.allergy = QStringLiteral("无");
    s.setSex(true);
    return s;
}

// Diagnosis and Additional start out empty, so a first diagnosis typed for a seeded test
// overwrites nothing.
inline bool insertTest(DatabaseFixture &db, const QString &subjectId, const QString &number,
                       const QString &time, const QString &sn, const QString &category,
                       int subType, const QString &data, const QString &desc)
{
    return db.run(QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                                 "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                                 "TestData,DataDesc,Diagnosis,Additional) "
                                 "values (?,?,?,'doc','医生',?,?,?,?,?,'','')"),
                  {subjectId, number, time, sn, category, subType, data, desc});
}

// Each insert runs even after an earlier one failed, because &= does not short-circuit; one
// failure is enough to make the result false.
inline bool seed(DatabaseFixture &db)
{
    const QString desc = QStringLiteral("纯音听力测试:气导,骨导");
    bool ok = db.run(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,"
                                    "Sex,Birthday,Allergy) values (?,?,?,?,?,?,?)"),
                     {SubjectId, QStringLiteral("N1"), QStringLiteral("张"), QStringLiteral("三"),
                      QStringLiteral("男"), QStringLiteral("19620615"), QStringLiteral("无")});
    ok &= insertTest(db, SubjectId, "P1", "2022-03-01 09:00", AudiometerSN, "A", 0, CompleteText,
                     desc);
    ok &= insertTest(db, SubjectId, "P2", "2022-03-08 09:00", AudiometerSN, "A", 0, CompleteText,
                     desc);
    ok &= insertTest(db, SubjectId, "P3", "2022-03-15 09:00", AudiometerSN, "A", 0, CompleteText,
                     desc);
    ok &= insertTest(db, SubjectId, "P4", "2022-04-01 09:00", "", "A", 0, CompleteText, desc);
    ok &= insertTest(db, SubjectId, "P5", "2022-05-01 09:00", AudiometerSN, "A", 0,
                     IncompleteText, QStringLiteral("纯音听力测试:气导"));
    ok &= insertTest(db, SubjectId, "P6", "2022-06-01 09:00", AudiometerSN, "A", 0, DamagedText,
                     desc);
    // Never listed: an OAE record, an evaluation, another subject's test.
    ok &= insertTest(db, SubjectId, "C1", "2022-07-01 09:00", "C1234567", "C", 0,
                     QStringLiteral("x"), QStringLiteral("OAE"));
    ok &= insertTest(db, SubjectId, "O1", "2022-08-01 09:00", "", "A", 1, QStringLiteral("y"),
                     QStringLiteral("噪声聋报告:统计3次"));
    // Dated between P1 and P2, so the subject id is what keeps it out of the series.
    ok &= insertTest(db, OtherSubjectId, "Q1", "2022-03-02 09:00", AudiometerSN, "A", 0,
                     CompleteText, desc);
    return ok;
}

// A fresh station folder and database, seeded, for each test function.
class Station {
public:
    Station()
    {
        AppGlobals::deviceCategory = 'A';
        // The fixed clock makes new test numbers predictable: they end in 261214103015.
        AppGlobals::currentDate = QDate(2026, 12, 14);
        AppGlobals::currentTime = QTime(10, 30, 15);
        home = std::make_unique<PureToneHome>();
        ok = db.open();
        checkDbVersion();
        // The tables are created only if the database opened, and seeded only if they were
        // created.
        ok = ok && createTables() && seed(db);
        AppGlobals::appDir = home->dir.path() + QLatin1Char('/');
        AppGlobals::configDir = home->dir.filePath(QStringLiteral("config")) + QLatin1Char('/');
    }
    void setTestKey(const QString &key, const QVariant &value) { home->setTestKey(key, value); }

    DatabaseFixture db;
    std::unique_ptr<PureToneHome> home;
    bool ok = false;
};

} // namespace OnidPage
