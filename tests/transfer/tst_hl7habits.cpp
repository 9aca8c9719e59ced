// The HL7 link and the page's upload queue against every habit an engine
// may have with its links, played on hl7peer.py (python3-hl7) and counted
// on the peer's side: engines that close after each answer at any delay,
// reading meanwhile or not; idle time-outs, long and short; a proxy that
// accepts and closes while its engine is down, or writes a few bytes first;
// drops without an answer; an engine that keeps its link; an outage right
// after an answer; answers later than a look-up waits; a look-up answered
// by its tag with nothing for its asker. The expectations are written as
// the station's behaviour in numbers, never read from the link's constants.
// The half second a link whose habit is not known waits after its first
// answer is judged by its real moments on the peer's clock, in every row.
// A line said unanswered is held against the peer's log of the very message
// it names, and a row whose engine did not do what its case needs plays it
// again, a few times at most, and then fails.

#include "QueueOnLink.h"

#include <QMutex>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace {

using Message = Hl7Peer::Message;

const QString NoAnswer = QStringLiteral("HL7消息已发送，未收到回复，医院可能已收到");
const QString LinkFailed = QStringLiteral("HL7连接失败");

enum Kind { Closes, Idle, ShortIdle, Shut, Banner, Drop, Keeps, Outage, Down, Late, Tagged };

bool allRows()
{
    return qEnvironmentVariableIsSet("TONVELA_HL7_ALL_DELAYS");
}

// A link whose engine has not shown its habit takes a second message only
// once it has stayed open this long after its first answer.
constexpr double SettleMs = 500;

// Times a row whose engine did not do what its case needs is played again
// before it fails.
constexpr int Attempts = 5;

// The peer's clock is Python's monotonic clock, CLOCK_MONOTONIC as the
// steady clock here: moments on both sides compare as they stand.
double monotonicMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the engine did on one link, by its own clock.
struct PeerLink {
    QList<double> answers;
    QList<double> arrivals; // every message, read or not
    double closedAt = -1;   // the engine closed the link itself (-1: it did not)
    QString closedHow;
};

// A message the engine never read: it came before the engine closed its
// link, or after.
struct LostMessage {
    int link = 0;
    double t = 0;
    QString id;   // MSH-10
    QString what; // test number, or "?" and the number looked up
    bool afterClose = false;
    // On a link the engine closed the settle time or more after its first
    // answer: the station may have written it before the close reached it.
    bool mayMeetTheClose = false;
};

// What the peer's clock saw of the settle time. The peer stamps an answer
// before it goes and a message when it arrives, so a station that waits its
// half second from hearing the answer to writing the next message shows at
// least that much between the two stamps; and a message can meet an
// engine's close only if that close (stamped once it went out) came that
// long after the link's first answer.
struct SettleWitness {
    QMap<int, PeerLink> links;
    int secondMessages = 0;      // on links while no link had answered two
    int secondOnClosedLinks = 0; // of them, on links the engine then closed
    double nearestMs = -1;       // the shortest of their waits after the answer before them
    QStringList early;           // those that came sooner than the settle time
    QList<LostMessage> lost;

    int closes(const QString &how) const
    {
        int n = 0;
        for (const PeerLink &link : links)
            n += link.closedHow == how ? 1 : 0;
        return n;
    }

    QString text() const
    {
        QStringList lostText;
        for (const LostMessage &each : lost)
            lostText << QStringLiteral("%1 (%2) on link %3, %4 its close")
                            .arg(each.what, each.id)
                            .arg(each.link)
                            .arg(each.afterClose ? QStringLiteral("after")
                                                 : QStringLiteral("before"));
        const QString met = QStringLiteral("; messages the engine never read: %1")
                                .arg(lostText.isEmpty() ? QStringLiteral("none")
                                                        : lostText.join(QStringLiteral(", ")));
        if (secondMessages == 0)
            return QStringLiteral("no second message on a link of unknown habit") + met;
        return QStringLiteral("%1 second messages on links of unknown habit, the nearest %2 ms "
                              "after the answer before it; sooner than the settle time: %3")
                   .arg(secondMessages)
                   .arg(nearestMs, 0, 'f', 1)
                   .arg(early.isEmpty() ? QStringLiteral("none")
                                        : early.join(QStringLiteral(", "))) +
               met;
    }
};

SettleWitness settleWitness(const QList<QJsonObject> &log)
{
    SettleWitness witness;
    for (const QJsonObject &event : log) {
        const QString name = event.value(QStringLiteral("event")).toString();
        const int number = event.value(QStringLiteral("link")).toInt();
        const double t = event.value(QStringLiteral("t")).toDouble();
        PeerLink &link = witness.links[number];
        if (name == QLatin1String("answer")) {
            link.answers << t;
        } else if (name == QLatin1String("message")) {
            link.arrivals << t;
        } else if (name == QLatin1String("closed")) {
            link.closedAt = t;
            link.closedHow = event.value(QStringLiteral("how")).toString();
        } else if (name == QLatin1String("unread") || name == QLatin1String("afterclose")) {
            link.arrivals << t;
            LostMessage lost;
            lost.link = number;
            lost.t = t;
            lost.id = event.value(QStringLiteral("id")).toString();
            lost.what = event.value(QStringLiteral("what")).toString();
            lost.afterClose = name == QLatin1String("afterclose");
            witness.lost << lost;
        }
    }
    witness.links.remove(0); // events of no link
    for (LostMessage &lost : witness.lost) {
        const PeerLink &link = witness.links.value(lost.link);
        lost.mayMeetTheClose = link.closedAt >= 0 && !link.answers.isEmpty() &&
                               link.closedAt - link.answers.first() >= SettleMs;
    }
    // Once a link has answered two, the station may know the engine keeps
    // its links: what it writes after hearing that needs no settle time.
    double keepsFrom = std::numeric_limits<double>::infinity();
    for (const PeerLink &link : qAsConst(witness.links))
        if (link.answers.size() >= 2)
            keepsFrom = qMin(keepsFrom, link.answers.at(1));
    for (auto link = witness.links.cbegin(); link != witness.links.cend(); ++link) {
        for (double arrival : link->arrivals) {
            if (arrival > keepsFrom)
                continue;
            double before = -1;
            for (double answer : link->answers)
                if (answer < arrival)
                    before = answer;
            if (before < 0)
                continue; // the link's first message
            const double waited = arrival - before;
            ++witness.secondMessages;
            if (link->closedAt >= 0)
                ++witness.secondOnClosedLinks;
            if (witness.nearestMs < 0 || waited < witness.nearestMs)
                witness.nearestMs = waited;
            if (waited < SettleMs)
                witness.early
                    << QStringLiteral("link %1: %2 ms").arg(link.key()).arg(waited, 0, 'f', 1);
        }
    }
    return witness;
}

// The worker's own moments, on the peer's clock: when it took an answer and
// when it took a link's end, stamped in its thread as it tells them; and
// when the test's process ran at all, stamped every millisecond or so by a
// thread of its own, so that a gap shows the process held up (stopped,
// starved) meanwhile.
class StationMoments {
public:
    StationMoments()
        : beat([this] {
              while (!stopping) {
                  stamp(ranAt);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }

    ~StationMoments()
    {
        stopping = true;
        beat.join();
    }

    void watch(Hl7Link *link)
    {
        NHL7Communicate *worker = link->worker;
        QObject::connect(
            worker, &NHL7Communicate::signal_uploadFinish, worker, [this] { stamp(heardAt); },
            Qt::DirectConnection);
        QObject::connect(
            worker, &NHL7Communicate::signal_subjectInfoReturn, worker, [this] { stamp(heardAt); },
            Qt::DirectConnection);
        QObject::connect(
            worker, &NHL7Communicate::signal_HL7ConnectState, worker,
            [this](bool up) {
                if (!up)
                    stamp(endedAt);
            },
            Qt::DirectConnection);
    }

    // How each link the engine closed went for the station, counted from
    // the link's first answer: when the station took that answer and the
    // link's end, and whether its process ran at all between the end of
    // the settle time it counted from that answer and the close.
    QString story(const SettleWitness &witness) const
    {
        const QMutexLocker lock(&mutex);
        QStringList lines;
        for (auto link = witness.links.cbegin(); link != witness.links.cend(); ++link) {
            if (link->closedAt < 0 || link->answers.isEmpty())
                continue;
            const double answer = link->answers.first();
            const double settled = firstFrom(heardAt, answer) + SettleMs;
            const double ran = firstFrom(ranAt, settled);
            const QString between =
                settled >= link->closedAt ? QStringLiteral("its settle time ended after the close")
                : ran > link->closedAt
                    ? QStringLiteral("its process did not run from %1 ms (before its settle time "
                                     "ended at %2 ms) to %3 ms")
                          .arg(lastUpTo(ranAt, settled) - answer, 0, 'f', 1)
                          .arg(settled - answer, 0, 'f', 1)
                          .arg(ran - answer, 0, 'f', 1)
                    : QStringLiteral(
                          "its process ran at %1 ms, after its settle time ended at %2 ms")
                          .arg(ran - answer, 0, 'f', 1)
                          .arg(settled - answer, 0, 'f', 1);
            lines << QStringLiteral(
                         "link %1: closed (%2) %3 ms after its first answer; the station "
                         "took that answer at %4 ms and the link's end at %5 ms; %6")
                         .arg(link.key())
                         .arg(link->closedHow)
                         .arg(link->closedAt - answer, 0, 'f', 1)
                         .arg(firstFrom(heardAt, answer) - answer, 0, 'f', 1)
                         .arg(firstFrom(endedAt, answer) - answer, 0, 'f', 1)
                         .arg(between);
        }
        return lines.join(QLatin1Char('\n'));
    }

private:
    void stamp(QList<double> &moments)
    {
        const double now = monotonicMs();
        const QMutexLocker lock(&mutex);
        moments << now;
    }

    static double firstFrom(const QList<double> &moments, double t)
    {
        for (double moment : moments)
            if (moment >= t)
                return moment;
        return std::numeric_limits<double>::quiet_NaN();
    }

    static double lastUpTo(const QList<double> &moments, double t)
    {
        double last = std::numeric_limits<double>::quiet_NaN();
        for (double moment : moments)
            if (moment <= t)
                last = moment;
        return last;
    }

    mutable QMutex mutex;
    QList<double> heardAt;
    QList<double> endedAt;
    QList<double> ranAt;
    std::atomic<bool> stopping{false};
    std::thread beat; // last: it stamps into the members above
};

} // namespace

class TestHl7Habits : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void engineHabits_data();
    void engineHabits();

private:
    // A new peer, nothing of a run before it kept.
    bool begin();
    void end();
    // One run of a row, on the peer begun for it.
    void play(Kind kind, int ms, bool reading, bool learned, bool lookUpFirst);
    // A link connected to the peer, the page's queue and the look-up queue
    // on it; idleMs: the engine's idle time-out from the first link on.
    bool setUp(int idleMs = 0);
    // Adds lines for those test numbers; their ids are kept in order.
    QList<int> add(const QStringList &numbers);
    bool settle(const QList<int> &ids, int timeoutMs = 60000);
    // The messages the peer received from now on, by test number (OBR-21)
    // and by looked-up number ("?" + QPD-3), until nothing came for a while.
    QMap<QString, int> drainReceived(int quietMs = 300);
    int connections();
    // The peer names the messages a link never read once the link has
    // ended: true once every link the engine closed has.
    bool closedLinksEnded();
    // What lines said unanswered that the engine's log does not bear out;
    // empty when it does.
    QString lostMessagesFault(const QList<int> &unanswered);
    QString lineText(int id) const;
    QString history() const;
    // The history with what the peer's clock saw of the settle time.
    QString witnessedHistory();

    void closingEngine(int closeMs, bool reading, bool learned, bool lookUpFirst);
    void idleTimeOut(int idleMs);
    void shortIdleTimeOut();
    void acceptingAndClosing(int shutMs);
    void writingBytesAndClosing();
    void lateAnswers(int delayMs);
    void lookUpAnsweredByItsTag();
    void dropWithoutAnswer();
    void engineKeepingItsLink();
    void outageAfterAnAnswer();
    void resultWhileDown();
    // Writes a result and a look-up while the peer holds its answers: both
    // reach it before any answer only on a link whose engine is known to
    // keep it.
    void bothGoAtOnce(const QString &number, const QString &subjectNumber);

    Hl7Peer *peer = nullptr;
    Hl7Link *link = nullptr;
    QueueOnLink *station = nullptr;
    SubjectLookupQueue *lookups = nullptr;
    StationMoments *moments = nullptr;
    QObject page;
    QStringList got;
    QStringList shown;
    QStringList receivedLog;
    QMap<int, QString> numberOf;
};

void TestHl7Habits::init()
{
    QVERIFY2(begin(), "hl7peer.py did not start (python3-hl7 installed?)");
}

void TestHl7Habits::cleanup()
{
    end();
}

bool TestHl7Habits::begin()
{
    got.clear();
    shown.clear();
    numberOf.clear();
    receivedLog.clear();
    moments = new StationMoments;
    peer = new Hl7Peer;
    return peer->start();
}

void TestHl7Habits::end()
{
    delete lookups;
    lookups = nullptr;
    delete station;
    station = nullptr;
    delete link;
    link = nullptr;
    delete moments;
    moments = nullptr;
    delete peer;
    peer = nullptr;
}

bool TestHl7Habits::setUp(int idleMs)
{
    if (idleMs > 0)
        peer->command(cmd(QStringLiteral("idle"), {{"ms", idleMs}}));
    link = new Hl7Link(peer->port());
    moments->watch(link);
    if (!waitCount(link->states, 1) || !peer->waitEvent(QStringLiteral("connected")))
        return false;
    station = new QueueOnLink(link);
    station->queue.setConnected(UploadQueue::HL7Channel, true);
    lookups = new SubjectLookupQueue;
    lookups->setSource(SubjectLookupQueue::HL7Source);
    wireLookUps(link, *lookups, page, got, shown);
    return true;
}

QList<int> TestHl7Habits::add(const QStringList &numbers)
{
    QList<int> ids;
    for (const QString &number : numbers) {
        ids << station->add(number);
        numberOf.insert(ids.last(), number);
    }
    return ids;
}

bool TestHl7Habits::settle(const QList<int> &ids, int timeoutMs)
{
    return QTest::qWaitFor([&] { return station->settled(ids); }, timeoutMs);
}

QMap<QString, int> TestHl7Habits::drainReceived(int quietMs)
{
    QMap<QString, int> received;
    Message message;
    while (peer->waitMessage(message, quietMs)) {
        const QJsonObject qpd = message.segment(QStringLiteral("QPD"));
        const QString key = qpd.isEmpty()
                                ? Message::field(message.segment(QStringLiteral("OBR")), 21)
                                : QStringLiteral("?") + Message::value(qpd, 3);
        ++received[key];
        receivedLog << key;
    }
    return received;
}

int TestHl7Habits::connections()
{
    int n = 0;
    while (peer->waitEvent(QStringLiteral("connected"), 0))
        ++n;
    return n;
}

QString TestHl7Habits::witnessedHistory()
{
    peer->sync();
    return settleWitness(peer->log()).text() + QLatin1Char('\n') + history();
}

// The peer reads on after its close until the station closes its side, a
// half minute at most.
bool TestHl7Habits::closedLinksEnded()
{
    QDeadlineTimer deadline(35000);
    forever
    {
        peer->sync();
        QSet<int> closed;
        QSet<int> ended;
        for (const QJsonObject &event : peer->log()) {
            const QString name = event.value(QStringLiteral("event")).toString();
            const int number = event.value(QStringLiteral("link")).toInt();
            if (name == QLatin1String("closed"))
                closed << number;
            else if (name == QLatin1String("disconnected"))
                ended << number;
        }
        if (ended.contains(closed))
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
}

// A line said unanswered stands for a message the engine logged as never
// read (by its MSH-10, one message for one line) on a link the engine
// closed the settle time or more after its first answer. The engine loses
// no other message, and at most the one that showed its habit in a run:
// the station closes no link under a message and writes none after a close
// it could have seen.
QString TestHl7Habits::lostMessagesFault(const QList<int> &unanswered)
{
    if (!closedLinksEnded())
        return QStringLiteral("a link the engine closed did not end");
    const SettleWitness witness = settleWitness(peer->log());
    QVector<bool> matched(witness.lost.size(), false);
    QStringList faults;
    for (int id : unanswered) {
        const QString number = numberOf.value(id);
        const QStringList controlIds = station->controlIds.value(number);
        int found = -1;
        for (int i = 0; i < witness.lost.size() && found < 0; ++i) {
            const LostMessage &lost = witness.lost.at(i);
            if (!matched.at(i) && lost.mayMeetTheClose && controlIds.contains(lost.id))
                found = i;
        }
        if (found < 0)
            faults << QStringLiteral("%1 (MSH-10 %2) said unanswered: the engine logged no such "
                                     "message that may have met its close")
                          .arg(number, controlIds.join(QLatin1Char('/')));
        else
            matched[found] = true;
    }
    for (const LostMessage &lost : witness.lost)
        if (!lost.mayMeetTheClose)
            faults << QStringLiteral(
                          "%1 (%2) never read on link %3, which the engine did not close "
                          "the settle time or more after its first answer")
                          .arg(lost.what, lost.id)
                          .arg(lost.link);
    if (witness.lost.size() > 1)
        faults << QStringLiteral("%1 messages never read: at most the one that shows the "
                                 "engine's habit")
                      .arg(witness.lost.size());
    return faults.join(QLatin1Char('\n'));
}

QString TestHl7Habits::lineText(int id) const
{
    return station->queue.lineError(id, UploadQueue::HL7Line);
}

QString TestHl7Habits::history() const
{
    return station->changes.join(QLatin1Char('\n')) + QStringLiteral("\nreceived: ") +
           receivedLog.join(QLatin1Char(' '));
}

void TestHl7Habits::engineHabits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ms");           // close delay, idle time-out or shut time (-1: for good)
    QTest::addColumn<bool>("reading");     // the engine reads and answers until it closes
    QTest::addColumn<bool>("learned");     // the worker has met the engine before
    QTest::addColumn<bool>("lookUpFirst"); // a look-up, then the results

    // Engines closing after each answer: one row of the kind by default,
    // rows the rules hinge on beside it (each side of the settle time),
    // all delays with the switch.
    const QList<std::tuple<int, bool, bool, bool>> closing = {
        {0, false, false, false},   {200, false, false, false}, {480, false, false, false},
        {490, false, false, false}, {510, false, false, false}, {520, false, false, false},
        {50, false, false, true},   {3000, false, false, true}, {600, true, true, false}};
    for (int closeMs : {0, 10, 50, 200, 480, 490, 510, 520, 600, 1500, 2500, 3000})
        for (bool reading : {false, true})
            for (bool learned : {false, true})
                for (bool lookUpFirst : {false, true}) {
                    if (!allRows() &&
                        !closing.contains(std::make_tuple(closeMs, reading, learned, lookUpFirst)))
                        continue;
                    QTest::addRow("closes %d ms after each answer, %s, %s worker, %s first",
                                  closeMs, reading ? "reading" : "not reading",
                                  learned ? "learned" : "fresh", lookUpFirst ? "look-up" : "result")
                        << int(Closes) << closeMs << reading << learned << lookUpFirst;
                }
    for (int idleMs : {1000, 3000, 10000, 30000}) {
        if (idleMs > 1000 && !allRows())
            continue;
        QTest::addRow("idle time-out of %d s", idleMs / 1000)
            << int(Idle) << idleMs << false << false << false;
    }
    // Just above the moment within which a close is one at accepting, and
    // each side of the half second a link after an answer settles.
    for (int idleMs : {150, 200, 300, 480, 490, 510, 520})
        QTest::addRow("idle time-out of %d ms", idleMs)
            << int(ShortIdle) << idleMs << false << false << false;
    for (int shutMs : {2000, -1, 20000}) {
        if (shutMs == 20000 && !allRows())
            continue;
        QTest::addRow("accepts and closes %s", shutMs < 0       ? "for good"
                                               : shutMs == 2000 ? "for 2 s"
                                                                : "for 20 s")
            << int(Shut) << shutMs << false << false << false;
    }
    QTest::newRow("writes a few bytes and closes") << int(Banner) << 0 << false << false << false;
    QTest::newRow("drops without an answer") << int(Drop) << 0 << false << false << false;
    QTest::newRow("keeps its link") << int(Keeps) << 0 << false << false << false;
    QTest::newRow("down right after an answer") << int(Outage) << 0 << false << false << false;
    QTest::newRow("down when a result comes") << int(Down) << 2000 << false << false << false;
    for (int delayMs : {3500, 5000})
        QTest::addRow("answers %d ms late and closes after each answer", delayMs)
            << int(Late) << delayMs << false << false << true;
    QTest::newRow("answers a look-up by its tag with another subject and closes")
        << int(Tagged) << 0 << false << false << true;
}

// What an engine had to do for its row to play the case, and did not;
// empty when it did. An engine closing after its answers, or when idle,
// closed links so; where it closes later than the settle time, a second
// message went on a link of unknown habit that it closed: the one message
// that may meet such a close.
QString notPlayed(Kind kind, int ms, const SettleWitness &witness)
{
    if (kind != Closes && kind != ShortIdle)
        return QString();
    const bool afterAnswer = kind == Closes;
    if (witness.closes(afterAnswer ? QStringLiteral("after answer") : QStringLiteral("idle")) == 0)
        return afterAnswer ? QStringLiteral("the engine closed no link after an answer")
                           : QStringLiteral("the engine closed no link idle");
    if (ms > SettleMs && witness.secondOnClosedLinks == 0)
        return QStringLiteral("no second message went on a link of unknown habit that the "
                              "engine closed");
    return QString();
}

void TestHl7Habits::engineHabits()
{
    QFETCH(int, kind);
    QFETCH(int, ms);
    QFETCH(bool, reading);
    QFETCH(bool, learned);
    QFETCH(bool, lookUpFirst);
    QStringList unplayed;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        if (attempt > 1) {
            end();
            QVERIFY2(begin(), "hl7peer.py did not start again");
        }
        play(Kind(kind), ms, reading, learned, lookUpFirst);
        if (QTest::currentTestFailed())
            return;
        peer->sync();
        const SettleWitness witness = settleWitness(peer->log());
        qInfo("settle time by the peer's clock: %s", qPrintable(witness.text()));
        QVERIFY2(witness.early.isEmpty(), qPrintable(witnessedHistory()));
        const QString missing = notPlayed(Kind(kind), ms, witness);
        if (missing.isEmpty())
            return;
        unplayed << QStringLiteral("attempt %1: %2\n%3")
                        .arg(attempt)
                        .arg(missing, moments->story(witness));
        qInfo("not played, played again: %s", qPrintable(unplayed.last()));
    }
    QFAIL(qPrintable(QStringLiteral("the case was not played in %1 attempts\n").arg(Attempts) +
                     unplayed.join(QLatin1Char('\n'))));
}

void TestHl7Habits::play(Kind kind, int ms, bool reading, bool learned, bool lookUpFirst)
{
    // An engine with a short idle time-out has it on every link: one the
    // test closed at once after accepting it would be a proxy's habit.
    QVERIFY(setUp(kind == ShortIdle ? ms : 0));
    switch (kind) {
    case Closes:
        closingEngine(ms, reading, learned, lookUpFirst);
        break;
    case Idle:
        idleTimeOut(ms);
        break;
    case ShortIdle:
        shortIdleTimeOut();
        break;
    case Shut:
        acceptingAndClosing(ms);
        break;
    case Banner:
        writingBytesAndClosing();
        break;
    case Late:
        lateAnswers(ms);
        break;
    case Tagged:
        lookUpAnsweredByItsTag();
        break;
    case Drop:
        dropWithoutAnswer();
        break;
    case Keeps:
        engineKeepingItsLink();
        break;
    case Outage:
        outageAfterAnAnswer();
        break;
    case Down:
        resultWhileDown();
        break;
    }
}

// An engine that closes its link closeMs after each answer, a look-up's
// too. Nothing is written beside a message outstanding until a link has
// shown the habit, and a second message only once a link has stayed open
// after its answer: an engine whose close reaches the station before then
// loses nothing, one that closes later loses at most the one message that
// showed its habit in a station run: its line says so, and the engine
// logged that very message as never read. Every other line is done and
// arrives once.
void TestHl7Habits::closingEngine(int closeMs, bool reading, bool learned, bool lookUpFirst)
{
    peer->command(
        cmd(QStringLiteral("closeafter"), {{"ms", closeMs}, {"reading", reading}, {"all", true}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}}));
    QList<int> ids;
    if (learned) {
        ids << add({"W1", "W2", "W3"});
        QVERIFY2(settle(ids, 120000), qPrintable(history()));
    }
    if (lookUpFirst)
        lookups->ask(QStringLiteral("S1"), &page);
    ids << add({"T1"});
    if (!lookUpFirst)
        lookups->ask(QStringLiteral("S1"), &page);
    ids << add({"T2", "T3", "T4", "T5"});
    QVERIFY2(settle(ids, 120000), qPrintable(history()));
    QTRY_COMPARE_WITH_TIMEOUT(got.size() + shown.size(), 1, 30000);
    QCOMPARE(got, QStringList{"S1"});

    const QMap<QString, int> received = drainReceived(closeMs + 500);
    QList<int> unanswered;
    for (int id : qAsConst(ids)) {
        if (station->state(id) == UploadQueue::Failed && lineText(id) == NoAnswer) {
            unanswered << id;
            continue;
        }
        QVERIFY2(station->state(id) == UploadQueue::Done, qPrintable(history()));
        QVERIFY2(received.value(numberOf.value(id)) == 1, qPrintable(history()));
    }
    const QString lost = lostMessagesFault(unanswered);
    QVERIFY2(lost.isEmpty(), qPrintable(lost + QLatin1Char('\n') + witnessedHistory()));
    // Asked again on the next link, once, only when a link was lost under it.
    QVERIFY(received.value(QStringLiteral("?S1")) >= 1);
    QVERIFY2(received.value(QStringLiteral("?S1")) <= 2, qPrintable(history()));
}

// An engine that keeps its links and closes one idle for idleMs: the close
// teaches nothing, the link is opened again, and what follows goes as on a
// kept link: a result and a look-up together, a batch on one link.
void TestHl7Habits::idleTimeOut(int idleMs)
{
    peer->command(cmd(QStringLiteral("idle"), {{"ms", idleMs}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}}));
    QList<int> ids = add({"T1", "T2", "T3"});
    QVERIFY2(settle(ids), qPrintable(history()));
    for (int round = 0; round < 2; ++round) {
        QVERIFY(peer->waitEvent(QStringLiteral("idleclose"), idleMs + 30000));
        QVERIFY(peer->waitEvent(QStringLiteral("connected"), 30000));
        const QString n = QString::number(round);
        bothGoAtOnce(QStringLiteral("I") + n, QStringLiteral("S1"));
        if (QTest::currentTestFailed())
            return;
        const int linksBefore = connections();
        const QList<int> batch = add({"B1" + n, "B2" + n, "B3" + n});
        QVERIFY2(settle(batch), qPrintable(history()));
        ids << batch;
        drainReceived();
        QCOMPARE(connections() + linksBefore, 0);
    }
    for (int id : qAsConst(ids))
        QVERIFY2(station->state(id) == UploadQueue::Done, qPrintable(history()));

    // A link that carried nothing, closed idle, is opened again at once: a
    // line asked right after goes well inside a time-out of 900 ms, which a
    // pause of a second before the next link would overrun.
    station->queue.setTimeoutMs(900);
    QVERIFY(peer->waitEvent(QStringLiteral("idleclose"), idleMs + 30000));
    QVERIFY(peer->waitEvent(QStringLiteral("connected"), 30000));
    QVERIFY(peer->waitEvent(QStringLiteral("idleclose"), idleMs + 30000));
    const QList<int> late = add({"L1"});
    QVERIFY2(settle(late), qPrintable(history()));
    QVERIFY2(station->state(late.first()) == UploadQueue::Done, qPrintable(history()));
}

// An engine that closes links left idle for the row's time, also links that
// carried nothing: such a close teaches nothing, and the results and
// look-ups handed over after it each go, are answered and arrive once, also
// after the links of the first round closed idle. An idle close that comes
// the settle time or more after a link's first answer may meet its second
// message once: that line says it went unanswered, and the engine logged
// that very message as never read. The lines are handed
// over once the peer has closed an empty link and the station its side of
// it: they wait for the next link and go at its start, never in the instant
// the engine closes one, which no station can tell from a message lost.
void TestHl7Habits::shortIdleTimeOut()
{
    QList<int> ids;
    QStringList asked;
    for (int round = 0; round < 2; ++round) {
        // Two links closed idle since the last message: one carried nothing.
        while (peer->waitEvent(QStringLiteral("idleclose"), 0)) {
        }
        QVERIFY(peer->waitEvent(QStringLiteral("idleclose"), 30000));
        QVERIFY(peer->waitEvent(QStringLiteral("idleclose"), 30000));
        const QString n = QString::number(round);
        asked << QStringLiteral("S") + n;
        peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid(asked.last(), "A^B")}}));
        got.clear();
        const QList<int> batch = add({"T1" + n, "T2" + n, "T3" + n});
        lookups->ask(asked.last(), &page);
        QVERIFY2(settle(batch), qPrintable(history()));
        ids << batch;
        QTRY_COMPARE_WITH_TIMEOUT(got.size() + shown.size(), 1, 30000);
        QVERIFY2(got == QStringList{asked.last()}, qPrintable(shown.join(QLatin1Char('\n'))));
    }
    const QMap<QString, int> received = drainReceived();
    QList<int> unanswered;
    for (int id : qAsConst(ids)) {
        if (station->state(id) == UploadQueue::Failed && lineText(id) == NoAnswer) {
            unanswered << id;
            continue;
        }
        QVERIFY2(station->state(id) == UploadQueue::Done, qPrintable(history()));
        QVERIFY2(received.value(numberOf.value(id)) == 1, qPrintable(history()));
    }
    const QString lost = lostMessagesFault(unanswered);
    QVERIFY2(lost.isEmpty(), qPrintable(lost + QLatin1Char('\n') + witnessedHistory()));
    for (const QString &number : qAsConst(asked))
        QVERIFY2(received.value(QStringLiteral("?") + number) == 1, qPrintable(history()));
}

void TestHl7Habits::bothGoAtOnce(const QString &number, const QString &subjectNumber)
{
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "hold"}}));
    const QList<int> ids = add({number});
    got.clear();
    lookups->ask(subjectNumber, &page);
    QJsonObject first, second;
    QVERIFY(peer->waitEvent(QStringLiteral("held"), 30000, &first));
    QVERIFY2(peer->waitEvent(QStringLiteral("held"), 30000, &second), "the second message waited");
    // Read by the peer well inside the 3 s a message waits behind an
    // unanswered one on a link not known to keep, by the peer's own clock.
    const double apart =
        second.value(QStringLiteral("t")).toDouble() - first.value(QStringLiteral("t")).toDouble();
    QVERIFY2(apart < 1500, qPrintable(QStringLiteral("%1 ms apart").arg(apart)));
    peer->command(cmd(QStringLiteral("release")));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    QVERIFY2(settle(ids), qPrintable(history()));
    QVERIFY2(station->state(ids.first()) == UploadQueue::Done, qPrintable(history()));
    QTRY_COMPARE_WITH_TIMEOUT(got, QStringList{subjectNumber}, 30000);
}

// A proxy whose engine is down accepts each link and closes it at once.
// Such a link is none for the page: its lines keep their time-out and fail
// "HL7连接失败" as with a closed port, none is said to have been sent, the
// page hears of at most one of them, and the engine is tried no more than
// twice a second. Back within the time-out, the lines go once.
void TestHl7Habits::acceptingAndClosing(int shutMs)
{
    station->queue.setTimeoutMs(UploadQueue::uploadTimeoutMs);
    const QList<int> first = add({"T0"});
    QVERIFY2(settle(first), qPrintable(history()));
    drainReceived(100);
    QJsonObject shut{{"mode", "shut"}};
    if (shutMs > 0)
        shut.insert(QStringLiteral("ms"), shutMs);
    const int statesAtShut = link->states.size();
    peer->command(cmd(QStringLiteral("mode"), shut));
    peer->command(cmd(QStringLiteral("close")));
    QTRY_VERIFY_WITH_TIMEOUT(!station->queue.isConnected(UploadQueue::HL7Channel), 30000);
    connections();
    QElapsedTimer clock;
    clock.start();
    QStringList numbers;
    for (int n = 1; n <= 7; ++n)
        numbers << QStringLiteral("T%1").arg(n);
    const QList<int> ids = add(numbers);
    lookups->setTimeoutMs(SubjectLookupQueue::lookupTimeoutMs);
    lookups->ask(QStringLiteral("S1"), &page);
    QVERIFY2(settle(ids, 90000), qPrintable(history()));
    const qint64 settledMs = clock.elapsed();
    const bool back = shutMs > 0 && shutMs < UploadQueue::uploadTimeoutMs;
    for (int id : ids) {
        if (back) {
            QVERIFY2(station->state(id) == UploadQueue::Done, qPrintable(history()));
        } else {
            QVERIFY2(station->state(id) == UploadQueue::Failed, qPrintable(history()));
            QCOMPARE(lineText(id), LinkFailed);
        }
    }
    if (!back) {
        // Within the time-out of the link's loss, by the test's clock.
        QVERIFY2(settledMs < 2 * UploadQueue::uploadTimeoutMs,
                 qPrintable(QString::number(settledMs)));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
        const int tried = connections();
        QVERIFY2(tried <= 2 + 2 * settledMs / 1000, qPrintable(QString::number(tried)));
        // The page heard at most of the link opened at once after the
        // answered one, before its close showed what was there.
        int told = 0;
        for (int i = statesAtShut; i < link->states.size(); ++i)
            told += link->states.at(i).at(0).toBool() ? 1 : 0;
        QVERIFY2(told <= 1, qPrintable(QStringLiteral("told of %1 links").arg(told)));
    }
    if (shutMs > UploadQueue::uploadTimeoutMs) {
        QVERIFY(peer->waitEvent(QStringLiteral("open"), shutMs + 30000));
        QTRY_VERIFY_WITH_TIMEOUT(station->queue.isConnected(UploadQueue::HL7Channel), 30000);
        const QList<int> mark = add({"MARK"});
        QVERIFY2(settle(mark), qPrintable(history()));
        QVERIFY2(station->state(mark.first()) == UploadQueue::Done, qPrintable(history()));
    }
    const QMap<QString, int> received = drainReceived();
    for (const QString &number : qAsConst(numbers))
        QVERIFY2(received.value(number) == (back ? 1 : 0), qPrintable(history()));
}

// A peer that writes a few bytes as it accepts a link and closes it,
// reading nothing (a greeting, a proxy's error page), gave no answer: no
// engine is there. The page hears of the first such link and of no other;
// lines and a look-up handed over meanwhile are never written and fail at
// their time-outs, the lines "HL7连接失败"; once an engine answers there
// again, the next line goes once.
void TestHl7Habits::writingBytesAndClosing()
{
    station->queue.setTimeoutMs(3000);
    lookups->setTimeoutMs(3000);
    const QList<int> first = add({"T0"});
    QVERIFY2(settle(first), qPrintable(history()));
    drainReceived(100);
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "banner"}}));
    peer->command(cmd(QStringLiteral("close")));
    // Up and down: the first link, and the one opened at once after its
    // answer, which met the bytes and the close.
    QVERIFY(waitCount(link->states, 4, 30000));
    const int statesBefore = link->states.size();
    const QList<int> ids = add({"T1", "T2", "T3"});
    lookups->ask(QStringLiteral("S1"), &page);
    QVERIFY2(settle(ids), qPrintable(history()));
    for (int id : ids) {
        QVERIFY2(station->state(id) == UploadQueue::Failed, qPrintable(history()));
        QCOMPARE(lineText(id), LinkFailed);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
    QVERIFY2(shown.first().endsWith(QStringLiteral("等待回复超时")), qPrintable(shown.first()));
    QVERIFY2(link->states.size() == statesBefore,
             qPrintable(QStringLiteral("told of %1 more").arg(link->states.size() - statesBefore)));
    QVERIFY2(connections() >= 3, "the peer saw no links to turn away");

    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    QTRY_VERIFY_WITH_TIMEOUT(station->queue.isConnected(UploadQueue::HL7Channel), 30000);
    const QList<int> mark = add({"MARK"});
    QVERIFY2(settle(mark), qPrintable(history()));
    QVERIFY2(station->state(mark.first()) == UploadQueue::Done, qPrintable(history()));
    const QMap<QString, int> received = drainReceived();
    QCOMPARE(received.value(QStringLiteral("MARK")), 1);
    QCOMPARE(received.size(), 1);
}

// An engine that answers later than the 3 s a look-up waits behind an
// unanswered message, reading nothing meanwhile, and closes after each
// answer. A result handed over while the look-up waits goes on the next
// link, never beside the look-up into a link the engine closes unread:
// the look-up is answered, the result is answered and arrives once.
void TestHl7Habits::lateAnswers(int delayMs)
{
    peer->command(cmd(QStringLiteral("closeafter"), {{"all", true}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}, {"delay", delayMs}}));
    lookups->ask(QStringLiteral("S1"), &page);
    // The look-up has reached the engine before the result is handed over.
    Message query;
    QVERIFY(peer->waitMessage(query));
    QCOMPARE(Message::value(query.segment(QStringLiteral("QPD")), 3), QStringLiteral("S1"));
    const QList<int> ids = add({"T1"});
    QVERIFY2(settle(ids), qPrintable(history()));
    QVERIFY2(station->state(ids.first()) == UploadQueue::Done, qPrintable(history()));
    QTRY_COMPARE_WITH_TIMEOUT(got.size() + shown.size(), 1, 30000);
    QCOMPARE(got, QStringList{"S1"});
    const QMap<QString, int> received = drainReceived();
    QVERIFY2(received.value(QStringLiteral("T1")) == 1, qPrintable(history()));
    QVERIFY2(received.value(QStringLiteral("?S1")) == 0, qPrintable(history()));
}

// An engine that answers a look-up by its tag about another subject, an
// answer for no one, and closes after each answer: the look-up was
// answered, so it is not asked again on the next link; its asker ends it
// at its time-out, and a result after it goes once.
void TestHl7Habits::lookUpAnsweredByItsTag()
{
    peer->command(cmd(QStringLiteral("closeafter"), {{"all", true}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S9", "A^B")}}));
    lookups->setTimeoutMs(2000);
    lookups->ask(QStringLiteral("S1"), &page);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
    QVERIFY2(shown.first().endsWith(QStringLiteral("等待回复超时")), qPrintable(shown.first()));
    QCOMPARE(got, QStringList());
    const QList<int> ids = add({"T1"});
    QVERIFY2(settle(ids), qPrintable(history()));
    QVERIFY2(station->state(ids.first()) == UploadQueue::Done, qPrintable(history()));
    const QMap<QString, int> received = drainReceived();
    QVERIFY2(received.value(QStringLiteral("?S1")) == 1, qPrintable(history()));
    QCOMPARE(received.value(QStringLiteral("T1")), 1);
}

// An engine that closes in the middle of its answer to a result: that line
// says it was sent. One that reads a look-up and closes without answering
// gets it twice, on two links, and then the look-up fails naming the link.
void TestHl7Habits::dropWithoutAnswer()
{
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "half"}}));
    const QList<int> half = add({"T1"});
    QVERIFY2(settle(half), qPrintable(history()));
    QCOMPARE(lineText(half.first()), NoAnswer);
    QCOMPARE(drainReceived().value(QStringLiteral("T1")), 1);

    peer->command(cmd(QStringLiteral("mode"), {{"mode", "drop"}, {"queries", true}}));
    QTRY_VERIFY_WITH_TIMEOUT(station->queue.isConnected(UploadQueue::HL7Channel), 30000);
    lookups->ask(QStringLiteral("S1"), &page);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
    QVERIFY2(shown.first().endsWith(LinkFailed), qPrintable(shown.first()));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    const QList<int> mark = add({"MARK"});
    QVERIFY2(settle(mark), qPrintable(history()));
    QVERIFY2(station->state(mark.first()) == UploadQueue::Done, qPrintable(history()));
    const QMap<QString, int> received = drainReceived();
    // Written on two links, never a third time.
    QCOMPARE(received.value(QStringLiteral("?S1")), 2);
    QCOMPARE(received.value(QStringLiteral("MARK")), 1);
}

// An engine that keeps its link: a batch and look-ups on the one link, and
// once it has shown that, a result and a look-up go together, also on the
// link after one it closed.
void TestHl7Habits::engineKeepingItsLink()
{
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}}));
    QStringList numbers;
    for (int n = 1; n <= 7; ++n)
        numbers << QStringLiteral("T%1").arg(n);
    const QList<int> ids = add(numbers);
    lookups->ask(QStringLiteral("S1"), &page);
    QVERIFY2(settle(ids), qPrintable(history()));
    for (int id : ids)
        QVERIFY2(station->state(id) == UploadQueue::Done, qPrintable(history()));
    QTRY_COMPARE_WITH_TIMEOUT(got, QStringList{"S1"}, 30000);
    bothGoAtOnce(QStringLiteral("K1"), QStringLiteral("S1"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(connections(), 0);
    peer->command(cmd(QStringLiteral("close")));
    QVERIFY(peer->waitEvent(QStringLiteral("connected"), 30000));
    bothGoAtOnce(QStringLiteral("K2"), QStringLiteral("S1"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(connections(), 0);
    const QMap<QString, int> received = drainReceived();
    for (const QString &number : numbers + QStringList{"K1", "K2"})
        QVERIFY2(received.value(number) == 1, qPrintable(history()));
}

// An engine that keeps its link goes down (refusing for 2 s) while the
// second message of the link is outstanding: that line says it was sent,
// and the outage is not taken for a habit of closing after each answer,
// so the batch after it shares one link.
void TestHl7Habits::outageAfterAnAnswer()
{
    const QList<int> first = add({"T1"});
    QVERIFY2(settle(first), qPrintable(history()));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "silent"}}));
    const QList<int> second = add({"T2"});
    QVERIFY(receivedUpTo(peer, QStringLiteral("T2")).contains(QStringLiteral("T2")));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    peer->command(cmd(QStringLiteral("refuse"), {{"ms", 2000}}));
    QVERIFY2(settle(second), qPrintable(history()));
    QCOMPARE(lineText(second.first()), NoAnswer);
    QVERIFY(peer->waitEvent(QStringLiteral("listening"), 30000));
    QVERIFY(peer->waitEvent(QStringLiteral("connected"), 30000));
    QTRY_VERIFY_WITH_TIMEOUT(station->queue.isConnected(UploadQueue::HL7Channel), 30000);
    const QList<int> batch = add({"B1", "B2", "B3", "B4", "B5"});
    QVERIFY2(settle(batch), qPrintable(history()));
    for (int id : batch)
        QVERIFY2(station->state(id) == UploadQueue::Done, qPrintable(history()));
    drainReceived();
    QCOMPARE(connections(), 0);
}

// The worker itself, as the page hands it a result: one that comes while
// the engine is down (refusing for 2 s) waits for the link and goes once
// it is back.
void TestHl7Habits::resultWhileDown()
{
    const QList<int> first = add({"T1"});
    QVERIFY2(settle(first), qPrintable(history()));
    peer->command(cmd(QStringLiteral("refuse"), {{"ms", 2000}}));
    QVERIFY(waitCount(link->states, 2, 30000));
    QCOMPARE(link->states.last().at(0).toBool(), false);
    TestInfo test = pureToneTest();
    test.testNumber = QStringLiteral("D1");
    link->upload(subject(), test, 77);
    QVERIFY(peer->waitEvent(QStringLiteral("listening"), 30000));
    QVERIFY(waitCount(link->uploads, 2, 30000));
    QCOMPARE(tokenOf(link->uploads.last().at(1)), taskToken(77));
    QCOMPARE(link->uploads.last().at(0).toBool(), true);
    QCOMPARE(drainReceived().value(QStringLiteral("D1")), 1);
}

QTEST_GUILESS_MAIN(TestHl7Habits)
#include "tst_hl7habits.moc"
