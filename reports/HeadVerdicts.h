#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

// The verdicts of report head checks, by a hash of what was checked: for
// the run, and those the checking program gave in a small file beside the
// settings, so that a head unchanged since an earlier run starts no check.
// A file that is missing, damaged or not a regular file is no verdict: the
// head is checked again.
class HeadVerdicts {
public:
    enum class Verdict { None, Rich, Words };
    // How long a verdict holds: Lasting ones are the program's own answer
    // and go into the file; a check the busy machine cut short holds for
    // the run only.
    enum class Keep { Run, Lasting };
    // Verdicts the file keeps, the latest last.
    static constexpr int KeptInFile = 64;
    static constexpr int MaxFileSize = 64 * 1024;

    static HeadVerdicts &instance();
    static QString filePath();

    Verdict find(const QByteArray &key);
    void remember(const QByteArray &key, Verdict verdict, Keep keep);
    // Forgets the run's verdicts; the file is read again when next asked.
    void forgetRun();

private:
    void readFileOnce();
    void writeFile();
    void keepLasting(const QByteArray &key, Verdict verdict);

    QMutex m_mutex;
    QHash<QByteArray, Verdict> m_run;
    QList<QPair<QByteArray, Verdict>> m_lasting;
    bool m_fileRead = false;
    bool m_writeProblemTold = false;
};
