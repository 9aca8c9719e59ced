// The device link with an OAE screener played by the simulator on a
// pseudo-terminal pair: probes, the clock, record requests and their pauses.

#include "LinkTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>
#include <QtTest>

#include <iterator>
#include <memory>

namespace {

const QString ScreenerSN = QStringLiteral("C2ABC1234");
const QString Connected = QStringLiteral("已连接设备");

// Records as the screener stores them (simulator syntax: id, record time,
// then TEOAE left, TEOAE right, DPOAE left, DPOAE right).
const QStringList RecordScript{
    "record 7 202106151030 "
    "202106151031/1/12,3,9;11,2,9;10,-1,11;9,0,9;8,1,7;7,2,5 "
    "202106151032/0/5,8,-3;6,8,-2;7,8,-1;8,8,0;9,8,1;10,8,2 "
    "202106151033/1/2,-8,10;3,-7,10;4,-6,10;5,-5,10 -",
    "record 0000000000012 202112312359 "
    "202112312350/1/1,1,1;2,2,2;3,3,3;4,4,4;5,5,5;6,6,6 "
    "202112312351/1/-1,-1,-1;-2,-2,-2;-3,-3,-3;-4,-4,-4;-5,-5,-5;-6,-6,-6 "
    "202112312352/1/20,0,20;21,0,21;22,0,22;23,0,23 "
    "202112312353/2/127,-127,0;0,0,0;1,2,3;4,5,6",
    "record 12_34 0 - - - -",
    "record 5 202001021400 - - 202001021410/1/2,8,6;2,7,9;0,8,8;1,9,10 "
    "202001021415/1/4,9,5;0,9,9;0,7,7;1,8,9",
};

struct ExpectedRecord {
    const char *recordId;
    const char *recordTime;
    const char *testNumber;
    const char *text;
    const char *desc;
};

// What the station must make of them: the device code of C2ABC1234 is
// 22ABC1234; the test number adds the record time as yyMMddHHmm and the last
// two characters of the id (a single character gets a leading 0).
const ExpectedRecord Expected[] = {
    {"7", "2021-06-15 10:30", "22ABC1234210615103007",
     "2021-06-15 10:31,1|12,3,9|11,2,9|10,-1,11|9,0,9|8,1,7|7,2,5}{"
     "2021-06-15 10:32,0|5,8,-3|6,8,-2|7,8,-1|8,8,0|9,8,1|10,8,2}{"
     "2021-06-15 10:33,1|2,-8,10|3,-7,10|4,-6,10|5,-5,10}{000000000000}{7",
     "耳声发射测试——:TEOAE"},
    {"0000000000012", "2021-12-31 23:59", "22ABC1234211231235912",
     "2021-12-31 23:50,1|1,1,1|2,2,2|3,3,3|4,4,4|5,5,5|6,6,6}{"
     "2021-12-31 23:51,1|-1,-1,-1|-2,-2,-2|-3,-3,-3|-4,-4,-4|-5,-5,-5|-6,-6,-6}{"
     "2021-12-31 23:52,1|20,0,20|21,0,21|22,0,22|23,0,23}{"
     "2021-12-31 23:53,0|127,-127,0|0,0,0|1,2,3|4,5,6}{0000000000012",
     "耳声发射测试——:TEOAE,DPOAE"},
    {"1234", "000000000000", "22ABC123434",
     "000000000000}{000000000000}{000000000000}{000000000000}{1234", ""},
    {"5", "2020-01-02 14:00", "22ABC1234200102140005",
     "000000000000}{000000000000}{2020-01-02 14:10,1|2,8,6|2,7,9|0,8,8|1,9,10}{"
     "2020-01-02 14:15,1|4,9,5|0,9,9|0,7,7|1,8,9}{5",
     "耳声发射测试——:DPOAE"},
};

} // namespace

class TestSerialPortOAE : public QObject, private SimulatedLinkFixture {
    Q_OBJECT

private:
    std::unique_ptr<QSignalSpy> clocks;
    std::unique_ptr<QSignalSpy> replies;

    bool startScreener(const QString &serial, const QStringList &script)
    {
        if (!startSimulator(QStringLiteral("oae"), serial, script))
            return false;
        link->startLink('C', device->stationPort(), ScreenerSN);
        return true;
    }

    bool waitConnected()
    {
        return QTest::qWaitFor(
            [&] {
                return !states->isEmpty() && states->last().at(0).toBool() &&
                       states->last().at(1).toString() == Connected;
            },
            10000);
    }

    // Simulator lines of one request type: "request <ms> <type> <serial> <data>".
    QStringList requests(int type) const
    {
        return sim->lines(QStringLiteral("request "))
            .filter(QRegularExpression(QStringLiteral("^request \\d+ %1 ").arg(type)));
    }

    static qint64 timeOf(const QString &line) { return line.section(' ', 1, 1).toLongLong(); }

private slots:
    void init()
    {
        openLink();
        clocks = std::make_unique<QSignalSpy>(link.get(), &NSerialPort::signal_oaeUpdateTime);
        replies = std::make_unique<QSignalSpy>(link.get(), &NSerialPort::signal_oaeReturnInfo);
    }

    void cleanup()
    {
        replies.reset();
        clocks.reset();
        closeLink();
    }

    void probeLinksAndReadsClock()
    {
        QVERIFY(startScreener(ScreenerSN, {"clock 202106151030"}));
        QVERIFY(waitConnected());
        QVERIFY(QTest::qWaitFor([&] { return !clocks->isEmpty(); }, 30000));
        QCOMPARE(clocks->first().at(0).toString(), QStringLiteral("202106151030"));
        // The pace is made by the link's repeating 500 ms timer.
        bool paced = false;
        for (QTimer *timer : link->findChildren<QTimer *>())
            paced |= timer->isActive() && !timer->isSingleShot() && timer->interval() == 500;
        QVERIFY(paced);
        // The probes as the station sends them, timed in its own process: a
        // busy machine delays a timer, never fires it before its time, so
        // over ten intervals the mean is at least the interval less the
        // coarse timer's 5 % and less one interval for a late first probe.
        auto *port = link->findChild<QSerialPort *>();
        QVERIFY(port);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> sent;
        connect(port, &QSerialPort::bytesWritten, this, [&] { sent << clock.elapsed(); });
        QVERIFY(QTest::qWaitFor([&] { return sent.size() >= 11; }, 60000));
        disconnect(port, &QSerialPort::bytesWritten, this, nullptr);
        const double mean = double(sent.last() - sent.first()) / (sent.size() - 1);
        QVERIFY2(mean >= 475 - 500 / 10.0, qPrintable(QString::number(mean)));
        // What was sent were probes: they name no serial number and carry
        // no data.
        QVERIFY(sim->waitForLines(QStringLiteral("request "), 3, 30000));
        for (const QString &line : sim->lines(QStringLiteral("request ")))
            QCOMPARE(line.section(' ', 2), QStringLiteral("1 000000000 -"));
    }

    void recordRequestReturnsRecords()
    {
        QVERIFY(startScreener(ScreenerSN, RecordScript));
        QVERIFY(waitConnected());
        link->onGetOAETestData();
        QVERIFY(replies->wait(5000));
        QVERIFY(replies->first().at(0).toBool());
        const auto records = replies->first().at(1).value<QList<OAEDataInfo>>();
        QCOMPARE(records.size(), int(std::size(Expected)));
        for (int i = 0; i < records.size(); ++i) {
            const OAEDataInfo &r = records[i];
            QCOMPARE(r.recordId, QString::fromUtf8(Expected[i].recordId));
            QCOMPARE(r.recordTime, QString::fromUtf8(Expected[i].recordTime));
            QCOMPARE(r.testNumber, QString::fromUtf8(Expected[i].testNumber));
            QCOMPARE(r.toText(), QString::fromUtf8(Expected[i].text));
            QCOMPARE(r.dataDesc(), QString::fromUtf8(Expected[i].desc));
        }
        QCOMPARE(requests(2).size(), 1);
        QCOMPARE(requests(2).first().section(' ', 3), QStringLiteral("C2ABC1234 -"));

        // The reply ends the pause at once: probing goes on.
        const int probes = requests(1).size();
        QVERIFY(QTest::qWaitFor([&] { return requests(1).size() > probes; }, 2500));
    }

    void recordReplyInPiecesAndAmongOtherFrames()
    {
        QVERIFY(startScreener(ScreenerSN, RecordScript + QStringList{"merge", "noise 40"}));
        QVERIFY(waitConnected());
        QVERIFY(sim->command({"split 200 150 type=2"}));
        link->onGetOAETestData();
        QVERIFY(replies->wait(5000));
        QVERIFY(replies->first().at(0).toBool());
        QCOMPARE(replies->first().at(1).value<QList<OAEDataInfo>>().size(), 4);
    }

    void invalidRecordListIsReportedAsFailure()
    {
        QVERIFY(startScreener(ScreenerSN, RecordScript));
        QVERIFY(waitConnected());
        QVERIFY(sim->command({"reply type=2 count=5"}));
        link->onGetOAETestData();
        QVERIFY(replies->wait(5000));
        QVERIFY(!replies->first().at(0).toBool());
        QVERIFY(replies->first().at(1).value<QList<OAEDataInfo>>().isEmpty());
        QVERIFY(states->last().at(0).toBool()); // the link state is untouched
    }

    void overlongRecordReplyFailsAtOnce_data()
    {
        QTest::addColumn<int>("dataBytes");
        QTest::addColumn<QString>("claimedLength"); // the LEN written, when not the true one
        QTest::addColumn<QString>("reason");
        const QString tooLong = QStringLiteral("设备回复的数据过长");
        // LEN counts SN, CMD, TYPE, DATA and CHK: 15 bytes and the DATA.
        QTest::newRow("LEN 7994: a frame, its record list unreadable")
            << 7979 << QString() << QString();
        QTest::newRow("LEN 7995: too long") << 7980 << QString() << tooLong;
        QTest::newRow("LEN 9000: too long") << 8985 << QString() << tooLong;
        // Only the header and a short record list follow such a LEN.
        QTest::newRow("LEN 2,147,483,647: too long") << 4 << "2147483647" << tooLong;
        QTest::newRow("LEN 2,147,483,648: too long") << 4 << "2147483648" << tooLong;
        QTest::newRow("LEN 4,294,967,295: too long") << 4 << "4294967295" << tooLong;
    }

    // A record reply longer than the screener ever sends is not taken, and
    // the request fails as soon as its header is in, saying why; it does not
    // wait out its 20 s.
    void overlongRecordReplyFailsAtOnce()
    {
        QFETCH(int, dataBytes);
        QFETCH(QString, claimedLength);
        QFETCH(QString, reason);
        QVERIFY(startScreener(ScreenerSN, {}));
        QVERIFY(waitConnected());
        QString reply = QStringLiteral("reply type=2 data=") +
                        QString::fromLatin1(QByteArray(dataBytes, '\0').toHex());
        if (!claimedLength.isEmpty())
            reply += QStringLiteral(" len=") + claimedLength;
        QVERIFY(sim->command({reply}));
        link->onGetOAETestData();
        QVERIFY(replies->wait(15000));
        QCOMPARE(replies->size(), 1);
        QVERIFY(!replies->first().at(0).toBool());
        QVERIFY(replies->first().at(1).value<QList<OAEDataInfo>>().isEmpty());
        QCOMPARE(replies->first().at(2).toString(), reason);
        // The request's pause is over: probing goes on.
        const int probes = requests(1).size();
        QVERIFY(QTest::qWaitFor([&] { return requests(1).size() > probes; }, 30000));
        QVERIFY(states->last().at(0).toBool());
    }

    void unansweredRecordRequestPausesPolling()
    {
        QVERIFY(startScreener(ScreenerSN, {}));
        QVERIFY(waitConnected());
        QVERIFY(sim->command({"silent type=2"}));
        link->onGetOAETestData();
        QVERIFY(QTest::qWaitFor([&] { return !requests(2).isEmpty(); }, 30000));
        const qint64 asked = timeOf(requests(2).first());
        // Forty ticks without polls, then probing goes on.
        QVERIFY(QTest::qWaitFor([&] { return timeOf(requests(1).last()) > asked; }, 30000));
        const qint64 gap = timeOf(requests(1).last()) - asked;
        QVERIFY2(gap >= 19000 && gap <= 23000, qPrintable(QString::number(gap)));
        QCOMPARE(replies->size(), 0);
    }

    // 74 records: a record list of 7,941 bytes, the largest the screener
    // sends.
    static QStringList fullScreener()
    {
        QStringList script;
        for (int i = 0; i < 74; ++i)
            script << QStringLiteral("record %1 2021061510%2 - - - -")
                          .arg(i + 1)
                          .arg(i % 60, 2, 10, QLatin1Char('0'));
        return script;
    }

    // The probes sent after a moment, in simulator time, and the clock
    // replies taken after a given count of them.
    int probesAfter(qint64 ms) const
    {
        int n = 0;
        for (const QString &line : requests(1))
            n += timeOf(line) > ms ? 1 : 0;
        return n;
    }

    // The reply to the record request stops after 1,000 of its 7,941 bytes:
    // the request fails, and the first probe after it is answered as usual.
    void cutRecordReplyIsGivenUp()
    {
        QVERIFY(startScreener(ScreenerSN, fullScreener()));
        QVERIFY(waitConnected());
        QVERIFY(sim->command({"truncate 1000 type=2"}));
        link->onGetOAETestData();
        QVERIFY(QTest::qWaitFor([&] { return !requests(2).isEmpty(); }, 30000));
        const qint64 asked = timeOf(requests(2).first());
        QVERIFY(QTest::qWaitFor([&] { return !replies->isEmpty(); }, 15000));
        QVERIFY(!replies->first().at(0).toBool());
        QVERIFY(replies->first().at(1).value<QList<OAEDataInfo>>().isEmpty());
        const int clocksBefore = clocks->size();
        QVERIFY(QTest::qWaitFor([&] { return clocks->size() > clocksBefore; }, 15000));
        // The first probe after the cut was answered: nothing swallowed it.
        QCOMPARE(probesAfter(asked), 1);
        QVERIFY(states->last().at(0).toBool());
        QCOMPARE(link->failureCount(), 0);

        // The next request gets the whole list.
        link->onGetOAETestData();
        QVERIFY(replies->wait(10000));
        QVERIFY(replies->last().at(0).toBool());
        QCOMPARE(replies->last().at(1).value<QList<OAEDataInfo>>().size(), 74);
    }

    // Unplugged while the reply comes in and plugged in again: the reopened
    // port starts with nothing of the cut reply.
    void replugAfterACutReplyLinksAtOnce()
    {
        QVERIFY(startScreener(ScreenerSN, fullScreener()));
        QVERIFY(waitConnected());
        QVERIFY(sim->command({"truncate 1000 type=2"}));
        link->onGetOAETestData();
        QVERIFY(QTest::qWaitFor([&] { return !requests(2).isEmpty(); }, 30000));
        QTest::qWait(100);
        link->stop();
        const qint64 replugged = timeOf(sim->lines(QStringLiteral("request ")).last());
        link->startLink('C', device->stationPort(), ScreenerSN);
        const int clocksBefore = clocks->size();
        QVERIFY(QTest::qWaitFor([&] { return clocks->size() > clocksBefore; }, 15000));
        QCOMPARE(probesAfter(replugged), 1);
    }

    void clockIsSet()
    {
        QVERIFY(startScreener(ScreenerSN, {"clock 202106151030"}));
        QVERIFY(waitConnected());
        QVERIFY(QTest::qWaitFor([&] { return !clocks->isEmpty(); }, 30000));
        QSignalSpy failures(link.get(), &NSerialPort::signal_oaeSyncTimeFailed);
        QVERIFY(link->onOAESyncTime(QStringLiteral("202301020304")));
        QVERIFY(failures.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !requests(3).isEmpty(); }, 30000));
        QCOMPARE(requests(3).first().section(' ', 3), QStringLiteral("C2ABC1234 202301020304"));
        const qint64 set = timeOf(requests(3).first());

        // Twenty ticks without polls; the next probe reply shows the new clock.
        QVERIFY(QTest::qWaitFor(
            [&] { return clocks->last().at(0).toString() == QLatin1String("202301020304"); },
            20000));
        qint64 next = 0;
        for (const QString &probe : requests(1))
            if (timeOf(probe) > set && !next)
                next = timeOf(probe);
        QVERIFY2(next - set >= 9000 && next - set <= 12500,
                 qPrintable(QString::number(next - set)));
    }

    void malformedClockIsNotSent()
    {
        QVERIFY(startScreener(ScreenerSN, {}));
        QVERIFY(waitConnected());
        QSignalSpy failures(link.get(), &NSerialPort::signal_oaeSyncTimeFailed);
        const QStringList bad{"2023-01-02 03:04", "20230102030", "202302300304", "202301022400"};
        for (const QString &dt : bad)
            QVERIFY2(!link->onOAESyncTime(dt), qPrintable(dt));
        QCOMPARE(failures.size(), bad.size());
        const int probes = requests(1).size();
        QVERIFY(QTest::qWaitFor([&] { return requests(1).size() >= probes + 2; }, 30000));
        QVERIFY(requests(3).isEmpty());
    }

    // A clock setting that cannot be sent is a failure the caller hears of,
    // with its reason; nothing is written.
    void clockSettingFailures_data()
    {
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("reason");
        const QString invalid = QStringLiteral("时钟设置无效：");
        const QString closed = QStringLiteral("设备未连接，时钟未设置");
        QTest::newRow("eleven digits") << "20230102030" << invalid + "20230102030";
        QTest::newRow("thirteen digits") << "2023010203040" << invalid + "2023010203040";
        QTest::newRow("empty") << "" << invalid;
        QTest::newRow("with separators") << "2023-01-02 03:04" << invalid + "2023-01-02 03:04";
        QTest::newRow("hex digits") << "20230A020304" << invalid + "20230A020304";
        QTest::newRow("full-width digits")
            << QString::fromUtf8("２０２３０１０２０３０４")
            << invalid + QString::fromUtf8("２０２３０１０２０３０４");
        QTest::newRow("month 13") << "202313020304" << invalid + "202313020304";
        QTest::newRow("month 00") << "202300020304" << invalid + "202300020304";
        QTest::newRow("30 February") << "202302300304" << invalid + "202302300304";
        QTest::newRow("29 February of 2023") << "202302290304" << invalid + "202302290304";
        QTest::newRow("hour 24") << "202301022400" << invalid + "202301022400";
        QTest::newRow("minute 60") << "202301020360" << invalid + "202301020360";
        QTest::newRow("sound, but no port open") << "202402291030" << closed;
    }
    void clockSettingFailures()
    {
        QFETCH(QString, dt);
        QFETCH(QString, reason);
        QSignalSpy failures(link.get(), &NSerialPort::signal_oaeSyncTimeFailed);
        QVERIFY(!link->onOAESyncTime(dt));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().at(0).toString(), reason);
    }

    void shortProbeReplyIsNoAnswer()
    {
        // Three bytes cannot hold the six clock bytes.
        QVERIFY(startScreener(ScreenerSN, {"reply data=202106 times=1000"}));
        QVERIFY(sim->waitForLines(QStringLiteral("request "), 5, 10000));
        QVERIFY(clocks->isEmpty());
        for (const QList<QVariant> &state : *states)
            QVERIFY(!state.at(0).toBool());
        QVERIFY(sim->command({"clear"}));
        QVERIFY(waitConnected());
        QCOMPARE(clocks->last().at(0).toString(), QStringLiteral("202106151030"));
    }

    void otherScreenerNeverLinks()
    {
        QVERIFY(startScreener(QStringLiteral("C9XYZ0000"), RecordScript));
        QVERIFY(sim->waitForLines(QStringLiteral("request "), 13, 20000));
        QTest::qWait(300);
        QVERIFY(clocks->isEmpty());
        QCOMPARE(states->size(), 2);
        QCOMPARE(states->last().at(1).toString(), QStringLiteral("序列号匹配错误"));
        QVERIFY(!states->last().at(0).toBool());
    }

    void badFramesOnTheLineAreSkipped()
    {
        QVERIFY(startScreener(ScreenerSN, {"badsum", "garbage 30", "merge", "split 9 120",
                                           "truncate 12", "noise 25", "reply"}));
        QVERIFY(sim->waitForLines(QStringLiteral("request "), 9, 15000));
        QTest::qWaitFor([&] { return clocks->size() >= 5; }, 30000);
        // Seven scripted answers deliver four sound frames; after them the
        // screener answers every probe.
        QVERIFY(clocks->size() >= 5);
        QVERIFY(waitConnected());
        QCOMPARE(link->failureCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialPortOAE)
#include "tst_serialport_oae.moc"
