// The record page opened for subjects whose texts are short or 1 MB long.
// See README.md.
#include "subjects/NSubjectRecord.h"
#include "users/TestStation.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// The values are passed as benchmark arguments and spelled out in the ArgName label, so a change
// of order must be made there too.
enum Long { None, Remark, Name, EveryField };

QString words(int size)
{
    // One repeat more than the division gives covers the remainder: for 1,048,576 characters,
    // 131,073 repeats make 1,048,584, and left() cuts the last 8.
    const QString word = QStringLiteral("hearing ");
    return word.repeated(size / word.size() + 1).left(size);
}

SubjectInfo subject(Long which)
{
    SubjectInfo s;
    s.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    s.subjectNum = QStringLiteral("S-1");
    s.lastName = QStringLiteral("王");
    s.name = QStringLiteral("小明");
    s.birthday = QStringLiteral("19800315");
    s.remark = QStringLiteral("复查");
    const QString megabyte = words(1 << 20);
    if (which == Remark || which == EveryField)
        s.remark = megabyte;
    if (which == Name || which == EveryField)
        s.name = megabyte;
    // Name and remark were already replaced above; birthday and id stay short even here.
    if (which == EveryField)
        s.subjectNum = s.lastName = s.phone = s.addr = s.identity = s.allergy = megabyte;
    return s;
}

// The page is built and shown once, outside the timing, so the figure covers filling and painting
// it.
void BM_RecordPageOpens(benchmark::State &state)
{
    const SubjectInfo s = subject(Long(state.range(0)));
    NSubjectRecord page;
    page.resize(1366, 648);
    page.show();
    for (auto _ : state) {
        page.setSubjectInfo(s);
        // repaint() paints at once, whereas update() would leave the work to an event loop that
        // doesn't run here.
        page.repaint();
    }
}

} // namespace

BENCHMARK(BM_RecordPageOpens)
    ->Arg(None)
    ->Arg(Remark)
    ->Arg(Name)
    ->Arg(EveryField)
    ->ArgName("none0_remark1_name2_everyfield3")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestStation station;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
