// The statistics page over a database shaped like a practice's: 100,000
// subjects whose numbers were issued over ten years, and 300,000 stored tests
// of the three kinds over those years in the enciphered database file. Each
// test's subject is anywhere in the subject index, as it is where a subject
// comes back years after the number was issued. A few ids are numeric-looking
// (32 decimal digits, or digits with a single "e"), which the engine stores
// as numbers, as about one practice's file in eight holds one; the diagnoses
// have the lengths a practice writes (a few words to a few hundred
// characters). BENCH_STATISTICS_SHORT=1 gives every test a short diagnosis,
// for the size of the indexes side by side.
//   build/tests/benchmarks/statistics/bench_statistics
// Aims: the first click on "统计" over all time after the file is opened
// (300,000 rows, a cold page cache) under 2 s with its table filled; later
// ones and a re-sort under 1 s; under 300 MB added to the station's memory;
// the query and table of 10,000 rows under 200 ms, also right after an
// all-time statistic; a month under 100 ms; the .xls of 10,000 rows written
// under 1 s. The all-time and 10,000-row aims hold also with the table left
// sorted by any column, which sorts every new statistic.

#include "statistics/StatisticsStation.h"

#include "reports/NReportStatisticsPage.h"
#include "reports/StatisticsBatch.h"
#include "reports/StatisticsQuery.h"
#include "storage/SubjectListIndexes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr int kTests = 300000;
constexpr int kSubjects = 100000;
// In UTC: the fixture's hundreds of thousands of times need no time-zone look-up.
const QDateTime kFirstTest(QDate(2016, 1, 1), QTime(8, 0), Qt::UTC);
constexpr int kSecondsApart = 10 * 365 * 24 * 3600 / kTests; // about 1,051 s

// Subjects whose ids look like numbers, spread over the numbers issued.
constexpr int kNumericIds = 5;

const char kFamily[] = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
const char kGiven[] = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂";

// Made by the first case that needs it and ended in main while the
// application and Qt's register of database connections still exist; as a
// static it was ended after them and its database look-up crashed the exit.
std::unique_ptr<StatisticsStation> sharedStation;

// A fixture that is not what it claims measures nothing: every insert is
// checked and the first failure ends the program.
void mustRun(QSqlQuery &query, const QVariantList &values, const char *what)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (query.exec())
        return;
    std::fprintf(stderr, "bench_statistics: insert of %s failed: %s\n", what,
                 qPrintable(query.lastError().text()));
    std::exit(1);
}

void mustCount(const QString &sql, int expected)
{
    QString count;
    if (!selectValue(mainConnectionName(), sql, count) || count.toInt() != expected) {
        std::fprintf(stderr, "bench_statistics: %s gave %s, not %d\n", qPrintable(sql),
                     qPrintable(count), expected);
        std::exit(1);
    }
}

// A pure-tone record as the audiometer stores it: air and bone conduction of
// both ears at eleven frequencies.
QString pureToneData(std::mt19937 &random)
{
    QStringList sections;
    for (int conduction = 0; conduction < 2; ++conduction) {
        QStringList points;
        for (int ear = 0; ear < 2; ++ear)
            for (int f = 0; f < 11; ++f)
                points << QStringLiteral("%1,%2,%3,1").arg(ear).arg(f).arg(5 * int(random() % 16));
        sections << points.join(QLatin1Char('|'));
    }
    return sections.join(QStringLiteral("}{"));
}

// Subjects in the order their numbers were issued, with random ids (as the
// station makes them), so the id index holds them in no order of their own.
void addSubjects(QSqlDatabase &db, std::mt19937 &random)
{
    const QString family = QString::fromUtf8(kFamily);
    const QString given = QString::fromUtf8(kGiven);
    QSqlQuery subjects(db);
    subjects.prepare(QStringLiteral(
        "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday,Phone,Addr,"
        "Identity,Allergy,Remark,CreateDT,ModifyDT) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    std::mt19937_64 ids(20261215);
    for (int i = 0; i < kSubjects; ++i) {
        QString id = QStringLiteral("%1%2").arg(quint64(ids()), 16, 16, QLatin1Char('0'))
                         .arg(quint64(ids()), 16, 16, QLatin1Char('0'));
        if (i % (kSubjects / kNumericIds) == kSubjects / kNumericIds / 2) {
            // All decimal digits (stored as a number rounded to 15 digits),
            // or, once, with a single "e" (stored as infinity).
            for (QChar &c : id)
                if (c > QLatin1Char('9'))
                    c = QLatin1Char('1');
            if (i / (kSubjects / kNumericIds) == 1)
                id[7] = QLatin1Char('e');
        }
        const QString created = kFirstTest.addSecs(qint64(i) * 3 * kSecondsApart)
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        mustRun(subjects,
                {id, QStringLiteral("S%1").arg(i, 8, 10, QLatin1Char('0')),
                 QString(family.at(int(random() % family.size()))),
                 QString(QString(given.at(int(random() % given.size()))) + given.at(int(random() % given.size()))),
                 int(random() % 2),
                 QStringLiteral("19%1%2%3").arg(40 + random() % 60).arg(1 + random() % 12, 2, 10, QLatin1Char('0')).arg(1 + random() % 28, 2, 10, QLatin1Char('0')),
                 QStringLiteral("138%1").arg(random() % 100000000, 8, 10, QLatin1Char('0')),
                 QStringLiteral("某某市某某区某某路%1号").arg(i),
                 QStringLiteral("110101%1%2").arg(1940 + random() % 80).arg(i, 8, 10, QLatin1Char('0')),
                 QStringLiteral("无"), QString(), created, created},
                "a subject");
    }
}

// A diagnosis as a practice writes it: a few words for most tests, a
// paragraph of some 100 to 400 characters for many, every one different.
QString diagnosisText(std::mt19937 &random, const QString &usual)
{
    static const char *const kSentences[] = {
        "双耳高频听力下降，以4kHz为著，", "语频听阈在正常范围内，", "建议脱离噪声环境并佩戴护耳器，",
        "半年后复查纯音测听及声导抗，", "左耳骨气导差约15dB，提示传导性成分，",
        "右耳鼓膜完整，外耳道通畅，", "受试者自述耳鸣三月余，夜间明显，",
        "结合职业史，需排除职业性噪声聋，", "言语识别率左耳88%，右耳92%，"};
    if (std::getenv("BENCH_STATISTICS_SHORT") || random() % 2 == 0)
        return usual;
    QString text;
    const int sentences = 6 + int(random() % 20);
    for (int s = 0; s < sentences; ++s)
        text += QString::fromUtf8(kSentences[random() % (sizeof kSentences / sizeof *kSentences)]);
    return text + QStringLiteral("（第%1号）。").arg(random() % 100000);
}

// Tests in time order over ten years: about a third of them the first test
// of a subject whose number was just issued, the rest a subject coming back,
// any of those registered before; pure tone, noise deafness and OAE.
void addTests(QSqlDatabase &db, std::mt19937 &random)
{
    QStringList ids;
    selectColumn(mainConnectionName(),
                 QStringLiteral("select SubjectId from TSubjectInfo order by SubjectNum"), ids);
    QSqlQuery tests(db);
    tests.prepare(QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                                 "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                                 "TestData,DataDesc,Diagnosis,Additional) values "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?)"));
    const TestInfo onid = sampleOnidTest();
    const TestInfo oae = sampleOaeTest();
    // Apart from the tests' own draws, which issue every subject's number.
    std::mt19937 texts(20261216);
    int issued = 0;
    for (int i = 0; i < kTests; ++i) {
        const QDateTime at = kFirstTest.addSecs(qint64(i) * kSecondsApart);
        const int subject = issued < kSubjects && (issued == 0 || random() % 3 == 0)
                                ? issued++
                                : int(random() % quint32(issued));
        const int kind = int(random() % 10); // 5 pure tone, 2 noise deafness, 3 OAE
        const int doctor = int(random() % 10);
        QVariantList values{ids.at(subject)};
        if (kind < 7) {
            values << QStringLiteral("A1Q%1").arg(i, 18, 10, QLatin1Char('0'))
                   << at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   << QStringLiteral("doc%1").arg(doctor) << QStringLiteral("医生%1").arg(doctor)
                   << QStringLiteral("ABQ1234%1").arg(doctor % 4) << QStringLiteral("A");
            if (kind < 5)
                values << 0 << pureToneData(random) << QStringLiteral("纯音测试")
                       << diagnosisText(texts, QStringLiteral("双耳高频听力下降，建议半年后复查。"))
                       << QString();
            else
                values << 1 << onid.testData << QStringLiteral("职业性噪声聋评定")
                       << diagnosisText(texts, QStringLiteral("双耳高频听阈提高，语频听力正常。"))
                       << onid.additional;
        } else {
            values << QStringLiteral("C%1").arg(i, 20, 10, QLatin1Char('0'))
                   << at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                   << QStringLiteral("doc%1").arg(doctor) << QStringLiteral("医生%1").arg(doctor)
                   << QStringLiteral("C1191200%1").arg(doctor % 2) << QStringLiteral("C") << 0
                   << oae.testData << oae.dataDesc << diagnosisText(texts, QStringLiteral("双耳通过。"))
                   << oae.additional;
        }
        mustRun(tests, values, "a test");
    }
}

// The pages each index of the test table takes, by the engine's own count.
void reportIndexSizes()
{
    QList<QStringList> sizes;
    if (!selectRows(mainConnectionName(),
                    QStringLiteral("select name, sum(pgsize) from dbstat where name like 'TTestDataInfo%' "
                                   "group by name order by name"),
                    {}, 2, sizes))
        return;
    for (const QStringList &size : sizes)
        std::fprintf(stderr, "bench_statistics: %s %.1f MB\n", qPrintable(size.at(0)),
                     size.at(1).toDouble() / (1024.0 * 1024.0));
}

// As a start of the station finds it: the connection closed and opened
// again, nothing of the file in its page cache, and the page cache the
// subject page sets.
void reopenDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(mainConnectionName(), false);
        db.close();
        if (!db.open()) {
            std::fprintf(stderr, "bench_statistics: the file did not open again\n");
            std::exit(1);
        }
    }
    keepSubjectListIndexesCached(mainConnectionName());
}

// Resident and peak resident size of the process in bytes (Linux).
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts a new peak of the resident size; false where the kernel cannot.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

StatisticsStation *station()
{
    if (sharedStation)
        return sharedStation.get();
    sharedStation = std::make_unique<StatisticsStation>();
    if (!sharedStation->opened || !sharedStation->schemaMade) {
        std::fprintf(stderr, "bench_statistics: the station's database could not be made\n");
        std::exit(1);
    }
    {
        // Every column shown, as a station's settings have them by default.
        SettingsFile settings(systemIniPath(), SettingsFile::Private);
        settings.setValue(QStringLiteral("Statistics/DispCol"),
                          QStringLiteral("-1_0_1_2_3_4_5_6_7_8_9"));
    }
    QElapsedTimer filling;
    filling.start();
    for (int d = 0; d < 10; ++d)
        StatisticsStation::addDoctor(QStringLiteral("doc%1").arg(d), QStringLiteral("医生%1").arg(d));
    for (int d = 0; d < 4; ++d)
        StatisticsStation::addDevice(QStringLiteral("ABQ1234%1").arg(d), QStringLiteral("听力计%1").arg(d),
                                     QStringLiteral("2025-12-31 08:00:00"));
    for (int d = 0; d < 2; ++d)
        StatisticsStation::addDevice(QStringLiteral("C1191200%1").arg(d), QStringLiteral("筛查仪%1").arg(d),
                                     QStringLiteral("2025-12-31 08:00:00"));
    QSqlDatabase db = QSqlDatabase::database(mainConnectionName());
    std::mt19937 random(20261215);
    if (!db.transaction()) {
        std::fprintf(stderr, "bench_statistics: no transaction\n");
        std::exit(1);
    }
    addSubjects(db, random);
    addTests(db, random);
    if (!db.commit()) {
        std::fprintf(stderr, "bench_statistics: commit failed\n");
        std::exit(1);
    }
    mustCount(QStringLiteral("select count(distinct SubjectNum) from TSubjectInfo"), kSubjects);
    mustCount(QStringLiteral("select count(distinct SubjectId) from TSubjectInfo"), kSubjects);
    mustCount(QStringLiteral("select count(*) from TTestDataInfo"), kTests);
    mustCount(QStringLiteral("select count(distinct SubjectId) from TTestDataInfo"), kSubjects);
    mustCount(QStringLiteral("select count(*) from TSubjectInfo where typeof(SubjectId) != 'text'"),
              kNumericIds);
    std::fprintf(stderr, "bench_statistics: %d subjects and %d tests stored in %.1f s, file %.0f MB\n",
                 kSubjects, kTests, filling.elapsed() / 1000.0,
                 QFileInfo(localDatabasePath()).size() / (1024.0 * 1024.0));
    reportIndexSizes();
    reopenDatabase();
    return sharedStation.get();
}

const QDateTime kAllStart(QDate(2000, 1, 1), QTime(0, 0));
const QDateTime kAllEnd(QDate(2030, 12, 31), QTime(23, 59));
const QDateTime kMonthStart(QDate(2023, 6, 1), QTime(0, 0));
const QDateTime kMonthEnd(QDate(2023, 6, 30), QTime(23, 59));

void runQuery(benchmark::State &state, const QDateTime &start, const QDateTime &end)
{
    station();
    StatisticsFilter filter;
    filter.start = start;
    filter.end = end;
    StatisticsRows rows;
    for (auto _ : state) {
        readStatisticsRows(filter, true, rows);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows.size();
}

void BM_QueryOneMonth(benchmark::State &state)
{
    runQuery(state, kMonthStart, kMonthEnd);
}

void BM_QueryAllTime(benchmark::State &state)
{
    runQuery(state, kAllStart, kAllEnd);
}

// The operator's click on "统计" and the table it fills, with every column
// shown, in a page as the framed dialog shows it; the events that follow the
// click (layout, painting) are part of it.
class ClickedPage {
public:
    ClickedPage(const QDateTime &start, const QDateTime &end)
    {
        page.resize(1286, 640);
        page.show();
        page.findChild<QComboBox *>(QStringLiteral("comboPeriod"))->setCurrentIndex(PeriodCustom);
        button = page.findChild<QPushButton *>(QStringLiteral("btnStatistic"));
        table = page.findChild<QTableView *>(QStringLiteral("tableData"));
        setPeriod(start, end);
        QCoreApplication::processEvents();
    }
    void setPeriod(const QDateTime &start, const QDateTime &end)
    {
        page.findChild<QDateTimeEdit *>(QStringLiteral("dateTimeStart"))->setDateTime(start);
        page.findChild<QDateTimeEdit *>(QStringLiteral("dateTimeEnd"))->setDateTime(end);
    }
    void click()
    {
        button->click();
        QCoreApplication::processEvents();
    }

    // The station first: a page made before it would read the settings of
    // no station and write its empty column choice into the station's.
    StatisticsStation *const fixture = station();
    NReportStatisticsPage page;
    QPushButton *button = nullptr;
    QTableView *table = nullptr;
};

// The added memory is the peak resident size while the clicks run over the
// size before the first one: the query's texts and whatever the table keeps
// of them.
class AddedMemory {
public:
    AddedMemory()
    {
        // Memory freed by earlier cases goes back first, so the size before
        // is what the station holds.
        malloc_trim(0);
        before = statusBytes("VmRSS:");
        peakFromHere = resetPeak();
    }
    void count(benchmark::State &state) const
    {
        if (peakFromHere)
            state.counters["added_MB"] = double(statusBytes("VmHWM:") - before) / (1024 * 1024);
    }

private:
    qint64 before = 0;
    bool peakFromHere = false;
};

// Clicks over all time, with the memory they add.
void clickAllTime(benchmark::State &state)
{
    ClickedPage clicked(kAllStart, kAllEnd);
    const AddedMemory memory;
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
    memory.count(state);
}

// The first click over all time after a start: the file has just been
// opened, so every page the query needs is read and deciphered.
void BM_FirstAllTimeAfterOpening(benchmark::State &state)
{
    station();
    reopenDatabase();
    clickAllTime(state);
}

// Later clicks over all time, the page cache as the earlier ones left it.
void BM_QueryAndTableAllTime(benchmark::State &state)
{
    clickAllTime(state);
}

// Clicks over all time with the table sorted by test time (every text
// different): each new result is sorted as the operator left the table.
void BM_AllTimeSortedByTestTime(benchmark::State &state)
{
    ClickedPage clicked(kAllStart, kAllEnd);
    clicked.click();
    clicked.table->sortByColumn(1, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
}

void BM_QueryAndTableOneMonth(benchmark::State &state)
{
    ClickedPage clicked(kMonthStart, kMonthEnd);
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
}

const QDateTime kTenThousandStart(kFirstTest.date().addDays(400), kFirstTest.time());
const QDateTime kTenThousandEnd = kTenThousandStart.addSecs(qint64(10000) * kSecondsApart - 60);

void BM_QueryAndTableOf10000Rows(benchmark::State &state)
{
    ClickedPage clicked(kTenThousandStart, kTenThousandEnd);
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
}

// 10,000 rows when the table still shows the 300,000 of an all-time
// statistic: the earlier rows are let go within the timed click.
void BM_10000RowsAfterAllTime(benchmark::State &state)
{
    ClickedPage clicked(kAllStart, kAllEnd);
    for (auto _ : state) {
        state.PauseTiming();
        clicked.setPeriod(kAllStart, kAllEnd);
        clicked.click();
        clicked.setPeriod(kTenThousandStart, kTenThousandEnd);
        state.ResumeTiming();
        clicked.click();
    }
    state.counters["rows"] = clicked.table->model()->rowCount();
}

// A click on a head of the 300,000 rows: sorted by name, then by test time.
void BM_SortAllTimeByColumn(benchmark::State &state)
{
    ClickedPage clicked(kAllStart, kAllEnd);
    clicked.click();
    const int column = int(state.range(0));
    for (auto _ : state) {
        clicked.table->sortByColumn(column, Qt::AscendingOrder);
        clicked.table->sortByColumn(column, Qt::DescendingOrder);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = clicked.table->model()->rowCount();
}

// Clicks over all time with the table left sorted by one column (every
// column in turn, 1 the test time to 10 the diagnosis): each new statistic
// is sorted as the operator left the table, with the memory that adds.
void BM_AllTimeKeptSort(benchmark::State &state)
{
    ClickedPage clicked(kAllStart, kAllEnd);
    clicked.click();
    clicked.table->sortByColumn(int(state.range(0)), Qt::AscendingOrder);
    QCoreApplication::processEvents();
    const AddedMemory memory;
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
    memory.count(state);
}

// 10,000 rows right after an all-time statistic, the table left sorted by
// one column: both are sorted again, and only the 10,000 rows are timed.
void BM_10000RowsAfterAllTimeKeptSort(benchmark::State &state)
{
    ClickedPage clicked(kAllStart, kAllEnd);
    clicked.click();
    clicked.table->sortByColumn(int(state.range(0)), Qt::AscendingOrder);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        clicked.setPeriod(kAllStart, kAllEnd);
        clicked.click();
        clicked.setPeriod(kTenThousandStart, kTenThousandEnd);
        state.ResumeTiming();
        clicked.click();
    }
    state.counters["rows"] = clicked.table->model()->rowCount();
}

void BM_SpreadsheetOf10000Rows(benchmark::State &state)
{
    const QStringList names = statisticsColumnNames();
    QList<QStringList> rows;
    for (int i = 0; i < 10000; ++i)
        rows << QStringList{kFirstTest.addSecs(qint64(i) * kSecondsApart).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            QStringLiteral("A1Q%1").arg(i, 18, 10, QLatin1Char('0')),
                            QStringLiteral("S%1").arg(i % kSubjects, 8, 10, QLatin1Char('0')),
                            QStringLiteral("王受试者%1").arg(i), i % 2 ? "男" : "女",
                            QStringLiteral("%1岁").arg(20 + i % 60), QStringLiteral("听力计%1").arg(i % 4),
                            QStringLiteral("医生%1").arg(i % 10), QStringLiteral("纯音测试"),
                            QStringLiteral("双耳高频听力下降，建议半年后复查。")};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statistics.xls"));
    for (auto _ : state)
        benchmark::DoNotOptimize(saveStatisticsSheet(file, names, rows));
    state.counters["bytes"] = QFileInfo(file).size();
}

} // namespace

// First of all, on the file as it was just opened; also the case whose
// added memory counts, so no earlier one's freed memory hides it.
BENCHMARK(BM_FirstAllTimeAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QueryAndTableAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllTimeSortedByTestTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryAndTableOneMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QueryAndTableOf10000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_10000RowsAfterAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
// Columns: 4 the name, 1 the test time (every text different), 10 the
// diagnosis (the first sort reads every test's diagnosis).
BENCHMARK(BM_SortAllTimeByColumn)->Arg(4)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SpreadsheetOf10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeKeptSort)->DenseRange(1, 10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_10000RowsAfterAllTimeKeptSort)->DenseRange(1, 10)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedStation.reset();
    return 0;
}
