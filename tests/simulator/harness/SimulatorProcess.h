#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// The device simulator run as a child process for a test. Its output lines
// are collected as the event loop runs; commands go to its standard input.
class SimulatorProcess : public QObject {
    Q_OBJECT

public:
    explicit SimulatorProcess(QObject *parent = nullptr);
    ~SimulatorProcess() override;

    // Starts the simulator on the port as "audiometer" or "oae" with the serial
    // number, runs the script lines and waits until they have taken effect.
    bool start(const QString &port, const QString &kind, const QString &serial,
               const QStringList &script = {}, int timeoutMs = 10000);
    // Sends commands and waits until the simulator has run them.
    bool command(const QStringList &lines, int timeoutMs = 10000);

    QStringList lines(const QString &prefix = QString()) const;
    bool waitForLines(const QString &prefix, int count, int timeoutMs);
    // Milliseconds since the simulator started, of each "poll"/"request" line.
    QList<qint64> times(const QString &prefix) const;
    QString errorText() const { return error; }

private:
    void readOutput();

    QProcess process;
    QByteArray pending;
    QStringList output;
    QString error;
    int syncCount = 0;
};
