// A report head judged by measuring what Qt does with it, in a process of
// its own: ordinary letterheads stay rich at login, in a report, in the head
// editor and on paste; costly heads are kept as words within the check's
// limit on every road, and no checking process is left behind; each
// verdict is remembered by the text, for the run and in a file beside the
// settings that, damaged or missing, costs nothing but a new check; and the
// editor saved untouched keeps the stored head byte for byte.

#include "HeadTextGenerator.h"
#include "HeadTextSamples.h"
#include "PasteRoads.h"
#include "PreviewWait.h"
#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadCheck.h"
#include "reports/HeadVerdicts.h"
#include "reports/HeadWords.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/headcheck/HeadCheckLimits.h"
#include "reports/headcheck/HeadLayoutWork.h"
#include "TestPaths.h"
#include "settings/CfgSummaries.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using HeadTextSamples::Sample;

const QString CutNotice = QStringLiteral("表头文字过长，只保留了前2000个字");
const QString FormattingCutNotice = QStringLiteral("表头文字过长，只保留了前2000个字，其格式和图片已去掉");

// Closes every timed notice the moment it shows, keeping its text.
void closeNoticesAsTheyShow(QTimer *closer, QStringList *notices)
{
    QObject::connect(closer, &QTimer::timeout, [notices] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                for (QLabel *label : notice->findChildren<QLabel *>())
                    *notices << label->text();
                notice->reject();
            }
    });
    closer->start(20);
}

// Processes whose parent is this test: a check not ended and waited for.
int childProcesses()
{
    int children = 0;
    const QByteArray self = QByteArray::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        children += fields.size() > 1 && fields.at(1) == self;
    }
    return children;
}

// What Qt builds of a text, to compare a head with.
struct Built {
    QString plain;
    int frames = 0;
};

// CPU time of the ended children of this test, in seconds.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of this thread, in seconds: the station's own work here.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What the station's limits let a check cost the checking program in CPU
// time: its start-up with the reading of the text (4 s) and the work's
// second, 5 s in all.
constexpr double CheckCpuCeiling = HeadCheckLimits::StartCpuSeconds + HeadCheckLimits::WorkCpuSeconds;

// The station's own work in this test's process is bounded in CPU time in
// the plain build. Under the sanitizers a thread's CPU time is not that
// work alone: the instrumented allocator's page faults and the kernel's
// locks cost more with every instrumented program beside it, and no fixed
// factor follows them. There the row checks its result and reports the
// cost.
#ifdef __SANITIZE_ADDRESS__
constexpr bool StationCostIsBounded = false;
#else
constexpr bool StationCostIsBounded = true;
#endif

bool stationCostWithin(const char *what, double cpuSeconds, double bound)
{
    if (!StationCostIsBounded) {
        qInfo("%s took %.2f s of CPU time: reported, not bounded, under the sanitizers "
              "(bounded at %.1f s in the plain build)", what, cpuSeconds, bound);
        return true;
    }
    qInfo("%s took %.2f s of CPU time (bound %.1f s)", what, cpuSeconds, bound);
    return cpuSeconds < bound;
}

// The station's waits for its checks while this lives, told through the
// station's test seam.
class WaitsSeen {
public:
    WaitsSeen()
    {
        HeadCheck::watchWaits([this](const HeadCheck::Wait &wait) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waits << wait;
        });
    }
    ~WaitsSeen() { HeadCheck::watchWaits({}); }
    WaitsSeen(const WaitsSeen &) = delete;
    WaitsSeen &operator=(const WaitsSeen &) = delete;
    QVector<HeadCheck::Wait> waits() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waits;
    }

private:
    mutable std::mutex m_mutex;
    QVector<HeadCheck::Wait> m_waits;
};

const char *endName(HeadCheck::Wait::End end)
{
    switch (end) {
    case HeadCheck::Wait::End::NotStarted:
        return "not started";
    case HeadCheck::Wait::End::ProgramEnded:
        return "the program ended";
    case HeadCheck::Wait::End::WindowRanOut:
        return "the window ran out";
    }
    return "?";
}

using OnProgram = HeadCheck::Wait::OnProgram;

const char *waitName(OnProgram::For what)
{
    switch (what) {
    case OnProgram::For::Start:
        return "its start";
    case OnProgram::For::Answer:
        return "its answer";
    case OnProgram::For::Gone:
        return "its end once killed";
    }
    return "?";
}

// The waits on the program as they happened, for the log and a failure.
QString waitsText(const QVector<OnProgram> &waits)
{
    QStringList lines;
    for (const OnProgram &wait : waits)
        lines << (wait.timeoutMs < 0
                      ? QStringLiteral("%1: %2 to %3 ms, no time-out")
                            .arg(QLatin1String(waitName(wait.what)))
                            .arg(wait.startedMs)
                            .arg(wait.endedMs)
                      : QStringLiteral("%1: %2 to %3 ms, given %4 ms (to end by %5)")
                            .arg(QLatin1String(waitName(wait.what)))
                            .arg(wait.startedMs)
                            .arg(wait.endedMs)
                            .arg(wait.timeoutMs)
                            .arg(wait.endBy()));
    return lines.join(QStringLiteral("; "));
}

// How long after its time-out the latest of the waits given one ended (0
// when each ended by it): a wait on a program that does not answer lasts
// its time-out, and the waiting thread then goes on when the machine runs
// it again.
qint64 latestPastTimeOut(const QVector<OnProgram> &waits)
{
    qint64 late = 0;
    for (const OnProgram &wait : waits)
        if (wait.timeoutMs >= 0)
            late = qMax(late, wait.endedMs - wait.endBy());
    return late;
}

// Room for a stall of the machine beside a measured time: a tenth of the
// station's window.
constexpr qint64 StallMs = HeadCheckLimits::WallMilliseconds / 10;

// A call that asks the station for checks (a verdict, a paste, opening the
// editor, Save, a head loaded) as this test's clock sees it: from the
// moment it asks until the station's answer is back, whatever the station
// does before, during or after its checks; with the checks it started and
// the station's waits in them.
struct AskedCall {
    qint64 tookMs = 0;
    int checks = 0;
    QVector<HeadCheck::Wait> waits;
};

template <typename Ask>
AskedCall asked(Ask ask)
{
    WaitsSeen seen;
    const int before = HeadCheck::checksStarted();
    QElapsedTimer clock;
    clock.start();
    ask();
    AskedCall call;
    call.tookMs = clock.elapsed();
    call.checks = HeadCheck::checksStarted() - before;
    call.waits = seen.waits();
    return call;
}

// A reference is played when it made checks and each was answered by the
// program: a call without one measures no check.
bool referencePlayed(const char *what, const AskedCall &reference)
{
    bool answered = reference.checks > 0 && reference.waits.size() == reference.checks;
    for (const HeadCheck::Wait &wait : reference.waits)
        answered = answered && wait.end == HeadCheck::Wait::End::ProgramEnded;
    if (!answered)
        qWarning("the reference (%s) was not played: %d checks, %d waits told", what, reference.checks,
                 int(reference.waits.size()));
    return answered;
}

// A call that waits on nothing it reads takes about as long as the same
// call on the same text without its pictures, made just before in the same
// run: a machine five times slower (or a busy one) stretches both alike.
// Three times that, and a stall, is room enough; a station that sits on a
// picture for seconds, before, in or after its check, is past it.
qint64 callTimeBound(const AskedCall &reference)
{
    return 3 * reference.tookMs + StallMs;
}

// The call judged its texts at once: the reference's checks, each ended by
// the program's answer with every wait within its time-out, and the whole
// call within the reference's bound.
bool answeredAtOnce(const char *what, const AskedCall &call, const AskedCall &reference)
{
    qInfo("%s: %lld ms on the test's clock, checks: %d (bound %lld ms: without its pictures %lld ms, "
          "checks: %d)",
          what, call.tookMs, call.checks, callTimeBound(reference), reference.tookMs, reference.checks);
    bool answered = call.checks == reference.checks && call.waits.size() == call.checks;
    for (const HeadCheck::Wait &wait : call.waits) {
        qInfo("  a check: %s; the waits on the program: %s", endName(wait.end),
              qPrintable(waitsText(wait.waits)));
        answered = answered && wait.end == HeadCheck::Wait::End::ProgramEnded
                   && latestPastTimeOut(wait.waits) <= StallMs;
    }
    return answered && call.tookMs <= callTimeBound(reference);
}

// A check as this test saw it: whether the station's wait for the answer
// ran out (its wall-clock limit: words for this run only, no verdict of the
// text), and the CPU time of the checking program.
struct WatchedCheck {
    bool cutShort = false;
    double cpuSeconds = 0;
};

// Runs what asks the station for checks. The run is forgotten first, so
// that the station tells again when its wait runs out.
template <typename Ask>
WatchedCheck watched(Ask ask)
{
    static bool cut = false;
    static QtMessageHandler previous = nullptr;
    cut = false;
    HeadCheck::forgetRun();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        cut = cut || message.contains(QLatin1String("no answer within"));
        if (previous)
            previous(type, context, message);
    });
    const double before = childrenCpuSeconds();
    ask();
    WatchedCheck check;
    check.cpuSeconds = childrenCpuSeconds() - before;
    qInstallMessageHandler(previous);
    check.cutShort = cut;
    if (cut)
        qInfo("the station's wait for the check ran out (%d ms): its words hold for this run only",
              HeadCheckLimits::WallMilliseconds);
    return check;
}

// The text's own verdict: the checking program run as the station runs it,
// waited for as long as it takes, as on a machine that is not busy. Only a
// program that began its work judges: rich when it was done, words when it
// ended by its own limit (its work's timer, the kernel's CPU limit, a crash
// on the text).
struct ProgramVerdict {
    bool judged = false;
    HeadCheck::Verdict verdict = HeadCheck::Verdict::Words;
    double cpuSeconds = 0;
};

ProgramVerdict programVerdict(const QString &html)
{
    QStringList widths;
    for (const int width : NReportHead::textWidths())
        widths << QString::number(width);
    QProcess checker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    checker.setProcessEnvironment(environment);
    checker.setStandardErrorFile(QProcess::nullDevice());
    checker.setProgram(HeadCheck::program());
    checker.setArguments({QStringLiteral("--font"), NReportHead::textFont().toString(),
                          QStringLiteral("--widths"), widths.join(QLatin1Char(',')),
                          QStringLiteral("--app-dir"),
                          AppGlobals::appDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : AppGlobals::appDir,
                          QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid())});
    ProgramVerdict verdict;
    const double before = childrenCpuSeconds();
    checker.start();
    if (!checker.waitForStarted(-1))
        return verdict;
    checker.write(html.toUtf8());
    checker.closeWriteChannel();
    checker.waitForFinished(-1);
    verdict.cpuSeconds = childrenCpuSeconds() - before;
    const QByteArray answer = checker.readAllStandardOutput();
    if (!answer.startsWith(HeadCheckLimits::BegunAnswer))
        return verdict;
    const bool crashed = checker.exitStatus() == QProcess::CrashExit;
    if (!crashed && checker.exitCode() == 0 && answer.endsWith(HeadCheckLimits::DoneAnswer)) {
        verdict.judged = true;
        verdict.verdict = HeadCheck::Verdict::Rich;
    } else if (crashed) {
        const QSet<int> ownEnds{SIGPROF, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};
        verdict.judged = ownEnds.contains(checker.exitCode());
    }
    return verdict;
}

// The text's verdict and what its check cost: the station's answer, or,
// where the station's wait ran out, the program's, waited for.
ProgramVerdict textVerdict(const WatchedCheck &check, HeadCheck::Verdict answer, const QString &html)
{
    return check.cutShort ? programVerdict(html) : ProgramVerdict{true, answer, check.cpuSeconds};
}

Built builtOf(const QTextDocument *document)
{
    Built built{document->toPlainText(), 0};
    QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        ++built.frames;
    }
    return built;
}

Built builtOf(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return builtOf(&document);
}

void addSamples(const QVector<Sample> &samples)
{
    QTest::addColumn<QString>("html");
    for (const Sample &sample : samples)
        QTest::newRow(sample.first) << sample.second;
}

// A stand-in for the checking program: a shell script of the given body.
QString checkingScript(const QString &name, const QByteArray &body)
{
    const QString path = QDir(AppGlobals::configDir).filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body + "\n") < 0)
        return QString();
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A text whose check ends at the work's CPU limit.
QString costlyTail()
{
    return QStringLiteral("<style>x~b{color:red}</style><p>") + QStringLiteral("<b></b>").repeated(6000);
}

// Whether the verdict file holds a lasting verdict of any text.
bool verdictFileHoldsAny()
{
    const QByteArray bytes = fileBytes(HeadVerdicts::filePath());
    return bytes.count('\n') > 1;
}

void pasteHtml(QTextEdit *box, const QString &html)
{
    auto *mime = new QMimeData;
    mime->setHtml(html);
    QApplication::clipboard()->setMimeData(mime);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestHeadText : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;

    static void storeHead(const QString &html)
    {
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), html);
    }
    static QString storedHead()
    {
        const SettingsFile ini(categoryIniPath('A'));
        return ini.value(QStringLiteral("Report_Head/Text")).toString();
    }
    // The text's line in the settings file, as written.
    static QByteArray storedLine()
    {
        for (const QByteArray &line : fileBytes(categoryIniPath('A')).split('\n'))
            if (line.startsWith("Text="))
                return line;
        return QByteArray();
    }

    // The editor in its dialog, shown, with notices closed and kept.
    struct OpenEditor : ShownHeadEditor {
        QTimer closer;
        QStringList notices;
        OpenEditor()
        {
            closeNoticesAsTheyShow(&closer, &notices);
            rebuildPreviewAfterNotices(editor);
        }
        bool noticesShown() const { return previewSettles(editor); }
    };

    // The verdict of the head's text as the station asks for it.
    static HeadCheck::Verdict verdictOf(const QString &html)
    {
        return HeadCheck::verdictOf(html, NReportHead::textFont(), NReportHead::textWidths());
    }

    // The head editor's road for a pasted head, each call on it as the
    // test's clock sees it: the editor opened on the stored head, the paste
    // (until the box shows it), Save, and the saved head loaded as a report
    // loads it, after what the caller does once the editor is closed.
    struct EditorRoad {
        AskedCall open;
        AskedCall paste;
        AskedCall save;
        AskedCall load;
        QStringList savedNotices;
        std::unique_ptr<NReportHead> head;
    };
    static void pasteThroughTheEditor(const QString &stored, const QString &paste, const QString &shown,
                                      const std::function<void()> &afterClose, EditorRoad *road)
    {
        storeHead(stored);
        {
            std::unique_ptr<OpenEditor> open;
            road->open = asked([&] { open = std::make_unique<OpenEditor>(); });
            open->box->clear();
            bool pasted = false;
            road->paste = asked([&] {
                pasteHtml(open->box, paste);
                pasted = QTest::qWaitFor([&] { return open->box->toPlainText().contains(shown); });
            });
            QVERIFY(pasted);
            QVERIFY(open->noticesShown());
            open->notices.clear();
            road->save = asked([&] { click(open->editor, "btnSave"); });
            QCOMPARE(open->dialog.result(), int(QDialog::Accepted));
            QTRY_VERIFY(!open->notices.isEmpty());
            road->savedNotices = open->notices;
        }
        afterClose();
        road->load = asked([&] { road->head = std::make_unique<NReportHead>('A', 0); });
    }

private slots:
    void init()
    {
        station = std::make_unique<ReportStation>();
        HeadCheck::setProgram(QString());
    }
    void cleanup()
    {
        station.reset();
        HeadCheck::setProgram(QString());
    }

    // The limits, as numbers: a second of CPU time for the work, 2 GiB of
    // address space, 20 s of wall-clock time, and the one size cap.
    void limitsAreWhatTheyAre()
    {
        QCOMPARE(HeadCheckLimits::WorkCpuSeconds, 1);
        QCOMPARE(HeadCheckLimits::AddressSpaceBytes, qint64(2) * 1024 * 1024 * 1024);
        QCOMPARE(HeadCheckLimits::WallMilliseconds, 20000);
        QCOMPARE(NReportHead::MaxTextHtmlSize, 2 * 1024 * 1024);
        QCOMPARE(NReportHead::KeptTextChars, 2000);
        QCOMPARE(NReportHead::textWidths(), (QVector<int>{1010, 980, 860, 780, 220}));
    }

    // A text at the size cap is handed to the check; a character more is
    // kept as words without one.
    void sizeCapIsTheOneBoundBeforeTheCheck_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("checks");
        QTest::newRow("at the cap") << NReportHead::MaxTextHtmlSize << 1;
        QTest::newRow("one over") << NReportHead::MaxTextHtmlSize + 1 << 0;
    }
    void sizeCapIsTheOneBoundBeforeTheCheck()
    {
        QFETCH(int, size);
        QFETCH(int, checks);
        const QString head = QStringLiteral("<p>听力中心</p><p>");
        const QString html = head + QStringLiteral("x ").repeated((size - head.size()) / 2)
                             + QString((size - head.size()) % 2, QLatin1Char('y'));
        QCOMPARE(html.size(), size);
        const int before = HeadCheck::checksStarted();
        bool asWords = false;
        const QString kept = NReportHead::checkedText(html, &asWords);
        QCOMPARE(HeadCheck::checksStarted() - before, checks);
        if (checks == 0) {
            QVERIFY(asWords);
            QVERIFY(QTextDocumentFragment::fromHtml(kept).toPlainText().startsWith(QStringLiteral("听力中心")));
        }
    }

    // Letterheads as a practice's office makes them stay rich at login (the
    // settings page's report preview), in a report, in the head editor and
    // on paste; an untouched Save keeps them byte for byte; only the first
    // road checks the text.
    void ordinaryHeadsStayRichOnEveryRoad_data() { addSamples(HeadTextSamples::ordinaryHeads()); }
    void ordinaryHeadsStayRichOnEveryRoad()
    {
        QFETCH(QString, html);
        const Built expected = builtOf(html);
        storeHead(html);
        const QByteArray lineBefore = storedLine();
        QVERIFY(!CfgSummaries::reportPreview('A', 0, QSize(105, 148)).isNull());
        const int checked = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
            const Built shown = builtOf(report.head()->textEdit()->document());
            QCOMPARE(shown.plain, expected.plain);
            QCOMPARE(shown.frames, expected.frames);
        }
        QCOMPARE(HeadCheck::checksStarted(), checked);
        {
            OpenEditor open;
            QCOMPARE(builtOf(open.box->document()).plain, expected.plain);
            QCOMPARE(HeadCheck::checksStarted(), checked);
            click(open.editor, "btnSave");
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
            QVERIFY2(!open.notices.contains(CutNotice) && !open.notices.contains(FormattingCutNotice),
                     qPrintable(open.notices.join('|')));
        }
        QCOMPARE(storedHead(), html);
        QCOMPARE(storedLine(), lineBefore);
        OpenEditor open;
        open.box->clear();
        pasteHtml(open.box, html);
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QVERIFY(open.noticesShown());
        QVERIFY2(!open.notices.contains(FormattingCutNotice), qPrintable(open.notices.join('|')));
        const Built pasted = builtOf(open.box->document());
        QCOMPARE(pasted.plain, QTextDocumentFragment::fromHtml(html).toPlainText());
        QCOMPARE(pasted.frames, expected.frames);
        QCOMPARE(builtOf(open.editor->headPart()->textEdit()->document()).plain, pasted.plain);
    }

    // The costly heads of earlier rounds are kept as words within the
    // check's limit at login, in a report, in the editor and on paste, with
    // no checking process left behind; an untouched Save keeps the stored
    // head as it was. The login's check and the station's own work there
    // are bounded in CPU time: the check's ceiling, and 5 s for the preview
    // (in the plain build; reported under the sanitizers).
    void costlyHeadsAreKeptAsWordsOnEveryRoad_data() { addSamples(HeadTextSamples::costlyHeads()); }
    void costlyHeadsAreKeptAsWordsOnEveryRoad()
    {
        QFETCH(QString, html);
        storeHead(html);
        const QByteArray lineBefore = storedLine();
        QImage preview;
        double stationCpu = threadCpuSeconds();
        const WatchedCheck check = watched([&] { preview = CfgSummaries::reportPreview('A', 0, QSize(105, 148)); });
        stationCpu = threadCpuSeconds() - stationCpu;
        QVERIFY(!preview.isNull());
        QVERIFY(stationCostWithin("the preview of a costly head", stationCpu, 5));
        QCOMPARE(childProcesses(), 0);
        // Kept as words: the station's answer is what the roads below show.
        const ProgramVerdict text = textVerdict(check, HeadCheck::Verdict::Words, html);
        QVERIFY(text.judged);
        QCOMPARE(text.verdict, HeadCheck::Verdict::Words);
        QVERIFY2(text.cpuSeconds <= CheckCpuCeiling, qPrintable(QString::number(text.cpuSeconds)));
        const QString words = HeadWords::ofRichText(html);
        const QString wordsPlain = QTextDocumentFragment::fromHtml(words).toPlainText();
        QVERIFY(wordsPlain.startsWith(QStringLiteral("听力中心")));
        QVERIFY(wordsPlain.size() <= 2000);
        const int checked = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), words);
            QVERIFY(report.head()->textEdit()->document()->rootFrame()->childFrames().isEmpty());
        }
        {
            OpenEditor open;
            QCOMPARE(open.box->toPlainText(), wordsPlain);
            click(open.editor, "btnSave");
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(storedHead(), html);
        QCOMPARE(storedLine(), lineBefore);
        QCOMPARE(HeadCheck::checksStarted(), checked);
        OpenEditor open;
        open.box->clear();
        pasteHtml(open.box, html);
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QCOMPARE(open.box->toPlainText(), wordsPlain);
        QVERIFY(open.box->document()->rootFrame()->childFrames().isEmpty());
        QVERIFY(open.noticesShown());
        QCOMPARE(open.notices.count(FormattingCutNotice), 1);
        QCOMPARE(childProcesses(), 0);
    }

    // A check ended at its CPU limit, a second of work after its start-up,
    // leaves no process behind, and its verdict is words, kept for later
    // runs. Should the station's wait run out first (a busy machine), its
    // words are for this run only, and the program, waited for, gives the
    // text's verdict. The start-up is the program's on a text that costs
    // nothing, in the same run: a busy machine's page faults and locks cost
    // it more CPU time, and the work's second counts them too.
    void checkEndedAtItsLimitLeavesNoProcess()
    {
        const ProgramVerdict startUp = programVerdict(QStringLiteral("<p>起步</p>"));
        QVERIFY(startUp.judged);
        QCOMPARE(startUp.verdict, HeadCheck::Verdict::Rich);
        const QString html = QStringLiteral("<style>x~b{color:red}</style><p>")
                             + QStringLiteral("<b></b>").repeated(6000);
        HeadCheck::Verdict verdict = HeadCheck::Verdict::Rich;
        const WatchedCheck check = watched([&] { verdict = verdictOf(html); });
        QCOMPARE(verdict, HeadCheck::Verdict::Words);
        QCOMPARE(childProcesses(), 0);
        QCOMPARE(verdictFileHoldsAny(), !check.cutShort);
        const ProgramVerdict text = textVerdict(check, verdict, html);
        QVERIFY(text.judged);
        QCOMPARE(text.verdict, HeadCheck::Verdict::Words);
        qInfo("the check took %.2f s of CPU time; a start-up %.2f s", text.cpuSeconds, startUp.cpuSeconds);
        QVERIFY2(text.cpuSeconds >= 0.9 * HeadCheckLimits::WorkCpuSeconds
                     && text.cpuSeconds <= startUp.cpuSeconds + 1.5 * HeadCheckLimits::WorkCpuSeconds,
                 qPrintable(QString::number(text.cpuSeconds)));
    }

    // The checking program holds itself to its limits while it works: the
    // address space, no core file, and the CPU time the kernel ends it at
    // behind the work's own second.
    void checkerHoldsItselfToItsLimits()
    {
        QProcess checker;
        checker.setProgram(HeadCheck::program());
        checker.setArguments({QStringLiteral("--font"), NReportHead::textFont().toString(),
                              QStringLiteral("--widths"), QStringLiteral("1010"),
                              QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid())});
        checker.start();
        QVERIFY(checker.waitForStarted());
        checker.write((QStringLiteral("<style>x~b{color:red}</style><p>")
                       + QStringLiteral("<b></b>").repeated(6000))
                          .toUtf8());
        checker.closeWriteChannel();
        const QString limitsFile = QStringLiteral("/proc/%1/limits").arg(checker.processId());
        QMap<QString, QStringList> limits;
        // The work's limits are set once the text is read: waited for as long
        // as the program lives.
        bool workLimitsSeen = false;
        QVERIFY(QTest::qWaitFor([&] {
            if (checker.state() == QProcess::NotRunning)
                return true;
            QFile file(limitsFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            limits.clear();
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QString text = QString::fromLatin1(line);
                limits.insert(text.left(26).trimmed(), text.mid(26).simplified().split(QLatin1Char(' ')));
            }
            bool number = false;
            const int soft = limits.value(QStringLiteral("Max cpu time")).value(0).toInt(&number);
            workLimitsSeen = number && soft != HeadCheckLimits::StartCpuSeconds;
            return workLimitsSeen;
        }, std::numeric_limits<int>::max()));
        QVERIFY(workLimitsSeen);
        QCOMPARE(limits.value(QStringLiteral("Max address space")).mid(0, 2),
                 (QStringList{QStringLiteral("2147483648"), QStringLiteral("2147483648")}));
        QCOMPARE(limits.value(QStringLiteral("Max core file size")).mid(0, 2),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        // The start-up's part second rounded up, the work's second and one
        // more behind the timer; SIGKILL a second after.
        QCOMPARE(limits.value(QStringLiteral("Max cpu time")).mid(0, 2),
                 (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
        // It ends by its own limits, however long the machine takes.
        QVERIFY(checker.waitForFinished(-1));
        QCOMPARE(checker.exitStatus(), QProcess::CrashExit);
    }

    // A check the wall clock cuts short (a stalled machine; here a program
    // that only sleeps stands for it) is ended and waited for when the
    // station's window runs out, once: words for the run, nothing in the
    // verdict file. The station's seam tells what happened: the window it
    // set is the limit, and each wait on the program (its start, its
    // answer), witnessed around the call itself, was given what was left of
    // it and ended as its time-out ran out; then the program was killed and
    // waited for. A wait of the same kind made here at the same time (a
    // program that never answers, started and waited for as the station
    // does) says how late a machine this busy ends such a wait: the
    // station's may end that much later than its time-out, and a stall. The
    // station answers within a quarter of that reference wait's length after
    // it; should it not, the sleeping program is ended for it and the row
    // fails.
    void checkCutShortIsWordsForTheRunOnly()
    {
        HeadVerdicts::instance().forgetRun();
        const QString starts = QDir(AppGlobals::configDir).filePath(QStringLiteral("sleeping-check-starts"));
        const QString sleeper = checkingScript(QStringLiteral("sleeping-check"),
                                               "echo $$ >> '" + starts.toUtf8() + "'\nexec sleep 3600");
        QVERIFY(!sleeper.isEmpty());
        HeadCheck::setProgram(sleeper);
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool endedForTheStation = false;
        bool referenceStarted = false;
        QVector<OnProgram> referenceWaits;
        QElapsedTimer clock;
        qint64 referenceEndedAt = 0;
        clock.start();
        std::unique_ptr<QThread> reference(QThread::create([&] {
            QProcess never;
            never.setProgram(QStringLiteral("/bin/sleep"));
            never.setArguments({QStringLiteral("3600")});
            const QDeadlineTimer window(HeadCheckLimits::WallMilliseconds);
            QElapsedTimer waitClock;
            waitClock.start();
            const auto witnessed = [&](OnProgram::For what, const std::function<bool(int)> &call) {
                OnProgram wait;
                wait.what = what;
                wait.startedMs = waitClock.elapsed();
                wait.timeoutMs = qMax<qint64>(1, window.remainingTime());
                const bool ended = call(int(wait.timeoutMs));
                wait.endedMs = waitClock.elapsed();
                referenceWaits << wait;
                return ended;
            };
            never.start();
            referenceStarted = witnessed(OnProgram::For::Start, [&](int ms) { return never.waitForStarted(ms); });
            while (never.state() != QProcess::NotRunning && !window.hasExpired())
                witnessed(OnProgram::For::Answer, [&](int ms) { return never.waitForFinished(ms); });
            never.kill();
            never.waitForFinished(-1);
            const qint64 endedAt = clock.elapsed();
            std::unique_lock<std::mutex> lock(mutex);
            referenceEndedAt = endedAt;
            if (answered.wait_for(lock, std::chrono::milliseconds(endedAt / 4), [&] { return done; }))
                return;
            endedForTheStation = true;
            for (const QByteArray &pid : fileBytes(starts).split('\n'))
                if (pid.toLongLong() > 0)
                    ::kill(pid_t(pid.toLongLong()), SIGKILL);
        }));
        reference->start();
        WaitsSeen seen;
        const int checks = HeadCheck::checksStarted();
        const HeadCheck::Verdict verdict = verdictOf(QStringLiteral("<p>停住的中心</p>"));
        const qint64 waited = clock.elapsed();
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        answered.notify_all();
        reference->wait();
        const QVector<HeadCheck::Wait> waits = seen.waits();
        QCOMPARE(waits.size(), 1);
        const HeadCheck::Wait &wait = waits.first();
        qInfo("the station's wait: %s, answered after %lld ms; its window %lld ms; the waits on the "
              "program: %s",
              endName(wait.end), waited, wait.windowMs, qPrintable(waitsText(wait.waits)));
        qInfo("the reference wait ended after %lld ms; its waits: %s", referenceEndedAt,
              qPrintable(waitsText(referenceWaits)));
        QVERIFY(referenceStarted);
        QCOMPARE(wait.windowMs, qint64(HeadCheckLimits::WallMilliseconds));
        for (const OnProgram &onProgram : wait.waits)
            QVERIFY2(onProgram.endBy() <= wait.windowMs + 1, qPrintable(QString::number(onProgram.endBy())));
        const qint64 late = latestPastTimeOut(wait.waits);
        const qint64 referenceLate = latestPastTimeOut(referenceWaits);
        QVERIFY2(late <= referenceLate + StallMs,
                 qPrintable(QStringLiteral("a wait on the program ended %1 ms after its time-out; the "
                                           "reference's waits at most %2 ms after theirs")
                                .arg(late)
                                .arg(referenceLate)));
        QStringList waitedFor;
        for (const OnProgram &onProgram : wait.waits)
            waitedFor << QLatin1String(waitName(onProgram.what));
        QCOMPARE(waitedFor, (QStringList{QLatin1String(waitName(OnProgram::For::Start)),
                                         QLatin1String(waitName(OnProgram::For::Answer)),
                                         QLatin1String(waitName(OnProgram::For::Gone))}));
        QCOMPARE(wait.end, HeadCheck::Wait::End::WindowRanOut);
        QVERIFY2(!endedForTheStation,
                 "the station still waited a quarter of the reference wait's length after that wait ended");
        QCOMPARE(verdict, HeadCheck::Verdict::Words);
        QVERIFY2(waited >= HeadCheckLimits::WallMilliseconds, qPrintable(QString::number(waited)));
        QCOMPARE(HeadCheck::checksStarted() - checks, 1);
        QCOMPARE(fileBytes(starts).count('\n'), 1);
        QCOMPARE(childProcesses(), 0);
        QVERIFY(!QFileInfo(HeadVerdicts::filePath()).exists());
    }

    // A verdict is remembered by its text: a second report, and the next
    // run with the verdict file, start no check; another text is checked.
    void verdictIsRememberedByItsText()
    {
        HeadVerdicts::instance().forgetRun();
        const QString html = HeadTextSamples::letterhead(2, QStringLiteral("记住的中心"));
        storeHead(html);
        const int before = HeadCheck::checksStarted();
        { NReport report('A', true, 0); }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        { NReport report('A', true, 0); }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        QVERIFY(QFileInfo(HeadVerdicts::filePath()).isFile());
        HeadVerdicts::instance().forgetRun();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
        }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        storeHead(html + QStringLiteral("<p>x</p>"));
        { NReport report('A', true, 0); }
        QCOMPARE(HeadCheck::checksStarted(), before + 2);
    }

    // A verdict file that is missing, damaged, of another form or another
    // text's, or no regular file changes no verdict: the head is checked
    // again and used as before.
    void damagedVerdictFileChangesNothingButANewCheck_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char *damage : {"missing", "truncated", "bytes changed", "another form", "another text",
                                   "empty", "a folder", "a link", "too large"})
            QTest::newRow(damage) << QString::fromLatin1(damage);
    }
    void damagedVerdictFileChangesNothingButANewCheck()
    {
        QFETCH(QString, damage);
        HeadVerdicts::instance().forgetRun();
        const QString html = HeadTextSamples::letterhead(3, QStringLiteral("文件测试中心 ") + damage);
        storeHead(html);
        { NReport report('A', true, 0); }
        const QString path = HeadVerdicts::filePath();
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("tonvela head verdicts 1\n"));
        QFile::remove(path);
        if (damage == QLatin1String("truncated")) {
            bytes.chop(10);
        } else if (damage == QLatin1String("bytes changed")) {
            bytes[bytes.size() - 20] = 'x';
            bytes[bytes.size() - 3] = 'Z';
        } else if (damage == QLatin1String("another form")) {
            bytes.replace("verdicts 1", "verdicts 9");
        } else if (damage == QLatin1String("another text")) {
            bytes = "tonvela head verdicts 1\n" + QByteArray(64, 'a') + " rich\n";
        } else if (damage == QLatin1String("empty")) {
            bytes.clear();
        } else if (damage == QLatin1String("too large")) {
            bytes += QByteArray(64 * 1024, '\n');
        }
        if (damage == QLatin1String("a folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (damage == QLatin1String("a link")) {
            const QString elsewhere = path + QStringLiteral(".real");
            QFile real(elsewhere);
            QVERIFY(real.open(QIODevice::WriteOnly) && real.write(bytes) == bytes.size());
            real.close();
            QVERIFY(QFile::link(elsewhere, path));
        } else if (damage != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        HeadVerdicts::instance().forgetRun();
        const int before = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
        }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        // Nothing is written through a link or over a folder.
        if (damage == QLatin1String("a link"))
            QVERIFY(QFileInfo(path).isSymLink());
        if (damage == QLatin1String("a folder"))
            QVERIFY(QFileInfo(path).isDir());
    }

    // Without its checking program the station says so once in the log and
    // keeps every head as words.
    void checkThatCannotRunIsToldOnceAndKeepsWords()
    {
        HeadCheck::forgetRun();
        HeadCheck::setProgram(QDir(AppGlobals::configDir).filePath(QStringLiteral("no-such-program")));
        static int told = 0;
        told = 0;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                told += message.contains(QLatin1String("report head check cannot run"));
            });
        for (const char *name : {"甲中心", "乙中心", "丙中心"}) {
            const QString html = HeadTextSamples::letterhead(2, QString::fromUtf8(name));
            bool asWords = false;
            NReportHead::checkedText(html, &asWords);
            QVERIFY(asWords);
        }
        qInstallMessageHandler(previous);
        QCOMPARE(told, 1);
        QVERIFY(!QFileInfo(HeadVerdicts::filePath()).exists());
    }

    // A text the operator changed is stored anew; one changed and changed
    // back is the stored one.
    void changedTextIsStoredAnew_data()
    {
        QTest::addColumn<bool>("undone");
        QTest::newRow("typed") << false;
        QTest::newRow("typed and undone") << true;
    }
    void changedTextIsStoredAnew()
    {
        QFETCH(bool, undone);
        const QString html = HeadTextSamples::letterhead(2, QStringLiteral("修改中心"));
        storeHead(html);
        OpenEditor open;
        open.box->setFocus();
        open.box->moveCursor(QTextCursor::End);
        QTest::keyClicks(open.box, QStringLiteral("Q"));
        if (undone)
            open.box->undo();
        const QString shown = open.box->toHtml();
        click(open.editor, "btnSave");
        QCOMPARE(storedHead(), undone ? html : shown);
        QCOMPARE(storedHead().contains(QStringLiteral("Q")), !undone);
    }

    // A plain text pasted on every road goes through the same check: an
    // address goes in as it is, a Thai volume as its first characters.
    void plainPastesAreCheckedOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const QString address = QStringLiteral("北京和平听力中心\n北京市海淀区中关村南大街5号\n电话 010-12345678");
        const QString volume = QStringLiteral("听力中心\n") + HeadTextSamples::thai(400000);
        for (const char *road : PasteRoads::All) {
            QTest::addRow("%s, an address", road) << road << address << true;
            QTest::addRow("%s, 400,000 Thai", road) << road << volume << false;
        }
    }
    void plainPastesAreCheckedOnEveryRoad()
    {
        QFETCH(QString, road);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        if (PasteRoads::needsSelection(road) && !QApplication::clipboard()->supportsSelection())
            QSKIP("This platform has no X11 selection: the middle-click paste is checked on an X server.");
        OpenEditor open;
        open.box->clear();
        open.box->setFocus();
        QVERIFY(PasteRoads::bring(open.box, road, text));
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QVERIFY(open.noticesShown());
        if (kept) {
            QCOMPARE(open.box->toPlainText(), text);
            QVERIFY2(open.notices.isEmpty(), qPrintable(open.notices.join('|')));
        } else {
            QCOMPARE(open.box->toPlainText(), HeadWords::ofPlainText(text));
            QCOMPARE(open.notices.count(CutNotice), 1);
        }
        QCOMPARE(childProcesses(), 0);
    }

    // Generated texts (the fuzz target's seeds and seeded runs of its
    // generator: style sheets with sibling and descendant rules, many
    // siblings with long attributes, tables, spans, long words) are judged
    // within the check's CPU ceiling with no process left behind, and one
    // judged rich is laid out and painted here, as a report does, in less
    // than twice the work's second of CPU time (in the plain build; under
    // the sanitizers, which this test has and the check does not, it is laid
    // out and its cost reported). A check the station's wait cut short is
    // its words for this run; the text's verdict is then the program's,
    // waited for.
    void generatedTextsAreJudgedWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QDir seeds(testSourceFile(QStringLiteral("tests/device/fuzz/seeds/headtext")));
        const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QFile seed(seeds.filePath(name));
            QVERIFY(seed.open(QIODevice::ReadOnly));
            QTest::addRow("fuzz seed %s", qPrintable(name)) << seed.readAll();
        }
        // HEADTEXT_GENERATED_RUNS seeded texts (8 unset).
        const int runs = qEnvironmentVariableIntValue("HEADTEXT_GENERATED_RUNS") > 0
                             ? qEnvironmentVariableIntValue("HEADTEXT_GENERATED_RUNS")
                             : 8;
        for (int seed = 1; seed <= runs; ++seed) {
            QRandomGenerator random{quint32(seed)};
            QByteArray bytes(64 + int(random.bounded(448)), Qt::Uninitialized);
            for (char &b : bytes)
                b = char(random.bounded(256));
            QTest::addRow("seed %d", seed) << (QByteArray(1, '\x01') + bytes);
        }
    }
    void generatedTextsAreJudgedWithinTheLimit()
    {
        QFETCH(QByteArray, bytes);
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        const QString html = data[0] & 1 ? HeadTextGenerator(data + 1, size_t(bytes.size() - 1)).html()
                                         : QString::fromUtf8(bytes.mid(1));
        HeadCheck::Verdict verdict = HeadCheck::Verdict::Words;
        const WatchedCheck check = watched([&] { verdict = verdictOf(html); });
        QCOMPARE(childProcesses(), 0);
        if (check.cutShort) {
            QCOMPARE(verdict, HeadCheck::Verdict::Words);
            QVERIFY(!verdictFileHoldsAny());
        }
        const ProgramVerdict text = textVerdict(check, verdict, html);
        QVERIFY(text.judged);
        QVERIFY2(text.cpuSeconds <= CheckCpuCeiling, qPrintable(QString::number(text.cpuSeconds)));
        if (text.verdict == HeadCheck::Verdict::Words)
            return;
        const double start = threadCpuSeconds();
        HeadLayoutWork::run(html, NReportHead::textFont(), NReportHead::textWidths());
        const double layoutCpu = threadCpuSeconds() - start;
        QVERIFY(stationCostWithin("laying out and painting the text judged rich", layoutCpu,
                                  2.0 * HeadCheckLimits::WorkCpuSeconds));
    }

    // The whole text is judged: a NUL is a character like any other, and
    // the costly part behind it is what the station would lay out.
    void wholeTextIsJudgedPastANul_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("a NUL before a costly tail")
            << QStringLiteral("<p>Clinic</p>") + QChar(0) + costlyTail();
    }
    void wholeTextIsJudgedPastANul()
    {
        QFETCH(QString, html);
        HeadCheck::forgetRun();
        QCOMPARE(verdictOf(html), HeadCheck::Verdict::Words);
        // The cut text, without its NUL and tail, is cheap: only the tail
        // makes the verdict.
        QCOMPARE(verdictOf(html.left(html.indexOf(QChar(0)))), HeadCheck::Verdict::Rich);
        QCOMPARE(childProcesses(), 0);
    }

    // Texts of one length are two texts: each is checked.
    void textOfTheSameLengthIsCheckedAgain()
    {
        HeadCheck::forgetRun();
        const QString first = HeadTextSamples::letterhead(2, QStringLiteral("甲乙听力中心"));
        QString second = first;
        second.replace(QStringLiteral("甲乙"), QStringLiteral("丙丁"));
        QCOMPARE(second.size(), first.size());
        QVERIFY(second != first);
        const int before = HeadCheck::checksStarted();
        QCOMPARE(verdictOf(first), HeadCheck::Verdict::Rich);
        QCOMPARE(verdictOf(second), HeadCheck::Verdict::Rich);
        QCOMPARE(HeadCheck::checksStarted(), before + 2);
        QCOMPARE(verdictOf(first), HeadCheck::Verdict::Rich);
        QCOMPARE(HeadCheck::checksStarted(), before + 2);
    }

    // Every width a head lays its text out at, in every mode at the logo's
    // smallest, default and largest sides, is handed to the check; a paste's
    // check also gets the width the editor's box lays it out at.
    void everyLaidOutWidthReachesTheCheck()
    {
        HeadCheck::forgetRun();
        const QString record = QDir(AppGlobals::configDir).filePath(QStringLiteral("arguments"));
        const QString recorder = checkingScript(QStringLiteral("recording-check"),
                                                "printf '%s\\n' \"$@\" > '" + record.toUtf8()
                                                    + "'\ncat > /dev/null\nexit 1");
        const auto checkedWidths = [&] {
            const QStringList arguments = QString::fromUtf8(fileBytes(record)).split(QLatin1Char('\n'));
            QSet<int> checked;
            const int at = arguments.indexOf(QStringLiteral("--widths"));
            for (const QString &width : arguments.value(at + 1).split(QLatin1Char(',')))
                checked << width.toInt();
            QFile::remove(record);
            return checked;
        };
        HeadCheck::setProgram(recorder);
        QCOMPARE(verdictOf(QStringLiteral("<p>宽度</p>")), HeadCheck::Verdict::Words);
        const QSet<int> checked = checkedWidths();
        HeadCheck::setProgram(QString());
        QSet<int> laidOut;
        NReportHead head('A', 0);
        for (int mode = 1; mode <= 6; ++mode) {
            head.setHeadMode(mode);
            for (const int offset : {-200, 0, 560}) {
                head.setLogoWidthOffset(offset);
                laidOut << head.textEdit()->lineWrapColumnOrWidth();
            }
        }
        QCOMPARE(laidOut, (QSet<int>{1010, 980, 780, 220}));
        for (const int width : qAsConst(laidOut))
            QVERIFY2(checked.contains(width), qPrintable(QString::number(width)));

        // A logo set between those sizes lays the text out at a width of its
        // own (100 wider than the default: 680), and a loaded head checks it.
        HeadCheck::forgetRun();
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 4);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_Width_Offset"), 100);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), QStringLiteral("<p>宽度之间</p>"));
        HeadCheck::setProgram(recorder);
        NReportHead between('A', 0);
        QCOMPARE(between.textEdit()->lineWrapColumnOrWidth(), 680);
        const QSet<int> betweenChecked = checkedWidths();
        HeadCheck::setProgram(QString());
        QVERIFY2(betweenChecked.contains(680), qPrintable(QString::number(betweenChecked.size())));

        OpenEditor open;
        open.box->setFocus();
        QTRY_VERIFY(open.box->viewport()->width() > 0);
        HeadCheck::setProgram(recorder);
        QApplication::clipboard()->setText(QStringLiteral("宽度"));
        QTest::keyClick(open.box, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(open.box->toPlainText().contains(QStringLiteral("宽度")));
        const QSet<int> pasteChecked = checkedWidths();
        QVERIFY2(pasteChecked.contains(qRound(open.box->document()->textWidth())),
                 qPrintable(QString::number(open.box->document()->textWidth())));
        for (const int width : qAsConst(laidOut))
            QVERIFY2(pasteChecked.contains(width), qPrintable(QString::number(width)));
    }

    // A check that never began its work on the text is no judgement: words
    // for this run, said once in the log, nothing kept for the next run,
    // which checks again and, with the real program, keeps the text rich.
    // One that began and ended by its own limit is a judgement.
    void onlyACheckThatBeganJudges_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("judged");
        QTest::newRow("a library missing (exit 127)") << QByteArray("exit 127") << false;
        QTest::newRow("arguments refused (exit 2)") << QByteArray("exit 2") << false;
        QTest::newRow("limits refused (exit 3)") << QByteArray("exit 3") << false;
        QTest::newRow("the platform failing (abort)") << QByteArray("kill -ABRT $$") << false;
        QTest::newRow("a preload crashing at start") << QByteArray("kill -SEGV $$") << false;
        QTest::newRow("killed from outside once begun")
            << QByteArray("cat > /dev/null\nprintf 'begun\\n'\nkill -KILL $$") << false;
        QTest::newRow("ended by its work's timer")
            << QByteArray("cat > /dev/null\nprintf 'begun\\n'\nkill -PROF $$") << true;
        QTest::newRow("ended by the kernel's CPU limit")
            << QByteArray("cat > /dev/null\nprintf 'begun\\n'\nkill -XCPU $$") << true;
    }
    void onlyACheckThatBeganJudges()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, judged);
        HeadCheck::forgetRun();
        static int told = 0;
        told = 0;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                told += message.contains(QLatin1String("report head check cannot run"));
            });
        HeadCheck::setProgram(checkingScript(QStringLiteral("failing-check"), "ulimit -c 0\n" + body));
        const QString html = HeadTextSamples::letterhead(2, QStringLiteral("修好的中心"));
        storeHead(html);
        for (int report = 0; report < 2; ++report) {
            NReport shown('A', true, 0);
            QCOMPARE(shown.head()->text(), HeadWords::ofRichText(html));
        }
        qInstallMessageHandler(previous);
        QCOMPARE(told, judged ? 0 : 1);
        QCOMPARE(verdictFileHoldsAny(), judged);
        // The next start, with the program repaired.
        HeadCheck::setProgram(QString());
        HeadCheck::forgetRun();
        const int before = HeadCheck::checksStarted();
        NReport shown('A', true, 0);
        QCOMPARE(shown.head()->text(), judged ? HeadWords::ofRichText(html) : html);
        QCOMPARE(HeadCheck::checksStarted(), before + (judged ? 0 : 1));
        QCOMPARE(childProcesses(), 0);
    }

    // Pictures the text names are read as the station reads them: a FIFO
    // and the program's own output are no regular files and are left out,
    // and the check judges the text at once: the station's answer is back
    // about as soon as for the same text without the pictures (a program
    // that waited on a picture would take seconds more, or be cut short when
    // the station's window ran out; so would a station that did).
    void picturesThatBlockAReaderAreJudgedAtOnce_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("/dev/stdout") << QStringLiteral("/dev/stdout");
        QTest::newRow("/dev/stdin") << QStringLiteral("/dev/stdin");
    }
    void picturesThatBlockAReaderAreJudgedAtOnce()
    {
        QFETCH(QString, picture);
        HeadCheck::forgetRun();
        if (picture == QLatin1String("fifo")) {
            picture = QDir(AppGlobals::configDir).filePath(QStringLiteral("logo-fifo.png"));
            QCOMPARE(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
        }
        const QString text = QStringLiteral("<p>堵塞的中心</p><p>%1</p><table%2><tr><td>x</td></tr></table>");
        const AskedCall reference = asked([&] {
            verdictOf(text.arg(QStringLiteral("没有图片 ") + picture, QString()));
        });
        QVERIFY(referencePlayed("the text without its pictures", reference));
        const QString html = text.arg(QStringLiteral("<img src=\"%1\" width=\"40\" height=\"20\">"),
                                      QStringLiteral(" background=\"%1\""))
                                 .arg(picture);
        HeadCheck::Verdict verdict = HeadCheck::Verdict::Words;
        AskedCall call;
        const WatchedCheck check = watched([&] { call = asked([&] { verdict = verdictOf(html); }); });
        QVERIFY(!check.cutShort);
        QVERIFY(answeredAtOnce("the text with its pictures", call, reference));
        QCOMPARE(verdict, HeadCheck::Verdict::Rich);
        QVERIFY2(check.cpuSeconds <= CheckCpuCeiling, qPrintable(QString::number(check.cpuSeconds)));
        QVERIFY(verdictFileHoldsAny());
        QCOMPARE(childProcesses(), 0);
    }

    // The checking program ends with the station that started it: killed
    // while it waits for its text, the station takes the program with it.
    void checkEndsWithTheStation()
    {
        // The program's input is a FIFO this test holds open for writing
        // whatever becomes of the station: it waits on it.
        const QString input = QDir(AppGlobals::configDir).filePath(QStringLiteral("check-input"));
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        const int held = ::open(QFile::encodeName(input).constData(), O_RDWR);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        QProcess station;
        station.setProgram(QStringLiteral("/bin/sh"));
        station.setArguments({QStringLiteral("-c"),
                              QStringLiteral("\"$0\" --font \"$1\" --widths 1010 --parent $$ < \"$2\" "
                                             "& echo $!; wait"),
                              HeadCheck::program(), NReportHead::textFont().toString(), input});
        station.start();
        QVERIFY(station.waitForReadyRead(10000));
        const QByteArray pid = station.readLine().trimmed();
        QVERIFY(!pid.isEmpty());
        const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
        // Ended: gone, or a zombie its parent has not waited for.
        const auto ended = [&] {
            const QByteArray line = fileBytes(stat);
            return line.isEmpty() || line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        };
        // Past its start-up (the platform loaded), waiting for its text. An
        // empty maps is no end: one opened while the process is still the
        // forked shell reads empty after its exec; only the process says it
        // ended. A start-up that goes on is ended by its CPU limit; a maps
        // that never shows the platform is given the station's window for a
        // whole check, and the row fails with what it read.
        const QString maps = QStringLiteral("/proc/%1/maps").arg(QString::fromLatin1(pid));
        bool platformLoaded = false;
        bool endedEarly = false;
        qint64 mappedBytes = -1;
        const bool seen = QTest::qWaitFor([&] {
            QFile mapsFile(maps);
            const QByteArray mapped = mapsFile.open(QIODevice::ReadOnly) ? mapsFile.readAll() : QByteArray();
            mappedBytes = mapsFile.isOpen() ? mapped.size() : -1;
            platformLoaded = mapped.contains("libqoffscreen");
            endedEarly = !platformLoaded && ended();
            return platformLoaded || endedEarly;
        }, HeadCheckLimits::WallMilliseconds);
        if (!seen)
            ::kill(pid_t(pid.toLongLong()), SIGKILL);
        QVERIFY2(!endedEarly, "the checking program ended before its start-up was done");
        QVERIFY2(platformLoaded,
                 qPrintable(QStringLiteral("the checking program's start-up was not seen within %1 ms: "
                                           "its maps last read %2")
                                .arg(HeadCheckLimits::WallMilliseconds)
                                .arg(mappedBytes < 0 ? QStringLiteral("as unreadable")
                                                     : QStringLiteral("%1 bytes without the platform")
                                                           .arg(mappedBytes))));
        ::kill(pid_t(station.processId()), SIGKILL);
        QVERIFY(station.waitForFinished(10000));
        const bool endedWithStation = QTest::qWaitFor(ended, 10000);
        if (!endedWithStation)
            ::kill(pid_t(pid.toLongLong()), SIGKILL);
        QVERIFY(endedWithStation);
    }

    // A verdict file far over its size is not read: no verdict, a new
    // check, and the station goes on.
    void verdictFileFarOverItsSizeIsNotRead()
    {
        HeadCheck::forgetRun();
        const QString html = HeadTextSamples::letterhead(2, QStringLiteral("大文件中心"));
        storeHead(html);
        { NReport report('A', true, 0); }
        QVERIFY(verdictFileHoldsAny());
        QFile file(HeadVerdicts::filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(qint64(1100) * 1000 * 1000));
        file.close();
        HeadCheck::forgetRun();
        const int before = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
        }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
    }

    // A paste is checked once, with the box it goes into, on each road a
    // rich or plain text takes: the HTML, Qt's own rich text and the plain
    // text. An ordinary one goes in as it is, a costly one as its words.
    void aPasteIsCheckedOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("costly");
        const QString letterhead = HeadTextSamples::letterhead(2, QStringLiteral("粘贴中心"));
        const QString costly = QStringLiteral("<p>听力中心</p>") + costlyTail();
        for (const char *road : {"text/html", "application/x-qrichtext", "text/plain"}) {
            const bool plain = QByteArray(road) == "text/plain";
            QTest::addRow("%s, ordinary", road)
                << road << (plain ? QStringLiteral("北京和平听力中心\n电话 010-12345678") : letterhead) << false;
            QTest::addRow("%s, costly", road)
                << road << (plain ? QStringLiteral("听力中心\n") + HeadTextSamples::thai(400000) : costly)
                << true;
        }
    }
    void aPasteIsCheckedOnce()
    {
        QFETCH(QString, road);
        QFETCH(QString, text);
        QFETCH(bool, costly);
        HeadCheck::forgetRun();
        OpenEditor open;
        open.box->setFocus();
        open.box->moveCursor(QTextCursor::End);
        auto *mime = new QMimeData;
        if (road == QLatin1String("text/plain")) {
            mime->setText(text);
        } else {
            mime->setData(road, text.toUtf8());
            // What a word processor puts beside its rich text.
            mime->setText(QStringLiteral("听力中心"));
        }
        QApplication::clipboard()->setMimeData(mime);
        const QString before = open.box->toPlainText();
        const int checks = HeadCheck::checksStarted();
        QTest::keyClick(open.box, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(open.box->toPlainText() != before);
        QVERIFY(open.noticesShown());
        QCOMPARE(HeadCheck::checksStarted(), checks + 1);
        const QString pasted = open.box->toPlainText().mid(before.size());
        if (road == QLatin1String("text/plain"))
            QCOMPARE(pasted, costly ? HeadWords::ofPlainText(text) : text);
        else if (costly)
            QCOMPARE(pasted, QTextDocumentFragment::fromHtml(HeadWords::ofRichText(text)).toPlainText());
        else
            QVERIFY(pasted.contains(QStringLiteral("粘贴中心")));
        QCOMPARE(open.notices.isEmpty(), !costly);
        QCOMPARE(open.editor->headPart()->text(), open.box->toHtml());
        QCOMPARE(childProcesses(), 0);
    }

    // A head pasted from a word processor names its logo in the word
    // processor's temporary folder: Save copies it beside the settings and
    // the head names the copy, so the logo is still drawn once the
    // temporary file is gone. A picture that cannot be read is named to the
    // operator at Save. Every call on the way (opening the editor, the
    // paste, Save, the saved head loaded) is answered at once: as soon as
    // the same road with the paste without its pictures, taken just before.
    void pastedHeadKeepsItsPictures()
    {
        QTemporaryDir wordProcessor;
        const QString logo = QDir(wordProcessor.path()).filePath(QStringLiteral("clip_image002.png"));
        QImage red(60, 30, QImage::Format_RGB32);
        red.fill(QColor(220, 0, 0));
        QVERIFY(red.save(logo));
        const QString gone = QDir(wordProcessor.path()).filePath(QStringLiteral("clip_image009.png"));
        const QString paste = QStringLiteral("<p>粘贴的中心%1</p>");
        const QString shown = QStringLiteral("粘贴的中心");
        // Each road from a stored head of its own: every check on it is made.
        EditorRoad reference;
        pasteThroughTheEditor(QStringLiteral("<p>旧的中心甲</p>"), paste.arg(QStringLiteral("没有图片")), shown,
                              [] {}, &reference);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(referencePlayed("opening the editor", reference.open));
        QVERIFY(referencePlayed("the paste without its pictures", reference.paste));
        QVERIFY(referencePlayed("the head saved without its pictures, loaded", reference.load));
        EditorRoad road;
        bool logoRemoved = false;
        pasteThroughTheEditor(QStringLiteral("<p>旧的中心乙</p>"),
                              paste.arg(QStringLiteral("<img src=\"%1\" width=\"60\" height=\"30\">"
                                                       "<img src=\"%2\" width=\"10\" height=\"10\">"))
                                  .arg(QUrl::fromLocalFile(logo).toString(), gone),
                              shown, [&] { logoRemoved = QFile::remove(logo); }, &road);
        if (QTest::currentTestFailed())
            return;
        // The notice breaks a long name across its lines: read as the
        // operator reads it, the lines joined.
        const QString told = road.savedNotices.join(QString()).remove(QLatin1Char('\n'));
        QVERIFY2(told.contains(gone) && !told.contains(logo), qPrintable(road.savedNotices.join(QLatin1Char('|'))));
        const QString stored = storedHead();
        QVERIFY(!stored.contains(logo));
        QVERIFY(stored.contains(gone));
        const QRegularExpression copyName(QStringLiteral("src=\"([^\"]*[0-9a-fA-F]{32}\\.png)\""));
        const QRegularExpressionMatch copy = copyName.match(stored);
        QVERIFY2(copy.hasMatch(), qPrintable(stored));
        QVERIFY(NReportHead::isOwnPictureCopy(copy.captured(1)));
        QVERIFY(logoRemoved);
        const QImage drawn = road.head->grab().toImage();
        int reds = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                reds += c.red() > 200 && c.green() < 40 && c.blue() < 40;
            }
        QVERIFY2(reds >= 60 * 30 / 2, qPrintable(QString::number(reds)));
        QVERIFY(answeredAtOnce("opening the editor", road.open, reference.open));
        QVERIFY(answeredAtOnce("the paste", road.paste, reference.paste));
        QVERIFY(answeredAtOnce("Save", road.save, reference.save));
        QVERIFY(answeredAtOnce("the saved head loaded", road.load, reference.load));
    }

    // An ordinary letterhead's report page and the head editor, for a
    // person to look at.
    void letterheadIsDrawnOnTheReportAndInTheEditor()
    {
        const QString html = HeadTextSamples::letterhead(3, QStringLiteral("北京和平听力中心"),
                                                         HeadTextSamples::styleBlock(12));
        storeHead(html);
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
            const QString path = QDir(testOutputDir()).filePath(QStringLiteral("head_letterhead_report.png"));
            QVERIFY(report.grab().save(path));
        }
        NReportHeadEdit editor(0);
        editor.resize(960, 620);
        QVERIFY(!screenshot(&editor, QStringLiteral("head_letterhead_editor"), QStringLiteral("zh")).isEmpty());
    }
};

QTEST_MAIN(TestHeadText)
#include "tst_headtext.moc"
