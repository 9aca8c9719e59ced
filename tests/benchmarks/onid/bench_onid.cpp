// The noise-deafness evaluation of a stored test, as the transfer workers
// run it for every upload (read the records, evaluate), and the report chart
// of the built-in sample, laid out and painted.

#include "audiometry/NONIDCalculation.h"
#include "audiometry/NONIDReportChart.h"
#include "audiometry/ONIDRecordText.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

QString storedText(int records)
{
    QStringList texts;
    for (int i = 0; i < records; ++i)
        texts << NONIDReportChart::sampleRecord();
    return texts.join(QStringLiteral("}{"));
}

void evaluateStoredTest(benchmark::State &state)
{
    const QString text = storedText(int(state.range(0)));
    for (auto _ : state) {
        QList<ONIDTestRecord> records;
        const QStringList parts = splitOnidDataText(text, true);
        for (int i = 0; i < parts.size(); ++i)
            records << onidRecordFromText(i + 1, parts.at(i));
        NONIDCalculation calculation;
        calculation.setTests(records);
        calculation.calculate();
        benchmark::DoNotOptimize(calculation.bhftaText());
    }
}
BENCHMARK(evaluateStoredTest)->Arg(3)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void paintDemoChart(benchmark::State &state)
{
    for (auto _ : state) {
        NONIDReportChart chart;
        chart.resize(950, 700);
        chart.setDemoData();
        QPixmap picture(chart.size());
        chart.render(&picture);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(paintDemoChart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
