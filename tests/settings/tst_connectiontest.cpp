// The connection test worker against real peers: a loopback listener, a
// closed port, a listener whose backlog is full (it never completes a
// connection), and a database through the ODBC driver manager.
#include "FullBacklogListener.h"
#include "OdbcTestPeer.h"
#include "MachinePace.h"

#include "nControls/threads/NTestConnct.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

struct Outcome {
    bool finished = false;
    bool succeeded = false;
    QString reason;
    int emissions = 0;
    qint64 elapsedMs = 0;
    // From the worker's start on the call to its answer, in its own thread: a
    // busy machine delays handing the call and the answer over, not this.
    qint64 workerMs = -1;
    // Of that, the time the machine kept the test's process from running.
    qint64 workerLostMs = 0;
    // Each wait for the peer the worker started, as it told the test seam.
    QList<NTestConnct::TcpWait> waits;
};

using Ending = NTestConnct::TcpWait::Ending;

// Around its wait the worker makes a socket and closes it again, under a
// millisecond of work. A process stopped now and then resumes its wait with
// the time that was left when it stopped, so the wait's window counts the
// time the process ran, as the worker's time less what the machine took.
// Half a window over the window it gave shows a wait kept past its
// deadline or another one started beside the seam.
constexpr qint64 WorkerMarginMs = NTestConnct::kTcpTimeoutMs / 2;

QString nameOf(Ending ending)
{
    switch (ending) {
    case Ending::Answered:
        return QStringLiteral("answered");
    case Ending::WindowRanOut:
        return QStringLiteral("its window ran out");
    case Ending::Failed:
        return QStringLiteral("failed");
    }
    return QString();
}

// One wait with the station's time-out, ended as expected, and the worker
// done within the window it gave.
QString judgedWait(const Outcome &o, Ending expected)
{
    if (o.waits.size() != 1)
        return QStringLiteral("%1 waits started").arg(o.waits.size());
    const NTestConnct::TcpWait &wait = o.waits.first();
    if (wait.deadlineMs != NTestConnct::kTcpTimeoutMs)
        return QStringLiteral("the wait was given %1 ms").arg(wait.deadlineMs);
    if (wait.ending != expected)
        return QStringLiteral("the wait ended %1, not %2").arg(nameOf(wait.ending), nameOf(expected));
    if (o.workerMs < 0)
        return QStringLiteral("the worker's time was not seen");
    // The machine's time is credited up to the ceiling's pace.
    const qint64 creditMs =
        qMin(o.workerLostMs, qint64(double(o.workerMs) * (1 - 1 / PaceCeiling)));
    const qint64 ranMs = o.workerMs - creditMs;
    qInfo("The worker answered after %lld ms, %lld ms of it running, from one wait of %d ms.",
          o.workerMs, ranMs, wait.deadlineMs);
    if (ranMs <= wait.deadlineMs + WorkerMarginMs)
        return QString();
    const QString took = QStringLiteral("the worker took %1 ms, %2 ms of it running, for a wait"
                                        " of %3 ms")
                             .arg(o.workerMs)
                             .arg(ranMs)
                             .arg(wait.deadlineMs);
    if (o.workerLostMs > creditMs)
        return QStringLiteral("not judged: the machine ran slower than the %1 times its pace "
                              "this row gives room for (%2)")
            .arg(PaceCeiling)
            .arg(took);
    return took;
}

// Runs one test the way the settings page does: a new worker in a new
// thread, asked through a queued call, the thread ended and waited for.
template <class Call> Outcome runTest(Call call, const QString &driver = QString())
{
    QThread thread;
    auto *worker = new NTestConnct;
    worker->setDriverName(driver);
    Outcome outcome;
    // Told in the worker's thread; read once that thread has ended.
    worker->setTcpWaitObserver(
        [&outcome](const NTestConnct::TcpWait &wait) { outcome.waits.append(wait); });
    worker->moveToThread(&thread);
    QSignalSpy spy(worker, &NTestConnct::signal_testFinish);
    LostTimeWatch watch;
    QElapsedTimer clock;
    std::atomic<qint64> beganNs{-1};
    std::atomic<qint64> answeredNs{-1};
    QObject::connect(worker, &NTestConnct::signal_testFinish, worker,
                     [&] { answeredNs = monotonicNs(); }, Qt::DirectConnection);
    thread.start();
    clock.start();
    QMetaObject::invokeMethod(worker, [&] { beganNs = monotonicNs(); }, Qt::QueuedConnection);
    call(worker);
    // The worker's own time-outs end every test; the rows judge its waits by
    // what it told the seam and by its own time, not by this.
    outcome.finished = spy.wait(120000) || !spy.isEmpty();
    outcome.elapsedMs = clock.elapsed();
    thread.quit();
    thread.wait();
    outcome.emissions = spy.count();
    if (beganNs >= 0 && answeredNs >= 0) {
        outcome.workerMs = (answeredNs - beganNs) / 1000000;
        outcome.workerLostMs = watch.lostNs(beganNs, answeredNs) / 1000000;
    }
    if (!spy.isEmpty()) {
        outcome.succeeded = spy.first().first().toBool();
        outcome.reason = spy.first().at(1).toString();
    }
    delete worker;
    return outcome;
}

Outcome tcpTest(const QString &ip, int port)
{
    return runTest([&](NTestConnct *w) {
        QMetaObject::invokeMethod(w, "IPConnectTest", Qt::QueuedConnection, Q_ARG(QString, ip),
                                  Q_ARG(int, port));
    });
}

Outcome dbTest(const QString &ip, const QString &db, const QString &user, const QString &pw,
               const QString &driver = QString::fromLatin1(OdbcTestPeer::kSqliteDriver))
{
    return runTest(
        [&](NTestConnct *w) {
            QMetaObject::invokeMethod(w, "DBConnectTest", Qt::QueuedConnection,
                                      Q_ARG(QString, ip), Q_ARG(QString, db),
                                      Q_ARG(QString, user), Q_ARG(QString, pw));
        },
        driver);
}

} // namespace

class TestConnectionTest : public QObject {
    Q_OBJECT

    OdbcTestPeer *peer = nullptr;

private slots:
    void initTestCase()
    {
        peer = new OdbcTestPeer;
        if (!peer->problem().isEmpty())
            QFAIL(qPrintable(peer->problem()));
        QVERIFY(peer->exec(QStringLiteral("create table T(a int)")));
    }
    void cleanupTestCase() { delete peer; }

    void tcpListenerAnswersSuccess()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const Outcome o = tcpTest(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(o.finished);
        QCOMPARE(o.emissions, 1);
        QVERIFY(o.succeeded);
        QVERIFY(o.reason.isEmpty());
        const QString wrong = judgedWait(o, Ending::Answered);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A peer that drops the first handshakes and answers a later try of the
    // kernel's, within the window: success, from the one wait.
    void listenerAnsweringWithinTheWindowSucceeds()
    {
        FullBacklogListener listener;
        QVERIFY(listener.port > 0);
        bool answering = false;
        // The kernel tries the handshake again after a second or two.
        QTimer::singleShot(1500, [&] { answering = listener.startAnswering(); });
        const Outcome o = tcpTest(QStringLiteral("127.0.0.1"), listener.port);
        QVERIFY(answering);
        QVERIFY(o.finished);
        QCOMPARE(o.emissions, 1);
        QVERIFY2(o.succeeded, qPrintable(o.reason));
        const QString wrong = judgedWait(o, Ending::Answered);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void closedPortFailsAtOnce()
    {
        quint16 port = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            port = server.serverPort();
        }
        const Outcome o = tcpTest(QStringLiteral("127.0.0.1"), port);
        QVERIFY(o.finished);
        QVERIFY(!o.succeeded);
        // Refused at once, far inside the 5 s time-out.
        QVERIFY2(o.workerMs >= 0 && o.workerMs < 2000, qPrintable(QString::number(o.workerMs)));
        QVERIFY2(o.reason.contains(QStringLiteral("连接被拒绝")), qPrintable(o.reason));
        const QString wrong = judgedWait(o, Ending::Failed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void silentListenerFailsAfterTimeout()
    {
        FullBacklogListener listener;
        QVERIFY(listener.port > 0);
        const Outcome o = tcpTest(QStringLiteral("127.0.0.1"), listener.port);
        QVERIFY(o.finished);
        QCOMPARE(o.emissions, 1);
        QVERIFY(!o.succeeded);
        // One wait, given the station's time-out, ended by its window
        // running out; the peer had the whole window.
        const QString wrong = judgedWait(o, Ending::WindowRanOut);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(o.elapsedMs >= NTestConnct::kTcpTimeoutMs - 200,
                 qPrintable(QString::number(o.elapsedMs)));
        QVERIFY2(o.reason.contains(QStringLiteral("5 秒内没有应答")), qPrintable(o.reason));
    }

    void portOutsideRangeFails_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("too large") << 65536 + 21;
    }
    void portOutsideRangeFails()
    {
        QFETCH(int, port);
        const Outcome o = tcpTest(QStringLiteral("127.0.0.1"), port);
        QVERIFY(o.finished);
        QVERIFY(!o.succeeded);
        QVERIFY2(o.reason.contains(QStringLiteral("端口")), qPrintable(o.reason));
        QVERIFY(o.waits.isEmpty());
    }

    // Each test makes its own connection in its own thread: a failure, then
    // success twice, then failure again.
    void databaseTestsInARow()
    {
        const QString missing = peer->dir.filePath(QStringLiteral("no/such/dir/remote.db"));
        QVERIFY(!dbTest(QStringLiteral("127.0.0.1"), missing, QStringLiteral("sa"), QString())
                     .succeeded);
        for (int i = 0; i < 2; ++i) {
            const Outcome o = dbTest(QStringLiteral("127.0.0.1"), peer->databasePath(),
                                     QStringLiteral("sa"), QStringLiteral("pw;x=1"));
            QVERIFY(o.finished);
            QCOMPARE(o.emissions, 1);
            QVERIFY2(o.succeeded, qPrintable(QString::number(i)));
        }
        QVERIFY(!dbTest(QStringLiteral("127.0.0.1"), missing, QStringLiteral("sa"), QString())
                     .succeeded);
    }

    // A driver name the driver manager does not know: said so, not "failed".
    void missingDriverIsNamed()
    {
        const Outcome o = dbTest(QStringLiteral("127.0.0.1"), peer->databasePath(),
                                 QStringLiteral("sa"), QString(),
                                 QStringLiteral("No Such ODBC Driver"));
        QVERIFY(o.finished);
        QVERIFY(!o.succeeded);
        QVERIFY2(o.reason.contains(QStringLiteral("ODBC 驱动未安装")), qPrintable(o.reason));
    }

    // The driver texts of the SQL Server drivers, which no peer here can
    // produce (a login refused, a server that does not answer): each is
    // named in the station's words; an unknown one is passed on as it is.
    void databaseFailuresAreNamed_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("reason");
        QTest::newRow("login refused")
            << "[FreeTDS][SQL Server]Login failed for user 'sa'. QODBC3: Unable to connect"
            << "登录被拒绝";
        QTest::newRow("no answer")
            << "[FreeTDS][SQL Server]Login timeout expired QODBC3: Unable to connect"
            << "没有应答";
        QTest::newRow("no server")
            << "[FreeTDS][SQL Server]Unable to connect to data source" << "无法连接服务器";
        QTest::newRow("no driver")
            << "[unixODBC][Driver Manager]Can't open lib 'tdsodbc' : file not found"
            << "ODBC 驱动未安装";
        QTest::newRow("other") << "[x]Something else" << "[x]Something else";
    }
    void databaseFailuresAreNamed()
    {
        QFETCH(QString, driverText);
        QFETCH(QString, reason);
        const QString named = NTestConnct::databaseFailureReason(driverText);
        QVERIFY2(named.contains(reason), qPrintable(named));
    }

    // Names that would add attributes of their own to the connection string
    // never reach the driver.
    void databaseNameWithAttributeSyntaxFails()
    {
        const Outcome o = dbTest(QStringLiteral("127.0.0.1"),
                                 peer->databasePath() + QStringLiteral(";DRIVER=x"),
                                 QStringLiteral("sa"), QString());
        QVERIFY(o.finished);
        QVERIFY(!o.succeeded);
    }
};

QTEST_GUILESS_MAIN(TestConnectionTest)
#include "tst_connectiontest.moc"
