#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real tonvela binary with its application folder (TONVELA_HOME)
// and its temporary folder (TMPDIR, where the single-instance guards live)
// in a fresh temporary folder, with the operator probe loaded.
class TonvelaRunner {
public:
    TonvelaRunner();
    ~TonvelaRunner();

    QString home() const { return homeDir.path(); }
    QString tmp() const { return QDir(homeDir.path()).filePath(QStringLiteral("tmp")); }
    // A fresh folder for the probe's output of one run.
    QString newOutput();
    QString output() const { return out; }

    void setEnv(const QString &name, const QString &value) { env.insert(name, value); }
    void clearEnv(const QString &name) { env.remove(name); }

    // Starts a copy and returns the process (owned by the runner).
    QProcess *start(const QStringList &args = QStringList());
    // Starts a copy, waits for its end and returns its exit code (-1 when it
    // did not end in time or crashed).
    int run(const QStringList &args = QStringList(), int timeoutMs = 60000);

    // Copies a file of the probe's output (a screenshot) to the folder of
    // pictures a person looks at (TONVELA_TEST_OUTPUT), under the name as.
    // A picture the probe did not save, or one not copied, fails the test.
    void keepOutput(const QString &file, const QString &as) const;
    QString readOutput(const QString &file) const;
    QStringList outputLines(const QString &file) const;
    // The probe writes each file of its output aside and renames it into
    // place: a file found there is whole, whether or not the program runs.
    bool waitForOutput(const QString &file, int lines, int timeoutMs = 60000) const;
    bool waitForFile(const QString &file, int timeoutMs = 60000) const;
    // Hands the probe a file in its output folder (a request it polls for)
    // the same way, so the probe never reads it half written.
    bool handToProbe(const QString &file, const QByteArray &bytes) const;

    void writeSystemIni(const QString &key, const QString &value);

    static QString binary();
    static QString probeFolder();

private:
    QTemporaryDir homeDir;
    QProcessEnvironment env;
    QString out;
    int outputs = 0;
    QList<QProcess *> processes;
};
