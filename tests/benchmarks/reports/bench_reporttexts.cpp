// Reports of subjects and settings with texts of any length: a subject
// imported with 1,000,000-character fields, a 1,000,000-character diagnosis,
// free text, captions, doctor, test number and device of that length, and
// the same at the smallest and largest fonts and line spacings a hand-edited
// file can hold. Each case composes, grabs and writes one report as PDF;
// time per report and the peak resident size while the case runs.
//   build/tests/benchmarks/reports/bench_reporttexts
// Aim: under 0.5 s and 150 MB peak per report for every case; the ordinary
// reports as before (17-32 ms).

#include "reports/ReportStation.h"

#include "transfer/ReportFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int Long = 1000000;

// A long text that is not one repeated glyph: Chinese, digits and Latin.
QString longText(int length)
{
    const QString unit = QStringLiteral("长ID-0123456789-听力测试 report text ");
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

// The peak resident size is reset before each case (Linux 4.0 and later).
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Case {
    TestInfo test;
    SubjectInfo subject;
};

using Setup = std::function<void(Case &)>;

void longSubject(Case &c)
{
    c.subject.subjectNum = longText(Long);
    c.subject.lastName = longText(Long);
    c.subject.name = longText(Long);
    c.subject.remark = longText(Long);
    c.subject.sexText = longText(Long);
}

void longTest(Case &c)
{
    c.test.diagnosis = longText(Long);
    c.test.testNumber = longText(Long);
    c.test.testDevSN = longText(Long);
    c.test.testDoctorName = longText(Long);
}

void longSettings(char category, const QString &infoGroup)
{
    for (const char *key : {"TextContent_Text", "TestDoctor_Rename", "DoctorSign_Rename",
                            "TestResult_Rename"})
        ReportStation::setValue(category, infoGroup + QLatin1Char('/') + QLatin1String(key),
                                longText(Long));
    ReportStation::setValue(category, infoGroup + QStringLiteral("/TestDoctor_Mode"), 0);
}

void everythingLong(Case &c, const QString &fontSize, const QString &lineSpace)
{
    longSubject(c);
    longTest(c);
    const char category = c.test.testDevCategroy;
    const QString info = c.test.subType == 1 ? QStringLiteral("Report_Info_1")
                                             : QStringLiteral("Report_Info");
    const QString subject = c.test.subType == 1 ? QStringLiteral("Report_Subject_1")
                                                : QStringLiteral("Report_Subject");
    longSettings(category, info);
    for (const QString &group : {info, subject}) {
        ReportStation::setValue(category, group + QStringLiteral("/FontPointSize"), fontSize);
        ReportStation::setValue(category, group + QStringLiteral("/LineSpace"), lineSpace);
    }
}

void runCase(benchmark::State &state, const TestInfo &sample, const Setup &setup)
{
    ReportStation station;
    Case c{sample, sampleSubject()};
    if (setup)
        setup(c);
    // One report first, so fonts and caches are in place.
    delete reportBuffer(c.subject, c.test, ReportPdf);
    resetPeakResident();
    for (auto _ : state) {
        QBuffer *pdf = reportBuffer(c.subject, c.test, ReportPdf);
        benchmark::DoNotOptimize(pdf);
        delete pdf;
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

// BENCH_REPORT_ITERATIONS reports per case (3 when not set).
void registerCases()
{
    const int iterations = qEnvironmentVariableIntValue("BENCH_REPORT_ITERATIONS") > 0
                               ? qEnvironmentVariableIntValue("BENCH_REPORT_ITERATIONS")
                               : 3;
    const struct {
        const char *kind;
        TestInfo test;
    } kinds[] = {{"PureTone", samplePureToneTest()},
                 {"Onid", sampleOnidTest()},
                 {"Oae", sampleOaeTest()}};
    const struct {
        const char *name;
        Setup setup;
    } setups[] = {
        {"Ordinary", nullptr},
        {"LongSubject", longSubject},
        {"LongDiagnosis", [](Case &c) { c.test.diagnosis = longText(Long); }},
        {"LongTestAndDoctor", longTest},
        {"LongInfoSettings",
         [](Case &c) {
             longSettings(c.test.testDevCategroy, c.test.subType == 1
                                                      ? QStringLiteral("Report_Info_1")
                                                      : QStringLiteral("Report_Info"));
         }},
        {"LongHeadText",
         [](Case &c) {
             const QString head = c.test.subType == 1 ? QStringLiteral("Report_Head_1")
                                                      : QStringLiteral("Report_Head");
             ReportStation::setValue(c.test.testDevCategroy, head + QStringLiteral("/HeadMode"), 2);
             ReportStation::setValue(c.test.testDevCategroy, head + QStringLiteral("/Text"),
                                     longText(Long));
         }},
        {"AllLongTinyFont", [](Case &c) { everythingLong(c, QStringLiteral("0.01"), QStringLiteral("1")); }},
        {"AllLongTightLines", [](Case &c) { everythingLong(c, QStringLiteral("6"), QStringLiteral("0")); }},
        {"AllLongLargeFont", [](Case &c) { everythingLong(c, QStringLiteral("72"), QStringLiteral("5")); }},
    };
    for (const auto &kind : kinds) {
        for (const auto &setup : setups) {
            const std::string name = std::string("BM_Report/") + kind.kind + "/" + setup.name;
            const TestInfo test = kind.test;
            const Setup s = setup.setup;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [test, s](benchmark::State &state) {
                                             runCase(state, test, s);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
