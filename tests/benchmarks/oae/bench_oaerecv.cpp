// The OAE receive page with a large cache: a reply of 74 records from the
// moment it arrives until its rows are listed, and opening the page (after a
// restart) over 2,000 unassigned records until it is painted. Aim: under 1 s
// each, and a scroll step of the list well under a frame. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/tests/benchmarks/oae/bench_oaerecv

#include "oae/OAEPageSupport.h"
#include "oae/OAERecordStore.h"
#include "users/TestStation.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString Device = QStringLiteral("C11912001");
const QString Code = QStringLiteral("211912001");
constexpr int CachedRecords = 2000;
constexpr int ReplyRecords = 74;

QList<OAEDataInfo> records(int first, int count)
{
    const QStringList sections = {TEPass, TERefer, DPPass, DPRefer};
    QList<OAEDataInfo> list;
    for (int i = first; i < first + count; ++i)
        list << deliveredRecord(Code, QString::number(100 + i % 100),
                                QDateTime(QDate(2020, 1, 1), QTime(0, 0))
                                    .addSecs(60 * i)
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                sections);
    return list;
}

std::unique_ptr<TestStation> station;

void prepareStation()
{
    station = std::make_unique<TestStation>();
    AppGlobals::deviceCategory = 'C';
    AppGlobals::deviceSN = Device;
    OAERecordStore::storeRecords(records(0, CachedRecords), Device, 'C');
}

void BM_ReplyToListedRows(benchmark::State &state)
{
    ScriptedRecvPage page;
    page.resize(1225, 800);
    page.setConnected(true);
    page.show();
    QCoreApplication::processEvents();
    int next = CachedRecords;
    for (auto _ : state) {
        const QList<OAEDataInfo> reply = records(next, ReplyRecords);
        next += ReplyRecords;
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        page.onOAEReturnInfo(true, reply);
        QCoreApplication::processEvents();
        if (page.rows().size() != next)
            state.SkipWithError("the reply's rows are not all listed");
    }
}

void BM_OpenPageAfterRestart(benchmark::State &state)
{
    for (auto _ : state) {
        auto *page = new ScriptedRecvPage;
        page->resize(1225, 800);
        page->show();
        QCoreApplication::processEvents();
        if (page->rows().size() < CachedRecords)
            state.SkipWithError("the cache is not listed");
        state.PauseTiming();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// One scroll step of the list over the cache, painted: what the operator
// feels as smooth or not. Aim: well under a frame (16 ms).
void BM_ScrollStep(benchmark::State &state)
{
    ScriptedRecvPage page;
    page.resize(1225, 800);
    page.show();
    QCoreApplication::processEvents();
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QScrollBar *bar = scroll->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 120) % qMax(1, bar->maximum());
        bar->setValue(value);
        scroll->viewport()->repaint();
    }
}

} // namespace

BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_OpenPageAfterRestart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplyToListedRows)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    pinChartFonts();
    prepareStation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    station.reset();
    return 0;
}
