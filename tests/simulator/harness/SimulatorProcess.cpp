/*
 * Runs the simulator as a child and turns its standard output into a list of whole lines that
 * tests query by prefix. Commands are written to its standard input, and a numbered echo sent
 * after them shows when they have been handled. Waiting spins the event loop, which is what lets
 * readOutput fill the list.
 */
#include "simulator/harness/SimulatorProcess.h"

#include <QtTest>

SimulatorProcess::SimulatorProcess(QObject *parent) : QObject(parent)
{
    connect(&process, &QProcess::readyReadStandardOutput, this, &SimulatorProcess::readOutput);
}

SimulatorProcess::~SimulatorProcess()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asked to quit, the simulator closes its port and so drops its lock file.
    process.write("quit\n");
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool SimulatorProcess::start(const QString &port, const QString &kind, const QString &serial,
                             const QStringList &script, int timeoutMs)
{
    // Only standard output is parsed; the child's error stream goes straight to the test's own.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TONVELA_SIMULATOR_PATH),
                  {QStringLiteral("--port"), port, QStringLiteral("--kind"), kind,
                   QStringLiteral("--serial"), serial});
    if (!process.waitForStarted(timeoutMs)) {
        error = QStringLiteral("simulator did not start: ") + process.errorString();
        return false;
    }
    if (!waitForLines(QStringLiteral("ready"), 1, timeoutMs)) {
        error = QStringLiteral("simulator not ready");
        return false;
    }
    return command(script, timeoutMs);
}

bool SimulatorProcess::command(const QStringList &lines, int timeoutMs)
{
    // A fresh number for each call keeps an echo collected earlier from ending this wait.
    const QString marker = QStringLiteral("echo sync%1").arg(++syncCount);
    for (const QString &line : lines + QStringList{marker})
        process.write((line + QLatin1Char('\n')).toUtf8());
    if (!waitForLines(marker, 1, timeoutMs) || !this->lines(QStringLiteral("error")).isEmpty()) {
        error =
            QStringLiteral("simulator refused: ") + this->lines(QStringLiteral("error")).join(';');
        return false;
    }
    return true;
}

void SimulatorProcess::readOutput()
{
    // A read may end inside a line: "poll 15" stays in pending until the rest and its newline
    // arrive.
    pending += process.readAllStandardOutput();
    int newline;
    while ((newline = pending.indexOf('\n')) >= 0) {
        output << QString::fromUtf8(pending.left(newline));
        pending.remove(0, newline + 1);
    }
}

QStringList SimulatorProcess::lines(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : output)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

bool SimulatorProcess::waitForLines(const QString &prefix, int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return lines(prefix).size() >= count; }, timeoutMs);
}

// The added space makes the prefix match a whole first word; the second word is the time, so "poll
// 1520" gives 1520.
QList<qint64> SimulatorProcess::times(const QString &prefix) const
{
    QList<qint64> found;
    for (const QString &line : lines(prefix + QLatin1Char(' ')))
        found << line.section(QLatin1Char(' '), 1, 1).toLongLong();
    return found;
}
