#include "reports/HeadCheck.h"

#include "common/AppGlobals.h"
#include "reports/HeadVerdicts.h"
#include "reports/headcheck/HeadCheckLimits.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStringList>

#include <csignal>

namespace {

// Part of every key: a new checking program or Qt checks every head again.
// 2: the whole text is judged (a NUL no longer ends it), with its pictures
// read as the station reads them; 3: the station's copies named in a moved
// data folder are read from the current one; 4: so are those named in any
// other folder (the one a linked configuration folder led to).
const char CheckVersion[] = "head check 4";

QString &programOverride()
{
    static QString path;
    return path;
}

QAtomicInt &startedChecks()
{
    static QAtomicInt count;
    return count;
}

QString widthsText(const QVector<int> &widths)
{
    QStringList list;
    for (const int width : widths)
        list << QString::number(width);
    return list.join(QLatin1Char(','));
}

// Where the station loaded its fonts from: the checking program loads the
// same ones.
QString fontsHome()
{
    return AppGlobals::appDir.isEmpty() ? QCoreApplication::applicationDirPath() : AppGlobals::appDir;
}

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Qt gives a crashed program's ending signal as its exit code.
int endSignal(const QProcess &process)
{
    return process.exitStatus() == QProcess::CrashExit ? process.exitCode() : 0;
}

// The signals a check's own end gives once it began on the text: its work
// timer, the kernel's CPU limit, and a crash of Qt on the text (a stack or
// an address space spent, an allocation refused). A SIGKILL or SIGTERM may
// come from anywhere (the machine short of memory, a session ending): no
// judgement of the text.
bool isOwnEnd(int signal)
{
    switch (signal) {
    case SIGPROF:
    case SIGXCPU:
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGILL:
    case SIGFPE:
        return true;
    default:
        return false;
    }
}

QMutex &waitWatcherMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const HeadCheck::Wait &)> &waitWatcher()
{
    static std::function<void(const HeadCheck::Wait &)> watcher;
    return watcher;
}

// The waits of one check: each is given what is left of the check's
// window, never more, and is witnessed by its real start and end around
// the call itself. A test's watcher is told of them as the check ends.
class CheckWaits {
public:
    using OnProgram = HeadCheck::Wait::OnProgram;

    // The window starts first: each wait's end, on the clock started after
    // it, is never later than the window the station gave.
    explicit CheckWaits(int windowMs) : m_window(windowMs)
    {
        m_clock.start();
        m_wait.windowMs = windowMs;
    }
    ~CheckWaits()
    {
        QMutexLocker lock(&waitWatcherMutex());
        const std::function<void(const HeadCheck::Wait &)> watcher = waitWatcher();
        lock.unlock();
        if (watcher)
            watcher(m_wait);
    }
    CheckWaits(const CheckWaits &) = delete;
    CheckWaits &operator=(const CheckWaits &) = delete;

    bool forStart(QProcess &process)
    {
        return witnessed(OnProgram::For::Start,
                         [&process](int milliseconds) { return process.waitForStarted(milliseconds); });
    }
    bool forAnswer(QProcess &process)
    {
        return witnessed(OnProgram::For::Answer,
                         [&process](int milliseconds) { return process.waitForFinished(milliseconds); });
    }
    // The program lost: ended by a signal or by the window, or its answer
    // unread. A process is never left behind: it is killed and waited for.
    void end(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        OnProgram wait;
        wait.what = OnProgram::For::Gone;
        wait.startedMs = m_clock.elapsed();
        process.waitForFinished(-1);
        wait.endedMs = m_clock.elapsed();
        m_wait.waits << wait;
    }
    void ended(HeadCheck::Wait::End end) { m_wait.end = end; }
    bool expired() const { return m_window.hasExpired(); }

private:
    template <typename WaitCall>
    bool witnessed(OnProgram::For what, WaitCall call)
    {
        OnProgram wait;
        wait.what = what;
        wait.startedMs = m_clock.elapsed();
        const int milliseconds = int(qMax<qint64>(1, m_window.remainingTime()));
        wait.timeoutMs = milliseconds;
        const bool done = call(milliseconds);
        wait.endedMs = m_clock.elapsed();
        m_wait.waits << wait;
        return done;
    }

    const QDeadlineTimer m_window;
    QElapsedTimer m_clock;
    HeadCheck::Wait m_wait;
};

} // namespace

HeadCheck::Verdict HeadCheck::verdictOf(const QString &html, const QFont &font,
                                        const QVector<int> &widths)
{
    return judged(Input{html, {}, 0, 0, false}, font, widths);
}

HeadCheck::Verdict HeadCheck::verdictOfPaste(const QString &boxHtml, int start, int end,
                                             const QString &paste, bool plain, const QFont &font,
                                             const QVector<int> &widths)
{
    return judged(Input{paste, boxHtml, start, end, plain, true}, font, widths);
}

HeadCheck::Verdict HeadCheck::judged(const Input &input, const QFont &font,
                                     const QVector<int> &widths)
{
    const QByteArray key = keyOf(input, font, widths);
    HeadVerdicts &verdicts = HeadVerdicts::instance();
    const HeadVerdicts::Verdict known = verdicts.find(key);
    if (known != HeadVerdicts::Verdict::None)
        return known == HeadVerdicts::Verdict::Rich ? Verdict::Rich : Verdict::Words;
    const Outcome outcome = run(input, font, widths);
    if (outcome.lasting || outcome.verdict == Verdict::Words)
        verdicts.remember(key,
                          outcome.verdict == Verdict::Rich ? HeadVerdicts::Verdict::Rich
                                                           : HeadVerdicts::Verdict::Words,
                          outcome.lasting ? HeadVerdicts::Keep::Lasting : HeadVerdicts::Keep::Run);
    return outcome.verdict;
}

// Every character of what is checked, each part with its length before it,
// so that no two inputs give one key.
QByteArray HeadCheck::keyOf(const Input &input, const QFont &font, const QVector<int> &widths)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString context = QStringLiteral("%1\n%2\n%3\n%4\n")
                                .arg(QLatin1String(CheckVersion), QLatin1String(qVersion()),
                                     font.toString(), widthsText(widths));
    hash.addData(context.toUtf8());
    if (input.isPaste) {
        const QByteArray box = input.boxHtml.toUtf8();
        hash.addData(QStringLiteral("paste %1 %2 %3 %4 %5\n")
                         .arg(input.start)
                         .arg(input.end)
                         .arg(int(input.plain))
                         .arg(box.size())
                         .arg(input.html.size())
                         .toUtf8());
        hash.addData(box);
    }
    hash.addData(input.html.toUtf8());
    return hash.result().toHex();
}

QString HeadCheck::program()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString name = QLatin1String(HeadCheckLimits::ProgramName);
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
#ifdef TONVELA_BUILD_DIR
    const QString buildDir = QDir(QStringLiteral(TONVELA_BUILD_DIR)).canonicalPath();
    const QString appDir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    if (!isProgram(beside) && !buildDir.isEmpty() && appDir.startsWith(buildDir + QLatin1Char('/')))
        return QDir(buildDir).filePath(name);
#endif
    return beside;
}

void HeadCheck::setProgram(const QString &path)
{
    programOverride() = path;
}

void HeadCheck::watchWaits(const std::function<void(const Wait &)> &watcher)
{
    QMutexLocker lock(&waitWatcherMutex());
    waitWatcher() = watcher;
}

int HeadCheck::checksStarted()
{
    return startedChecks().loadRelaxed();
}

namespace {

QAtomicInt &toldThisRun()
{
    static QAtomicInt told;
    return told;
}

} // namespace

void HeadCheck::forgetRun()
{
    toldThisRun().storeRelaxed(0);
    HeadVerdicts::instance().forgetRun();
}

// Once a run: the next start checks again.
void HeadCheck::tellCannotRun(const QString &why)
{
    if (toldThisRun().fetchAndStoreRelaxed(1) == 0)
        qWarning("report head check cannot run (%s): report heads are kept as words for this run",
                 qPrintable(why));
}

HeadCheck::Outcome HeadCheck::run(const Input &input, const QFont &font,
                                  const QVector<int> &widths)
{
    const QString path = program();
    if (!isProgram(path)) {
        tellCannotRun(QStringLiteral("%1 is no program").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(path);
    QStringList arguments{QStringLiteral("--font"), font.toString(), QStringLiteral("--widths"),
                          widthsText(widths), QStringLiteral("--app-dir"), fontsHome(),
                          QStringLiteral("--config-dir"), AppGlobals::configDir,
                          QStringLiteral("--parent"),
                          QString::number(QCoreApplication::applicationPid())};
    QByteArray bytes;
    if (input.isPaste) {
        bytes = input.boxHtml.toUtf8();
        arguments << QStringLiteral("--paste")
                  << QStringLiteral("%1,%2,%3,%4")
                         .arg(bytes.size())
                         .arg(input.start)
                         .arg(input.end)
                         .arg(int(input.plain));
    }
    bytes += input.html.toUtf8();
    process.setArguments(arguments);
    startedChecks().ref();
    CheckWaits waits(HeadCheckLimits::WallMilliseconds);
    process.start();
    if (!waits.forStart(process)) {
        tellCannotRun(process.errorString());
        waits.end(process);
        return {};
    }
    process.write(bytes);
    process.closeWriteChannel();
    while (process.state() != QProcess::NotRunning && !waits.expired())
        waits.forAnswer(process);
    if (process.state() != QProcess::NotRunning) {
        // Cut short by a busy machine, not judged: for this run only.
        waits.ended(Wait::End::WindowRanOut);
        waits.end(process);
        tellCannotRun(QStringLiteral("no answer within %1 s").arg(HeadCheckLimits::WallMilliseconds / 1000));
        return {};
    }
    waits.ended(Wait::End::ProgramEnded);
    return outcomeOf(process);
}

// Only a program that began its work on the text judges it, by its answer
// or by its own limits; any other end (a library missing, the platform
// failing, limits or arguments refused, a signal from outside) is words for
// this run, and the next start checks again.
HeadCheck::Outcome HeadCheck::outcomeOf(QProcess &process)
{
    const QByteArray answer = process.readAllStandardOutput();
    const QByteArray begun(HeadCheckLimits::BegunAnswer);
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    if (answer.startsWith(begun)) {
        if (!crashed && process.exitCode() == 0
            && answer.mid(begun.size()) == HeadCheckLimits::DoneAnswer)
            return {Verdict::Rich, true};
        if (crashed && isOwnEnd(endSignal(process)))
            return {Verdict::Words, true};
    }
    tellCannotRun(crashed ? QStringLiteral("ended by signal %1").arg(endSignal(process))
                          : QStringLiteral("exit code %1").arg(process.exitCode()));
    return {};
}
