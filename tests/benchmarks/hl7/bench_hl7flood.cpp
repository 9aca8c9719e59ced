// What bytes the HL7 receiver throws away cost: the MLLP receiver's speed
// over a megabyte of each kind, and how long a look-up's answer waits behind
// such a flood on a real link over loopback. See README.md.
#include "nControls/threads/NHL7Communicate.h"
#include "transfer/MllpReceiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int MiB = 1024 * 1024;

// The values index FloodNames and are passed as benchmark arguments. StartBytes and OpenFrame must
// stay first and last, as they bound the range of the receiver benchmark.
enum Flood { StartBytes, EmptyFrames, SmallFrames, RandomBytes, OpenFrame };

const char *const FloodNames[] = {"start bytes", "empty frames", "small frames", "random bytes",
                                  "one open frame"};

// Adds whole units only, so the result may fall short of size but never exceeds it: 3-byte frames
// fill 1048575 bytes of a MiB.
QByteArray repeatedTo(const QByteArray &unit, int size)
{
    QByteArray bytes;
    bytes.reserve(size + unit.size());
    while (bytes.size() + unit.size() <= size)
        bytes += unit;
    return bytes;
}

QByteArray flood(Flood kind, int size)
{
    switch (kind) {
    case StartBytes:
        return QByteArray(size, '\x0B');
    case EmptyFrames:
        // 0x0B opens an MLLP frame, 0x1C 0x0D closes it; here nothing lies between.
        return repeatedTo("\x0B\x1C\x0D", size);
    case SmallFrames:
        return repeatedTo(
            "\x0BMSH|^~\\&|DC||Tonvela||20240101||ACK^R01|F1|P|2.4\rMSA|AA|x\r\x1C\x0D", size);
    case RandomBytes: {
        QByteArray bytes(size, '\0');
        // The fixed seed makes the bytes the same in each run. Frame marks turn up among them by
        // chance.
        QRandomGenerator random(7);
        for (char &c : bytes)
            c = char(random.bounded(256));
        return bytes;
    }
    case OpenFrame:
        // One start byte and no end mark, together exactly size bytes.
        return '\x0B' + QByteArray(size - 1, 't');
    }
    return QByteArray();
}

// The receiver alone: 1 MiB in reads of 64 KiB, warnings taken after each.
void BM_ReceiverOneMiB(benchmark::State &state)
{
    const auto kind = Flood(state.range(0));
    const QByteArray bytes = flood(kind, MiB);
    state.SetLabel(FloodNames[kind]);
    for (auto _ : state) {
        // A new receiver for each pass, so that no unfinished frame or pending warning carries
        // over.
        MllpReceiver receiver;
        for (int pos = 0; pos < bytes.size(); pos += 65536) {
            benchmark::DoNotOptimize(receiver.feed(bytes.mid(pos, 65536)));
            benchmark::DoNotOptimize(receiver.takeWarnings());
            benchmark::DoNotOptimize(receiver.takeOversizedHeads());
        }
    }
    // Uses the real length, which for repeated frames can be a little under 1 MiB.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReceiverOneMiB)->DenseRange(StartBytes, OpenFrame)->Unit(benchmark::kMillisecond);

QByteArray foundAnswer()
{
    // A complete frame that reports success and carries subject S1, the one the benchmark asks
    // for.
    return "\x0BMSH|^~\\&|DC||Tonvela||20240101||RSP^K21^RSP_K21|1|P|2.4\rMSA|AA|1\r"
           "QAK||OK|Q21\rQPD|Q21||S1\rPID|||S1||X^Y||19791231|M\r\x1C\x0D";
}

// Keeps the main thread's events running while it waits; the peer socket and the queued signals
// depend on that. A condition that already holds returns at once, and it is tested once more after
// the time limit.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A link with a look-up outstanding; the peer writes the flood and then the
// answer. Time: from the write until the link reports the subject.
void BM_AnswerAfterFlood(benchmark::State &state)
{
    const auto kind = Flood(state.range(0));
    const int size = int(state.range(1));
    const QByteArray bytes = flood(kind, size) + foundAnswer();
    state.SetLabel(FloodNames[kind]);
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort then reports.
    server.listen(QHostAddress::LocalHost, 0);
    QThread thread;
    // Created without a parent, since an object with one cannot be moved to another thread.
    auto *worker = new NHL7Communicate(QStringLiteral("127.0.0.1"), server.serverPort(),
                                       QStringLiteral("Tonvela"), QStringLiteral("DataCenter"));
    worker->moveToThread(&thread);
    thread.start();
    int answers = 0;
    // With server as context the lambda runs in the main thread, so answers needs no lock.
    QObject::connect(worker, &NHL7Communicate::signal_subjectInfoReturn, &server,
                     [&answers](bool ok) { answers += ok ? 1 : 0; });
    // A look-up that finds the link down fails at once: ask only once the
    // link says it is up.
    bool linked = false;
    QObject::connect(worker, &NHL7Communicate::signal_HL7ConnectState, &server,
                     [&linked](bool up) { linked = up; });
    // The worker lives in its own thread, so these calls are queued there and run in this order.
    QMetaObject::invokeMethod(worker, &NHL7Communicate::onThreadStart);
    QMetaObject::invokeMethod(worker, &NHL7Communicate::onHL7ConnectToServer);
    if (!waitFor([&] { return server.hasPendingConnections() && linked; }, 10000)) {
        state.SkipWithError("the link did not connect");
        return;
    }
    QTcpSocket *peer = server.nextPendingConnection();
    for (auto _ : state) {
        const int before = answers;
        QMetaObject::invokeMethod(worker,
                                  [worker] { worker->onGetSubjectInfo(QStringLiteral("S1")); });
        // The flood may go out only once the request has arrived, so that a look-up is really
        // outstanding.
        waitFor([peer] { return peer->bytesAvailable() > 0; }, 10000);
        peer->readAll();
        QElapsedTimer clock;
        clock.start();
        // Only buffers the bytes; they are sent while waitFor below processes events.
        peer->write(bytes);
        if (!waitFor([&] { return answers > before; }, 120000)) {
            state.SkipWithError("no answer within 120 s");
            break;
        }
        // Timed by hand, so that sending the request stays out of the result.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    thread.quit();
    // The thread must have ended before the worker that lives in it is deleted from here.
    thread.wait();
    delete worker;
}
// The arguments are the kind and the size. Start bytes run at two sizes to show how the wait grows
// with the flood.
BENCHMARK(BM_AnswerAfterFlood)
    ->Args({StartBytes, 64 * 1024})
    ->Args({StartBytes, MiB})
    ->Args({EmptyFrames, MiB})
    ->Args({SmallFrames, MiB})
    ->Args({RandomBytes, MiB})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The sockets and the event processing in waitFor need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
