// The pure-tone test page opened for a subject whose name or allergy is
// short or hundreds of thousands of characters long, the tool tip of such a
// field shown, the template list dropped down with a 1 MB title among
// ordinary ones, and a subject list of long names fitted to a new width.
// See README.md.
#include "audiometry/NAudiometerTest.h"
#include "common/AppGlobals.h"
#include "nControls/NItemSubjectInfo.h"
#include "users/TestStation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace {

enum Long { None, Name300k, Name1M, Allergy1M };

QString letters(int size)
{
    const QString word = QStringLiteral("Hearing王");
    return word.repeated(size / word.size() + 1).left(size);
}

SubjectInfo subject(Long which)
{
    SubjectInfo s;
    s.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    s.subjectNum = QStringLiteral("N1");
    s.lastName = QStringLiteral("张");
    s.name = QStringLiteral("三");
    s.birthday = QStringLiteral("19620615");
    s.allergy = QStringLiteral("无");
    s.setSex(true);
    if (which == Name300k)
        s.name = letters(300000);
    if (which == Name1M)
        s.name = letters(1000000);
    if (which == Allergy1M)
        s.allergy = letters(1000000);
    return s;
}

// The page as the main window leaves it on a 1366 x 768 screen.
std::unique_ptr<NAudiometerTest> shownPage()
{
    auto page = std::make_unique<NAudiometerTest>();
    page->resize(1346, 638);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

void BM_PureTonePageOpens(benchmark::State &state)
{
    const SubjectInfo s = subject(Long(state.range(0)));
    auto page = shownPage();
    for (auto _ : state) {
        page->startPureToneTest(s);
        QCoreApplication::sendPostedEvents();
        page->repaint();
    }
}

// The help event a resting mouse sends, until the tip is up.
void BM_FieldToolTipShows(benchmark::State &state)
{
    const Long which = Long(state.range(0));
    auto page = shownPage();
    page->startPureToneTest(subject(which));
    QCoreApplication::processEvents();
    auto *label = page->findChild<QLabel *>(
        QLatin1String(which == Allergy1M ? "labelAllergy" : "labelName"));
    for (auto _ : state) {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!QToolTip::isVisible())
            state.SkipWithError("no tool tip shown");
        // Gone, so the next one is built anew.
        QToolTip::hideText();
        QElapsedTimer hiding;
        hiding.start();
        while (QToolTip::isVisible() && hiding.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.ResumeTiming();
    }
}

void BM_TemplateListOpens(benchmark::State &state)
{
    AppGlobals::pureToneTmplTitles = QStringList{QStringLiteral("双耳轻度感音神经性听力损失建议复查"),
                                      QStringLiteral("Bilateral mild sensorineural hearing loss")};
    if (state.range(0))
        AppGlobals::pureToneTmplTitles << letters(1000000);
    auto page = shownPage();
    page->startPureToneTest(subject(None));
    auto *box = page->findChild<QComboBox *>(QStringLiteral("comboTmpl"));
    for (auto _ : state) {
        box->showPopup();
        QCoreApplication::processEvents();
        state.PauseTiming();
        box->hidePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    AppGlobals::pureToneTmplTitles.clear();
}

// A list page of 50 rows whose names are 300,000 characters, fitted to the
// width the list gets at every resize.
void BM_SubjectListFitsLongNames(benchmark::State &state)
{
    QWidget list;
    list.resize(1346, 638);
    QLabel numberHead(QStringLiteral("ID"), &list);
    QLabel nameHead(QStringLiteral("姓名"), &list);
    QWidget operationHead(&list);
    QList<NItemSubjectInfo *> rows;
    for (int i = 0; i < 50; ++i)
        rows << new NItemSubjectInfo(false, subject(state.range(0) ? Name300k : None), &list);
    list.show();
    QCoreApplication::processEvents();
    int number = 0;
    int name = 0;
    for (auto _ : state)
        NItemSubjectInfo::fitColumns(&numberHead, &nameHead, &operationHead, rows, 1300, number,
                                     name);
}

} // namespace

BENCHMARK(BM_PureTonePageOpens)
    ->Arg(None)
    ->Arg(Name300k)
    ->Arg(Name1M)
    ->Arg(Allergy1M)
    ->ArgName("none0_name300k1_name1M2_allergy1M3")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldToolTipShows)
    ->Arg(Name1M)
    ->Arg(Allergy1M)
    ->ArgName("name1M2_allergy1M3")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateListOpens)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("title1MB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubjectListFitsLongNames)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("name300k")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestStation station;
    AppGlobals::deviceCategory = 'A';
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
