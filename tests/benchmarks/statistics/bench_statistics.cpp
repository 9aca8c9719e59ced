// The statistics page over a large practice: 300,000 stored tests of 20,000
// subjects over five years in the enciphered database file.
//   build/tests/benchmarks/statistics/bench_statistics
// Aims: one month's query under 50 ms; the click on "统计" over all time
// (300,000 rows) with its table filled under 2 s and under 300 MB added to
// the station's memory; the query and table of 10,000 rows under 200 ms; the
// .xls of 10,000 rows written under 1 s.

#include "statistics/StatisticsStation.h"

#include "reports/NReportStatisticsPage.h"
#include "reports/StatisticsBatch.h"
#include "reports/StatisticsQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kTests = 300000;
constexpr int kSubjects = 20000;
const QDateTime kFirstTest(QDate(2021, 1, 1), QTime(8, 0));
constexpr int kSecondsApart = 5 * 365 * 24 * 3600 / kTests; // about 525 s

// Made by the first case that needs it and ended in main while the
// application and Qt's register of database connections still exist; as a
// static it was ended after them and its database look-up crashed the exit.
std::unique_ptr<StatisticsStation> sharedStation;

StatisticsStation *station()
{
    if (sharedStation)
        return sharedStation.get();
    sharedStation = std::make_unique<StatisticsStation>();
    for (int d = 0; d < 10; ++d)
        StatisticsStation::addDoctor(QStringLiteral("doc%1").arg(d), QStringLiteral("医生%1").arg(d));
    for (int d = 0; d < 5; ++d)
        StatisticsStation::addDevice(QStringLiteral("ABQ1234%1").arg(d), QStringLiteral("听力计%1").arg(d),
                                     QStringLiteral("2025-12-31 08:00:00"));
    QSqlDatabase db = QSqlDatabase::database(mainConnectionName());
    db.transaction();
    QSqlQuery subjects(db);
    subjects.prepare(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,"
                                    "Sex,Birthday) values (?,?,?,?,?,?)"));
    for (int i = 0; i < kSubjects; ++i) {
        subjects.addBindValue(StatisticsStation::subjectId(i));
        subjects.addBindValue(QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')));
        subjects.addBindValue(QStringLiteral("王"));
        subjects.addBindValue(QStringLiteral("受试者%1").arg(i));
        subjects.addBindValue(i % 2);
        subjects.addBindValue(QStringLiteral("19%1%2%3").arg(50 + i % 50).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        subjects.exec();
    }
    QSqlQuery tests(db);
    tests.prepare(QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                                 "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                                 "TestData,DataDesc,Diagnosis,Additional) values "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QString data = samplePureToneTest().testData;
    for (int i = 0; i < kTests; ++i) {
        const QDateTime at = kFirstTest.addSecs(qint64(i) * kSecondsApart);
        tests.addBindValue(StatisticsStation::subjectId(i % kSubjects));
        tests.addBindValue(QStringLiteral("A1Q%1").arg(i, 10, 10, QLatin1Char('0')));
        tests.addBindValue(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        tests.addBindValue(QStringLiteral("doc%1").arg(i % 10));
        tests.addBindValue(QStringLiteral("医生%1").arg(i % 10));
        tests.addBindValue(QStringLiteral("ABQ1234%1").arg(i % 5));
        tests.addBindValue(QStringLiteral("A"));
        tests.addBindValue(i % 7 == 0 ? 1 : 0);
        tests.addBindValue(data);
        tests.addBindValue(QStringLiteral("纯音测试"));
        tests.addBindValue(QStringLiteral("双耳高频听力下降。"));
        tests.addBindValue(QString());
        tests.exec();
    }
    db.commit();
    return sharedStation.get();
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

void runQuery(benchmark::State &state, const QDateTime &start, const QDateTime &end)
{
    station();
    StatisticsFilter filter;
    filter.start = start;
    filter.end = end;
    const SqlStatement s = statisticsQuery(filter);
    QList<QStringList> rows;
    for (auto _ : state) {
        selectRows(mainConnectionName(), s.text, s.values, StatisticsColumnCount, rows);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows.size();
}

void BM_QueryOneMonth(benchmark::State &state)
{
    runQuery(state, QDateTime(QDate(2023, 6, 1), QTime(0, 0)),
             QDateTime(QDate(2023, 6, 30), QTime(23, 59)));
}

void BM_QueryAllTime(benchmark::State &state)
{
    runQuery(state, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
             QDateTime(QDate(2030, 12, 31), QTime(23, 59)));
}

// The operator's click on "统计" and the table it fills, with every column
// shown, in a page as the framed dialog shows it; the events that follow the
// click (layout, painting) are part of it.
class ClickedPage {
public:
    ClickedPage(const QDateTime &start, const QDateTime &end)
    {
        station();
        page.resize(1286, 640);
        page.show();
        page.findChild<QComboBox *>(QStringLiteral("comboPeriod"))->setCurrentIndex(PeriodCustom);
        page.findChild<QDateTimeEdit *>(QStringLiteral("dateTimeStart"))->setDateTime(start);
        page.findChild<QDateTimeEdit *>(QStringLiteral("dateTimeEnd"))->setDateTime(end);
        button = page.findChild<QPushButton *>(QStringLiteral("btnStatistic"));
        table = page.findChild<QTableView *>(QStringLiteral("tableData"));
        QCoreApplication::processEvents();
    }
    void click()
    {
        button->click();
        QCoreApplication::processEvents();
    }

    NReportStatisticsPage page;
    QPushButton *button = nullptr;
    QTableView *table = nullptr;
};

void BM_QueryAndTableOf10000Rows(benchmark::State &state)
{
    const QDateTime start = kFirstTest.addDays(200);
    ClickedPage clicked(start, start.addSecs(qint64(10000) * kSecondsApart - 60));
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
}

// All 300,000 tests. The added memory is the peak resident size while the
// clicks run over the size before the first one: the query's texts and
// whatever the table keeps of them.
void BM_QueryAndTableAllTime(benchmark::State &state)
{
    ClickedPage clicked(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                        QDateTime(QDate(2030, 12, 31), QTime(23, 59)));
    // Memory freed by earlier cases goes back first, so the size before is
    // what the station holds.
    malloc_trim(0);
    const qint64 before = statusBytes("VmRSS:");
    const bool peakFromHere = resetPeak();
    for (auto _ : state)
        clicked.click();
    state.counters["rows"] = clicked.table->model()->rowCount();
    if (peakFromHere)
        state.counters["added_MB"] = double(statusBytes("VmHWM:") - before) / (1024 * 1024);
}

// A click on a head of the 300,000 rows: sorted by name, then by test time.
void BM_SortAllTimeByColumn(benchmark::State &state)
{
    ClickedPage clicked(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                        QDateTime(QDate(2030, 12, 31), QTime(23, 59)));
    clicked.click();
    const int column = int(state.range(0));
    for (auto _ : state) {
        clicked.table->sortByColumn(column, Qt::AscendingOrder);
        clicked.table->sortByColumn(column, Qt::DescendingOrder);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = clicked.table->model()->rowCount();
}

void BM_SpreadsheetOf10000Rows(benchmark::State &state)
{
    const QStringList names = statisticsColumnNames();
    QList<QStringList> rows;
    for (int i = 0; i < 10000; ++i)
        rows << QStringList{kFirstTest.addSecs(qint64(i) * kSecondsApart).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            QStringLiteral("A1Q%1").arg(i, 10, 10, QLatin1Char('0')),
                            QStringLiteral("S%1").arg(i % kSubjects, 6, 10, QLatin1Char('0')),
                            QStringLiteral("王受试者%1").arg(i), i % 2 ? "男" : "女",
                            QStringLiteral("%1岁").arg(20 + i % 60), QStringLiteral("听力计%1").arg(i % 5),
                            QStringLiteral("医生%1").arg(i % 10), QStringLiteral("纯音测试"),
                            QStringLiteral("双耳高频听力下降。")};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statistics.xls"));
    for (auto _ : state)
        benchmark::DoNotOptimize(saveStatisticsSheet(file, names, rows));
    state.counters["bytes"] = QFileInfo(file).size();
}

} // namespace

BENCHMARK(BM_QueryOneMonth)->Unit(benchmark::kMillisecond);
// First of the large cases, so that no earlier one's freed memory hides
// what it adds.
BENCHMARK(BM_QueryAndTableAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryAndTableOf10000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);
// Columns: 4 the name, 1 the test time (every text different).
BENCHMARK(BM_SortAllTimeByColumn)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SpreadsheetOf10000Rows)->Unit(benchmark::kMillisecond);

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
