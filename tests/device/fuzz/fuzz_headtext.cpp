// libFuzzer target: the report head check over texts as they come (the
// input read as UTF-8) and as the head text generator makes them from the
// input (spans, sizes, margins, tables with spans, lists, pictures, style
// sheets with sibling and descendant rules, many siblings with long
// attributes, references, long words, every line-break character). Whatever
// the text, the station waits no longer than its wall-clock limit, the
// checking program takes no more than its CPU time and leaves no process
// behind; a text it passes as rich is laid out and painted here, as a
// report does, in at most LayoutCpuSeconds of CPU time (and within the
// run's -timeout: the long run's -timeout=5, see CMakeLists.txt).

#include "common/AppGlobals.h"
#include "reports/HeadCheck.h"
#include "reports/headcheck/HeadCheckLimits.h"
#include "reports/headcheck/HeadLayoutWork.h"
#include "tests/reportcfg/HeadTextGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QVector<int> Widths{1010, 980, 860, 780, 220};

// The station's wait, by its own timer: the kernel counts the time-out only
// while the station runs, so on a machine five times slower the wait lasts
// up to five times the limit; one that ignores the limit goes past six.
constexpr qint64 StationWaitMilliseconds = 6 * qint64(HeadCheckLimits::WallMilliseconds);
// The checking program's CPU time as the station's limits let it: its
// start-up with the reading of the text, and the work's second.
constexpr double CheckCpuSeconds = HeadCheckLimits::StartCpuSeconds + HeadCheckLimits::WorkCpuSeconds;
// A text the check passed (a second of work in the plain program) laid out
// here, with the address checker: at most 5 s of CPU time.
constexpr double LayoutCpuSeconds = 5.0;

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Checking programs this process started that are still there (a check
// not waited for). Other children are libFuzzer's own (the symbolizer that
// names a new function stays for the run).
int checksLeft()
{
    const QString program = QFileInfo(HeadCheck::program()).canonicalFilePath();
    int left = 0;
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1) != self.toLatin1())
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        left += exe == program
                || QFileInfo(exe).fileName() == QLatin1String(HeadCheckLimits::ProgramName);
    }
    return left;
}

} // namespace

// Fonts are found through fontconfig, whose caches and Qt's offscreen
// screen live until the process ends: not this target's leaks.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libqoffscreen.so\nleak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_headtext";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    // No verdict file: every text is checked.
    AppGlobals::configDir.clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString html = data[0] & 1
                             ? HeadTextGenerator(data + 1, size - 1).html()
                             : QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QFont font;
    QElapsedTimer clock;
    clock.start();
    const double checkCpu = childrenCpuSeconds();
    const HeadCheck::Verdict verdict = HeadCheck::verdictOf(html, font, Widths);
    if (clock.elapsed() > StationWaitMilliseconds || childrenCpuSeconds() - checkCpu > CheckCpuSeconds
        || checksLeft() > 0)
        std::abort();
    if (verdict == HeadCheck::Verdict::Rich) {
        const double layoutCpu = threadCpuSeconds();
        HeadLayoutWork::run(html, font, Widths);
        if (threadCpuSeconds() - layoutCpu > LayoutCpuSeconds)
            std::abort();
    }
    return 0;
}
