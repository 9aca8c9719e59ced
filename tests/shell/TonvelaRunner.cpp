/*
 * Launches the station in processes of its own, with an environment that loads the probe, and
 * reads back what the probe writes. All starts share one environment, and each process takes a
 * copy of it, so a change reaches only copies started later. newOutput() moves the probe's folder
 * and the place the readers look in together: call it before a start, and read a run's files
 * before calling it again.
 */
#include "TonvelaRunner.h"

#include "../TestPaths.h"
#include "HandedFile.h"
#include "common/SettingsFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QThread>

TonvelaRunner::TonvelaRunner() : env(QProcessEnvironment::systemEnvironment())
{
    // Naming a folder in TMPDIR does not create it, so it is made before any copy starts.
    QDir(homeDir.path()).mkpath(QStringLiteral("tmp"));
    env.insert(QStringLiteral("TONVELA_HOME"), homeDir.path());
    env.insert(QStringLiteral("TMPDIR"), tmp());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), probeFolder());
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tonvelaprobe"));
    newOutput();
}

TonvelaRunner::~TonvelaRunner()
{
    // The temporary home is removed only after this body, so copies still running are ended first
    // and do not write into a folder being deleted.
    for (QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        delete process;
    }
}

QString TonvelaRunner::binary()
{
    return QDir(testBuildRoot()).filePath(QStringLiteral("tonvela"));
}

QString TonvelaRunner::probeFolder()
{
    return QDir(testBuildRoot()).filePath(QStringLiteral("tests/shell/probe-plugins"));
}

QString TonvelaRunner::newOutput()
{
    out = QDir(homeDir.path()).filePath(QStringLiteral("probe%1").arg(++outputs));
    QDir().mkpath(out);
    env.insert(QStringLiteral("TONVELA_PROBE_OUT"), out);
    return out;
}

QProcess *TonvelaRunner::start(const QStringList &args)
{
    auto *process = new QProcess;
    processes.append(process);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(binary(), args);
    process->waitForStarted(30000);
    return process;
}

int TonvelaRunner::run(const QStringList &args, int timeoutMs)
{
    QProcess *process = start(args);
    // A copy that overruns is killed and waited for, so it does not go on working in the home
    // during the test's next steps.
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished(10000);
        return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QString TonvelaRunner::readOutput(const QString &file) const
{
    QFile f(QDir(out).filePath(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

QStringList TonvelaRunner::outputLines(const QString &file) const
{
    const QString text = readOutput(file);
    // Splitting an empty text would give one empty line, and waitForOutput() for one line would
    // succeed with no file there. "a\nb\n" is trimmed to "a\nb" and counts as 2.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TonvelaRunner::waitForOutput(const QString &file, int lines, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (outputLines(file).size() < lines) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool TonvelaRunner::waitForFile(const QString &file, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QDir(out).filePath(file))) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool TonvelaRunner::handToProbe(const QString &file, const QByteArray &bytes) const
{
    return HandedFile::write(QDir(out).filePath(file), bytes);
}

void TonvelaRunner::keepOutput(const QString &file, const QString &as) const
{
    const QString source = QDir(out).filePath(file);
    // Decoding proves a readable picture, and comes before the folder check so a missing one fails
    // the test even when no pictures are kept.
    if (QImage(source).isNull()) {
        QTest::qFail(qPrintable(QStringLiteral("no picture written: ") + source), __FILE__,
                     __LINE__);
        return;
    }
    const QString folder = qEnvironmentVariable("TONVELA_TEST_OUTPUT");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(as);
    // QFile::copy() refuses to overwrite, so an earlier run's picture has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        QTest::qFail(qPrintable(QStringLiteral("picture not kept: ") + source), __FILE__,
                     __LINE__);
}

void TonvelaRunner::writeSystemIni(const QString &key, const QString &value)
{
    // A new home holds only tmp and the first probe folder; mkpath() also succeeds when config
    // exists.
    QDir(homeDir.path()).mkpath(QStringLiteral("config"));
    SettingsFile ini(QDir(homeDir.path()).filePath(QStringLiteral("config/system.ini")));
    ini.setValue(key, value);
}
