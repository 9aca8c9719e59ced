#include "reports/HeadCheck.h"

#include "common/AppGlobals.h"
#include "reports/HeadVerdicts.h"
#include "reports/headcheck/HeadCheckLimits.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace {

// Part of every key: a new checking program or Qt checks every head again.
const char CheckVersion[] = "head check 1";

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

// The program lost: ended by a signal or by the deadline, or its answer
// unread. A process is never left behind: it is killed and waited for.
void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

HeadCheck::Verdict HeadCheck::verdictOf(const QString &html, const QFont &font,
                                        const QVector<int> &widths)
{
    const QByteArray key = keyOf(html, font, widths);
    HeadVerdicts &verdicts = HeadVerdicts::instance();
    const HeadVerdicts::Verdict known = verdicts.find(key);
    if (known != HeadVerdicts::Verdict::None)
        return known == HeadVerdicts::Verdict::Rich ? Verdict::Rich : Verdict::Words;
    const Outcome outcome = run(html, font, widths);
    if (outcome.lasting || outcome.verdict == Verdict::Words)
        verdicts.remember(key,
                          outcome.verdict == Verdict::Rich ? HeadVerdicts::Verdict::Rich
                                                           : HeadVerdicts::Verdict::Words,
                          outcome.lasting ? HeadVerdicts::Keep::Lasting : HeadVerdicts::Keep::Run);
    return outcome.verdict;
}

QByteArray HeadCheck::keyOf(const QString &html, const QFont &font, const QVector<int> &widths)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString context = QStringLiteral("%1\n%2\n%3\n%4\n")
                                .arg(QLatin1String(CheckVersion), QLatin1String(qVersion()),
                                     font.toString(), widthsText(widths));
    hash.addData(context.toUtf8());
    hash.addData(html.toUtf8());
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

int HeadCheck::checksStarted()
{
    return startedChecks().loadRelaxed();
}

void HeadCheck::tellCannotRun(const QString &why)
{
    static QAtomicInt told;
    if (told.fetchAndStoreRelaxed(1) == 0)
        qWarning("report head check cannot run (%s): report heads are kept as words",
                 qPrintable(why));
}

HeadCheck::Outcome HeadCheck::run(const QString &html, const QFont &font,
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
    process.setArguments({QStringLiteral("--font"), font.toString(), QStringLiteral("--widths"),
                          widthsText(widths), QStringLiteral("--app-dir"), fontsHome()});
    startedChecks().ref();
    const QDeadlineTimer deadline(HeadCheckLimits::WallMilliseconds);
    process.start();
    if (!process.waitForStarted(int(qMax<qint64>(1, deadline.remainingTime())))) {
        tellCannotRun(process.errorString());
        endProcess(process);
        return {};
    }
    process.write(html.toUtf8());
    process.closeWriteChannel();
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
    if (process.state() != QProcess::NotRunning) {
        // Cut short by a busy machine, not judged: for this run only.
        endProcess(process);
        return {Verdict::Words, false};
    }
    const bool done = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                      && process.readAllStandardOutput() == HeadCheckLimits::DoneAnswer;
    // Limits that could not be set, or arguments the program refused, are
    // no judgement of the text.
    if (process.exitStatus() == QProcess::NormalExit
        && (process.exitCode() == 2 || process.exitCode() == 3)) {
        tellCannotRun(QStringLiteral("exit code %1").arg(process.exitCode()));
        return {};
    }
    return {done ? Verdict::Rich : Verdict::Words, true};
}
