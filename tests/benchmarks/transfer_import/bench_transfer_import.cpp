// Fetch and import of 10,000 remote subjects through the remote database
// channel. See README.md.
#include "OdbcTestPeer.h"

#include "common/AppGlobals.h"
#include "nControls/threads/NDBCommunicate.h"
#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

// Ties three places together: fillRemote() generates this many rows, a run that imports another
// count is skipped with an error, and the items per second are computed from it.
constexpr int kSubjects = 10000;

// Names columns of the table fillRemote() creates; Done is left out because it goes to
// setSubjectDBMap() as an argument of its own.
const QStringList kColumns = {"ID", "Xing", "Ming", "Sex", "BDate", "Tel", "Addr", "Card",
                              "Allergy", "Note", "Created"};

// Drops and refills the table, so each iteration starts with Done at 0 in every row, whatever the
// last import did. The recursion counts i from 1 to kSubjects: i = 1 gives ID P1, name 三1 and sex
// 女, since 1 % 2 is not 0.
bool fillRemote(OdbcTestPeer &peer)
{
    return peer.exec(QStringLiteral("drop table if exists Patients"))
           && peer.exec(QStringLiteral(
               "create table Patients (ID text, Xing text, Ming text, Sex text, BDate datetime, "
               "Tel text, Addr text, Card text, Allergy text, Note text, Created datetime, "
               "Done int default 0)"))
           && peer.exec(QStringLiteral(
               "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
               "insert into Patients (ID,Xing,Ming,Sex,BDate,Tel,Addr,Card,Allergy,Note,Created) "
               "select 'P' || i, '张', '三' || i, case i % 2 when 0 then '男' else '女' end, "
               "'1980-01-02', '1380000' || i, '北京市海淀区某某路' || (i % 300) || '号', "
               "'11010119800102' || i, '无', '备注 ' || i, '2024-01-01 08:00:00' from n")
                      .arg(kSubjects));
}

// A fresh enciphered database.db with the station's tables.
bool freshLocalDatabase(QTemporaryDir &dir)
{
    AppGlobals::mainThreadId = std::this_thread::get_id();
    AppGlobals::appDir = dir.path() + QLatin1Char('/');
    AppGlobals::configDir = dir.filePath(QStringLiteral("config")) + QLatin1Char('/');
    // Does nothing when no such connection is registered, as on the first iteration.
    QSqlDatabase::removeDatabase(mainConnectionName());
    if (!addCipherDatabase(mainConnectionName(), localDatabasePath(), databasePassword()))
        return false;
    return QSqlDatabase::database(mainConnectionName()).isOpen() && createTables();
}

} // namespace

// Rows make a round trip: the worker fetches them in its own thread, a signal brings them to this
// thread's loop, and a queued call sends them back for import. The import's result, or a fetch
// error, ends the loop.
static void BM_FetchAndImport(benchmark::State &state)
{
    OdbcTestPeer peer;
    if (!peer.problem().isEmpty()) {
        state.SkipWithError(qPrintable(peer.problem()));
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir local;
        if (!fillRemote(peer) || !freshLocalDatabase(local)) {
            state.SkipWithError("cannot prepare the databases");
            return;
        }
        // Has no parent, since moveToThread() refuses an object with one; the thread's finished
        // signal deletes it instead.
        auto *worker = new NDBCommunicate(QStringLiteral("localhost"), peer.databasePath(),
                                          QStringLiteral("sa"), QString(),
                                          QString::fromLatin1(OdbcTestPeer::kSqliteDriver));
        worker->setSubjectDBMap(QStringLiteral("Patients"), kColumns, QStringLiteral("Done"));
        QThread thread;
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QEventLoop loop;
        // Stays -1 when the fetch fails, so the count check below catches that too.
        int imported = -1;
        // With loop as context the lambda runs in this thread, so the import must be queued to
        // reach the worker's.
        QObject::connect(worker, &NDBCommunicate::signal_clientSubjectInfoReturn, &loop,
                         [worker](const QList<QStringList> &rows) {
                             QMetaObject::invokeMethod(worker, "onBatchAddToDB",
                                                       Qt::QueuedConnection,
                                                       Q_ARG(QList<QStringList>, rows));
                         });
        QObject::connect(worker, &NDBCommunicate::signal_updateSubjectErrList, &loop,
                         [&](int inserted, int, const QStringList &) {
                             imported = inserted;
                             loop.quit();
                         });
        QObject::connect(worker, &NDBCommunicate::signal_getClientSubjectErr, &loop,
                         [&](const QString &) { loop.quit(); });
        thread.start();
        // Posted ahead of the fetch, so it runs first; it is not waited for, and whatever remains
        // of it when timing resumes is measured.
        QMetaObject::invokeMethod(worker, "onThreadStart", Qt::QueuedConnection);
        state.ResumeTiming();
        QMetaObject::invokeMethod(worker, "onBatchGetClientSubject", Qt::QueuedConnection);
        loop.exec();
        state.PauseTiming();
        // The thread must have ended before its QThread is destroyed and the connection removed.
        thread.requestInterruption();
        thread.quit();
        thread.wait();
        QSqlDatabase::removeDatabase(mainConnectionName());
        if (imported != kSubjects) {
            state.SkipWithError("not every subject was imported");
            return;
        }
        state.ResumeTiming();
    }
    // items_per_second: subjects fetched and imported per second.
    state.SetItemsProcessed(state.iterations() * kSubjects);
}
// Real time, because the work happens in the worker's thread and this thread's CPU time would miss
// it.
BENCHMARK(BM_FetchAndImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setDbErrorPresenter([](const QString &, const QString &text) {
        fprintf(stderr, "database error: %s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
