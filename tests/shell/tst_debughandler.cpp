// The message macros carry file, line and function only with this defined.
#define QT_MESSAGELOGCONTEXT

#include "DebugMessageHandler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives an empty array both for a missing file and for an empty one. The path is relative, so it
// reads from the folder that init() made current.
QByteArray debugFile()
{
    QFile file(QStringLiteral("debug.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits at CR LF only, so a lone LF would stay inside its line. "a\r\nb\r\n" splits into "a", "b"
// and "", and the last is dropped, which leaves two lines; an empty file gives an empty list.
QStringList debugLines()
{
    QStringList lines = QString::fromUtf8(debugFile()).split(QStringLiteral("\r\n"));
    // The file ends with CR LF, which leaves an empty last part.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Matches a stamp such as "[ 2024-06-01 09:30:00:123 ]: ", with a colon before the milliseconds.
// It is anchored at the start only; the tests append the rest of the line.
const QString stampPattern =
    QStringLiteral("^\\[ \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\]: ");

} // namespace

// The tests that go through the handler install it, send messages and read back debug.txt from a
// temporary folder; unknownTypeGivesEmptyLine() checks the formatting function directly.
class TestDebugHandler : public QObject {
    Q_OBJECT

private slots:
    // The handler writes into the working folder; each test has its own.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
    }
    void cleanup()
    {
        // A failed check returns from a test early, perhaps with the handler still installed, so
        // it is removed here too, before the folder goes.
        qInstallMessageHandler(nullptr);
        // The process leaves the folder before the reset below deletes it.
        QDir::setCurrent(previousFolder);
        folder.reset();
    }

    void oneLinePerMessage()
    {
        qInstallMessageHandler(debugMessageHandler);
        qDebug("first %d", 1);
        qInfo("an info");
        qWarning("a warning: 听力");
        qCritical("a critical");
        // The line of the qCritical() call just above: keep the two adjacent, or the check of the
        // line number fails.
        const int line = __LINE__ - 1;
        qInstallMessageHandler(nullptr);

        const QByteArray bytes = debugFile();
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n"), 4);
        // As many LF as CR LF means that no line ends with a bare LF.
        QCOMPARE(bytes.count('\n'), 4);
        const QStringList lines = debugLines();
        QCOMPARE(lines.size(), 4);
        const char *const words[] = {"Debug", "Info", "Warning", "Critical"};
        const char *const texts[] = {"first 1", "an info", "a warning: 听力", "a critical"};
        for (int i = 0; i < 4; ++i) {
            const QRegularExpression shape(
                stampPattern + QLatin1String(words[i]) + QStringLiteral(":\\t") +
                QRegularExpression::escape(QString::fromUtf8(texts[i])) +
                QStringLiteral(" \\(file:.*tst_debughandler\\.cpp, line:\\d+, func: .*oneLinePerMessage.*\\)$"));
            QVERIFY2(shape.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        }
        QVERIFY2(lines.at(3).contains(QStringLiteral("line:%1,").arg(line)), qPrintable(lines.at(3)));
    }

    void appendsToWhatIsThere()
    {
        {
            // The inner block closes the file, and so flushes it, before the handler writes to it.
            QFile file(QStringLiteral("debug.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier run\r\n");
        }
        qInstallMessageHandler(debugMessageHandler);
        qWarning("later");
        qInstallMessageHandler(nullptr);
        const QStringList lines = debugLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QStringLiteral("earlier run"));
        QVERIFY(lines.last().contains(QStringLiteral("Warning:\tlater")));
    }

    void linesFromThreadsStayWhole()
    {
        qInstallMessageHandler(debugMessageHandler);
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            // The thread number is captured by value, since t changes while the threads run.
            threads.append(QThread::create([t] {
                for (int i = 0; i < 50; ++i)
                    qDebug("thread %d message %d", t, i);
            }));
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            // A QThread must not be destroyed while it runs, so each is waited for first. The
            // handler stays installed until the last has ended.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        qInstallMessageHandler(nullptr);
        const QStringList lines = debugLines();
        // 4 threads with 50 messages each: a lost line shows in the count, a torn one in the
        // pattern below.
        QCOMPARE(lines.size(), 200);
        const QRegularExpression shape(
            stampPattern + QStringLiteral("Debug:\\tthread \\d message \\d+ \\(file:.*\\)$"));
        for (const QString &line : lines)
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }

    void unknownTypeGivesEmptyLine()
    {
        const QMessageLogContext context;
        QCOMPARE(debugMessageLine(QtMsgType(17), context, QStringLiteral("x"),
                                  QStringLiteral("[ stamp ]")),
                 QString());
        QCOMPARE(debugMessageLine(QtWarningMsg, context, QStringLiteral("x"),
                                  QStringLiteral("[ stamp ]")),
                 QStringLiteral("[ stamp ]: Warning:\tx (file:, line:0, func: )"));
    }

    // A fatal message is written before the process aborts.
    void fatalIsWrittenThenAborts()
    {
        // qFatal() ends the process, so it runs in a child, which inherits the working folder and
        // leaves its debug.txt where the parent reads it.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            qInstallMessageHandler(debugMessageHandler);
            qFatal("the end");
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Had qFatal() returned, the child would have left through _exit(0) and not by a signal,
        // which fails here.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGABRT);
        const QStringList lines = debugLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(QRegularExpression(stampPattern + QStringLiteral("Fatal:\\tthe end \\(file:"))
                     .match(lines.first())
                     .hasMatch(),
                 qPrintable(lines.first()));
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString previousFolder;
};

QTEST_GUILESS_MAIN(TestDebugHandler)
#include "tst_debughandler.moc"
