#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A CUPS queue on the cups-pdf driver, served by a cupsd of the test's own
// (its configuration, spool and socket in a temporary folder, and its own
// client configuration; nothing in /etc changes), so that parallel runs
// never share a queue and the machine's printers never show.
//
// Run as root, the scheduler runs its filters as the user lp, so its folder
// lies where lp can enter: in TMPDIR when lp can reach it, else in /tmp or
// /var/tmp (a TMPDIR only its owner can enter is common). cups-pdf writes
// each job into the job owner's ~/PDF as "<title>-job_<id>.pdf"; the job
// numbers start at a random value so that runs do not take each other's
// files.
//
// Run as an ordinary user, the scheduler is that user's, without root
// rights: the cups-pdf backend runs only under a cupsd started as root, so
// the queue keeps the cups-pdf driver (its papers and its PostScript) and
// writes each job to a file of its folder, which Ghostscript turns into the
// PDF cups-pdf would have written.
class CupsTestQueue {
public:
    CupsTestQueue();
    ~CupsTestQueue();

    // Empty when the queue is ready; otherwise why it is not.
    QString problem() const { return setupProblem; }
    QString queueName() const { return queue; }

    // Makes the queue the default printer of the test's own scheduler, so
    // that a test sees a machine with a default printer; the machine's own
    // CUPS and its settings are left as they are.
    bool makeDefault();

    // The PDF cups-pdf wrote for the next job of the queue, once the job
    // has finished (empty after the time-out).
    QString waitForNextOutput(int timeoutMs = 60000);

private:
    QString folderForScheduler() const;
    bool writeConfiguration();
    bool startScheduler();
    bool addQueue();
    bool queueIsEmpty() const;
    bool writeJobBackend();
    QString jobFile() const;
    QString pdfOfJobFile();

    std::unique_ptr<QTemporaryDir> dir;
    QProcess cupsd;
    QString queue;
    QString setupProblem;
    bool asRoot = false;
    int nextJobId = 0;
    QStringList outputs;
};
