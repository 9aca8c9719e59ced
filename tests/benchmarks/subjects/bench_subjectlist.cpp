// The subject list at practice scale: 100,000 subjects and 300,000 tests in
// the enciphered database file. Times the page query and the count, for the
// whole list and for searches, and the time from a keystroke in the search
// field to the refreshed page. See README.md.
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFiles.h"
#include "nControls/NItemSubjectInfo.h"
#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "storage/SubjectListIndexes.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/SubjectListQuery.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSubjects = 100000;
// Only the first 75,000 subjects get tests, 4 each, which makes 300,000; the other 25,000 have
// none.
constexpr int kTestedSubjects = 75000;
constexpr int kTestsEach = 4; // 300,000 tests
const QString kDb = QStringLiteral("sqlite3");

// Family names and given names share no character, so 王 can match only as a family name. One in 20
// draws gives it, about 5,000 subjects.
const char kFamily[] = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
const char kGiven[] = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂";

// Values are bound by position, so their order must follow the placeholders of the prepared
// statement. The statement is reused for every row, and each call has to supply all of its values.
bool run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (q.exec())
        return true;
    std::fprintf(stderr, "insert failed\n");
    return false;
}

// Fills the file once; later runs reuse it.
bool seed()
{
    QSqlDatabase db = QSqlDatabase::database(kDb);
    QString have;
    selectValue(kDb, QStringLiteral("select count(*) from TSubjectInfo"), have);
    // The number of subjects is the only sign of a seeded file. A change to the generated values
    // therefore shows only after the work folder is emptied.
    if (have.toInt() == kSubjects)
        return true;
    std::fprintf(stderr, "seeding %d subjects and %d tests (once)...\n", kSubjects,
                 kTestedSubjects * kTestsEach);
    const QString family = QString::fromUtf8(kFamily);
    const QString given = QString::fromUtf8(kGiven);
    QSqlQuery subject(db);
    subject.prepare(QStringLiteral(
        "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday,Phone,Addr,"
        "Identity,Allergy,Remark,CreateDT,ModifyDT) values(?,?,?,?,?,?,?,?,?,?,?,"
        "datetime('now'),datetime('now'))"));
    QSqlQuery test(db);
    test.prepare(QStringLiteral(
        "insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,TestDoctor,TestDoctorName,"
        "TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,Additional) "
        "values(?,?,?,'doctor','Doctor','A123456789','A',0,?,'','','')"));
    const QString data = QStringLiteral("0,0,25,1|0,1,30,1|0,2,35,1|0,3,40,1}{1,0,20,1|1,1,25,1");
    // A fixed start value gives the same sequence of random numbers for each new file, so match
    // counts stay comparable. The ids come from newUuidText() and are outside this sequence.
    quint32 random = 20261214;
    // Yields a number from 0 to bound - 1. The multiplication wraps at 32 bits, which is well
    // defined for unsigned values, and the shift drops the low bits, which repeat after short
    // periods in such a generator.
    auto next = [&random](int bound) {
        random = random * 1103515245u + 12345u;
        return int((random >> 8) % quint32(bound));
    };
    int testSerial = 0;
    // Without an explicit transaction SQLite would commit each insert by itself, which is far
    // slower for 400,000 rows.
    db.transaction();
    for (int i = 0; i < kSubjects; ++i) {
        const QString id = newUuidText();
        const QString name = QString(given.at(next(given.size()))) + given.at(next(given.size()));
        // Subject 42 gets the number S00000042. Birthdays run from 1940 to 1999 as eight digits,
        // with months 01 to 09 and days 01 to 28, so each is a real date.
        if (!run(subject, {id, QStringLiteral("S%1").arg(i, 8, 10, QChar('0')),
                           QString(family.at(next(family.size()))), name, i % 2,
                           QStringLiteral("19%1%2%3").arg(40 + next(60)).arg(1 + next(9), 2, 10, QChar('0')).arg(1 + next(28), 2, 10, QChar('0')),
                           QStringLiteral("138%1").arg(next(100000000), 8, 10, QChar('0')),
                           QStringLiteral("某某路%1号").arg(i),
                           QStringLiteral("110101198001%1").arg(i, 6, 10, QChar('0')),
                           QString(), QString()}))
            return false;
        // The test on i keeps the loop from starting for subjects 75,000 and above.
        for (int t = 0; i < kTestedSubjects && t < kTestsEach; ++t) {
            // Years run from 2020 to 2025. All parts are zero-padded, so text order equals time
            // order and max(TestDateTime) below finds the latest test.
            const QString when = QStringLiteral("20%1-%2-%3 %4:%5:00")
                                     .arg(20 + next(6))
                                     .arg(1 + next(12), 2, 10, QChar('0'))
                                     .arg(1 + next(28), 2, 10, QChar('0'))
                                     .arg(next(24), 2, 10, QChar('0'))
                                     .arg(next(60), 2, 10, QChar('0'));
            // The serial runs on across subjects, so no test number occurs twice within a seeding.
            if (!run(test, {id, QStringLiteral("T%1").arg(++testSerial, 20, 10, QChar('0')), when,
                            data}))
                return false;
        }
        // Commits after subjects 4999, 9999 and so on, 20 times in all. The last one, at 99,999,
        // opens one more transaction, which is empty and is closed by the commit after the loop.
        if (i % 5000 == 4999) {
            db.commit();
            db.transaction();
        }
    }
    db.commit();
    // The summary table is filled in one statement from the finished tests: one row per tested
    // subject with a count of 4 and the latest date. ANALYZE follows only if that succeeded, and
    // gives SQLite's planner statistics on the full tables.
    return execSql(kDb, QStringLiteral(
                            "REPLACE INTO TSubjectTestInfo SELECT SubjectId,count(*),"
                            "max(TestDateTime),datetime('now','localtime') FROM TTestDataInfo "
                            "GROUP BY SubjectId")) &&
           execSql(kDb, QStringLiteral("ANALYZE"));
}

SubjectSearch nameSearch(const char *keyword)
{
    SubjectSearch s;
    s.field = SubjectSearch::Name;
    s.keyword = QString::fromUtf8(keyword);
    s.language = QStringLiteral("zh");
    return s;
}

// The keyword is read as Latin-1, which is enough for digits; Chinese text has to go through
// nameSearch().
SubjectSearch numberSearch(const char *keyword)
{
    SubjectSearch s;
    s.field = SubjectSearch::Number;
    s.keyword = QString::fromLatin1(keyword);
    s.language = QStringLiteral("zh");
    return s;
}

// Built on the first call, which comes after main() has added the connection, and then shared by
// the benchmarks that time the queries directly.
const SubjectListQuery &query()
{
    static const SubjectListQuery q(kDb);
    return q;
}

// The number of matches is reported beside the time, so a search that suddenly finds nothing isn't
// mistaken for a fast one.
void BM_Count(benchmark::State &state, SubjectSearch search)
{
    int total = 0;
    for (auto _ : state) {
        query().count(search, total);
        benchmark::DoNotOptimize(total);
    }
    state.counters["subjects"] = total;
}

void BM_Page(benchmark::State &state, SubjectSearch search, int pageIndex)
{
    int total = 0;
    // The count is taken before the timing starts, so the loop measures the page query alone. An
    // active search hands its total on; the whole list passes -1 instead.
    query().count(search, total);
    QList<SubjectInfo> rows;
    for (auto _ : state) {
        query().page(search, pageIndex, rows, search.isActive() ? total : -1);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows.size();
}

// Count and first page as one keystroke needs them.
void BM_Search(benchmark::State &state, SubjectSearch search)
{
    SubjectPage page;
    for (auto _ : state) {
        query().search(search, 0, page);
        benchmark::DoNotOptimize(page);
    }
    state.counters["subjects"] = page.total;
    state.counters["rows"] = page.rows.size();
}

// From the key press in the search field to the rebuilt rows on the page:
// the typing pause, the statements and the 50 rows.
void BM_KeystrokeToPage(benchmark::State &state, bool includePause)
{
    NSubjectMsg page;
    page.resize(1280, 720);
    page.show();
    // The enum value serves as the combo box index, so both must keep the same order. The fields
    // are found by object name, and a renamed widget would give a null pointer here.
    page.findChild<QComboBox *>(QStringLiteral("comboIndex"))->setCurrentIndex(SubjectSearch::Name);
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("editSearch"));
    QElapsedTimer timer;
    int turn = 0;
    for (auto _ : state) {
        // Emptying the field and handling the pending events happens before the timer starts, so
        // the reset isn't part of the reported time.
        field->clear();
        QCoreApplication::processEvents();
        // A keyword that differs each turn, so nothing is answered from before.
        const QString keyword = QString::fromUtf8("王") + QString(QString::fromUtf8(kGiven).at(turn++ % 20));
        timer.start();
        field->setText(keyword);
        if (includePause) {
            // Waits until the count has left the full list and the first row matches this keyword,
            // so rows of an earlier state don't end the measurement. qWait() keeps events running,
            // which the page's typing pause needs. The loop relies on each keyword having a match;
            // the seed gives each about 227 (100,000 / 20 / 22).
            while (page.subjectCount() == kSubjects || page.rows().isEmpty() ||
                   !page.rows().first()->subjectInfo().fullName().contains(keyword))
                QTest::qWait(1);
        } else {
            // Here the search is run through flushSearch(), and the time is taken as soon as it
            // returns.
            page.flushSearch();
        }
        // The library expects seconds, so 250,000,000 ns are reported as 0.25. The value counts
        // only because these benchmarks are registered with UseManualTime().
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["rows"] = page.rows().size();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this has to come first.
    // Offscreen lets the page be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A last argument that doesn't begin with a dash names the work folder. Lowering argc removes
    // it, so the benchmark library sees only its own options.
    const QString workDir = argc > 1 && argv[argc - 1][0] != '-'
                                ? QString::fromLocal8Bit(argv[--argc])
                                : QDir::temp().filePath(QStringLiteral("tonvela-bench-subjects"));
    QDir().mkpath(workDir);
    qputenv("TONVELA_HOME", workDir.toLocal8Bit());
    initAppPaths();
    addCipherDatabase(kDb, localDatabasePath(), databasePassword());
    checkDbVersion();
    initSettings();
    // A file seeded before is at the program's version: start-up would not
    // touch its tables, and neither does the benchmark.
    if ((AppGlobals::dbUpgrade && !createTables()) || !seed())
        return 1;
    AppGlobals::dbUpgrade = false;
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::currentDate = QDate::currentDate();
    std::fprintf(stderr, "database: %s\n", qPrintable(localDatabasePath()));
    // As the subject page does when it is built.
    keepSubjectListIndexesCached(kDb);

    // With 50 rows to a page, 100,000 subjects fill 2,000 pages, so the last index is 1999 and the
    // middle one 999.
    const int lastPage = SubjectListQuery::pageCount(kSubjects) - 1;
    auto median = [](benchmark::internal::Benchmark *b) {
        // Nine repetitions are run and only their aggregates are printed, so a single slow run
        // doesn't decide the median.
        b->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    };
    median(benchmark::RegisterBenchmark("count/all", BM_Count, SubjectSearch()));
    median(benchmark::RegisterBenchmark("count/name 王伟", BM_Count, nameSearch("王伟")));
    median(benchmark::RegisterBenchmark("count/name 王", BM_Count, nameSearch("王")));
    median(benchmark::RegisterBenchmark("count/number 1", BM_Count, numberSearch("1")));
    median(benchmark::RegisterBenchmark("page/all first", BM_Page, SubjectSearch(), 0));
    median(benchmark::RegisterBenchmark("page/all middle", BM_Page, SubjectSearch(), lastPage / 2));
    median(benchmark::RegisterBenchmark("page/all last", BM_Page, SubjectSearch(), lastPage));
    median(benchmark::RegisterBenchmark("page/name 王伟 first", BM_Page, nameSearch("王伟"), 0));
    median(benchmark::RegisterBenchmark("page/name 王 first", BM_Page, nameSearch("王"), 0));
    median(benchmark::RegisterBenchmark("page/name 王 middle", BM_Page, nameSearch("王"), 49));
    // The index is fixed and fits the number of 王 subjects the seed produces. Changing the start
    // value, the name lists or the order of the random draws means finding the last page again,
    // and the middle one above.
    median(benchmark::RegisterBenchmark("page/name 王 last", BM_Page, nameSearch("王"), 98));
    median(benchmark::RegisterBenchmark("page/number 1 first", BM_Page, numberSearch("1"), 0));
    median(benchmark::RegisterBenchmark("search/name 王伟", BM_Search, nameSearch("王伟")));
    median(benchmark::RegisterBenchmark("search/name 王", BM_Search, nameSearch("王")));
    median(benchmark::RegisterBenchmark("search/number 00012", BM_Search, numberSearch("00012")));
    median(benchmark::RegisterBenchmark("keystroke/scanner or Return, no pause",
                                        BM_KeystrokeToPage, false)
               ->UseManualTime());
    // Each turn waits out the typing pause, so the number of turns is fixed at 10 rather than left
    // to the library.
    median(benchmark::RegisterBenchmark("keystroke/typed, with the typing pause",
                                        BM_KeystrokeToPage, true)
               ->UseManualTime()
               ->Iterations(10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
