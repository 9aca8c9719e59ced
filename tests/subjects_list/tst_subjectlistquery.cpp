/*
 * Tests the queries behind the subject list against a station database made anew for each test:
 * keyword escaping, counting, paging in list order, single reads, deletion and the upkeep of the
 * summary rows. A typical test seeds subjects and tests through helpers, builds a SubjectSearch,
 * asks SubjectListQuery for a total and its pages, and compares them with literal values or with a
 * direct SQL query. The station is made before the query object and dropped after it. Database
 * errors gather in the station, and cleanup() fails a test that left any there.
 */
#include "subjects/SubjectListQuery.h"
#include "subjects_list/SubjectSeed.h"
#include "users/TestStation.h"

#include "storage/SubjectListIndexes.h"

#include <QtTest>

namespace {

// The query object and the SQL helpers get the same connection name, so what a test seeds or reads
// directly is what the query object sees.
const QString kDb = QStringLiteral("sqlite3");

// The language matters for a name search, where it decides whether the family name or the given
// name comes first in the text that is matched.
SubjectSearch searchFor(int field, const QString &keyword, const QString &language = "zh")
{
    SubjectSearch s;
    s.field = field;
    s.keyword = keyword;
    s.language = language;
    return s;
}

// Keeps the row order, so one comparison checks both which subjects a page holds and how they are
// sorted.
QStringList numbers(const QList<SubjectInfo> &rows)
{
    QStringList list;
    for (const SubjectInfo &s : rows)
        list << s.subjectNum;
    return list;
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() and cleanup() around each run, so rows
// cannot see each other's subjects.
class TestSubjectListQuery : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        station.reset(new TestStation);
        query.reset(new SubjectListQuery(kDb));
    }
    void cleanup()
    {
        // An SQL error that the test's own comparisons did not notice still fails it here. The
        // list has to be read while the station exists.
        QVERIFY2(station->dbErrors.isEmpty(), qPrintable(station->dbErrors.join('\n')));
        query.reset();
        station.reset();
    }

    void likePatternEscapesWildcards_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain") << "abc" << "%abc%";
        // The two outer percent signs make a search for the keyword anywhere in the value. The
        // keyword's own percent sign gets a backslash, so "50%" becomes the pattern %50\%% and
        // matches a literal percent sign.
        QTest::newRow("percent") << "50%" << "%50\\%%";
        QTest::newRow("underscore") << "a_b" << "%a\\_b%";
        // The escape character must be doubled too, or a backslash in the keyword would escape
        // whatever follows it. The text a\b becomes %a\\b%.
        QTest::newRow("backslash") << "a\\b" << "%a\\\\b%";
        // A single quote has no meaning in a LIKE pattern and passes unchanged.
        QTest::newRow("quote") << "O'Neil" << "%O'Neil%";
    }
    void likePatternEscapesWildcards()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, pattern);
        QCOMPARE(SubjectListQuery::likePattern(keyword), pattern);
    }

    void pagesHoldFiftyRows_data()
    {
        QTest::addColumn<int>("subjects");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageRows");
        // An empty list still has one page, so page index 0 stays valid and simply yields no rows.
        QTest::newRow("none") << 0 << 1 << 0;
        QTest::newRow("50") << 50 << 1 << 50;
        // The page count rounds up: 51 subjects need a second page for one row, and 120 split into
        // 50, 50 and 20.
        QTest::newRow("51") << 51 << 2 << 1;
        QTest::newRow("120") << 120 << 3 << 20;
    }
    void pagesHoldFiftyRows()
    {
        QFETCH(int, subjects);
        QFETCH(int, pages);
        QFETCH(int, lastPageRows);
        addNumberedSubjects(subjects);
        // Starts at a value no count can have, so a count() that left it untouched would show even
        // in the row without subjects.
        int total = -1;
        QVERIFY(query->count(SubjectSearch(), total));
        QCOMPARE(total, subjects);
        QCOMPARE(SubjectListQuery::pageCount(total), pages);
        QList<SubjectInfo> rows;
        // page() counts from 0, so the last page has the index pages - 1.
        QVERIFY(query->page(SubjectSearch(), pages - 1, rows));
        QCOMPARE(rows.size(), lastPageRows);
    }

    void pagesNeverRepeatOrSkipASubject()
    {
        addNumberedSubjects(120);
        // A repeated id does not make the set grow. With pages of 50, 50 and 20 rows, a subject
        // read twice means another one left out, and the set would stay below 120.
        QSet<QString> seen;
        for (int page = 0; page < 3; ++page) {
            QList<SubjectInfo> rows;
            QVERIFY(query->page(SubjectSearch(), page, rows));
            for (const SubjectInfo &s : rows)
                seen.insert(s.subjectId);
        }
        QCOMPARE(seen.size(), 120);
    }

    void newestTestFirstUntestedLast()
    {
        const QString never = addSubject("never");
        const QString old = addSubject("old");
        const QString recent = addSubject("recent");
        addTest(old, "2024-01-01 08:00:00");
        // The earlier of this subject's two tests falls on the same second as the test of "old",
        // so just its later test can put it in front.
        addTest(recent, "2024-01-01 08:00:00");
        addTest(recent, "2025-06-01 09:30:00");
        QList<SubjectInfo> rows;
        QVERIFY(query->page(SubjectSearch(), 0, rows));
        QCOMPARE(numbers(rows), QStringList({"recent", "old", "never"}));
        QCOMPARE(rows.at(0).testCount, 2);
        QCOMPARE(rows.at(0).lastTestDT, QString("2025-06-01 09:30:00"));
        QCOMPARE(rows.at(2).testCount, 0);
        QVERIFY(rows.at(2).lastTestDT.isEmpty());
        Q_UNUSED(never)
    }

    // Subjects without a test, newest first, whatever their (random) ids:
    // the one just added is on the first page, not somewhere among them.
    void newestUntestedFirst()
    {
        const QString tested = addSubject("tested");
        addTest(tested, "2024-01-01 08:00:00");
        // The expected order is built by prepending, which gives new5 down to new0. The tested
        // subject is the oldest of them all and must still lead the list.
        QStringList added;
        for (int i = 0; i < 6; ++i) {
            addSubject(QStringLiteral("new%1").arg(i));
            added.prepend(QStringLiteral("new%1").arg(i));
            QThread::msleep(3); // the add time is kept to the millisecond
        }
        QList<SubjectInfo> rows;
        QVERIFY(query->page(SubjectSearch(), 0, rows));
        QCOMPARE(numbers(rows), QStringList{"tested"} + added);
        // The same order has to hold for a search, which may read its rows by another road than
        // the whole list.
        QVERIFY(query->page(searchFor(SubjectSearch::Number, "new"), 0, rows));
        QCOMPARE(numbers(rows), added);
    }

    void searchMatchesEachField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("number") << 0 << "zh" << "A1" << QStringList{"A100", "A101"};
        // The name is matched as one joined text whose order follows the language: 王小明 for "zh"
        // and 小明王 for "en". The same keyword can therefore find the subject in one language and
        // nothing in the other.
        QTest::newRow("name zh family first") << 1 << "zh" << "王小" << QStringList{"A100"};
        QTest::newRow("name zh given-family finds none") << 1 << "zh" << "小明王" << QStringList{};
        QTest::newRow("name en given first") << 1 << "en" << "小明王" << QStringList{"A100"};
        QTest::newRow("name en family-given finds none") << 1 << "en" << "王小明" << QStringList{};
        // Given and family name are joined without a space, so John and Smith are searched as
        // JohnSmith, and the case of the letters is ignored.
        QTest::newRow("name latin, any case") << 1 << "en" << "jOHNsm" << QStringList{"B200"};
        QTest::newRow("identity") << 2 << "zh" << "X" << QStringList{"A101"};
        QTest::newRow("identity lower case x") << 2 << "zh" << "x" << QStringList{"A101"};
        QTest::newRow("phone") << 3 << "en" << "1390" << QStringList{"B200"};
        // For a language other than "zh" and "en" a name search sets no condition: a keyword that
        // matches nobody still counts and lists the three subjects.
        QTest::newRow("name in another language lists all")
            << 1 << "fr" << "nobody" << QStringList{"A100", "A101", "B200"};
    }
    void searchMatchesEachField()
    {
        QFETCH(int, field);
        QFETCH(QString, language);
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        addSubject({"A100", "王", "小明", "110101199001011234", "13800000000", ""});
        addSubject({"A101", "李", "四", "11010119900101123X", "13800000001", ""});
        addSubject({"B200", "Smith", "John", "", "13900000002", ""});
        const SubjectSearch search = searchFor(field, keyword, language);
        int total = -1;
        QVERIFY(query->count(search, total));
        QCOMPARE(total, found.size());
        SubjectPage page;
        QVERIFY(query->search(search, 0, page));
        QCOMPARE(page.total, found.size());
        QStringList got = numbers(page.rows);
        // The three subjects are added in quick succession and their order is not the point here,
        // so the numbers are sorted before they are compared.
        got.sort();
        QCOMPARE(got, found);
    }

    // Keywords are values, never SQL text or wildcards.
    void badKeywordsFindExactlyWhatTheySay_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("found");
        QTest::newRow("single quote") << "O'Neil-1" << "O'Neil" << true;
        // Pasted into the SQL text, this keyword would make the condition true for every row.
        // Bound as a value, it finds nothing.
        QTest::newRow("quote injection") << "Q1" << "' or '1'='1" << false;
        QTest::newRow("double quote") << "say \"hi\"" << "\"hi\"" << true;
        QTest::newRow("percent finds itself") << "50%off" << "50%" << true;
        QTest::newRow("percent is no wildcard") << "50 off" << "50%" << false;
        QTest::newRow("underscore finds itself") << "a_b" << "a_b" << true;
        // Without escaping, the underscore would stand for any one character and a_b would find
        // axb.
        QTest::newRow("underscore is no wildcard") << "axb" << "a_b" << false;
        QTest::newRow("backslash") << "C:\\x" << "C:\\" << true;
        QTest::newRow("backslash percent") << "1\\%2" << "\\%" << true;
        QTest::newRow("control characters") << QString("t\tab\x01") << QString("\tab\x01") << true;
        QTest::newRow("control character absent") << "tab" << QString("\x01") << false;
        QTest::newRow("10000 characters") << QString(10000, 'k') << QString(10000, 'k') << true;
        // The keyword is one character longer than the stored number, so it cannot be contained in
        // it, however alike the two are.
        QTest::newRow("10000 characters, one more")
            << QString(10000, 'k') << QString(10001, 'k') << false;
        // This character takes three bytes in UTF-8, so 30000 of them make 90000 bytes, above
        // SQLite's default limit of 50000 bytes for a LIKE pattern. The search must report no
        // match and not an error, since a recorded error would fail the test in cleanup().
        QTest::newRow("longer than any pattern")
            << "short" << QString(30000, QChar(0x4e2d)) << false;
    }
    void badKeywordsFindExactlyWhatTheySay()
    {
        QFETCH(QString, stored);
        QFETCH(QString, keyword);
        QFETCH(bool, found);
        addSubject(stored);
        // A second subject that no keyword here describes: a search that matched too much would
        // count 2 instead of 1.
        addSubject("bystander");
        const SubjectSearch search = searchFor(SubjectSearch::Number, keyword);
        int total = -1;
        QVERIFY(query->count(search, total));
        QCOMPARE(total, found ? 1 : 0);
        SubjectPage page;
        QVERIFY(query->search(search, 0, page));
        QCOMPARE(page.total, found ? 1 : 0);
        QCOMPARE(numbers(page.rows), found ? QStringList{stored} : QStringList{});
        // count(), search() and page() are asked separately, since each has to treat the keyword
        // in the same way.
        QList<SubjectInfo> rows;
        QVERIFY(query->page(search, 0, rows));
        QCOMPARE(rows.size(), found ? 1 : 0);
    }

    // Few matches are paged from the ids of the first pass, many are read in
    // list order or collected: every road gives the same pages.
    void everySearchRoadGivesTheSamePages_data()
    {
        QTest::addColumn<int>("matching");
        QTest::addColumn<int>("others");
        // 75 matches make two pages and 2100 make 42. The number of other subjects changes how
        // large a share of the table the matches are.
        QTest::newRow("few matches") << 75 << 300;
        QTest::newRow("many matches") << 2100 << 50;
        QTest::newRow("many matches among more") << 2100 << 2500;
    }
    void everySearchRoadGivesTheSamePages()
    {
        QFETCH(int, matching);
        QFETCH(int, others);
        addNumberedSubjects(matching, "HIT");
        addNumberedSubjects(others, "OTHER");
        QStringList ids;
        // Reads the ids in the order of the subject numbers, so the choice of subjects that get a
        // test does not depend on the random ids.
        selectColumn(kDb, "select SubjectId from TSubjectInfo where SubjectNum like 'HIT%' "
                          "order by SubjectNum", ids);
        // Every third match gets a test at the hour i % 24. As i grows by 3, eight different hours
        // occur, from 00 to 21. With 2100 matches, 700 tested subjects share those eight times,
        // about 88 each, so ties run across the bounds of the 50-row pages.
        for (int i = 0; i < ids.size(); i += 3)
            addTest(ids.at(i), QStringLiteral("2024-01-01 %1:00:00").arg(i % 24, 2, 10, QChar('0')));

        const SubjectSearch search = searchFor(SubjectSearch::Number, "HIT");
        SubjectPage first;
        QVERIFY(query->search(search, 0, first));
        QCOMPARE(first.total, matching);
        QSet<QString> seen;
        // As text this sorts above each time used here, so the first row passes the order check.
        QString previous = "9999";
        const int pages = SubjectListQuery::pageCount(matching);
        for (int page = 0; page < pages; ++page) {
            QList<SubjectInfo> rows;
            // page() is handed the total that is already known, while search() finds its own. Both
            // must give the same rows in the same order.
            QVERIFY(query->page(search, page, rows, matching));
            SubjectPage viaSearch;
            QVERIFY(query->search(search, page, viaSearch));
            QCOMPARE(numbers(viaSearch.rows), numbers(rows));
            for (const SubjectInfo &s : rows) {
                QVERIFY(s.subjectNum.startsWith("HIT"));
                // The times compare as text because they run from year down to second. An untested
                // row clears the previous time, and since an empty text is less than a time, a
                // tested row after an untested one would fail.
                QVERIFY2(s.lastTestDT.isEmpty() || previous >= s.lastTestDT, "list order");
                if (!s.lastTestDT.isEmpty())
                    previous = s.lastTestDT;
                else
                    previous.clear();
                seen.insert(s.subjectId);
            }
        }
        QCOMPARE(seen.size(), matching);
    }

    // Pages read backwards from the end of the list join up with the pages
    // read forwards, ties in the test time included.
    void pagesFollowOneListOrder_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::newRow("whole list") << "";
        QTest::newRow("search") << "HIT";
    }
    void pagesFollowOneListOrder()
    {
        QFETCH(QString, keyword);
        addNumberedSubjects(2300, "HIT");
        addNumberedSubjects(130, "OTHER");
        QStringList ids;
        selectColumn(kDb, "select SubjectId from TSubjectInfo order by SubjectNum", ids);
        // Every fourth subject gets a test on one of three days: index 0 on the 1st, 4 on the 2nd,
        // 8 on the 3rd, 12 on the 1st again. That makes 608 tests with about 200 on each day, so
        // the order within a day decides most places.
        for (int i = 0; i < ids.size(); i += 4)
            addTest(ids.at(i), QStringLiteral("2024-02-0%1 08:00:00").arg(1 + i % 3));
        const SubjectSearch search = searchFor(SubjectSearch::Number, keyword);
        QStringList expected;
        // The reference order, read in one go: last test time, then the summary row's ModiftDT,
        // then the id, each descending. The id is unique, so no two rows tie in the end and the
        // comparison can be exact. An empty keyword gives the pattern %%, which matches each
        // number.
        selectColumn(kDb,
                     "select st.SubjectId from TSubjectTestInfo as st join TSubjectInfo as s on "
                     "s.SubjectId=st.SubjectId where s.SubjectNum like ? order by "
                     "st.LastTestDT desc, st.ModiftDT desc, st.SubjectId desc",
                     QVariantList{QString("%" + keyword + "%")}, expected);
        int total = 0;
        QVERIFY(query->count(search, total));
        QCOMPARE(total, expected.size());
        QStringList got;
        for (int page = 0; page < SubjectListQuery::pageCount(total); ++page) {
            QList<SubjectInfo> rows;
            // For the whole list -1 is passed in place of the total, so page() is tried both with
            // and without a known count.
            QVERIFY(query->page(search, page, rows, search.isActive() ? total : -1));
            for (const SubjectInfo &s : rows)
                got << s.subjectId;
        }
        QCOMPARE(got, expected);
    }

    void subjectReadsOneRecordOrDefaults()
    {
        const QString id = addSubject({"S1", "王", "五", "ID1", "PH1", "青霉素"});
        addTest(id, "2024-02-03 04:05:06");
        SubjectInfo info;
        QVERIFY(query->subject(id, info));
        QCOMPARE(info.subjectNum, QString("S1"));
        QCOMPARE(info.allergy, QString("青霉素"));
        QCOMPARE(info.testCount, 1);
        // A read that finds nothing returns false and also resets the record. Otherwise the data
        // of S1, loaded just before, would remain and could be taken for the missing subject's.
        QVERIFY(!query->subject("no such id", info));
        QCOMPARE(info.subjectNum, QString());
        QCOMPARE(info.birthday, QString("00000000"));
    }

    // TSubjectInfo.SubjectId is declared STRING, which gives it numeric
    // affinity: the rule the generator keeps away from is judged by what the
    // engine stores in the station's own table.
    void idsReadAsNumbersWhereTheEngineStoresNumbers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("number");
        // Numeric affinity turns text that reads as a number into one. These 32 digits exceed a
        // 64-bit integer and become a real, while the next row shrinks to the integer 42; either
        // way the original text is lost.
        QTest::newRow("decimal digits") << "12345678901234567890123456789012" << true;
        QTest::newRow("leading zeros") << "00000000000000000000000000000042" << true;
        // A single e with digits on both sides reads as an exponent, whatever its size. The rows
        // below show what prevents it: an e at either end, a second e, or another letter.
        QTest::newRow("one e, huge exponent") << "1234567890123456e789012345678901" << true;
        QTest::newRow("one e, small exponent") << "123456789012345678901234567890e1" << true;
        QTest::newRow("one e among zeros") << "0000000000000000e000000000000000" << true;
        QTest::newRow("e first") << "e1234567890123456789012345678901" << false;
        QTest::newRow("e last") << "1234567890123456789012345678901e" << false;
        QTest::newRow("two e") << "12345e7890123456e890123456789012" << false;
        QTest::newRow("another letter") << "1234567890123456a890123456789012" << false;
        QTest::newRow("e and another letter") << "12345e789012345678901234567890f2" << false;
        QTest::newRow("a usual id") << "9f1c2d3e4b5a69788796a5b4c3d2e1f0" << false;
    }
    void idsReadAsNumbersWhereTheEngineStoresNumbers()
    {
        QFETCH(QString, id);
        QFETCH(bool, number);
        QVERIFY(execSql(kDb,
                        "insert into TSubjectInfo (SubjectId,SubjectNum,Sex) values(?,'N1',1)",
                        {id}));
        // typeof() names the storage class the engine chose. Anything but text means the id was
        // converted, and idReadsAsNumber() must predict exactly that for the same id.
        const QString stored = station->value("select typeof(SubjectId) from TSubjectInfo");
        QCOMPARE(stored != QLatin1String("text"), number);
        QCOMPARE(idReadsAsNumber(id), number);
    }

    // Ids stored as numbers by earlier versions stay as they are, and the
    // station finds them as the engine compares them: by the id as it was
    // made and by the id the list reads back.
    void aStoredNumericIdIsStillFound_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("real") << "12345678901234567890123456789012";
        QTest::newRow("integer") << "00000000000000000000000000000042";
        QTest::newRow("real with an exponent") << "123456789012345678901234567890e1";
    }
    void aStoredNumericIdIsStillFound()
    {
        QFETCH(QString, id);
        // Inserted by plain SQL, since the id itself has to be chosen here.
        QVERIFY(execSql(kDb,
                        "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                        "Birthday,CreateDT,ModifyDT) values(?,'OLD1','赵','六',1,'19700101',"
                        "datetime('now'),datetime('now'))",
                        {id}));
        addSubject("NEW1");
        // Confirms the starting point: if the engine had kept the id as text, the lookups below
        // would prove nothing.
        QVERIFY(station->value("select typeof(SubjectId) from TSubjectInfo where SubjectNum='OLD1'")
                != QLatin1String("text"));
        SubjectInfo info;
        QVERIFY(query->subject(id, info));
        QCOMPARE(info.subjectNum, QString("OLD1"));
        QList<SubjectInfo> rows;
        QVERIFY(query->page(SubjectSearch(), 0, rows, -1));
        const auto listed = std::find_if(rows.cbegin(), rows.cend(), [](const SubjectInfo &s) {
            return s.subjectNum == QLatin1String("OLD1");
        });
        QVERIFY(listed != rows.cend());
        // The listed id is the engine's reading of the number and need not equal the inserted
        // text: for the second row the engine keeps the integer 42, not 32 characters. Both forms
        // must lead to the same subject.
        QVERIFY(query->subject(listed->subjectId, info));
        QCOMPARE(info.subjectNum, QString("OLD1"));
    }

    void deleteRemovesSubjectSummaryAndTests()
    {
        const QString gone = addSubject("gone");
        const QString kept = addSubject("kept");
        addTest(gone, "2024-01-01 00:00:00");
        addTest(gone, "2024-01-02 00:00:00");
        addTest(kept, "2024-01-03 00:00:00");
        QVERIFY(query->deleteSubject(gone));
        QCOMPARE(station->value("select count(*) from TSubjectInfo where SubjectId=?", {gone}), QString("0"));
        QCOMPARE(station->value("select count(*) from TSubjectTestInfo where SubjectId=?", {gone}), QString("0"));
        QCOMPARE(station->value("select count(*) from TTestDataInfo where SubjectId=?", {gone}), QString("0"));
        // The one test left belongs to "kept", so the deletion took the two tests of "gone" and no
        // more.
        QCOMPARE(station->value("select count(*) from TTestDataInfo"), QString("1"));
    }

    void everySubjectHasOneSummaryRow()
    {
        const QString id = addSubject("fresh");
        // Adding a subject already creates its summary row with a count of 0. The list can thus
        // order untested subjects from the same table as tested ones.
        QCOMPARE(station->value("select TestCount from TSubjectTestInfo where SubjectId=?", {id}),
                 QString("0"));
        addTest(id, "2024-01-01 00:00:00");
        QCOMPARE(station->value("select TestCount from TSubjectTestInfo where SubjectId=?", {id}),
                 QString("1"));
    }

    // A file from before the list order triggers: missing summary rows are
    // made (with the real counts) and orphaned ones dropped, once.
    void olderFileGetsItsSummaryRows()
    {
        // Without the two triggers the inserts below leave no summary rows behind, which is the
        // state of an older file.
        QVERIFY(execSql(kDb, "drop trigger TSubjectInfoSummaryAdd"));
        QVERIFY(execSql(kDb, "drop trigger TSubjectInfoSummaryDel"));
        const QString tested = addSubject("tested");
        const QString untested = addSubject("untested");
        QVERIFY(execSql(kDb, "insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime) "
                             "values(?,'T1','2024-05-05 05:05:05')", {tested}));
        // A summary row for an id that no subject has, with a count of 3 that no stored test
        // supports.
        QVERIFY(execSql(kDb, "insert into TSubjectTestInfo values('orphan',3,'2024-01-01',"
                             "'2024-01-01')"));
        // So far the orphan's row is the single one. After the call there are two: the orphan is
        // gone, and the tested and the untested subject each have one.
        QCOMPARE(station->value("select count(*) from TSubjectTestInfo"), QString("1"));
        QVERIFY(ensureSubjectListIndexes(kDb));
        // The count and the time must come from the stored test itself, joined here into one text
        // so that a single comparison covers both.
        QCOMPARE(station->value("select TestCount||'/'||LastTestDT from TSubjectTestInfo where "
                                "SubjectId=?", {tested}),
                 QString("1/2024-05-05 05:05:05"));
        QCOMPARE(station->value("select TestCount from TSubjectTestInfo where SubjectId=?",
                                {untested}),
                 QString("0"));
        QCOMPARE(station->value("select count(*) from TSubjectTestInfo"), QString("2"));
        QList<SubjectInfo> rows;
        QVERIFY(query->page(SubjectSearch(), 0, rows));
        QCOMPARE(numbers(rows), QStringList({"tested", "untested"}));
    }

private:
    // Members are destroyed in reverse order of declaration, so the query object goes before the
    // station also when cleanup() stops at its check.
    QScopedPointer<TestStation> station;
    QScopedPointer<SubjectListQuery> query;
};

QTEST_GUILESS_MAIN(TestSubjectListQuery)
#include "tst_subjectlistquery.moc"
