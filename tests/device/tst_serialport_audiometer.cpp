// The device link with an audiometer: the simulator plays the device on one
// end of a pseudo-terminal pair, the link opens the other end.

#include "DeviceTestSupport.h"
#include "LinkTestSupport.h"

#include <QSerialPort>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString DeviceSN = QStringLiteral("AB4C1234");
const QString Waiting = QStringLiteral("等待设备回应");
const QString Connected = QStringLiteral("已连接设备");
const QString Mismatch = QStringLiteral("序列号匹配错误");
const QString TimedOut = QStringLiteral("设备连接超时");

} // namespace

class TestSerialPortAudiometer : public QObject, private SimulatedLinkFixture {
    Q_OBJECT

private:
    std::unique_ptr<QSignalSpy> statuses;

    bool startDevice(const QString &serial, const QStringList &script)
    {
        return startSimulator(QStringLiteral("audiometer"), serial, script);
    }

    void startLink() { link->startLink('A', device->stationPort(), DeviceSN); }

    QStringList stateTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : *states)
            texts << (args[0].toBool() ? QStringLiteral("+") : QStringLiteral("-")) +
                         args[1].toString();
        return texts;
    }

    QList<AudiometerDataInfo> receivedStatuses() const
    {
        QList<AudiometerDataInfo> list;
        for (const QList<QVariant> &args : *statuses)
            list << args[0].value<AudiometerDataInfo>();
        return list;
    }

    bool waitForState(const QString &text, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return stateTexts().contains(text); }, timeoutMs);
    }

private slots:
    void init()
    {
        openLink();
        statuses =
            std::make_unique<QSignalSpy>(link.get(), &NSerialPort::signal_audiometerReturnInfo);
    }

    void cleanup()
    {
        statuses.reset();
        closeLink();
    }

    void pollsLeaveEvery500ms()
    {
        QVERIFY(startDevice(DeviceSN, {}));
        startLink();
        QVERIFY(sim->waitForLines(QStringLiteral("poll "), 21, 30000));
        const QList<qint64> t = sim->times(QStringLiteral("poll"));
        // Over 20 intervals a late tick hardly moves the mean.
        const double mean = double(t[20] - t[0]) / 20.0;
        QVERIFY2(mean >= 450 && mean <= 550, qPrintable(QString::number(mean)));
        QCOMPARE(stateTexts().mid(0, 2), (QStringList{"-" + Waiting, "+" + Connected}));
        for (const QString &line : sim->lines(QStringLiteral("poll ")))
            QCOMPARE(line.section(' ', 2), QStringLiteral("0")); // no column step
    }

    void statusSequenceArrivesInOrder()
    {
        // Every way of answering a poll that the device may show on the line:
        // pieces, frames run together, noise, garbage, wrong checksums.
        QVERIFY(startDevice(DeviceSN,
                            {"state ear=L mode=0 freq=1000 level=30 mask=-20 action=0 resp=0",
                             "state level=35 resp=1", "state action=1 via=split:13:150",
                             "state ear=R freq=2000 level=-10 mask=40 action=2 via=merge",
                             "state mode=1 freq=4000 level=55 action=0 resp=0 via=noise:9",
                             "garbage 20", "state mode=2 freq=1000 level=40 action=3 mask=-20",
                             "badsum", "state mode=3 freq=500 level=120 action=4 ear=L",
                             "truncate 20", "state mode=0 freq=8000 level=-5 action=5"}));
        const QList<AudiometerDataInfo> expected{
            status(true, false, 0, 1000, 30, -20, 0), status(true, true, 0, 1000, 35, -20, 0),
            status(true, true, 0, 1000, 35, -20, 1),  status(false, true, 0, 2000, -10, 40, 2),
            status(false, false, 1, 4000, 55, 40, 0), status(false, false, 2, 1000, 40, -20, 3),
            status(true, false, 3, 500, 120, -20, 4), status(true, false, 0, 8000, -5, -20, 5),
        };
        startLink();
        QVERIFY(QTest::qWaitFor([&] { return statuses->size() >= expected.size() + 2; }, 30000));
        const QList<AudiometerDataInfo> received = receivedStatuses();
        QCOMPARE(received.mid(0, expected.size()), expected);
        // The device repeats its last status.
        QCOMPARE(received.at(expected.size()), expected.last());
        QCOMPARE(link->failureCount(), 0);
    }

    void backlogIsTakenAtOnce()
    {
        // Three replies held back arrive in one write, then the device falls
        // silent: all three are taken from that one arrival.
        QVERIFY(startDevice(DeviceSN, {"state level=10 via=merge", "state level=20 via=merge",
                                       "state level=30", "silent 1000"}));
        startLink();
        QVERIFY(QTest::qWaitFor([&] { return statuses->size() >= 3; }, 15000));
        QTest::qWait(1500);
        QCOMPARE(statuses->size(), 3);
        const QList<AudiometerDataInfo> received = receivedStatuses();
        QCOMPARE(received[0].levelDb, 10);
        QCOMPARE(received[2].levelDb, 30);
    }

    void otherSerialNumberNeverLinks()
    {
        QVERIFY(startDevice(QStringLiteral("ZZ9Z9999"), {"state level=40 action=1"}));
        startLink();
        // Well past the ten polls after which a silent device times out.
        QVERIFY(sim->waitForLines(QStringLiteral("poll "), 14, 30000));
        QTest::qWait(300);
        QCOMPARE(stateTexts(), (QStringList{"-" + Waiting, "-" + Mismatch}));
        QCOMPARE(statuses->size(), 0);
        QCOMPARE(link->failureCount(), 1);
    }

    void silentDeviceTimesOutAndPortReopens()
    {
        QVERIFY(startDevice(DeviceSN, {"silent 1000"}));
        // Each tick of the link's own 500 ms timer, as it left the port: with a
        // poll on its way ('p') or none ('.'). Counted in ticks, a busy machine
        // that runs them late changes nothing.
        startLink();
        QString ticks;
        auto *port = link->findChild<QSerialPort *>();
        QVERIFY(port);
        int tickers = 0;
        for (QTimer *timer : link->findChildren<QTimer *>()) {
            if (timer->isActive() && !timer->isSingleShot() && timer->interval() == 500) {
                connect(timer, &QTimer::timeout, this,
                        [&ticks, port] { ticks += port->bytesToWrite() > 0 ? 'p' : '.'; });
                ++tickers;
            }
        }
        QCOMPARE(tickers, 1);
        QVERIFY(waitForState("-" + TimedOut, 20000));
        QCOMPARE(link->failureCount(), 1); // waiting for the first answer is no failure
        QVERIFY(QTest::qWaitFor([&] { return stateTexts().count("-" + Waiting) == 2; }, 30000));
        QCOMPARE(stateTexts(), (QStringList{"-" + Waiting, "-" + TimedOut, "-" + Waiting}));
        QCOMPARE(link->failureCount(), 1);

        // Eleven polls, then one tick spent on reopening the port.
        QVERIFY(sim->waitForLines(QStringLiteral("poll "), 12, 30000));
        const int firstPoll = int(ticks.indexOf(QLatin1Char('p')));
        QVERIFY2(firstPoll >= 0, qPrintable(ticks));
        QCOMPARE(ticks.mid(firstPoll, 13), QStringLiteral("ppppppppppp.p"));

        // The device answers again on the reopened port.
        QVERIFY(sim->command({"clear"}));
        QVERIFY(waitForState("+" + Connected, 5000));
        QCOMPARE(link->failureCount(), 0);
    }

    void stoppedLinkCanBeStartedAgain()
    {
        QVERIFY(startDevice(DeviceSN, {"silent 1000"}));
        startLink();
        QVERIFY(waitForState("-" + TimedOut, 20000));
        link->stop();
        QVERIFY(link->comName().isEmpty());
        QVERIFY(!link->isOpen());

        // A new link counts its failures afresh, and its wait for the first
        // answer is none.
        startLink();
        QCOMPARE(link->failureCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return stateTexts().count("-" + Waiting) == 2; }, 30000));
        QCOMPARE(link->failureCount(), 0);
        QCOMPARE(link->comName(), device->stationPort());
        QVERIFY(sim->command({"clear"}));
        QVERIFY(waitForState("+" + Connected, 5000));
    }

    void columnStepRidesOnOnePoll()
    {
        QVERIFY(startDevice(DeviceSN, {}));
        startLink();
        QVERIFY(waitForState("+" + Connected, 10000));
        link->onNextFreqColSpanChange(3);
        link->onNextFreqColSpanChange(2); // only the last one is sent
        const int before = sim->lines(QStringLiteral("poll ")).size();
        QVERIFY(sim->waitForLines(QStringLiteral("poll "), before + 4, 10000));
        QStringList steps;
        for (const QString &line : sim->lines(QStringLiteral("poll ")).mid(before))
            steps << line.section(' ', 2);
        QCOMPARE(steps.count("2"), 1);
        QCOMPARE(steps.count("3"), 0);
        QCOMPARE(steps.count("0"), steps.size() - 1);
    }

    void occupiedPortIsTriedOnEveryTick()
    {
        QVERIFY(startDevice(DeviceSN, {}));
        auto holder = std::make_unique<QSerialPort>(device->stationPort());
        QVERIFY(holder->open(QIODevice::ReadWrite));
        startLink();
        QVERIFY(waitForState(QStringLiteral("-设备已被占用"), 5000));
        QTest::qWait(1200);
        QCOMPARE(stateTexts(), QStringList{QStringLiteral("-设备已被占用")});
        QCOMPARE(link->failureCount(), 1);

        // Once the other program lets go, the next tick opens the port.
        holder.reset();
        QVERIFY(waitForState("+" + Connected, 5000));
        QCOMPARE(stateTexts().mid(1), (QStringList{"-" + Waiting, "+" + Connected}));
    }

    void missingPortIsTriedOnEveryTick()
    {
        link->startLink('A', QStringLiteral("/dev/tonvela-no-such-port"), DeviceSN);
        QVERIFY(waitForState(QStringLiteral("-无法找到设备"), 5000));
        QTest::qWait(1200);
        QCOMPARE(stateTexts(), QStringList{QStringLiteral("-无法找到设备")});
        QVERIFY(!link->isOpen());
        QCOMPARE(link->failureCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSerialPortAudiometer)
#include "tst_serialport_audiometer.moc"
