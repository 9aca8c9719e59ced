// The transfer page draining long batches: 500 reports queued for printing
// and 500 uploads to an FTP server (pyftpdlib) plus 500 into a local
// folder. Reports the time to drain, the growth of the peak resident size
// over a warmed-up baseline, and the longest the event loop went without
// serving a 10 ms timer (how long the window could not react).
//   build/tests/benchmarks/transfer_page/bench_transfer_page
// Aim: memory that does not grow with the batch beyond a few reports in
// flight, and no pause of the window much longer than one report takes.

#include "reports/ReportStation.h"
#include "transfer_workers/FtpTestServer.h"

#include "transfer/NTransmissionMsg.h"
#include "transfer/PrintQueue.h"
#include "transfer/UploadQueue.h"
#include "common/SettingsFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

namespace {

constexpr int batch = 500;

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The longest gap between two ticks of a 10 ms timer while it runs.
class LoopWatch {
public:
    LoopWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, clock.restart());
        });
        clock.start();
        timer.start(10);
    }
    qint64 longestGapMs() const { return longest; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

TestInfo numbered(TestInfo test, int n)
{
    test.testNumber += QStringLiteral("-%1").arg(n);
    return test;
}

void setIni(const QString &path, const QString &key, const QVariant &value)
{
    SettingsFile ini(path);
    ini.setValue(key, value);
}

// Pages go to a printer that takes each at once: what is measured is the
// queue and the rendering, not a spooler.
void BM_PrintBatch(benchmark::State &state)
{
    ReportStation station;
    for (auto _ : state) {
        NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
        QObject::connect(&page, &NTransmissionMsg::signal_printReport, &page,
                         [&page](QImage image) {
                             benchmark::DoNotOptimize(image);
                             QMetaObject::invokeMethod(&page, [&page] {
                                 page.onPrintReportFinish(true, QString());
                             }, Qt::QueuedConnection);
                         });
        for (int i = 0; i < 5; ++i)
            page.addPrintTask(sampleSubject(), numbered(samplePureToneTest(), -i));
        while (page.printQueue()->isPrinting())
            QCoreApplication::processEvents();
        const double baseline = peakResidentMegabytes();

        LoopWatch watch;
        QElapsedTimer drain;
        drain.start();
        for (int i = 0; i < batch; ++i)
            page.addPrintTask(sampleSubject(), numbered(samplePureToneTest(), i));
        const qint64 queued = drain.elapsed();
        while (page.printQueue()->isPrinting() || page.printQueue()->waitingCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["queue_ms"] = double(queued);
        state.counters["drain_s"] = drain.elapsed() / 1000.0;
        state.counters["longest_pause_ms"] = double(watch.longestGapMs());
        state.counters["peak_MB_growth"] = peakResidentMegabytes() - baseline;
    }
}
BENCHMARK(BM_PrintBatch)->Iterations(1)->Unit(benchmark::kSecond);

void BM_UploadBatchFtpAndLocal(benchmark::State &state)
{
    ReportStation station;
    QTemporaryDir ftpRoot, localFolder;
    FtpTestServer ftp;
    if (!ftp.start(ftpRoot.path(), QStringLiteral("tonvela"), QStringLiteral("pw"))) {
        state.SkipWithError("pyftpdlib did not start");
        return;
    }
    const QString system = AppGlobals::configDir + QStringLiteral("system.ini");
    setIni(system, QStringLiteral("Transfer/FTPIP"), QStringLiteral("127.0.0.1"));
    setIni(system, QStringLiteral("Transfer/FTPPort"), ftp.port());
    setIni(system, QStringLiteral("Transfer/FTPUserName"), QStringLiteral("tonvela"));
    setIni(system, QStringLiteral("Transfer/FTPPW"), QStringLiteral("pw"));
    const QString audiometer = categoryIniPath('A');
    setIni(audiometer, QStringLiteral("Report_Upload/FileUpload"), 1);
    setIni(audiometer, QStringLiteral("Report_Upload/FileName"), QStringLiteral("1"));
    const QString oae = categoryIniPath('C');
    setIni(oae, QStringLiteral("Report_Upload/FileUpload"), 1);
    setIni(oae, QStringLiteral("Report_Upload/FileUploadType"), 1);
    setIni(oae, QStringLiteral("Report_Upload/Path"), localFolder.path());
    setIni(oae, QStringLiteral("Report_Upload/FileName"), QStringLiteral("1"));

    for (auto _ : state) {
        NTransmissionMsg page;
        page.setNoticePresenter([](const QString &) {});
        UploadQueue *queue = page.uploadQueue();
        QElapsedTimer wait;
        wait.start();
        while (!queue->isConnected(UploadQueue::FTPChannel) && wait.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (int i = 0; i < 5; ++i) {
            page.addUploadTask(sampleSubject(), numbered(samplePureToneTest(), -i));
            page.addUploadTask(sampleSubject(), numbered(sampleOaeTest(), -i));
        }
        while (!queue->processingTasks().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double baseline = peakResidentMegabytes();

        LoopWatch watch;
        QElapsedTimer drain;
        drain.start();
        int heldMax = 0;
        for (int i = 0; i < batch; ++i) {
            page.addUploadTask(sampleSubject(), numbered(samplePureToneTest(), i));
            page.addUploadTask(sampleSubject(), numbered(sampleOaeTest(), i));
        }
        const qint64 queued = drain.elapsed();
        while (!queue->processingTasks().isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            heldMax = std::max(heldMax, queue->heldFileBytes());
        }
        state.counters["queue_ms"] = double(queued);
        state.counters["drain_s"] = drain.elapsed() / 1000.0;
        state.counters["longest_pause_ms"] = double(watch.longestGapMs());
        state.counters["peak_MB_growth"] = peakResidentMegabytes() - baseline;
        state.counters["held_file_KB_max"] = heldMax / 1024.0;
        state.counters["failed_lines"] = 0;
        for (int id : queue->finishedTasks())
            if (queue->lineState(id, UploadQueue::MainFileLine) != UploadQueue::Done)
                state.counters["failed_lines"] += 1;
    }
}
BENCHMARK(BM_UploadBatchFtpAndLocal)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
