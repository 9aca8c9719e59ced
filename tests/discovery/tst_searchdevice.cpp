// The port prober in its worker thread against the device simulator on
// pseudo-terminals.
#include "StopTimes.h"

#include "simulator/SimFrames.h"
#include "simulator/harness/PtyPair.h"
#include "simulator/harness/SimulatorProcess.h"

#include "nControls/threads/NSearchDevice.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A silent audiometer costs two reading windows of three seconds each.
constexpr int probeTimeoutMs = 20000;

// The defaults describe a probe that never reported. finished tells that case from a probe that
// reported a failure, as ok is false in both.
struct ProbeResult {
    bool finished = false;
    bool ok = false;
    QString text;
    QString sn;
};

QString kindOf(char category)
{
    return category == 'C' ? QStringLiteral("oae") : QStringLiteral("audiometer");
}

// The simulator is started with this number and probeOutcome() expects the same one back from the
// probe. The audiometer's has eight characters, the screener's nine.
QString serialOf(char category)
{
    return category == 'C' ? QStringLiteral("C2ABC1234") : QStringLiteral("AB4C1234");
}

// A wait of a stopped probe, in ms from the stop request.
NSearchDevice::Wait waitFromTo(qint64 beganAtMs, qint64 endedAtMs, int deadlineMs = 500,
                               NSearchDevice::Wait::Kind kind = NSearchDevice::Wait::Kind::Input)
{
    // The request is at 0 ms, so the sign of the beginning decides begunAfterStop: a wait from -24
    // to 476 began before the stop, one from 10 to 510 after it. A wait beginning at exactly 0
    // counts as after.
    NSearchDevice::Wait wait;
    wait.kind = kind;
    wait.deadlineMs = deadlineMs;
    wait.beganAtMs = beganAtMs;
    wait.endedAtMs = endedAtMs;
    wait.begunAfterStop = beganAtMs >= 0;
    return wait;
}

// A silent audiometer's probe stopped in its first attempt: the poll written
// just before the request, then the given read waits.
NSearchDevice::ProbeRecord stoppedProbe(const QVector<NSearchDevice::Wait> &readWaits)
{
    NSearchDevice::ProbeRecord probe;
    probe.attempts = 1;
    probe.reads = {NSearchDevice::ReadEnd::StopRequested};
    // Lasts 1 ms and is over before the request at 0, so it adds nothing to the time after the
    // stop.
    probe.waits = {waitFromTo(-25, -24, 500, NSearchDevice::Wait::Kind::Output)};
    probe.waits << readWaits;
    return probe;
}

} // namespace

// Lets the record travel through a test data column and QFETCH. The macro has to stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(NSearchDevice::ProbeRecord)

class TestSearchDevice : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void probeFrames();
    void replyIsParsedFromACopy();
    void probeOutcome_data();
    void probeOutcome();
    void serialWritingProbe();
    void unknownCategoryOpensNothing();
    void portThatCannotBeOpened_data();
    void portThatCannotBeOpened();
    void portRemovedDuringProbe();
    void stopDuringProbeEndsQuickly();
    void stopIsJudgedByItsWitnesses_data();
    void stopIsJudgedByItsWitnesses();

private:
    bool startDevice(char category, const QStringList &script);
    void startProbe(char category, const QString &port);
    ProbeResult waitForResult(int timeoutMs = probeTimeoutMs);

    // The simulator runs on the device end of this pair, so the pair is made before the device and
    // released after it.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SimulatorProcess> device;
    // These three are made anew in init() and deleted in cleanup(), so that each test function and
    // each data row has its own thread and prober.
    QThread *thread = nullptr;
    NSearchDevice *searcher = nullptr;
    QSignalSpy *results = nullptr;
    // The prober's own moments, taken in its thread: when its call began and
    // when it reported. A busy machine delays the test around them (starting
    // and ending simulators, handing results over), not the station's waits
    // between them.
    QElapsedTimer sinceInit;
    // Written in the prober's thread and read in the test's, hence atomic. -1 means that the
    // moment has not come yet.
    std::atomic<qint64> callBeganMs{-1};
    std::atomic<qint64> reportedMs{-1};
};

void TestSearchDevice::init()
{
    thread = new QThread;
    // Made without a parent, since Qt does not move an object that has one to another thread.
    searcher = new NSearchDevice;
    searcher->moveToThread(thread);
    results = new QSignalSpy(searcher, &NSearchDevice::signal_connectResult);
    sinceInit.start();
    callBeganMs = reportedMs = -1;
    // A static switch, not a setting of this prober; cleanup() turns it off again.
    NSearchDevice::recordProbes(true);
    // The direct connection runs the lambda in the thread that emits, at the moment of the report.
    // A queued one would add the time until an event loop got round to it.
    connect(searcher, &NSearchDevice::signal_connectResult, searcher,
            [this] { reportedMs = sinceInit.elapsed(); }, Qt::DirectConnection);
    thread->start();
}

void TestSearchDevice::cleanup()
{
    // A running probe keeps the thread's event loop busy, and quit() takes effect only once
    // control is back in that loop. The interruption is what reaches the probe itself, so it is
    // asked for first. After stopDuringProbeEndsQuickly() the thread has already ended and these
    // calls have nothing left to do.
    thread->requestInterruption();
    thread->quit();
    thread->wait();
    delete results;
    // Deleted from the test's thread, which is allowed only because wait() has seen the prober's
    // own thread end.
    delete searcher;
    delete thread;
    device.reset();
    pty.reset();
    NSearchDevice::recordProbes(false);
}

// Starts the simulator on one end of a new pseudo-terminal pair; the prober is given the other,
// stationEnd(). An empty script leaves the simulator answering normally. On failure the reason is
// logged and false returned, which the callers turn into a failed test through QVERIFY.
bool TestSearchDevice::startDevice(char category, const QStringList &script)
{
    pty = std::make_unique<PtyPair>();
    if (!pty->start()) {
        qWarning() << pty->errorText();
        return false;
    }
    device = std::make_unique<SimulatorProcess>();
    if (!device->start(pty->deviceEnd(), kindOf(category), serialOf(category), script)) {
        qWarning() << device->errorText();
        return false;
    }
    return true;
}

void TestSearchDevice::startProbe(char category, const QString &port)
{
    // Both calls are queued to the same object, and Qt delivers them in the order posted. The
    // moment is thus taken in the prober's thread right before the probe begins, without the time
    // spent in the queue.
    QMetaObject::invokeMethod(searcher, [this] { callBeganMs = sinceInit.elapsed(); },
                              Qt::QueuedConnection);
    QMetaObject::invokeMethod(searcher, "onTryToConnect", Qt::QueuedConnection,
                              Q_ARG(char, category), Q_ARG(QString, port));
}

ProbeResult TestSearchDevice::waitForResult(int timeoutMs)
{
    ProbeResult result;
    // The result may have come before this call, and wait() only notices a signal emitted while it
    // waits, so the spy's list is looked at first. On a timeout the defaults go back with finished
    // still false.
    if (results->isEmpty() && !results->wait(timeoutMs))
        return result;
    // Taken out of the spy, not just read, so that a count above 0 afterwards means a second
    // report.
    const QList<QVariant> args = results->takeFirst();
    result.finished = true;
    result.ok = args.at(1).toBool();
    result.text = args.at(2).toString();
    result.sn = args.at(3).toString();
    return result;
}

void TestSearchDevice::probeFrames()
{
    QCOMPARE(NSearchDevice::probeFrame('A').toHex(),
             QByteArray("ff0315340000000000000000000000004b01"));
    QCOMPARE(NSearchDevice::probeFrame('C').toHex(),
             QByteArray("0200000010303030303030303030000000010") + "14e04");
    // A serial number passed in makes a writing frame, with 4 at index 18 and the number from
    // index 19 on. Only nine characters fit: "C2ABC1234XYZ" goes out as "C2ABC1234".
    const QByteArray write = NSearchDevice::probeFrame('C', QStringLiteral("C2ABC1234XYZ"));
    QCOMPARE(write.at(18), char(4));
    QCOMPARE(write.mid(19, 9), QByteArray("C2ABC1234"));
    // An unknown category gets no frame at all, so there is nothing to send.
    QVERIFY(NSearchDevice::probeFrame('0').isEmpty());
}

void TestSearchDevice::replyIsParsedFromACopy()
{
    const QByteArray reply =
        SimFrames::audiometerReply(QStringLiteral("AB4C1234"), SimFrames::AudiometerState(), false);
    // Only the first 20 bytes: an incomplete reply is refused, which lets the prober go on
    // collecting.
    QByteArray received = reply.left(20);
    QString serial;
    QVERIFY(!NSearchDevice::parseProbeReply('A', received, serial));
    // Two stray bytes ahead of the frame must not hide it.
    received = QByteArray("\x01\x02", 2) + reply;
    QVERIFY(NSearchDevice::parseProbeReply('A', received, serial));
    QCOMPARE(serial, QStringLiteral("AB4C1234"));
    // The parser takes nothing out of the buffer, neither the stray bytes nor the frame it found.
    QCOMPARE(received.size(), reply.size() + 2);

    const QByteArray oae = SimFrames::screenerFrame(QStringLiteral("C2ABC1234"), 3, {}, false);
    QVERIFY(NSearchDevice::parseProbeReply('C', oae, serial));
    QCOMPARE(serial, QStringLiteral("C2ABC1234"));
    // A whole frame of the other device is no answer, and for '0' even a good audiometer reply is
    // refused.
    QVERIFY(!NSearchDevice::parseProbeReply('A', oae, serial));
    QVERIFY(!NSearchDevice::parseProbeReply('0', reply, serial));
}

void TestSearchDevice::probeOutcome_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    // The two failure texts tell apart what came in: nothing at all is a timeout, while bytes that
    // make no valid reply are unreadable data.
    const QString normal = QStringLiteral("通信正常");
    const QString timeout = QStringLiteral("设备响应超时");
    const QString unreadable = QStringLiteral("读取数据失败");
    QTest::newRow("audiometer answers") << 'A' << QStringList() << true << normal;
    // Only the first poll goes unanswered, so the result depends on the probe polling again.
    QTest::newRow("audiometer answers the second poll")
        << 'A' << QStringList{"silent 1"} << true << normal;
    // Split after 10 bytes, the rest 1.2 s later: over several waits.
    QTest::newRow("audiometer reply in pieces")
        << 'A' << QStringList{"split 10 1200"} << true << normal;
    // Ten unanswered polls are more than the probe's two attempts, so the device stays silent to
    // the end.
    QTest::newRow("audiometer silent") << 'A' << QStringList{"silent 10"} << false << timeout;
    QTest::newRow("audiometer garbage")
        << 'A' << QStringList{"garbage 40 times=10"} << false << unreadable;
    QTest::newRow("audiometer bad checksum")
        << 'A' << QStringList{"badsum times=10"} << false << unreadable;
    QTest::newRow("screener answers") << 'C' << QStringList() << true << normal;
    QTest::newRow("screener answers without clock")
        << 'C' << QStringList{"reply data="} << true << normal;
    QTest::newRow("screener reply in pieces")
        << 'C' << QStringList{"split 7 1200"} << true << normal;
    QTest::newRow("screener silent") << 'C' << QStringList{"silent 10"} << false << timeout;
    QTest::newRow("screener garbage")
        << 'C' << QStringList{"garbage 40 times=10"} << false << unreadable;
}

void TestSearchDevice::probeOutcome()
{
    QFETCH(char, category);
    QFETCH(QStringList, script);
    QFETCH(bool, ok);
    QFETCH(QString, text);

    QVERIFY(startDevice(category, script));
    startProbe(category, pty->stationEnd());
    const ProbeResult result = waitForResult();
    // Checked before the outcome, so that a probe that never reported is not mistaken for one that
    // reported a failure.
    QVERIFY(result.finished);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.text, text);
    // A failed probe must hand over no serial number.
    QCOMPARE(result.sn, ok ? serialOf(category) : QString());
    // waitForResult() has taken the one report; anything left would be a second one for the same
    // probe.
    QCOMPARE(results->count(), 0);
}

void TestSearchDevice::serialWritingProbe()
{
    // The simulator starts with C2ABC1234, so the number expected below can only come from the
    // write.
    QVERIFY(startDevice('C', {}));
    QMetaObject::invokeMethod(searcher, "onWriteSNToDev", Qt::QueuedConnection, Q_ARG(char, 'C'),
                              Q_ARG(QString, pty->stationEnd()),
                              Q_ARG(QString, QStringLiteral("C3XYZ9876")));
    const ProbeResult result = waitForResult();
    QVERIFY(result.ok);
    QCOMPARE(result.text, QStringLiteral("通信正常"));
    // The screener took the new number and answers with it.
    QCOMPARE(result.sn, QStringLiteral("C3XYZ9876"));
}

void TestSearchDevice::unknownCategoryOpensNothing()
{
    // A device that would answer is present, so an empty poll list below shows that nothing was
    // sent to it.
    QVERIFY(startDevice('A', {}));
    startProbe('0', pty->stationEnd());
    const ProbeResult result = waitForResult();
    QVERIFY(!result.ok);
    QCOMPARE(result.text, QStringLiteral("无法识别该串口"));
    // Gives a poll sent by mistake time to reach the simulator and be noted before its absence is
    // checked.
    QTest::qWait(300);
    QVERIFY(device->lines(QStringLiteral("poll")).isEmpty());
}

void TestSearchDevice::portThatCannotBeOpened_data()
{
    QTest::addColumn<bool>("heldByAnother");
    QTest::newRow("no such port") << false;
    QTest::newRow("held by another program") << true;
}

void TestSearchDevice::portThatCannotBeOpened()
{
    QFETCH(bool, heldByAnother);
    QVERIFY(startDevice('A', {}));
    QSerialPort holder;
    QString port = QStringLiteral("/dev/pts/no-such-port");
    if (heldByAnother) {
        port = pty->stationEnd();
        // QSerialPort opens a port for exclusive use, so the prober's own attempt fails while this
        // one is open. The holder is local and lets go when the test returns, before cleanup()
        // takes the pair away.
        holder.setPortName(port);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    }

    startProbe('A', port);
    const ProbeResult result = waitForResult();
    QVERIFY(!result.ok);
    QCOMPARE(result.text, QStringLiteral("无法打开该串口"));
    // Refused at once: no attempt, no reading window of 3000 ms.
    const qint64 refusedMs = reportedMs - callBeganMs;
    // The first condition rules out a beginning that was never taken. The limit lies below a
    // single 3000 ms window, so a probe that sat through even one would fail.
    QVERIFY2(callBeganMs >= 0 && refusedMs < 2500, qPrintable(QString::number(refusedMs)));
    QVERIFY(device->lines(QStringLiteral("poll")).isEmpty());
}

void TestSearchDevice::portRemovedDuringProbe()
{
    QVERIFY(startDevice('A', {"silent 10"}));
    startProbe('A', pty->stationEnd());
    // Once the first poll has arrived, the probe is in its reading window, and the silent device
    // keeps it there.
    QVERIFY(device->waitForLines(QStringLiteral("poll"), 1, 10000));
    // Taken before the pair is destroyed, so the time measured cannot come out shorter than the
    // prober's real delay.
    const qint64 removedMs = sinceInit.elapsed();
    pty.reset();

    const ProbeResult result = waitForResult();
    QVERIFY(result.finished);
    QVERIFY(!result.ok);
    // A lost port is reported with the same text as a silent device.
    QCOMPARE(result.text, QStringLiteral("设备响应超时"));
    // The probe sees the loss when its 500 ms wait ends and stops in the window
    // it was in; one that waits on sits out its 3000 ms window and tries again,
    // past 5.5 s at any pace. A machine five times slower stretches that one
    // wait to a few seconds (4.3 s seen beside other work).
    const qint64 endedMs = reportedMs - removedMs;
    QVERIFY2(endedMs < 5000, qPrintable(QString::number(endedMs)));
}

void TestSearchDevice::stopDuringProbeEndsQuickly()
{
    // Reference waits are taken before and after the stop, so that the stop is judged by the
    // machine's pace on both sides of it and not by a fixed limit.
    ReferenceWaits reference;
    QVERIFY2(reference.take(referenceWaitsEachSide), qPrintable(reference.failure()));
    QVERIFY(startDevice('A', {"silent 10"}));
    startProbe('A', pty->stationEnd());
    QVERIFY(device->waitForLines(QStringLiteral("poll"), 1, 10000));
    // Exactly one poll means the stop falls into the first attempt; a second one would be a retry
    // already under way.
    QCOMPARE(device->lines(QStringLiteral("poll")).size(), 1);
    // Set up before the request, as it has to see both the request and the end of the thread. Its
    // times are read only after wait() has returned.
    const auto stop = timeTheStop(thread);
    thread->requestInterruption();
    thread->quit();
    QVERIFY(thread->wait(10000));
    QVERIFY2(reference.take(referenceWaitsEachSide), qPrintable(reference.failure()));
    verifyProbeCutShort(device.get(), pty->stationEnd(), *stop, reference);
}

// The judge of the stop rows at its edges, with the request at 0 ms and the
// longest reference wait at 500 ms: a wait may take 1000 ms, the prober's work
// outside its waits less than 500 ms, the whole stop less than 1500 ms.
void TestSearchDevice::stopIsJudgedByItsWitnesses_data()
{
    QTest::addColumn<NSearchDevice::ProbeRecord>("probe");
    QTest::addColumn<qint64>("endedMs");
    QTest::addColumn<qint64>("referenceMs");
    QTest::addColumn<QString>("fault");

    using Wait = NSearchDevice::Wait;
    const qint64 reference = 500;
    const QString none;
    const QString overlong =
        QStringLiteral("a wait took more than twice a reference wait of its deadline");
    const QString outside =
        QStringLiteral("the prober's work outside its waits took a reference wait");
    const QString whole = QStringLiteral("the stop took three reference waits");
    // The accepted stop that several rows vary: the wait ran its full 500 ms, from -24 to 476.
    // With the end at 478, only 2 ms lie outside it.
    const NSearchDevice::ProbeRecord stoppedInAWait = stoppedProbe({waitFromTo(-24, 476)});

    // The ll suffix makes the value a qint64, the type of its column; Qt Test would refuse a plain
    // int.
    QTest::newRow("stopped in its read wait") << stoppedInAWait << 478ll << reference << none;
    QTest::newRow("a read wait of 1000 ms")
        << stoppedProbe({waitFromTo(-24, 976)}) << 978ll << reference << none;
    // From -24 to 977 is 1001 ms, one more than twice the reference of 500. The row above stops at
    // 976 and just passes.
    QTest::newRow("a read wait of 1001 ms")
        << stoppedProbe({waitFromTo(-24, 977)}) << 979ll << reference << overlong;
    // The same times as a pause: the limit is not only for reads.
    QTest::newRow("a pause of 1001 ms")
        << stoppedProbe({waitFromTo(-24, 977, 500, Wait::Kind::Pause)}) << 979ll << reference
        << overlong;
    // The wait itself took only 500 ms. It is the deadline it was given that is refused.
    QTest::newRow("a read wait given 501 ms")
        << stoppedProbe({waitFromTo(-24, 476, 501)}) << 478ll << reference
        << QStringLiteral("a wait was given more than 500 ms");
    QTest::newRow("one wait begun after the stop")
        << stoppedProbe({waitFromTo(-24, 10), waitFromTo(10, 510)}) << 512ll << reference << none;
    // The waits beginning at 10 and 20 both follow the request. The whole stop takes only 32 ms,
    // so it is their number that is at fault, not the time.
    QTest::newRow("two waits begun after the stop")
        << stoppedProbe({waitFromTo(-24, 10), waitFromTo(10, 20), waitFromTo(20, 30)}) << 32ll
        << reference << QStringLiteral("more than one wait began after the stop");
    // The wait ends at 476, so an end at 975 leaves 499 ms of other work and one at 976 leaves
    // 500, which is already too much.
    QTest::newRow("499 ms outside the waits") << stoppedInAWait << 975ll << reference << none;
    QTest::newRow("500 ms outside the waits") << stoppedInAWait << 976ll << reference << outside;
    // Here the 500 ms lie between the two waits, from 0 to 500, and nothing follows the last one.
    // Gaps count as well as the time after the waits.
    QTest::newRow("500 ms outside the waits, before the one begun after the stop")
        << stoppedProbe({waitFromTo(-24, 0), waitFromTo(500, 1000)}) << 1000ll << reference
        << outside;
    // Each part keeps its own limit: waits of 1000 and 500 ms and 23 ms of work after them. The
    // next row adds 1 ms, and only the limit of 3 x 500 ms for the whole is reached.
    QTest::newRow("a whole stop of 1499 ms")
        << stoppedProbe({waitFromTo(-24, 976), waitFromTo(976, 1476)}) << 1499ll << reference
        << none;
    QTest::newRow("a whole stop of 1500 ms")
        << stoppedProbe({waitFromTo(-24, 976), waitFromTo(976, 1476)}) << 1500ll << reference
        << whole;

    // Everything else stays as in the accepted stop, so the attempt count alone must bring the
    // fault.
    NSearchDevice::ProbeRecord twoAttempts = stoppedInAWait;
    twoAttempts.attempts = 2;
    QTest::newRow("a second attempt")
        << twoAttempts << 478ll << reference << QStringLiteral("the probe began another attempt");
    NSearchDevice::ProbeRecord windowRanOut = stoppedInAWait;
    windowRanOut.reads = {NSearchDevice::ReadEnd::WindowRanOut};
    QTest::newRow("the window ran out")
        << windowRanOut << 478ll << reference
        << QStringLiteral("the reading did not end because of the stop");
    // -1 stands for a moment never taken, here the end of the stop and in the next row the
    // reference. Neither may pass as a very short time.
    QTest::newRow("no end seen") << stoppedInAWait << -1ll << reference
                                 << QStringLiteral("the stop was not timed");
    QTest::newRow("no reference wait timed")
        << stoppedInAWait << 478ll << -1ll << QStringLiteral("no reference wait was timed");
}

void TestSearchDevice::stopIsJudgedByItsWitnesses()
{
    QFETCH(NSearchDevice::ProbeRecord, probe);
    QFETCH(qint64, endedMs);
    QFETCH(qint64, referenceMs);
    QFETCH(QString, fault);

    StopTimes stop;
    // The rows give their times from the request, so it is set at 0 here.
    stop.askedMs = 0;
    stop.endedMs = endedMs;
    QCOMPARE(stopFault(probe, stop, referenceMs), fault);
}

QTEST_MAIN(TestSearchDevice)
#include "tst_searchdevice.moc"
