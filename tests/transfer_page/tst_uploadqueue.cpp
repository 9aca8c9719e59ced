/*
 * Plays the part of the upload workers for an UploadQueue, with no server, folder or real clock
 * behind it. A harness fills the queue's services with lambdas and records the upload signals with
 * their tokens; the tests then report connections, starts and results back through those same
 * tokens. Table rows run as text events, after which the recorded sends and final line states are
 * compared. Tests outside the table call the queue directly to check error texts, held bytes or
 * signal arguments. Time is a number the tests advance, and deadlines are checked by calling
 * expireDue after advancing it.
 */
#include "transfer/UploadGate.h"
#include "transfer/UploadQueue.h"

#include <QSet>
#include <QtTest>

// The upload queue driven by tables of worker events against fake workers:
// each row is a report kind's settings, a sequence of events and what the
// workers were sent and where every task's lines ended.
class TestUploadQueue : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests and takes a slot ending in _data as the row supplier for
    // its namesake, so the two names must stay paired.
    void eventSequences_data();
    void eventSequences();
    void deadlineBelongsToEachUpload();
    void ftpPutGivenUpUnderWayIsAskedToStop();
    void cancelledTaskKeepsWorkerBytes();
    void keptBufferIsReusedOnRetry();
    void hl7MessageCarriesItsSettings();
    void databaseRowValues();
    void localFolderWritesOnePerTurn();

private:
    struct Harness;
};

namespace {

// Builds settings from words joined by "+". For example "ftp+add" gives FileUpload with type 0,
// path "/r/" and an additional report, while "local" gives type 1 and path "/local". Words it does
// not know are ignored, and "local" wins if both file words are present.
ReportUploadCfg cfgFrom(const QString &channels)
{
    const QStringList flags = channels.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    ReportUploadCfg cfg;
    cfg.HL7Upload = flags.contains(QStringLiteral("hl7"));
    cfg.DBUpload = flags.contains(QStringLiteral("db"));
    cfg.FileUpload = flags.contains(QStringLiteral("ftp")) || flags.contains(QStringLiteral("local"));
    cfg.FileUploadType = flags.contains(QStringLiteral("local")) ? 1 : 0;
    // The FTP path ends in a slash and the local one does not; the tests expect "/r/T1.pdf" and
    // "/local/L0.pdf", so the separator for a local folder has to come from the queue.
    cfg.Path = cfg.FileUploadType == 0 ? QStringLiteral("/r/") : QStringLiteral("/local");
    cfg.ReportType = 0;
    cfg.AdditionReportType = flags.contains(QStringLiteral("add")) ? 1 : 0;
    // This value does not show up in the expected paths, because the harness's fileName service
    // answers with the test number whatever it is given.
    cfg.FileName = QStringLiteral("1");
    cfg.OBR4 = QStringLiteral("Audiometer");
    // Three empty parts. hl7MessageCarriesItsSettings expects this value to reach the signal as an
    // empty string.
    cfg.OBX5 = QStringLiteral("&&");
    cfg.DBTableName = QStringLiteral("TResult");
    // Nine names, C0 to C8, one for each value that databaseRowValues expects in a row.
    for (int i = 0; i < 9; ++i)
        cfg.DBColumns << QStringLiteral("C%1").arg(i);
    return cfg;
}

// Uses the state as an index, so the letters must stay in the order of the queue's state values
// and the argument must lie between 0 and 4.
QChar stateLetter(int state)
{
    static const char letters[] = {'-', 'w', 's', 'f', 'd'};
    return QLatin1Char(letters[state]);
}

UploadQueue::Channel channelOf(const QString &name)
{
    if (name == QLatin1String("hl7"))
        return UploadQueue::HL7Channel;
    if (name == QLatin1String("ftp"))
        return UploadQueue::FTPChannel;
    // Any other word, not just "db", selects the database channel.
    return UploadQueue::DBChannel;
}

} // namespace

// One queue with its fake surroundings. Each test or table row builds its own, so ids, time and
// recorded sends start afresh.
struct TestUploadQueue::Harness {
    // Fake time in milliseconds, read by the queue through the clock service. Raising it expires
    // nothing by itself; expireDue has to follow.
    qint64 now = 1000000;
    // Test numbers for which testExists answers false.
    QSet<QString> deleted;
    QSet<QString> unwritable;
    // Sends from all channels in one list, in the order the signals came, such as "hl7:T1",
    // "ftp:/r/T1.pdf", "db:T1". This lets a row check the order between channels too.
    QStringList sends;
    QStringList localWrites;
    // Tokens per channel name in send order, never removed, so last() is the latest send and older
    // ones stay available for "late". The harness just hands the pointers back and neither
    // dereferences nor deletes them.
    QHash<QString, QList<NItemUploadTask *>> tokens;
    // Holds the newest id for a number: adding a finished test again replaces the entry, and
    // cancel or retry then act on the new task. The reverse map keeps both ids, so states() can
    // still name the old one.
    QHash<QString, int> ids; // test number -> task id
    QHash<int, QString> numbers;
    QList<QByteArray> ftpData;
    // Counts calls to fileBytes, which shows whether a retry rendered the report again or used
    // kept bytes.
    int rendered = 0;
    UploadQueue *queue = nullptr;

    // Sets up services and connections before any task exists, since addTask can emit a send
    // before it returns. The connections name no context object, so the lambdas run directly
    // inside the emit and a send is recorded by the time the call into the queue is back.
    Harness()
    {
        UploadServices s;
        // Gives the bare number; the ".pdf" and ".jpg" in the expected paths are added by the
        // queue.
        s.fileName = [](const QString &, const SubjectInfo &, const TestInfo &t) -> QString {
            return t.testNumber;
        };
        // Puts the number and type into the content so a test can tell which file it received: T1
        // with type 0 gives "report T1 0".
        s.fileBytes = [this](const SubjectInfo &, const TestInfo &t, int type) -> QByteArray {
            ++rendered;
            return QByteArray("report ") + t.testNumber.toUtf8() + ' ' + QByteArray::number(type);
        };
        s.writeFile = [this](const SubjectInfo &, const TestInfo &t, const QString &path, bool,
                             QString *reason) {
            // A refused write sets the reason and is not recorded, so localWrites lists successful
            // writes alone.
            if (unwritable.contains(t.testNumber)) {
                *reason = QStringLiteral("read-only");
                return false;
            }
            localWrites << path;
            return true;
        };
        s.testExists = [this](const TestInfo &t) { return !deleted.contains(t.testNumber); };
        // Fixed text, so that the last value of a database row can be compared exactly.
        s.uploadDateTime = [] { return QStringLiteral("2026-12-14 10:00:00"); };
        s.clock = [this] { return now; };
        queue = new UploadQueue(s);
        QObject::connect(queue, &UploadQueue::signal_sendHL7,
                         [this](SubjectInfo, TestInfo t, QString, QString, QString,
                                NItemUploadTask *token) {
                             sends << QStringLiteral("hl7:") + t.testNumber;
                             tokens[QStringLiteral("hl7")] << token;
                         });
        QObject::connect(queue, &UploadQueue::signal_sendFTP,
                         [this](QByteArray data, QString path, NItemUploadTask *token) {
                             sends << QStringLiteral("ftp:") + path;
                             tokens[QStringLiteral("ftp")] << token;
                             ftpData << data;
                         });
        QObject::connect(queue, &UploadQueue::signal_sendDB,
                         [this](QString, QStringList, QStringList values, NItemUploadTask *token) {
                             // The second value of a row is the test number, as databaseRowValues
                             // checks; value(1) gives an empty string if the list is shorter.
                             sends << QStringLiteral("db:") + values.value(1);
                             tokens[QStringLiteral("db")] << token;
                         });
    }
    // The connected lambdas and services hold this harness's address, so the queue must go before
    // the members they use.
    ~Harness() { delete queue; }

    void add(const QString &number, const ReportUploadCfg &cfg)
    {
        SubjectInfo s;
        s.subjectNum = QStringLiteral("S-") + number;
        TestInfo t;
        t.testNumber = number;
        t.testDevCategroy = 'A';
        // The send may already have been recorded here, before the id is known, which is why the
        // lambdas identify a test by its number.
        const int id = queue->addTask(s, t, cfg);
        // Zero is taken to mean that no task was made. The maps then keep the earlier id, and
        // later events still reach the first task.
        if (id) {
            ids[number] = id;
            numbers[id] = number;
        }
    }

    // "ok hl7", "err ftp reason", "late hl7 1" (answers the first send
    // again), "begin ftp" (the worker begins its put), "tick 10000", "connect hl7", "disconnect db", "add T1",
    // "cancel T1", "retry T1 hl7|file|db", "retryall", "delete T1",
    // "unwritable T1", "turn" (one event-loop turn), "clear".
    void run(const QString &event, const ReportUploadCfg &cfg)
    {
        // Missing words read as empty strings through value(), so short events need no length
        // checks.
        const QStringList w = event.split(QLatin1Char(' '));
        const QString verb = w.value(0);
        if (verb == QLatin1String("connect") || verb == QLatin1String("disconnect")) {
            queue->setConnected(channelOf(w.value(1)), verb == QLatin1String("connect"));
        } else if (verb == QLatin1String("ok") || verb == QLatin1String("err")) {
            // Answers the channel's latest send even if its task was cancelled or timed out;
            // whether the token still counts is for the queue to decide. Before any send the token
            // is null.
            const QList<NItemUploadTask *> &list = tokens[w.value(1)];
            // The words after the channel form the reason: "err ftp 550 denied" reports "550
            // denied", and a plain "ok hl7" reports an empty one.
            queue->uploadFinished(channelOf(w.value(1)), list.isEmpty() ? nullptr : list.last(),
                                  verb == QLatin1String("ok"), w.mid(2).join(QLatin1Char(' ')));
        } else if (verb == QLatin1String("begin")) {
            // The worker begins (writes) the upload it was last given.
            NItemUploadTask *token = tokens[w.value(1)].last();
            // The gate is asked first, and the start is reported only if it lets this token begin.
            if (queue->uploadGate(channelOf(w.value(1)))->begin(token))
                queue->uploadStarted(channelOf(w.value(1)), token);
        } else if (verb == QLatin1String("unanswered")) {
            // last() needs a non-empty list, so a row must have caused a send on this channel
            // first; the same holds for "begin".
            queue->uploadUnanswered(channelOf(w.value(1)), tokens[w.value(1)].last());
        } else if (verb == QLatin1String("late")) {
            // Counts from one, so "late hl7 1" takes the token at index 0. It reports success, so
            // a queue that wrongly accepted it would show the line as done.
            queue->uploadFinished(channelOf(w.value(1)),
                                  tokens[w.value(1)].value(w.value(2).toInt() - 1), true,
                                  QString());
        } else if (verb == QLatin1String("tick")) {
            now += w.value(1).toLongLong();
            queue->expireDue();
        } else if (verb == QLatin1String("add")) {
            add(w.value(1), cfg);
        } else if (verb == QLatin1String("cancel")) {
            queue->cancelTask(ids.value(w.value(1)));
        } else if (verb == QLatin1String("retry")) {
            const int id = ids.value(w.value(1));
            // Any third word other than "hl7" or "db" means the file lines. One call covers both
            // main and additional file, leaving the queue to pick those that failed.
            if (w.value(2) == QLatin1String("hl7"))
                queue->retryHL7(id);
            else if (w.value(2) == QLatin1String("db"))
                queue->retryDB(id);
            else
                queue->retryFile(id);
        } else if (verb == QLatin1String("retryall")) {
            queue->retryAllFailed();
        } else if (verb == QLatin1String("delete")) {
            deleted << w.value(1);
        } else if (verb == QLatin1String("unwritable")) {
            unwritable << w.value(1);
        } else if (verb == QLatin1String("writable")) {
            unwritable.remove(w.value(1));
        } else if (verb == QLatin1String("turn")) {
            // Writes to a local folder wait for the event loop, so rows using "local" need this
            // event before their result appears.
            QCoreApplication::processEvents();
        } else if (verb == QLatin1String("clear")) {
            queue->clearFinished();
        } else {
            // QFAIL returns from run() alone. The row is marked failed, yet the loop in
            // eventSequences goes on with the remaining events.
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        }
    }

    // "T1:HMAD=dd-f" per task still known, processing ones first; "+" marks
    // a finished task.
    QStringList states() const
    {
        QStringList out;
        // The order is the queue's own and the rows depend on it. A task with a failed line still
        // counts as processing, so it comes before finished ones, however early it was added.
        QList<int> all = queue->processingTasks();
        for (int id : queue->finishedTasks())
            all << id;
        for (int id : all) {
            QString s = numbers.value(id) + QLatin1Char(':');
            // Relies on the line values running from 0 in the order HL7, main file, additional
            // file, DB. A failed HL7 line beside a finished database line reads "T1:f--d".
            for (int line = 0; line < UploadQueue::lineCount; ++line)
                s += stateLetter(queue->lineState(id, UploadQueue::Line(line)));
            if (queue->finishedTasks().contains(id))
                s += QLatin1Char('+');
            out << s;
        }
        return out;
    }
};

// Only the end of a sequence is compared, so a row that has to show a passing state stops its
// events there. The upload time-out these rows rely on is 10000 ms.
void TestUploadQueue::eventSequences_data()
{
    QTest::addColumn<QString>("cfg");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("sends");
    QTest::addColumn<QStringList>("states");

    // Line letters in the order HL7, main file, additional file, DB:
    // - unused, w waiting, s sent, f failed, d done; "+" finished.
    QTest::newRow("add twice gives one task")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T1"} << QStringList{"hl7:T1"}
        << QStringList{"T1:s---"};
    QTest::newRow("finished test can be added again")
        << "hl7" << QStringList{"connect hl7", "add T1", "ok hl7", "add T1"}
        << QStringList{"hl7:T1", "hl7:T1"} << QStringList{"T1:s---", "T1:d---+"};
    QTest::newRow("not connected fails at once")
        << "hl7+ftp+add+db" << QStringList{"add T1"} << QStringList{}
        << QStringList{"T1:ffff"};
    // Adding the task sends on three channels at once, main file first. The ".jpg" shares the FTP
    // channel with the ".pdf", so it goes out last, after the first "ok ftp".
    QTest::newRow("ok on every channel finishes the task")
        << "hl7+ftp+add+db"
        << QStringList{"connect hl7", "connect ftp", "connect db", "add T1", "ok ftp", "ok ftp",
                       "ok hl7", "ok db"}
        << QStringList{"ftp:/r/T1.pdf", "hl7:T1", "db:T1", "ftp:/r/T1.jpg"}
        << QStringList{"T1:dddd+"};
    QTest::newRow("error shows on its line only")
        << "hl7+db" << QStringList{"connect hl7", "connect db", "add T1", "err hl7 refused", "ok db"}
        << QStringList{"hl7:T1", "db:T1"} << QStringList{"T1:f--d"};
    QTest::newRow("one upload outstanding per channel")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "add T3"}
        << QStringList{"hl7:T1"} << QStringList{"T1:s---", "T2:w---", "T3:w---"};
    QTest::newRow("next goes when the channel is idle")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "ok hl7", "err hl7 x"}
        << QStringList{"hl7:T1", "hl7:T2"} << QStringList{"T2:f---", "T1:d---+"};
    // Both tasks were added at the same moment, yet T2 survives the tick: its time runs from its
    // own send, which happens inside this expireDue.
    QTest::newRow("deadline fails the upload, next one goes")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "tick 10000"}
        << QStringList{"hl7:T1", "hl7:T2"} << QStringList{"T1:f---", "T2:s---"};
    QTest::newRow("late result after the deadline changes nothing")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "tick 10000", "late hl7 1"}
        << QStringList{"hl7:T1", "hl7:T2"} << QStringList{"T1:f---", "T2:s---"};
    // T1 vanishes from the states at once, but its message is still with the worker, so T2 is held
    // back until that answer arrives.
    QTest::newRow("cancel in flight frees the channel at its answer")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "cancel T1", "ok hl7"}
        << QStringList{"hl7:T1", "hl7:T2"} << QStringList{"T2:s---"};
    QTest::newRow("cancel in flight frees the channel at its deadline")
        << "db" << QStringList{"connect db", "add T1", "add T2", "cancel T1", "tick 10000"}
        << QStringList{"db:T1", "db:T2"} << QStringList{"T2:---s"};
    QTest::newRow("cancel a waiting task sends it never")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "cancel T2", "ok hl7"}
        << QStringList{"hl7:T1"} << QStringList{"T1:d---+"};
    QTest::newRow("ftp put not begun by its deadline is withdrawn, next one goes")
        << "ftp" << QStringList{"connect ftp", "add T1", "add T2", "tick 10000"}
        << QStringList{"ftp:/r/T1.pdf", "ftp:/r/T2.pdf"} << QStringList{"T1:-f--", "T2:-s--"};
    // Even 40000 ms after the put began, T2 has not been sent; a put that has begun holds the
    // channel until the worker answers.
    QTest::newRow("ftp put under way keeps its channel past the deadline")
        << "ftp"
        << QStringList{"connect ftp", "add T1", "add T2", "begin ftp", "tick 10000", "tick 30000"}
        << QStringList{"ftp:/r/T1.pdf"} << QStringList{"T1:-s--", "T2:-w--"};
    QTest::newRow("ftp success after the deadline is kept")
        << "ftp"
        << QStringList{"connect ftp", "add T1", "add T2", "begin ftp", "tick 10000", "ok ftp"}
        << QStringList{"ftp:/r/T1.pdf", "ftp:/r/T2.pdf"} << QStringList{"T2:-s--", "T1:-d--+"};
    QTest::newRow("ftp put under way outlives a lost connection")
        << "ftp"
        << QStringList{"connect ftp", "add T1", "add T2", "begin ftp", "disconnect ftp", "ok ftp"}
        << QStringList{"ftp:/r/T1.pdf"} << QStringList{"T2:-f--", "T1:-d--+"};
    QTest::newRow("failed main file is followed by the additional")
        << "ftp+add" << QStringList{"connect ftp", "add T1", "err ftp 550 denied", "ok ftp"}
        << QStringList{"ftp:/r/T1.pdf", "ftp:/r/T1.jpg"} << QStringList{"T1:-fd-"};
    // The first retry takes both lines out of the failed state, so the second finds nothing to do:
    // four sends in all, not six.
    QTest::newRow("retry of both failed file lines uploads each once")
        << "ftp+add"
        << QStringList{"connect ftp", "add T1", "err ftp a", "err ftp b", "retry T1 file",
                       "retry T1 file", "ok ftp", "ok ftp"}
        << QStringList{"ftp:/r/T1.pdf", "ftp:/r/T1.jpg", "ftp:/r/T1.pdf", "ftp:/r/T1.jpg"}
        << QStringList{"T1:-dd-+"};
    QTest::newRow("retry sends only the file that failed")
        << "ftp+add"
        << QStringList{"connect ftp", "add T1", "ok ftp", "err ftp b", "retry T1 file", "ok ftp"}
        << QStringList{"ftp:/r/T1.pdf", "ftp:/r/T1.jpg", "ftp:/r/T1.jpg"}
        << QStringList{"T1:-dd-+"};
    // T1's failure lets T2 out, so the retried T1 has to queue behind it. The second retry meets a
    // waiting line and adds nothing.
    QTest::newRow("retry while queued is not doubled")
        << "hl7"
        << QStringList{"connect hl7", "add T1", "add T2", "err hl7 x", "retry T1 hl7",
                       "retry T1 hl7", "ok hl7", "ok hl7"}
        << QStringList{"hl7:T1", "hl7:T2", "hl7:T1"} << QStringList{"T2:d---+", "T1:d---+"};
    // An HL7 link that closes is opened again at once by the worker: what
    // has not gone waits for it within the time-out; what went is ended by
    // the worker's word or its deadline.
    QTest::newRow("hl7 link lost: a message not written waits with the queued")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "disconnect hl7", "ok hl7"}
        << QStringList{"hl7:T1"} << QStringList{"T1:s---", "T2:w---"};
    // T1 was handed over but never begun, so it is sent again on reconnection and appears twice.
    // T3, added while the link is down, waits instead of failing.
    QTest::newRow("hl7 link back: the waiting go, each once")
        << "hl7"
        << QStringList{"connect hl7", "add T1", "add T2", "disconnect hl7", "add T3",
                       "connect hl7", "ok hl7", "ok hl7", "ok hl7"}
        << QStringList{"hl7:T1", "hl7:T1", "hl7:T2", "hl7:T3"}
        << QStringList{"T1:d---+", "T2:d---+", "T3:d---+"};
    // The wait counts from the loss of the link, not from the adding: T3 arrives at 9999 ms and
    // fails 1 ms later with the others. T4 comes after the limit and fails at once.
    QTest::newRow("hl7 link down past the time-out fails what waits")
        << "hl7"
        << QStringList{"connect hl7", "add T1", "add T2", "disconnect hl7", "tick 9999",
                       "add T3", "tick 1", "add T4"}
        << QStringList{"hl7:T1"} << QStringList{"T1:f---", "T2:f---", "T3:f---", "T4:f---"};
    // Unlike a message that was not begun, T1 is not sent again after reconnection, which would
    // risk delivering it twice.
    QTest::newRow("hl7 message written waits for the worker's word across a lost link")
        << "hl7"
        << QStringList{"connect hl7", "add T1", "add T2", "begin hl7", "disconnect hl7",
                       "connect hl7", "ok hl7"}
        << QStringList{"hl7:T1", "hl7:T2"} << QStringList{"T2:s---", "T1:d---+"};
    QTest::newRow("hl7 message written and unanswered fails, the next goes")
        << "hl7"
        << QStringList{"connect hl7", "add T1", "add T2", "begin hl7", "unanswered hl7"}
        << QStringList{"hl7:T1", "hl7:T2"} << QStringList{"T1:f---", "T2:s---"};
    QTest::newRow("ftp loss fails waiting main and additional files")
        << "ftp+add" << QStringList{"connect ftp", "add T1", "add T2", "ok ftp", "disconnect ftp"}
        << QStringList{"ftp:/r/T1.pdf", "ftp:/r/T1.jpg"}
        << QStringList{"T1:-df-", "T2:-ff-"};
    QTest::newRow("retry after the server is back succeeds once")
        << "hl7+db"
        << QStringList{"add T1", "connect hl7", "connect db", "retryall", "ok hl7", "ok db"}
        << QStringList{"hl7:T1", "db:T1"} << QStringList{"T1:d--d+"};
    // Existence is checked when T2's turn comes, so the line fails without a send.
    QTest::newRow("test deleted while waiting fails its line")
        << "hl7" << QStringList{"connect hl7", "add T1", "add T2", "delete T2", "ok hl7"}
        << QStringList{"hl7:T1"} << QStringList{"T2:f---", "T1:d---+"};
    // No sends are expected, because local files go through the writeFile service and not through
    // a signal.
    QTest::newRow("local folder writes main and additional")
        << "local+add" << QStringList{"add T1", "turn"} << QStringList{}
        << QStringList{"T1:-dd-+"};
    // Differs from FTP, where the additional file follows a failed main one: here it stays waiting
    // until the main file is retried.
    QTest::newRow("unwritable local main leaves the additional alone")
        << "local+add" << QStringList{"unwritable T1", "add T1", "turn"} << QStringList{}
        << QStringList{"T1:-fw-"};
    QTest::newRow("local retry writes once it can")
        << "local+add"
        << QStringList{"unwritable T1", "add T1", "turn", "writable T1", "retry T1 file",
                       "retry T1 file", "turn"}
        << QStringList{} << QStringList{"T1:-dd-+"};
    QTest::newRow("clear removes finished rows")
        << "db" << QStringList{"connect db", "add T1", "ok db", "clear"} << QStringList{"db:T1"}
        << QStringList{};
}

void TestUploadQueue::eventSequences()
{
    QFETCH(QString, cfg);
    QFETCH(QStringList, events);
    QFETCH(QStringList, sends);
    QFETCH(QStringList, states);

    Harness h;
    const ReportUploadCfg settings = cfgFrom(cfg);
    for (const QString &event : events)
        h.run(event, settings);
    // Compared before the states, and a mismatch ends the test here, so a wrong send order is
    // reported first.
    QCOMPARE(h.sends, sends);
    QCOMPARE(h.states(), states);
}

void TestUploadQueue::deadlineBelongsToEachUpload()
{
    Harness h;
    const ReportUploadCfg cfg = cfgFrom(QStringLiteral("hl7"));
    h.queue->setConnected(UploadQueue::HL7Channel, true);
    h.add(QStringLiteral("T1"), cfg);
    h.add(QStringLiteral("T2"), cfg);
    // T1 went at 1000000 and T2 goes now at 1009000, so T2's deadline is 1019000. The checks below
    // fall at 1018999 and 1019000.
    h.now += 9000;
    h.queue->uploadFinished(UploadQueue::HL7Channel, h.tokens[QStringLiteral("hl7")].last(), true,
                            QString());
    QCOMPARE(h.sends.size(), 2);
    // T2 went 9 s after T1; where one shared tick would fail it 1 s later,
    // its own deadline gives it the full time.
    h.now += 9999;
    h.queue->expireDue();
    QCOMPARE(h.queue->lineState(h.ids[QStringLiteral("T2")], UploadQueue::HL7Line),
             UploadQueue::Uploading);
    h.now += 1;
    h.queue->expireDue();
    QCOMPARE(h.queue->lineState(h.ids[QStringLiteral("T2")], UploadQueue::HL7Line),
             UploadQueue::Failed);
    QCOMPARE(h.queue->lineError(h.ids[QStringLiteral("T2")], UploadQueue::HL7Line),
             QStringLiteral("HL7HL7连接超时"));
}

// A put's time counts from when the worker begins it (here 9 s after it
// was handed over, behind a login). At its deadline a put under way is
// asked to stop; the row waits for the worker's answer, and a stopped put
// reads as timed out.
void TestUploadQueue::ftpPutGivenUpUnderWayIsAskedToStop()
{
    Harness h;
    h.queue->setConnected(UploadQueue::FTPChannel, true);
    h.add(QStringLiteral("T1"), cfgFrom(QStringLiteral("ftp")));
    const int id = h.ids[QStringLiteral("T1")];
    NItemUploadTask *token = h.tokens[QStringLiteral("ftp")].last();
    const std::shared_ptr<UploadGate> gate = h.queue->uploadGate(UploadQueue::FTPChannel);
    h.now += 9000;
    // Nine seconds without a start is still within the time-out, so the put must not be withdrawn
    // and the gate must accept it next.
    h.queue->expireDue();
    QVERIFY(gate->begin(token));
    h.queue->uploadStarted(UploadQueue::FTPChannel, token);
    // Begun at 1009000, the put is due at 1019000. Were its time counted from the hand-over at
    // 1000000, the stop would already be requested here.
    h.now += 9999;
    h.queue->expireDue();
    QVERIFY(!gate->stopRequested(token));
    h.now += 1;
    h.queue->expireDue();
    QVERIFY(gate->stopRequested(token));
    QCOMPARE(h.queue->lineState(id, UploadQueue::MainFileLine), UploadQueue::Uploading);
    // Follows the worker's order: leave the gate first, then report the result.
    gate->end(token);
    h.queue->uploadFinished(UploadQueue::FTPChannel, token, false,
                            QStringLiteral("Callback aborted"));
    QCOMPARE(h.queue->lineState(id, UploadQueue::MainFileLine), UploadQueue::Failed);
    // The worker's own text, "Callback aborted", is replaced because the stop came from the
    // deadline.
    QCOMPARE(h.queue->lineError(id, UploadQueue::MainFileLine), QStringLiteral("FTP连接超时"));
    QVERIFY(!h.queue->isBusy(UploadQueue::FTPChannel));
}

void TestUploadQueue::cancelledTaskKeepsWorkerBytes()
{
    Harness h;
    h.queue->setConnected(UploadQueue::FTPChannel, true);
    h.add(QStringLiteral("T1"), cfgFrom(QStringLiteral("ftp")));
    QCOMPARE(h.ftpData.size(), 1);
    const QByteArray expected("report T1 0");
    h.queue->cancelTask(h.ids[QStringLiteral("T1")]);
    QVERIFY(!h.queue->hasTask(h.ids[QStringLiteral("T1")]));
    // The worker's share outlives the task.
    QCOMPARE(h.ftpData.first(), expected);
    // The queue has let go of its bytes, while the recorded QByteArray still shares the data and
    // keeps it alive.
    QCOMPARE(h.queue->heldFileBytes(), 0);
    // Cancelling does not free the channel; the worker still has this upload and has not answered.
    QVERIFY(h.queue->isBusy(UploadQueue::FTPChannel));
}

void TestUploadQueue::keptBufferIsReusedOnRetry()
{
    Harness h;
    h.queue->setConnected(UploadQueue::FTPChannel, true);
    h.add(QStringLiteral("T1"), cfgFrom(QStringLiteral("ftp")));
    h.queue->uploadFinished(UploadQueue::FTPChannel, h.tokens[QStringLiteral("ftp")].last(), false,
                            QStringLiteral("425 no data connection"));
    // A failure that is not a time-out keeps the worker's reason word for word.
    QCOMPARE(h.queue->lineError(h.ids[QStringLiteral("T1")], UploadQueue::MainFileLine),
             QStringLiteral("425 no data connection"));
    // After a failure the bytes are kept for a retry; after the success below they are released.
    QVERIFY(h.queue->heldFileBytes() > 0);
    h.queue->retryFile(h.ids[QStringLiteral("T1")]);
    QCOMPARE(h.rendered, 1);
    h.queue->uploadFinished(UploadQueue::FTPChannel, h.tokens[QStringLiteral("ftp")].last(), true,
                            QString());
    QCOMPARE(h.queue->heldFileBytes(), 0);
}

void TestUploadQueue::hl7MessageCarriesItsSettings()
{
    Harness h;
    ReportUploadCfg cfg = cfgFrom(QStringLiteral("hl7+ftp"));
    cfg.Additional = true;
    cfg.OBX5 = QStringLiteral("A&B&C");
    QString obr4, obx5, additionData;
    // A second receiver beside the harness's own. The harness still records the token, which is
    // needed below to answer T1.
    QObject::connect(h.queue, &UploadQueue::signal_sendHL7,
                     [&](SubjectInfo, TestInfo, QString o4, QString o5, QString add,
                         NItemUploadTask *) {
                         obr4 = o4;
                         obx5 = o5;
                         additionData = add;
                     });
    h.queue->setConnected(UploadQueue::HL7Channel, true);
    h.queue->setConnected(UploadQueue::FTPChannel, true);
    h.add(QStringLiteral("T1"), cfg);
    QCOMPARE(obr4, QStringLiteral("Audiometer"));
    QCOMPARE(obx5, QStringLiteral("A&B&C"));
    // With Additional set, the message carries the path of the uploaded main file.
    QCOMPARE(additionData, QStringLiteral("/r/T1.pdf"));

    cfg.OBX5 = QStringLiteral("&&");
    h.add(QStringLiteral("T2"), cfg);
    // T2 has been waiting behind T1, so this answer is what sends it. Until then obx5 still holds
    // "A&B&C", and the check below cannot pass without the second message.
    h.queue->uploadFinished(UploadQueue::HL7Channel, h.tokens[QStringLiteral("hl7")].last(), true,
                            QString());
    QCOMPARE(obx5, QString());
}

void TestUploadQueue::databaseRowValues()
{
    Harness h;
    QStringList columns, values;
    QString table;
    QObject::connect(h.queue, &UploadQueue::signal_sendDB,
                     [&](QString t, QStringList c, QStringList v, NItemUploadTask *) {
                         table = t;
                         columns = c;
                         values = v;
                     });
    h.queue->setConnected(UploadQueue::DBChannel, true);
    SubjectInfo s;
    s.subjectNum = QStringLiteral("S9");
    TestInfo t;
    t.testNumber = QStringLiteral("T9");
    t.testDateTime = QStringLiteral("2026-12-01 09:30");
    t.testDevCategroy = 'A';
    t.subType = 1;
    t.testDevSN = QStringLiteral("A1234567");
    t.testDoctorName = QStringLiteral("张医生");
    t.testData = QStringLiteral("data");
    t.diagnosis = QStringLiteral("正常");
    h.queue->addTask(s, t, cfgFrom(QStringLiteral("db")));
    QCOMPARE(table, QStringLiteral("TResult"));
    QCOMPARE(columns.size(), 9);
    // The values must follow the column order, ending with the upload time from the fake service.
    // The parentheses keep the commas inside the braces from being read as extra macro arguments.
    QCOMPARE(values, (QStringList{"S9", "T9", "2026-12-01 09:30", "2", "A1234567", "张医生",
                                  "data", "正常", "2026-12-14 10:00:00"}));
}

// Needs no setConnected, since a local folder has no channel to connect.
void TestUploadQueue::localFolderWritesOnePerTurn()
{
    Harness h;
    for (int i = 0; i < 3; ++i)
        h.add(QStringLiteral("L%1").arg(i), cfgFrom(QStringLiteral("local")));
    // Adding tasks must not write by itself; the first write belongs to the event loop.
    QCOMPARE(h.localWrites.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(h.localWrites.size(), 1);
    // Keeps running the event loop until all three are written, for at most 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(h.localWrites.size(), 3, 30000);
    QCOMPARE(h.localWrites.first(), QStringLiteral("/local/L0.pdf"));
    QCOMPARE(h.queue->finishedTasks().size(), 3);
}

// Supplies a main() with a QCoreApplication, which gives the local writes an event loop without
// needing a display. The moc include after it is required because the Q_OBJECT class is declared
// in a source file.
QTEST_GUILESS_MAIN(TestUploadQueue)
#include "tst_uploadqueue.moc"
