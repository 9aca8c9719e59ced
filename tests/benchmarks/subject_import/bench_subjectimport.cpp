// Batch import of 10,000 subjects, as the remote database delivers them,
// into a fresh enciphered database file, on the station's road: the remote
// database worker's import in its own thread, which checks every row and
// stores them in transactions of NDBCommunicate::kImportChunkRows.
// Aim: the whole import under 5 s.
//
//   cmake --build build --target bench_subjectimport
//   build/tests/benchmarks/subject_import/bench_subjectimport
#include "common/AppGlobals.h"
#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "nControls/threads/NDBCommunicate.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <thread>

namespace {

// The benchmark fails unless exactly this many rows are stored. Up to 100,000,000 rows, the
// eight-digit padding in remoteRows() keeps the subject numbers equally long.
constexpr int kRows = 10000;
const char kConnection[] = "sqlite3";

// Each row has eleven texts whose order is the column order the import receives. The values follow
// from the index alone, so each run imports the same data, and the first column differs in every
// row.
QList<QStringList> remoteRows()
{
    QList<QStringList> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Row 9999 becomes H00009999, born 1999-04-04: 50 + 9999 % 50 = 99, 1 + 9999 % 12 = 4 and
        // 1 + 9999 % 28 = 4. Days stop at 28, so the date exists in every month.
        rows << QStringList{QStringLiteral("H%1").arg(i, 8, 10, QLatin1Char('0')),
                            QStringLiteral("张"),
                            QStringLiteral("三%1").arg(i % 977),
                            i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                            QStringLiteral("19%1-%2-%3")
                                .arg(50 + i % 50)
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                            QStringLiteral("北京市海淀区某某路%1号院").arg(i % 300),
                            QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0')),
                            QString(),
                            QStringLiteral("备注 %1").arg(i),
                            QStringLiteral("2021-08-01 10:00:00")};
    }
    return rows;
}

// A new station folder with an empty, fully created enciphered database.
std::unique_ptr<QTemporaryDir> freshDatabase()
{
    // The connection is closed through a temporary handle, which is gone before removeDatabase()
    // runs; Qt warns when a handle is still alive then. With false as second argument the lookup
    // doesn't open the database.
    QSqlDatabase::database(QLatin1String(kConnection), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    // The caller owns the folder, and destroying the pointer deletes it with its contents. It must
    // therefore outlive the import.
    auto dir = std::make_unique<QTemporaryDir>();
    AppGlobals::appDir = dir->path() + QLatin1Char('/');
    AppGlobals::configDir = dir->filePath(QStringLiteral("config")) + QLatin1Char('/');
    addCipherDatabase(QLatin1String(kConnection), localDatabasePath(), databasePassword());
    checkDbVersion();
    createTables();
    return dir;
}

// The worker's import of the rows; the number stored, -1 on an error.
int importOnTheWorker(const QList<QStringList> &rows)
{
    // The worker has no parent, because Qt refuses to move an object with a parent to another
    // thread.
    auto *worker = new NDBCommunicate(QStringLiteral("localhost"), QString(), QString(), QString());
    QThread thread;
    worker->moveToThread(&thread);
    // Deletion is tied to the end of the thread, so the worker is destroyed in the thread it lives
    // in and needs no delete here.
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QEventLoop loop;
    int stored = -1;
    // The loop is the context object, so the lambda runs in the calling thread and can write the
    // local variable without a lock. Both connections are made before the thread starts, so no
    // answer can be missed.
    QObject::connect(worker, &NDBCommunicate::signal_updateSubjectErrList, &loop,
                     [&](int inserted, int, const QStringList &) {
                         stored = inserted;
                         loop.quit();
                     });
    // An error ends the wait without touching the count, which stays at -1.
    QObject::connect(worker, &NDBCommunicate::signal_getClientSubjectErr, &loop,
                     [&](const QString &) { loop.quit(); });
    thread.start();
    // The queued call runs onBatchAddToDB in the worker's thread. It is found by name at run time,
    // so renaming the slot would still compile but fail here.
    QMetaObject::invokeMethod(worker, "onBatchAddToDB", Qt::QueuedConnection,
                              Q_ARG(QList<QStringList>, rows));
    loop.exec();
    // The thread object is on the stack and must have finished before it goes out of scope, as Qt
    // aborts when a running QThread is destroyed.
    thread.quit();
    thread.wait();
    return stored;
}

void BM_ImportSubjects(benchmark::State &state)
{
    const QList<QStringList> rows = remoteRows();
    // A fixed clock, one day after the date in the rows' last column, keeps the result independent
    // of the day of the run.
    AppGlobals::currentDate = QDate(2021, 8, 2);
    AppGlobals::currentTime = QTime(9, 0);
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = freshDatabase();
        state.ResumeTiming();
        stored = importOnTheWorker(rows);
        state.PauseTiming();
        // The database is closed before its folder is deleted, since some platforms can't remove
        // an open file.
        QSqlDatabase::database(QLatin1String(kConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(kConnection));
        dir.reset();
        state.ResumeTiming();
    }
    if (stored != kRows)
        state.SkipWithError("not every row was stored");
    // Three iterations of 10,000 rows give 30,000 items.
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// The work happens in another thread while this one waits, so only wall-clock time shows its cost.
// The count is fixed because every pass needs a new database.
BENCHMARK(BM_ImportSubjects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    // The event loop and the queued calls need an application object.
    QCoreApplication app(argc, argv);
    AppGlobals::mainThreadId = std::this_thread::get_id();
    // A queued call copies its argument by type name, so the list type must be registered before
    // the first import.
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
