/*
 * Checks how tests are stored and deleted in the database together with the per-subject summary,
 * which holds the number of tests and the time of the latest. Each case starts from a new database
 * with the subjects s1 and s2; tests go in through insertToDb and the tables are then read back
 * with plain selects. The main rule is that a test row and its summary change together or not at
 * all, also when the disk is full or the number is already taken. The remaining cases follow the
 * device category and doctor name filled in while storing, and texts that must return unchanged.
 */
#include "common/FileSizeLimit.h"
#include "DatabaseFixture.h"

#include "common/AppGlobals.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "storage/DatabaseSchema.h"
#include "storage/TestStorage.h"

#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Category and serial agree here, and the doctor is the one user known to init. The data text
// contains the number, so that records stay distinguishable. Tests overwrite only the fields they
// are about.
TestInfo makeTest(const QString &number, const QString &dateTime)
{
    TestInfo t;
    t.testNumber = number;
    t.testDateTime = dateTime;
    t.testDevSN = "A1234567";
    t.testDevCategroy = 'A';
    t.testDoctor = "doc";
    t.testData = "data " + number;
    return t;
}

// "Chinese" etc. texts that must come back exactly as typed.
QString binaryLookingText()
{
    QString text;
    // Covers the 255 characters from U+0001 to U+00FF, with control characters, quotes, the
    // percent sign and letters beyond ASCII. Zero is left out.
    for (ushort c = 1; c < 0x100; ++c)
        text.append(QChar(c));
    return text;
}

} // namespace

class TestTestStorage : public QObject {
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> db;

    void addSubject(const QString &id)
    {
        QVERIFY(db->run("insert into TSubjectInfo (SubjectId, SubjectNum) values (?, ?)",
                        {id, QString("N-" + id)}));
    }
    QStringList summary(const QString &id)
    {
        // The fixture gives NULL as "<NULL>", so a missing date differs from an empty one. A
        // subject without a summary gives a single entry, which can never equal the expected pair.
        const QList<QStringList> rows = db->rows(
            "select TestCount, LastTestDT from TSubjectTestInfo where SubjectId='" + id + "'");
        return rows.isEmpty() ? QStringList{"no row"} : rows.first();
    }
    TestInfo storedTest(const QString &number)
    {
        QStringList flat;
        // fromRow goes by position, so these twelve columns must stay in its order. If the number
        // is not found the list is empty and the record keeps its defaults, which makes the
        // caller's comparison fail.
        selectRowsFlat("sqlite3",
                       "select SubjectId,TestNumber,TestDateTime,TestDoctor,TestDoctorName,"
                       "TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,Additional "
                       "from TTestDataInfo where TestNumber==?",
                       {number}, 12, flat);
        TestInfo t;
        t.fromRow(flat);
        return t;
    }

private slots:
    void init()
    {
        db = std::make_unique<DatabaseFixture>();
        QVERIFY(db->open());
        // A global flag that would outlive the previous case, so it is cleared before the version
        // check. The tables must exist before the subjects can be added.
        AppGlobals::dbUpgrade = false;
        checkDbVersion();
        QVERIFY(createTables());
        // Maps the login to the name that is stored with the test; categoryAndDoctor expects "Dr.
        // Wang" from here.
        AppGlobals::users = {{"doc", "Dr. Wang"}};
        addSubject("s1");
        addSubject("s2");
    }
    void cleanup()
    {
        AppGlobals::users.clear();
        db.reset();
    }

    // Operations: "+T1@2021-01-01 10:00" stores, "-T1" deletes with the
    // summary, "xT1" removes the row alone.
    void summaryFollowsStoredTests_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first test")
            << QStringList{"+T1@2021-01-01 10:00:00"} << QStringList{"1", "2021-01-01 10:00:00"};
        // The later test is stored first, so the summary has to keep the greater time and not
        // simply take the one stored last.
        QTest::newRow("latest of two")
            << QStringList{"+T2@2021-03-01 10:00:00", "+T1@2021-01-01 10:00:00"}
            << QStringList{"2", "2021-03-01 10:00:00"};
        // With T2 gone, the time has to fall back to that of the remaining T1.
        QTest::newRow("latest deleted")
            << QStringList{"+T1@2021-01-01 10:00:00", "+T2@2021-03-01 10:00:00", "-T2"}
            << QStringList{"1", "2021-01-01 10:00:00"};
        // The summary row stays, with a count of 0 and NULL for the time, as for a new subject.
        QTest::newRow("last test deleted")
            << QStringList{"+T1@2021-01-01 10:00:00", "-T1"} << QStringList{"0", "<NULL>"};
        QTest::newRow("unknown number deleted") << QStringList{"+T1@2021-01-01 10:00:00", "-T9"}
                                                << QStringList{"1", "2021-01-01 10:00:00"};
        // Removing the row alone leaves the summary untouched, so it still counts two tests and
        // names the time of the removed one.
        QTest::newRow("row removed alone")
            << QStringList{"+T1@2021-01-01 10:00:00", "+T2@2021-03-01 10:00:00", "xT2"}
            << QStringList{"2", "2021-03-01 10:00:00"};
    }
    void summaryFollowsStoredTests()
    {
        QFETCH(QStringList, operations);
        QFETCH(QStringList, expected);
        for (const QString &op : operations) {
            // For "+T1@2021-01-01 10:00:00" this drops the sign and takes "T1" before the @; the
            // time is the part after it. "-T9" has no @, so everything after the sign is the
            // number.
            const QString number = op.mid(1).section('@', 0, 0);
            if (op.startsWith('+')) {
                TestInfo t = makeTest(number, op.section('@', 1));
                QVERIFY(t.insertToDb("s1"));
            } else if (op.startsWith('-')) {
                // Only the number and the subject are filled in; deleting needs no other field in
                // these cases.
                TestInfo t;
                t.testNumber = number;
                t.subjectId = "s1";
                QVERIFY(t.deleteFromDb());
            } else {
                QVERIFY(deleteTestRecordOnly(number));
            }
        }
        QCOMPARE(summary("s1"), expected);
        // The other subject keeps the empty summary it was given when added.
        QCOMPARE(summary("s2"), QStringList({"0", "<NULL>"}));
        QVERIFY(db->shownTexts.isEmpty());
    }

    // The disk fills while a test is stored, at the commit (a small test) or
    // while the rows are written (a large one): the operator reads that the
    // disk is full and nothing was stored, and nothing was.
    void aFullDiskNamesTheCauseAndStoresNothing_data()
    {
        QTest::addColumn<int>("dataSize");
        QTest::newRow("at the commit") << 200000;
        QTest::newRow("while writing") << 4000000;
    }
    void aFullDiskNamesTheCauseAndStoresNothing()
    {
        QFETCH(int, dataSize);
        // Gives the summary a known state before the failure, so that an unwanted change to it
        // would show.
        QVERIFY(makeTest("T0", "2021-01-01 10:00:00").insertToDb("s1"));
        TestInfo big = makeTest("T1", "2021-02-01 10:00:00");
        big.testData = QString(dataSize, QLatin1Char('7'));
        {
            // The limit is the file's present size, so the database file cannot grow. The block
            // ends it before the checks and the second attempt.
            const FileSizeLimit limit(QFileInfo(db->path()).size());
            QVERIFY(!big.insertToDb("s1"));
        }
        QCOMPARE(db->shownTexts.size(), 1);
        const QString shown = db->shownTexts.first();
        QVERIFY2(shown.contains(QStringLiteral("数据未保存")), qPrintable(shown));
        // SQLite may roll back by itself when the disk is full, and a further rollback then fails
        // with "no transaction". That follow-up error must not hide the cause from the operator.
        QVERIFY2(!shown.contains(QStringLiteral("回滚错误")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("no transaction")), qPrintable(shown));
        QCOMPARE(summary("s1"), QStringList({"1", "2021-01-01 10:00:00"}));
        QVERIFY(db->rows("select TestNumber from TTestDataInfo where TestNumber='T1'").isEmpty());
        // With room again the same test is stored.
        QVERIFY(big.insertToDb("s1"));
        // The failed attempt has left nothing behind: the same number is accepted, and the count
        // goes from 1 to 2, not 3.
        QCOMPARE(summary("s1"), QStringList({"2", "2021-02-01 10:00:00"}));
    }

    void duplicateNumberChangesNothing()
    {
        TestInfo first = makeTest("T1", "2021-01-01 10:00:00");
        QVERIFY(first.insertToDb("s1"));
        // The same number for another subject is refused too, so numbers are unique across all
        // subjects and not just within one.
        TestInfo again = makeTest("T1", "2021-05-01 10:00:00");
        QVERIFY(!again.insertToDb("s2"));
        QCOMPARE(db->shownTexts.size(), 1);
        QVERIFY(db->shownTexts.first().startsWith("insert into TTestDataInfo"));
        QCOMPARE(summary("s1"), QStringList({"1", "2021-01-01 10:00:00"}));
        // Neither summary may move, neither that of the number's owner nor that of the subject in
        // the refused attempt.
        QCOMPARE(summary("s2"), QStringList({"0", "<NULL>"}));
        QCOMPARE(again.subjectId, QString("s2")); // the record keeps the id it was given
    }

    void categoryAndDoctor_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<char>("category");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("storedCategory");
        QTest::addColumn<QString>("storedDoctorName");
        // Without a category, one is derived from the serial: a leading C gives C, and the serial
        // made of digits in the next case gives A.
        QTest::newRow("OAE serial") << "C2A0210316" << char(0) << "doc"
                                    << "C"
                                    << "Dr. Wang";
        QTest::newRow("audiometer serial") << "12345678" << char(0) << "doc"
                                           << "A"
                                           << "Dr. Wang";
        // A category that is already set wins, even over a serial that begins with C.
        QTest::newRow("category set") << "C2A0210316" << 'A' << "doc"
                                      << "A"
                                      << "Dr. Wang";
        // "admin" is not in the user list, and the test is stored all the same, with an empty
        // doctor name.
        QTest::newRow("administrator") << "12345678" << 'A' << "admin"
                                       << "A"
                                       << "";
        // With nothing to derive it from, the category is stored as an empty text and stays 0 in
        // the record.
        QTest::newRow("no serial, no category") << "" << char(0) << "doc"
                                                << ""
                                                << "Dr. Wang";
    }
    void categoryAndDoctor()
    {
        QFETCH(QString, serial);
        QFETCH(char, category);
        QFETCH(QString, doctor);
        QFETCH(QString, storedCategory);
        QFETCH(QString, storedDoctorName);
        TestInfo t = makeTest("T1", "2021-01-01 10:00:00");
        t.testDevSN = serial;
        t.testDevCategroy = category;
        t.testDoctor = doctor;
        QVERIFY(t.insertToDb("s1"));
        QCOMPARE(db->rows("select TestDevCategroy, TestDoctorName from TTestDataInfo"),
                 QList<QStringList>({{storedCategory, storedDoctorName}}));
        // Storing also writes the derived category back into the caller's record, not only into
        // the table.
        QCOMPARE(t.testDevCategroy,
                 storedCategory.isEmpty() ? char(0) : storedCategory.at(0).toLatin1());
    }

    void textsRoundTripExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << "it's \"quoted\" ''";
        QTest::newRow("percent") << "100% 50%% %";
        QString placeholders;
        // arg replaces the "%1" behind the first percent sign, so the text becomes "%1 %2" and so
        // on up to "%12". Building the statement with arg would substitute these; bound values
        // leave them alone.
        for (int i = 1; i <= 12; ++i)
            placeholders += QString("%%1 ").arg(i);
        QTest::newRow("placeholders") << placeholders;
        QTest::newRow("line breaks") << "line 1\nline 2\r\n\ttabbed";
        QTest::newRow("binary-looking") << binaryLookingText();
        QTest::newRow("sql") << "'); delete from TTestDataInfo; --";
        QTest::newRow("chinese") << "双耳高频听力下降，建议复查。";
        // A long run of one Chinese character, 102400 of them, to show that nothing is cut off.
        QTest::newRow("100 KB") << QString(100 * 1024, QChar(0x542c));
    }
    void textsRoundTripExactly()
    {
        QFETCH(QString, text);
        TestInfo t = makeTest("T1", "2021-01-01 10:00:00");
        t.testData = text;
        t.dataDesc = text;
        t.diagnosis = text;
        // The added "%1" puts a placeholder into every case, also into those whose own text has
        // none.
        t.additional = text + "%1";
        t.testDoctor = text;
        QVERIFY(t.insertToDb("s1"));
        const TestInfo stored = storedTest("T1");
        QCOMPARE(stored.testData, text);
        QCOMPARE(stored.dataDesc, text);
        QCOMPARE(stored.diagnosis, text);
        QCOMPARE(stored.additional, QString(text + "%1"));
        QCOMPARE(stored.testDoctor, text);
        QCOMPARE(stored.subjectId, QString("s1"));
        // Deleting must find the row and reset the summary whatever the texts contain.
        QVERIFY(t.deleteFromDb());
        QCOMPARE(summary("s1"), QStringList({"0", "<NULL>"}));
    }

    void subjectTextsRoundTripExactly()
    {
        // Joins quotes, placeholders, a Chinese character, a line break and the 255 characters
        // above in one text.
        const QString text = "O'Brien \"%1\" %12 100% 张\n" + binaryLookingText();
        QVERIFY(execSql("sqlite3",
                        "insert into TSubjectInfo (SubjectId, SubjectNum, LastName, Name, Sex, "
                        "Remark) values (?, ?, ?, ?, ?, ?)",
                        {"s3", text, text, text, 0, text}));
        QList<QStringList> rows;
        // The thirteen columns stand in the order SubjectInfo::fromRow reads them. The left join
        // returns the subject even if it has no summary row.
        QVERIFY(selectRows("sqlite3",
                           "select sData.SubjectId,sData.SubjectNum,sData.LastName,sData.Name,"
                           "sData.Sex,sData.Birthday,sData.Phone,sData.Addr,sData.Identity,"
                           "sData.Allergy,sData.Remark,stData.TestCount ,stData.LastTestDT from "
                           "TSubjectInfo as sData left join TSubjectTestInfo as stData on "
                           "stData.SubjectId=sData.SubjectId where sData.SubjectId=?",
                           {"s3"}, 13, rows));
        QCOMPARE(rows.size(), 1);
        const SubjectInfo s = SubjectInfo::fromRow(rows.first());
        QCOMPARE(s.subjectNum, text);
        QCOMPARE(s.lastName, text);
        QCOMPARE(s.remark, text);
        // The sex was stored as the number 0 and has to come back as female after its way through
        // text.
        QVERIFY(!s.isMale());
        QCOMPARE(s.testCount, 0);
    }
};

QTEST_MAIN(TestTestStorage)
#include "tst_teststorage.moc"
