// Composes, grabs and writes as PDF one pure-tone report after another:
// the median time per report and whether peak memory grows with the count.
//   build/tests/benchmarks/reports/bench_reports
// Aim: under 150 ms per report including the PDF; the peak resident size
// after 1,000 reports about the same as after the first few.

#include "reports/ReportStation.h"

#include "transfer/ReportFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void BM_PureToneReportAsPdf(benchmark::State &state)
{
    ReportStation station;
    const SubjectInfo subject = sampleSubject();
    const TestInfo test = samplePureToneTest();
    // A few reports first, so fonts and caches are in place before the
    // memory baseline is taken.
    for (int i = 0; i < 5; ++i)
        delete reportBuffer(subject, test, ReportPdf);
    const double baseline = peakResidentMegabytes();

    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        QBuffer *pdf = reportBuffer(subject, test, ReportPdf);
        benchmark::DoNotOptimize(pdf);
        delete pdf;
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["peak_MB_after_5"] = baseline;
    state.counters["peak_MB_after_all"] = peakResidentMegabytes();
}
BENCHMARK(BM_PureToneReportAsPdf)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_PureToneReportImage(benchmark::State &state)
{
    ReportStation station;
    const SubjectInfo subject = sampleSubject();
    const TestInfo test = samplePureToneTest();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderReport(subject, test, false));
}
BENCHMARK(BM_PureToneReportImage)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
