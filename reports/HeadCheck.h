#pragma once

#include <QFont>
#include <QString>
#include <QVector>

#include <functional>

class QProcess;

// A report head's text judged by measuring what Qt does with it: the
// checking program parses it, lays it out at the given widths and paints
// it, in a process of its own under kernel limits of CPU time and memory.
// A text checked within them is rich and used as it is; any other (over a
// limit, crashed, cut short, or no check possible) is kept as words. Only
// a check that began its work on the text and ended by its answer or its
// own limits is a judgement, remembered by a hash of what was checked
// (HeadVerdicts) for later runs too; any other end holds for this run. The
// caller waits at most the wall-clock limit.
class HeadCheck {
public:
    enum class Verdict { Rich, Words };

    static Verdict verdictOf(const QString &html, const QFont &font, const QVector<int> &widths);
    // A paste into the head editor's box judged with the box: the box's HTML
    // with its selection from start to end replaced by the paste (HTML, or
    // plain text), as the box takes it and the head then reads it. One check
    // a paste.
    static Verdict verdictOfPaste(const QString &boxHtml, int start, int end, const QString &paste,
                                  bool plain, const QFont &font, const QVector<int> &widths);

    // The checking program: beside the station's program (for a program of
    // the build tree, where the build puts it). A test may name another.
    static QString program();
    static void setProgram(const QString &path);
    // Checks started in this run, for tests and benchmarks.
    static int checksStarted();
    // Forgets the run's verdicts and what the log was told, as a new run.
    static void forgetRun();

    // What became of the station's wait for one check.
    struct Wait {
        enum class End { NotStarted, ProgramEnded, WindowRanOut };
        // One wait on the program as it happened: taken around the call
        // itself, in milliseconds from the check's start on the station's
        // clock, beside the time-out the call was given.
        struct OnProgram {
            enum class For { Start, Answer, Gone };
            For what = For::Start;
            qint64 startedMs = 0;
            qint64 endedMs = 0;
            // -1: none (a killed program is waited for until it is gone).
            qint64 timeoutMs = -1;
            qint64 endBy() const { return timeoutMs < 0 ? -1 : startedMs + timeoutMs; }
        };
        End end = End::NotStarted;
        // The check's window as the station set it.
        qint64 windowMs = 0;
        QVector<OnProgram> waits;
    };
    // Test seam: while set, each check's waits are told to the watcher as
    // the check ends (an empty function stops it).
    static void watchWaits(const std::function<void(const Wait &)> &watcher);

private:
    struct Outcome {
        Verdict verdict = Verdict::Words;
        bool lasting = false; // a judgement of the text
    };
    struct Input {
        QString html; // the text, or the paste
        QString boxHtml;
        int start = 0;
        int end = 0;
        bool plain = false;
        bool isPaste = false;
    };
    static Verdict judged(const Input &input, const QFont &font, const QVector<int> &widths);
    static QByteArray keyOf(const Input &input, const QFont &font, const QVector<int> &widths);
    static Outcome run(const Input &input, const QFont &font, const QVector<int> &widths);
    static Outcome outcomeOf(QProcess &process);
    static void tellCannotRun(const QString &why);
};
