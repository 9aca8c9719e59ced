#include "StatisticsStation.h"

#include "reports/StatisticsQuery.h"
#include "reports/StatisticsTableModel.h"
#include "storage/DatabaseSchema.h"
#include "storage/StatisticsIndexes.h"

#include <QCollator>
#include <QtTest>

namespace {

// The rows as the page reads them.
QList<QStringList> runQuery(const StatisticsFilter &filter, bool *ok = nullptr,
                            bool indexesMade = false)
{
    StatisticsRows rows;
    const bool read = readStatisticsRows(filter, indexesMade, rows);
    if (ok)
        *ok = read;
    QList<QStringList> lists;
    for (int row = 0; row < rows.size(); ++row)
        lists << rows.row(row);
    return lists;
}

// The rows of the single statement that joins the tables.
QList<QStringList> joinedRows(const StatisticsFilter &filter, bool indexesMade)
{
    const SqlStatement s = statisticsQuery(filter, indexesMade);
    QList<QStringList> rows;
    if (!selectRows(mainConnectionName(), s.text, s.values, StatisticsColumnCount, rows))
        rows << QStringList{QStringLiteral("the statement failed")};
    return rows;
}

int rowOfTest(const StatisticsRows &rows, const QString &number)
{
    for (int row = 0; row < rows.size(); ++row)
        if (rows.text(row, ColTestNumber) == number)
            return row;
    return -1;
}

QStringList numbersOf(const QList<QStringList> &rows)
{
    QStringList numbers;
    for (const QStringList &row : rows)
        numbers << row.at(ColTestNumber);
    numbers.sort();
    return numbers;
}

// The steps of the statement's query plan, one a line.
QString planOf(const SqlStatement &s)
{
    QList<QStringList> plan;
    selectRows(mainConnectionName(), QStringLiteral("explain query plan ") + s.text, s.values, 4,
               plan);
    QString details;
    for (const QStringList &row : plan)
        details += row.at(3) + QLatin1Char('\n');
    return details;
}

StatisticsFilter june14to16()
{
    StatisticsFilter f;
    f.start = QDateTime(QDate(2021, 6, 14), QTime(0, 0));
    f.end = QDateTime(QDate(2021, 6, 16), QTime(23, 59, 59));
    return f;
}

} // namespace

class TestStatisticsQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsStation> station;

private slots:
    void init();
    void cleanup();
    void presetPeriodsStartOnTheRightDay_data();
    void presetPeriodsStartOnTheRightDay();
    void queryReturnsTheRowsOfEachFilter_data();
    void queryReturnsTheRowsOfEachFilter();
    void boundsHoldTheFirstAndLastMinuteOfThePeriod();
    void filterValuesAreBoundNeverPartOfTheStatement();
    void rowOfATestWithoutStoredSubjectShowsEmptyFields();
    void cellTextsFollowTheColumn();
    void rowsReadFromTheIndexesSortByTheTextsShown_data();
    void rowsReadFromTheIndexesSortByTheTextsShown();
    void ageIsTakenAtTheTestDate_data();
    void ageIsTakenAtTheTestDate();
    void displayColumnsKeepOnlyKnownCodes_data();
    void displayColumnsKeepOnlyKnownCodes();
    void countTextFollowsTheLanguage_data();
    void countTextFollowsTheLanguage();
    void monthQueryUsesTheTimeIndex();
    void subjectsAreReadFromTheirStatisticsIndex();
    void rowsAreThoseOfTheJoinInItsOrder_data();
    void rowsAreThoseOfTheJoinInItsOrder();
    void anIdHeldAsANumberLeavesTheOthersJoinedByTheirBytes();
    void theIndexGrowsByTheSameWhateverTheTexts();
    void aFullDiskLeavesTheStartAndTheStatistic();
    void aReadThatFailsLeavesNoRows();
};

void TestStatisticsQuery::init()
{
    station = std::make_unique<StatisticsStation>();
    QVERIFY(station->opened);
    QVERIFY(station->schemaMade);
    StatisticsStation::addStaffAndDevices();
    // A second account with the same display name as doc1.
    StatisticsStation::addDoctor(QStringLiteral("doc3"), QStringLiteral("李医生"));
    StatisticsStation::addSubject(1, QStringLiteral("S001"), QStringLiteral("王"),
                                  QStringLiteral("小明"), true, QStringLiteral("19800616"));
    StatisticsStation::addSubject(2, QStringLiteral("S002"), QStringLiteral("李"),
                                  QStringLiteral("红"), false, QStringLiteral("20000229"));
    using T = StatisticsStation::StoredTest;
    const QString s1 = StatisticsStation::subjectId(1);
    const QString s2 = StatisticsStation::subjectId(2);
    const QList<T> tests = {
        {"T1", "2021-06-14 00:00:30", s1, "doc1", "ABQ12345", 'A', 0, "纯音测试", "正常"},
        {"T2", "2021-06-16 23:59:59", s2, "doc3", "ABQ12345", 'A', 1, "噪声聋", "双耳"},
        {"T3", "2021-06-17 00:00:00", s1, "doc2", "C11912001", 'C', 0, "耳声发射", ""},
        {"T4", "2021-06-13 23:59:59", s1, "doc1", "ABQ12345", 'A', 0, "纯音测试", ""},
        {"T5", "2021-06-15 10:00", "00000000", "doc2", "C11912001", 'C', 0, "未匹配", ""},
        {"T6", "2021-06-15 12:00:00", StatisticsStation::subjectId(99), "doc2", "ZZQ00001", 'A', 0,
         "纯音测试", ""},
        {"T7", "2021-06-15 09:00", s2, "doc2", "C11912001", 'C', 0, "耳声发射", "通过"},
    };
    for (const T &t : tests)
        QVERIFY(StatisticsStation::addTest(t));
}

void TestStatisticsQuery::cleanup()
{
    station.reset();
}

void TestStatisticsQuery::presetPeriodsStartOnTheRightDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("start");
    const QDate wed(2021, 6, 16);
    QTest::newRow("Wednesday today") << wed << int(PeriodToday) << wed;
    QTest::newRow("Wednesday this week") << wed << int(PeriodThisWeek) << QDate(2021, 6, 14);
    QTest::newRow("Wednesday this month") << wed << int(PeriodThisMonth) << QDate(2021, 6, 1);
    QTest::newRow("Sunday this week") << QDate(2021, 6, 20) << int(PeriodThisWeek) << QDate(2021, 6, 14);
    QTest::newRow("Monday this week") << QDate(2021, 6, 14) << int(PeriodThisWeek) << QDate(2021, 6, 14);
    QTest::newRow("1 January this week") << QDate(2021, 1, 1) << int(PeriodThisWeek) << QDate(2020, 12, 28);
    QTest::newRow("1 January this month") << QDate(2021, 1, 1) << int(PeriodThisMonth) << QDate(2021, 1, 1);
    QTest::newRow("29 February this week") << QDate(2024, 2, 29) << int(PeriodThisWeek) << QDate(2024, 2, 26);
    QTest::newRow("29 February this month") << QDate(2024, 2, 29) << int(PeriodThisMonth) << QDate(2024, 2, 1);
    QTest::newRow("custom keeps its start") << wed << int(PeriodCustom) << QDate(2020, 3, 3);
}

void TestStatisticsQuery::presetPeriodsStartOnTheRightDay()
{
    QFETCH(QDate, today);
    QFETCH(int, period);
    QFETCH(QDate, start);
    QCOMPARE(periodStartDate(period, today, QDate(2020, 3, 3)), start);
}

void TestStatisticsQuery::queryReturnsTheRowsOfEachFilter_data()
{
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("all") << QString() << -1 << QString() << QStringList{"T1", "T2", "T6", "T7"};
    QTest::newRow("doctor doc1") << "doc1" << -1 << QString() << QStringList{"T1"};
    QTest::newRow("doctor doc3, same name as doc1") << "doc3" << -1 << QString() << QStringList{"T2"};
    QTest::newRow("pure tone") << QString() << 0 << QString() << QStringList{"T1", "T6"};
    QTest::newRow("noise deafness") << QString() << 1 << QString() << QStringList{"T2"};
    QTest::newRow("OAE") << QString() << 2 << QString() << QStringList{"T7"};
    QTest::newRow("device") << QString() << -1 << "ABQ12345" << QStringList{"T1", "T2"};
    QTest::newRow("all three") << "doc2" << 2 << "C11912001" << QStringList{"T7"};
    QTest::newRow("nothing matches") << "doc1" << 2 << QString() << QStringList{};
}

void TestStatisticsQuery::queryReturnsTheRowsOfEachFilter()
{
    QFETCH(QString, doctor);
    QFETCH(int, kind);
    QFETCH(QString, device);
    QFETCH(QStringList, numbers);
    StatisticsFilter f = june14to16();
    f.byDoctor = !doctor.isEmpty();
    f.doctorLogin = doctor;
    f.kind = kind;
    f.byDevice = !device.isEmpty();
    f.deviceSN = device;
    bool ok = false;
    QCOMPARE(numbersOf(runQuery(f, &ok)), numbers);
    QVERIFY(ok);
    // Read from the statistics indexes, as the page reads them.
    QCOMPARE(numbersOf(runQuery(f, &ok, true)), numbers);
    QVERIFY(ok);
    QVERIFY(station->dbErrors.isEmpty());
}

void TestStatisticsQuery::boundsHoldTheFirstAndLastMinuteOfThePeriod()
{
    // One day: the test at 00:00:30 of the 14th is in, 23:59:59 of the 13th out.
    StatisticsFilter f;
    f.start = QDateTime(QDate(2021, 6, 14), QTime(0, 0));
    f.end = QDateTime(QDate(2021, 6, 14), QTime(23, 59, 59));
    QCOMPARE(numbersOf(runQuery(f)), QStringList{"T1"});
    // The last minute of the 16th holds T2 at 23:59:59; the 17th's midnight is out.
    f.start = QDateTime(QDate(2021, 6, 16), QTime(23, 59));
    f.end = QDateTime(QDate(2021, 6, 16), QTime(23, 59));
    QCOMPARE(numbersOf(runQuery(f)), QStringList{"T2"});
    // A period of one minute without seconds stored (OAE records).
    f.start = QDateTime(QDate(2021, 6, 15), QTime(9, 0));
    f.end = f.start;
    QCOMPARE(numbersOf(runQuery(f)), QStringList{"T7"});
}

void TestStatisticsQuery::filterValuesAreBoundNeverPartOfTheStatement()
{
    StatisticsFilter f = june14to16();
    f.byDoctor = true;
    f.doctorLogin = QStringLiteral("x') or ('1'='1");
    f.byDevice = true;
    f.deviceSN = QStringLiteral("O'Brien");
    const SqlStatement s = statisticsQuery(f);
    QVERIFY(!s.text.contains(QLatin1String("O'Brien")));
    QVERIFY(!s.text.contains(QLatin1String("1'='1")));
    bool ok = false;
    QVERIFY(runQuery(f, &ok).isEmpty());
    QVERIFY(ok);
}

void TestStatisticsQuery::rowOfATestWithoutStoredSubjectShowsEmptyFields()
{
    StatisticsRows rows;
    QVERIFY(readStatisticsRows(june14to16(), true, rows));
    const int t6 = rowOfTest(rows, QStringLiteral("T6"));
    QVERIFY(t6 >= 0);
    const StatisticsCells cells({{"ABQ12345", "一号听力计"}}, QDate(2021, 6, 16));
    QCOMPARE(cells.text(ColSubjectNum, rows, t6), QString());
    QCOMPARE(cells.text(ColName, rows, t6), QString());
    QCOMPARE(cells.text(ColAge, rows, t6), QString());
    QCOMPARE(cells.text(ColSex, rows, t6), QStringLiteral("女"));
    QCOMPARE(cells.text(ColDevice, rows, t6), QStringLiteral("ZZQ00001"));
    QCOMPARE(cells.text(ColDoctor, rows, t6), QStringLiteral("张医生"));
}

// The texts as the table shows them, from the rows the page reads.
void TestStatisticsQuery::cellTextsFollowTheColumn()
{
    StatisticsRows rows;
    QVERIFY(readStatisticsRows(june14to16(), true, rows));
    const int t1 = rowOfTest(rows, QStringLiteral("T1"));
    QVERIFY(t1 >= 0);
    const StatisticsCells cells({{"ABQ12345", "一号听力计"}}, QDate(2021, 6, 16));
    const QStringList expected{"2021-06-14 00:00:30", "T1", "S001", "王小明", "男", "40岁",
                               "一号听力计", "李医生", "纯音测试", "正常"};
    for (int code = 0; code < StatisticsColumnCount; ++code)
        QCOMPARE(cells.text(code, rows, t1), expected.at(code));
}

void TestStatisticsQuery::rowsReadFromTheIndexesSortByTheTextsShown_data()
{
    QTest::addColumn<int>("code");
    for (int code : {ColTestTime, ColTestNumber, ColSubjectNum, ColName, ColSex, ColAge, ColDevice,
                     ColDoctor, ColDescription, ColDiagnosis})
        QTest::newRow(qPrintable(statisticsColumnNames().at(code))) << code;
}

// Each column sorts its rows by the texts they show, the test without a
// stored subject among them, and every row moves whole.
void TestStatisticsQuery::rowsReadFromTheIndexesSortByTheTextsShown()
{
    QFETCH(int, code);
    // By pinyin, as a practice's station sorts: 男 (nan) before 女 (nü), so
    // the test without a subject, shown as 女, is not first by chance.
    struct ChineseLocale {
        const QLocale before;
        ChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
        ~ChineseLocale() { QLocale::setDefault(before); }
    } chinese;
    StatisticsRows rows;
    QVERIFY(readStatisticsRows(june14to16(), true, rows));
    QVERIFY(rowOfTest(rows, QStringLiteral("T6")) >= 0);
    const StatisticsCells cells({{"ABQ12345", "一号听力计"}}, QDate(2021, 6, 16));
    QStringList pairs;
    QStringList texts;
    for (int row = 0; row < rows.size(); ++row) {
        texts << cells.text(code, rows, row);
        pairs << rows.text(row, ColTestNumber) + QLatin1Char('|') + texts.last();
    }
    const QCollator collator;
    std::stable_sort(texts.begin(), texts.end(), [&](const QString &a, const QString &b) {
        if (a.isEmpty() || b.isEmpty())
            return a.isEmpty() && !b.isEmpty();
        return collator.compare(a, b) < 0;
    });
    StatisticsTableModel model;
    model.setColumns({QString(), QStringLiteral("number"), QStringLiteral("sorted")}, {ColTestNumber, code});
    model.setRows(rows, cells);
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        model.sort(2, order);
        QStringList shown;
        QStringList shownPairs;
        for (int row = 0; row < model.rowCount(); ++row) {
            shown << model.text(row, 2);
            shownPairs << model.text(row, 1) + QLatin1Char('|') + model.text(row, 2);
        }
        QStringList expected = texts;
        if (order == Qt::DescendingOrder)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
        shownPairs.sort();
        QStringList queried = pairs;
        queried.sort();
        QCOMPARE(shownPairs, queried);
    }
}

void TestStatisticsQuery::ageIsTakenAtTheTestDate_data()
{
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("testTime");
    QTest::addColumn<QString>("age");
    // Born 16 June 1980: 40 on the 14th of June 2021, 41 two days later.
    QTest::newRow("day before the birthday") << "19800616" << "2021-06-14 09:00:00" << "40岁";
    QTest::newRow("on the birthday, no seconds") << "19800616" << "2021-06-16 09:00" << "41岁";
    // A test without a readable date: the age on the day the rows are shown.
    QTest::newRow("no test date") << "19800616" << "" << "42岁";
    QTest::newRow("leap-day birthday, 14 months") << "20200229" << "2021-04-30 09:00:00" << "1岁2月";
    // Whole years from three to 150 are texts made once; the ages around.
    QTest::newRow("a day short of three") << "20180617" << "2021-06-16 09:00:00" << "2岁11月";
    QTest::newRow("three") << "20180616" << "2021-06-16 09:00:00" << "3岁";
    QTest::newRow("150") << "18710616" << "2021-06-16 09:00:00" << "150岁";
    QTest::newRow("151") << "18700616" << "2021-06-16 09:00:00" << "151岁";
}

// Through the table the page shows, as the operator sees the age.
void TestStatisticsQuery::ageIsTakenAtTheTestDate()
{
    QFETCH(QString, birthday);
    QFETCH(QString, testTime);
    QFETCH(QString, age);
    QStringList row;
    for (int i = 0; i < StatisticsColumnCount; ++i)
        row << QString();
    row[ColAge] = birthday;
    row[ColTestTime] = testTime;
    StatisticsTableModel model;
    model.setColumns({QString(), QStringLiteral("年龄")}, {ColAge});
    model.setRows(StatisticsRows(QList<QStringList>{row}), StatisticsCells({}, QDate(2022, 6, 16)));
    QCOMPARE(model.index(0, 1).data().toString(), age);
}

void TestStatisticsQuery::displayColumnsKeepOnlyKnownCodes_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("written");
    QTest::newRow("example") << "-1_3_0" << QList<int>{3, 0} << "-1_3_0";
    QTest::newRow("empty") << "" << QList<int>{} << "-1";
    QTest::newRow("all") << "0_1_2_3_4_5_6_7_8_9" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                         << "-1_0_1_2_3_4_5_6_7_8_9";
    QTest::newRow("hand-edited") << "-1_12_3_x_3_-5_9__10" << QList<int>{3, 9} << "-1_3_9";
}

void TestStatisticsQuery::displayColumnsKeepOnlyKnownCodes()
{
    QFETCH(QString, setting);
    QFETCH(QList<int>, codes);
    QFETCH(QString, written);
    QCOMPARE(parseDisplayColumns(setting), codes);
    QCOMPARE(displayColumnsText(codes), written);
}

void TestStatisticsQuery::countTextFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("text");
    QTest::newRow("zh") << "zh" << 25 << 0 << "(共 25 条)";
    QTest::newRow("zh ticked") << "zh" << 25 << 3 << "(共 25 条,选中 3 条)";
    QTest::newRow("en") << "en" << 25 << 0 << "(total 25 items)";
    QTest::newRow("en ticked") << "en" << 25 << 3 << "(total 25 items, select 3 items)";
    QTest::newRow("no rows") << "zh" << 0 << 0 << "";
    QTest::newRow("other language") << "fr" << 25 << 3 << "";
}

void TestStatisticsQuery::countTextFollowsTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, rows);
    QFETCH(int, checked);
    QFETCH(QString, text);
    QCOMPARE(statisticsCountText(language, rows, checked), text);
}

void TestStatisticsQuery::monthQueryUsesTheTimeIndex()
{
    const QString details = planOf(statisticsQuery(june14to16()));
    QVERIFY2(details.contains(QLatin1String("TTestDataInfoTime")), qPrintable(details));
}

// The tests and each test's subject come from the indexes that hold what the
// rows show, never from the wide test rows with their recorded data nor the
// wide subject rows; the rows are the same, in the same order, as a file
// without those indexes gives, also for a test whose subject is not stored.
// A file made before the indexes gets them.
void TestStatisticsQuery::subjectsAreReadFromTheirStatisticsIndex()
{
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop index \"TSubjectInfoStatistics\"")));
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop index \"TTestDataInfoStatistics\"")));
    const StatisticsFilter f = june14to16();
    bool ok = false;
    const QList<QStringList> plain = runQuery(f, &ok);
    QVERIFY(ok);
    QVERIFY(ensureStatisticsIndexes(mainConnectionName()));
    const QString details = planOf(statisticsQuery(f, true));
    QVERIFY2(details.contains(QLatin1String("COVERING INDEX TSubjectInfoStatistics")),
             qPrintable(details));
    QVERIFY2(details.contains(QLatin1String("INDEX TTestDataInfoStatistics")), qPrintable(details));
    const QList<QStringList> rows = runQuery(f, &ok, true);
    QVERIFY(ok);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows, plain);
    QVERIFY(station->dbErrors.isEmpty());
}

// However the subjects are read (all of them, or a few by their ids in one
// statement or more), the rows are the join's, in its order; so they are for
// what the join compares otherwise than by bytes: a subject id the file
// holds as a number, a subject or a login stored twice in an older layout.
void TestStatisticsQuery::rowsAreThoseOfTheJoinInItsOrder_data()
{
    QTest::addColumn<int>("storedSubjects");
    QTest::addColumn<int>("namedIds");
    QTest::addColumn<QString>("oddity");
    // The fixture's tests of the period name three ids, one of them not stored.
    QTest::newRow("the fixture") << 0 << 3 << QString();
    QTest::newRow("all stored subjects") << 1100 << 1103 << QString();
    QTest::newRow("a few of many, 500 ids") << 1100 << 500 << QString();
    QTest::newRow("a few of many, 501 ids") << 1100 << 501 << QString();
    QTest::newRow("ids held as numbers, many") << 1100 << 1103 << "number";
    QTest::newRow("ids held as numbers, few") << 1100 << 40 << "number";
    QTest::newRow("ids apart by case or a trailing space, many") << 1100 << 1103 << "case";
    QTest::newRow("ids apart by case or a trailing space, few") << 1100 << 40 << "case";
    QTest::newRow("an id not valid UTF-8, many") << 1100 << 1103 << "not UTF-8";
    QTest::newRow("an id not valid UTF-8, few") << 1100 << 40 << "not UTF-8";
    QTest::newRow("a subject stored twice, many") << 1100 << 1103 << "subject twice";
    QTest::newRow("a subject stored twice, few") << 1100 << 40 << "subject twice";
    QTest::newRow("a login stored twice") << 0 << 3 << "login twice";
}

void TestStatisticsQuery::rowsAreThoseOfTheJoinInItsOrder()
{
    QFETCH(int, storedSubjects);
    QFETCH(int, namedIds);
    QFETCH(QString, oddity);
    using T = StatisticsStation::StoredTest;
    QVERIFY(StatisticsStation::exec(QStringLiteral("begin")));
    for (int n = 0; n < storedSubjects; ++n)
        StatisticsStation::addSubject(1000 + n, QStringLiteral("N%1").arg(n), QStringLiteral("赵"),
                                      QStringLiteral("%1").arg(n), n % 2, QStringLiteral("19900101"));
    // Tests of the period for named ids beyond the fixture's three, after
    // its tests, so the last id named is a stored subject's, in an order
    // that is neither their numbers' nor their ids'.
    for (int n = 0; n < namedIds - 3; ++n)
        QVERIFY(StatisticsStation::addTest(
            T{QStringLiteral("U%1").arg(n),
              QStringLiteral("2021-06-16 %1:%2:00").arg(13 + n % 10).arg(n % 60, 2, 10, QLatin1Char('0')),
              StatisticsStation::subjectId(1000 + (n * 7) % qMax(storedSubjects, 1)), "doc1",
              "ABQ12345", 'A', 0, "纯音测试", QStringLiteral("诊断%1").arg(n % 5)}));
    // Subjects the join finds for tests of the period: test number, the id
    // the test names, the name shown.
    QList<QStringList> joinedOdd;
    if (oddity == QLatin1String("number")) {
        // SubjectId's declared type gives it numeric affinity: an id of
        // digits is stored as a number (32 digits rounded to 15, a single
        // "e" as infinity), which the join still finds for a test that names
        // it with a leading zero or a trailing space.
        const QString digits = QStringLiteral("31415926535897932384626433832795");
        const QString withE = QStringLiteral("2718281e828459045235360287471352");
        const QList<QStringList> numbers = {{"12345", "D1", "一"}, {digits, "D2", "二"}, {withE, "D3", "三"}};
        for (const QStringList &n : numbers)
            QVERIFY(StatisticsStation::exec(
                QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                               "Birthday) values (?,?,'钱',?,1,'19700101')"),
                {n.at(0), n.at(1), n.at(2)}));
        joinedOdd = {{"D1", "012345", "钱一"}, {"D1b", "12345 ", "钱一"}, {"D2", digits, "钱二"},
                     {"D3", withE, "钱三"}};
    } else if (oddity == QLatin1String("case")) {
        // The engine compares ids by their bytes: another case or a
        // trailing space names no stored subject.
        joinedOdd = {{"C1", StatisticsStation::subjectId(1).toUpper(), ""},
                     {"C2", StatisticsStation::subjectId(1) + QLatin1Char(' '), ""},
                     {"C3", StatisticsStation::subjectId(1), "王小明"}};
    } else if (oddity == QLatin1String("not UTF-8")) {
        QVERIFY(StatisticsStation::exec(
            QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday) "
                           "values (cast(x'ff61c3' as text),'B1','孙','一',1,'19700101')")));
        QVERIFY(StatisticsStation::addTest(T{"B1", "2021-06-15 13:30:00", "placeholder", "doc2",
                                             "ABQ12345", 'A', 0, "纯音测试", ""}));
        QVERIFY(StatisticsStation::exec(QStringLiteral(
            "update TTestDataInfo set SubjectId=cast(x'ff61c3' as text) where TestNumber='B1'")));
    } else if (oddity == QLatin1String("subject twice")) {
        QVERIFY(StatisticsStation::exec(QStringLiteral("create table TOld as select * from TSubjectInfo")));
        QVERIFY(StatisticsStation::exec(QStringLiteral("drop table TSubjectInfo")));
        QVERIFY(StatisticsStation::exec(QStringLiteral("alter table TOld rename to TSubjectInfo")));
        QVERIFY(StatisticsStation::exec(
            QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday) "
                           "values (?,'S001b','王','小明',1,'19800616')"),
            {StatisticsStation::subjectId(1)}));
    } else if (oddity == QLatin1String("login twice")) {
        QVERIFY(StatisticsStation::exec(QStringLiteral("create table TOld as select * from TUserInfo")));
        QVERIFY(StatisticsStation::exec(QStringLiteral("drop table TUserInfo")));
        QVERIFY(StatisticsStation::exec(QStringLiteral("alter table TOld rename to TUserInfo")));
        StatisticsStation::addDoctor(QStringLiteral("doc1"), QStringLiteral("李医生二"));
    }
    for (int i = 0; i < joinedOdd.size(); ++i)
        QVERIFY(StatisticsStation::addTest(T{joinedOdd.at(i).at(0),
                                             QStringLiteral("2021-06-15 13:%1:00").arg(10 + i),
                                             joinedOdd.at(i).at(1), "doc2", "ABQ12345", 'A', 0,
                                             "纯音测试", ""}));
    QVERIFY(StatisticsStation::exec(QStringLiteral("commit")));
    QVERIFY(ensureStatisticsIndexes(mainConnectionName()));
    const int extraRows = oddity == QLatin1String("subject twice") || oddity == QLatin1String("login twice")
                                  || oddity == QLatin1String("not UTF-8")
                              ? 1
                              : joinedOdd.size();
    for (const bool indexesMade : {false, true}) {
        bool ok = false;
        const QList<QStringList> rows = runQuery(june14to16(), &ok, indexesMade);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 4 + namedIds - 3 + extraRows);
        QCOMPARE(rows, joinedRows(june14to16(), indexesMade));
        for (const QStringList &odd : joinedOdd)
            for (const QStringList &row : rows)
                if (row.at(ColTestNumber) == odd.at(0))
                    QCOMPARE(row.at(ColName), odd.at(2));
        if (oddity == QLatin1String("not UTF-8"))
            for (const QStringList &row : rows)
                if (row.at(ColTestNumber) == QLatin1String("B1"))
                    QCOMPARE(row.at(ColName), QStringLiteral("孙一"));
    }
    QVERIFY(station->dbErrors.isEmpty());
}

// An id held as a number is found for its tests without the other tests
// being read by the single join: their subjects' texts are still made once
// and shared by the rows that show them.
void TestStatisticsQuery::anIdHeldAsANumberLeavesTheOthersJoinedByTheirBytes()
{
    QVERIFY(StatisticsStation::exec(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,"
                                                   "LastName,Name,Sex,Birthday) values "
                                                   "('12345','D1','钱','一',1,'19700101')")));
    using T = StatisticsStation::StoredTest;
    QVERIFY(StatisticsStation::addTest(T{"D1", "2021-06-15 13:00:00", "12345", "doc2", "ABQ12345",
                                         'A', 0, "纯音测试", ""}));
    StatisticsRows rows;
    QVERIFY(readStatisticsRows(june14to16(), true, rows));
    const int d1 = rowOfTest(rows, QStringLiteral("D1"));
    QVERIFY(d1 >= 0);
    QCOMPARE(rows.text(d1, ColName), QStringLiteral("钱一"));
    // T2 and T7 name the same subject.
    const int t2 = rowOfTest(rows, QStringLiteral("T2"));
    const int t7 = rowOfTest(rows, QStringLiteral("T7"));
    QCOMPARE(rows.text(t2, ColName), QStringLiteral("李红"));
    QVERIFY(rows.text(t2, ColName).isSharedWith(rows.text(t7, ColName)));
}

// The statistics index holds no free text: a test adds the same few bytes to
// it whether its description and diagnosis are short or thousands of
// characters long, and the rows still show them whole.
void TestStatisticsQuery::theIndexGrowsByTheSameWhateverTheTexts()
{
    const auto indexBytes = [] {
        QString bytes;
        selectValue(mainConnectionName(),
                    QStringLiteral("select sum(pgsize) from dbstat where name=?"),
                    {statisticsTestIndexName()}, bytes);
        return bytes.toLongLong();
    };
    // The index of an earlier version, which held the texts, goes.
    QVERIFY(StatisticsStation::exec(QStringLiteral(
        "create index \"TTestDataInfoTimeStatistics\" on TTestDataInfo (TestDateTime, DataDesc, Diagnosis)")));
    QVERIFY(statisticsIndexesMissing(mainConnectionName()));
    QVERIFY(ensureStatisticsIndexes(mainConnectionName()));
    QVERIFY(!statisticsIndexesMissing(mainConnectionName()));
    QString old;
    QVERIFY(selectValue(mainConnectionName(),
                        QStringLiteral("select count(*) from sqlite_master where name like '%TimeStatistics'"),
                        old));
    QCOMPARE(old, QStringLiteral("0"));
    const qint64 before = indexBytes();
    QVERIFY(before > 0);
    using T = StatisticsStation::StoredTest;
    const QString longText = QString(5000, QChar(0x542C)) + QStringLiteral("完");
    QVERIFY(StatisticsStation::exec(QStringLiteral("begin")));
    for (int n = 0; n < 200; ++n)
        QVERIFY(StatisticsStation::addTest(T{QStringLiteral("L%1").arg(n, 3, 10, QLatin1Char('0')),
                                             QStringLiteral("2021-06-15 14:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')),
                                             StatisticsStation::subjectId(1), "doc1", "ABQ12345", 'A', 0,
                                             longText, longText}));
    QVERIFY(StatisticsStation::exec(QStringLiteral("commit")));
    // Some 100 bytes a test with its share of the pages, at most 200; the
    // texts would add 30,000.
    QVERIFY2(indexBytes() - before <= 200 * 200, qPrintable(QString::number(indexBytes() - before)));
    bool ok = false;
    const QList<QStringList> rows = runQuery(june14to16(), &ok, true);
    QVERIFY(ok);
    QCOMPARE(rows, joinedRows(june14to16(), true));
    const QStringList last = *std::find_if(rows.cbegin(), rows.cend(), [](const QStringList &row) {
        return row.at(ColTestNumber) == QLatin1String("L199");
    });
    QCOMPARE(last.at(ColDiagnosis), longText);
    QCOMPARE(last.at(ColDescription), longText);
}

// A file whose statistics indexes cannot be made (a full disk) still starts,
// and its statistic is read by the single join.
void TestStatisticsQuery::aFullDiskLeavesTheStartAndTheStatistic()
{
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop index \"TSubjectInfoStatistics\"")));
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop index \"%1\"").arg(statisticsTestIndexName())));
    // The file may not grow, and the pages the indexes left are taken.
    QString pages;
    QVERIFY(selectValue(mainConnectionName(), QStringLiteral("pragma page_count"), pages));
    QVERIFY(StatisticsStation::exec(QStringLiteral("pragma max_page_count=%1").arg(pages)));
    QVERIFY(StatisticsStation::exec(QStringLiteral("create table filler (b)")));
    for (const int size : {500, 20})
        for (int n = 0; n < 10000 && StatisticsStation::exec(QStringLiteral("insert into filler values "
                                                                           "(zeroblob(%1))").arg(size)); ++n) {
        }
    station->dbErrors.clear();
    QVERIFY(statisticsIndexesMissing(mainConnectionName()));
    AppGlobals::dbUpgrade = true;
    QVERIFY(createTables());
    AppGlobals::dbUpgrade = false;
    QVERIFY(statisticsIndexesMissing(mainConnectionName()));
    QVERIFY(!station->dbErrors.isEmpty()); // the engine's words on the full disk
    station->dbErrors.clear();
    bool ok = false;
    QCOMPARE(numbersOf(runQuery(june14to16(), &ok, false)), (QStringList{"T1", "T2", "T6", "T7"}));
    QVERIFY(ok);
    QVERIFY(station->dbErrors.isEmpty());
}

// The tests are read, then their subjects cannot be: the box says why and
// no row is left, so the page shows none and no batch action acts on them.
void TestStatisticsQuery::aReadThatFailsLeavesNoRows()
{
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop table TSubjectInfo")));
    StatisticsRows rows(QList<QStringList>{{QStringLiteral("an earlier row")}});
    QVERIFY(!readStatisticsRows(june14to16(), true, rows));
    QCOMPARE(rows.size(), 0);
    QCOMPARE(station->dbErrors.size(), 1);
    QVERIFY2(station->dbErrors.first().contains(QLatin1String("TSubjectInfo")),
             qPrintable(station->dbErrors.first()));
}

QTEST_MAIN(TestStatisticsQuery)
#include "tst_statisticsquery.moc"
