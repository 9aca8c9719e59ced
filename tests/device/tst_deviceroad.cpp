// The device road on the real tonvela binary: a device the station has
// never seen, played by the device simulator on a pseudo-terminal that the
// test port list (TONVELA_TEST_PORTS) shows with the maker's USB identity,
// is found by the login's first search, probed, added from the device
// selection under the proposed name and linked once; a screener's records
// are then received and stored, an audiometer's thresholds received and
// stored as a test.

#include "../shell/StationDatabase.h"
#include "../shell/TonvelaRunner.h"
#include "common/SettingsFile.h"
#include "device/PortIdentities.h"
#include "simulator/harness/SimulatedDevice.h"
#include "users/PasswordHash.h"

#include <QFile>
#include <QtTest>

namespace {

// The serial appears in the simulator's start, in the "found" line of road.txt and in the rows the
// station stores, so one constant ties the three together.
const QString ScreenerSN = QStringLiteral("C2ABC1234");
const QString AudiometerSN = QStringLiteral("AB4C1234");
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
// The groups between semicolons are the six bands of one section, three numbers each; record()
// puts this text straight after a section's time.
const QString TE = QStringLiteral("/1/12,3,9;11,2,9;10,-1,11;9,0,9;8,1,7;7,2,5");

// Gives one script line for the simulator: the id, the record time, two sections that start at
// that same time and carry TE, and dashes in the places of the other two. For id 7 the line begins
// "record 7 202106151030 202106151030/1/12,3,9;".
QString record(const QString &id, const QString &time)
{
    return QStringLiteral("record %1 %2 %2%3 %2%3 - -").arg(id, time, TE);
}

// What the operator does on the audiometer once the test is live.
const QStringList AudiometerSession = {
    "state ear=L mode=0 freq=1000 level=30 mask=-20 action=0 resp=1",
    "state action=1",
    "state ear=R freq=2000 level=45 action=0",
    "state action=1",
    "state action=0",
};

// Replaces the file with a single line of five fields parted by tabs, the form that
// portListLines() checks. The result comes from flush(), because write() may only have filled the
// buffer.
bool writePortList(const QString &path, const QString &port, const QString &productId,
                   const QString &description)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QStringLiteral("%1\t0403\t%2\t%3\tTonvela\n")
                   .arg(port, productId, description)
                   .toUtf8());
    return file.flush();
}

// A station that has started once, with one user and the login's device
// kind; the port list names the simulated device's station end.
void prepare(TonvelaRunner &runner, const QString &category, const QString &port,
             const QString &productId, const QString &description)
{
    // A failed check in this helper returns from the helper alone, so both callers ask
    // QTest::currentTestFailed() before they go on.
    QCOMPARE(runner.run(), 0);
    {
        // The block ends the life of this database object before the station runs again.
        StationDatabase db(runner);
        // The table takes the hash, while the probe is handed the plain text further down; both
        // must belong to the same password.
        QVERIFY(db.exec("insert into TUserInfo (LoginName,Password,DispName) values(?,?,?)",
                        {"doc1", PasswordHash::hash("pw1"), QStringLiteral("张医师")}));
        // No device is known yet, so a row found in TDeviceInfo after the second run was added by
        // that run.
        QCOMPARE(db.value("select count(*) from TDeviceInfo"), QStringLiteral("0"));
    }
    runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), category);
    const QString list = QDir(runner.home()).filePath(QStringLiteral("ports.list"));
    QVERIFY(writePortList(list, port, productId, description));
    runner.newOutput();
    // Qt loads the generic plugins named here when the station's GUI application starts, which
    // brings both probes into the binary without a change to it.
    runner.setEnv(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                  QStringLiteral("tonvelaprobe,deviceprobe"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_STAY"), QStringLiteral("1"));
    runner.setEnv(QStringLiteral("TONVELA_TEST_PORTS"), list);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and portListLines_data() supplies the
// rows for portListLines(). The parser of the port list is thus checked before the two long tests
// that depend on such a list.
class TestDeviceRoad : public QObject {
    Q_OBJECT

private slots:
    void portListLines_data();
    void portListLines();

    void screenerFoundAddedAndItsRecordsStored();
    void audiometerFoundAddedAndATestStored();
};

void TestDeviceRoad::portListLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("refused");
    QTest::newRow("a screener") << QByteArray("/dev/pts/7\t0403\t79D9\tTonvela OAE\tTonvela\n") << 1 << 0;
    // Blank lines count neither as ports nor as problems, the last line needs no line feed, and
    // the hex digits may be in lower case.
    QTest::newRow("blank lines, no end of line")
        << QByteArray("\n/dev/pts/7\t0403\t79d8\tTonvela Audiometer\tTonvela") << 1 << 0;
    QTest::newRow("ids not hex") << QByteArray("/dev/pts/7\t04g3\t79D9\tTonvela OAE\tTonvela\n") << 0 << 1;
    // 10403 is sound hex, but its value, 66,563, is above 65,535 and does not fit a 16-bit
    // identifier.
    QTest::newRow("ids out of range") << QByteArray("/dev/pts/7\t10403\t79D9\tTonvela OAE\tTonvela\n") << 0 << 1;
    QTest::newRow("fields missing") << QByteArray("/dev/pts/7 0403 79D9\n") << 0 << 1;
    QTest::newRow("no port") << QByteArray("\t0403\t79D9\tTonvela OAE\tTonvela\n") << 0 << 1;
}

void TestDeviceRoad::portListLines()
{
    QFETCH(QByteArray, text);
    QFETCH(int, ports);
    QFETCH(int, refused);
    QStringList problems;
    const QList<PortIdentity> found = PortIdentities::parseTestPortList(text, &problems);
    QCOMPARE(found.size(), ports);
    QCOMPARE(problems.size(), refused);
    // The refused rows leave the list empty, and first() must not be called on an empty list.
    if (ports) {
        QCOMPARE(found.first().portName, QStringLiteral("/dev/pts/7"));
        QVERIFY(found.first().hasVendorIdentifier && found.first().hasProductIdentifier);
        QCOMPARE(found.first().vendorIdentifier, quint16(0x0403));
    }
}

void TestDeviceRoad::screenerFoundAddedAndItsRecordsStored()
{
    SimulatedDevice screener;
    // The simulator starts before prepare(), because the port list needs the name of its station
    // end.
    QVERIFY2(screener.start(QStringLiteral("oae"), ScreenerSN,
                            {"clock 202106151200", record("7", "202106151030"),
                             record("8", "202106151100")}),
             qPrintable(screener.errorText()));
    TonvelaRunner runner;
    prepare(runner, QStringLiteral("C"), screener.stationPort(), QStringLiteral("79D9"),
            QStringLiteral("Tonvela OAE"));
    if (QTest::currentTestFailed())
        return;
    runner.setEnv(QStringLiteral("TONVELA_DEVICE_ROAD"), QStringLiteral("oae"));
    QCOMPARE(runner.run({}, 240000), 0);
    // The pictures are kept before the checks on the road, since a failed check leaves the
    // function at once and they would be lost just when they are needed.
    runner.keepOutput(QStringLiteral("found.png"), QStringLiteral("device_road_oae_found.png"));
    runner.keepOutput(QStringLiteral("add_device.png"), QStringLiteral("device_road_oae_add.png"));
    runner.keepOutput(QStringLiteral("road_end.png"), QStringLiteral("device_road_oae_received.png"));

    const QStringList road = runner.outputLines(QStringLiteral("road.txt"));
    // The count is checked first, as at(0) needs a line to read.
    QCOMPARE(road.size(), 3);
    QVERIFY2(road.at(0).startsWith(QStringLiteral("found ")) && road.at(0).contains(ScreenerSN),
             qPrintable(road.at(0)));
    QCOMPARE(road.mid(1), (QStringList{"added", "received"}));
    QCOMPARE(runner.outputLines(QStringLiteral("oae_rows.txt")).size(), 2);
    StationDatabase db(runner);
    // Exactly one row shows that the device was added once; "C" is the category that prepare()
    // wrote to the settings.
    QCOMPARE(db.rows("select SN,Category from TDeviceInfo", 2),
             (QList<QStringList>{{ScreenerSN, "C"}}));
    QVERIFY(!db.value("select Alias from TDeviceInfo").isEmpty());
    // Additional holds the record's id. The query sorts by it because SQL promises no order of
    // rows without an order clause.
    QCOMPARE(db.rows("select TestDevSN,TestDevCategroy,Additional from TTestDataInfo "
                     "order by Additional",
                     3),
             (QList<QStringList>{{ScreenerSN, "C", "7"}, {ScreenerSN, "C", "8"}}));
    // The screener was probed, then linked: its records were asked for (the
    // simulator's lines are read as the event loop runs).
    QTRY_VERIFY_WITH_TIMEOUT(!screener.simulator().lines(QStringLiteral("request ")).isEmpty(), 10000);
}

// Unlike the screener's records, a threshold comes from someone working the device, so the test
// plays the operator while the station runs: it waits for live.txt, sends the session, then lets
// the probe finish.
void TestDeviceRoad::audiometerFoundAddedAndATestStored()
{
    SimulatedDevice audiometer;
    QVERIFY2(audiometer.start(QStringLiteral("audiometer"), AudiometerSN),
             qPrintable(audiometer.errorText()));
    TonvelaRunner runner;
    prepare(runner, QStringLiteral("A"), audiometer.stationPort(), QStringLiteral("79D8"),
            QStringLiteral("Tonvela Audiometer"));
    if (QTest::currentTestFailed())
        return;
    {
        // The subject must exist before the station starts; the stored test is later expected
        // under this same SubjectId.
        StationDatabase db(runner);
        QVERIFY(db.exec("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                        "Birthday) values (?,'N1','张','三',1,'19700304')",
                        {SubjectId}));
    }
    {
        // Two ears without a noise-deafness evaluation: stored without asking.
        SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
        ini.setValue(QStringLiteral("Test/ONIDEnable"), 0);
    }
    runner.setEnv(QStringLiteral("TONVELA_DEVICE_ROAD"), QStringLiteral("audiometer"));
    QProcess *station = runner.start();
    // The probe gives up by itself when the test never goes live.
    const bool live = runner.waitForFile(QStringLiteral("live.txt"), 180000);
    // A test that never went live is not failed here: the station must first come to its end and
    // the pictures be kept. The check on live follows after that.
    if (live) {
        // The session is answered poll by poll; ten more polls carry it to the page.
        const int before = audiometer.simulator().lines(QStringLiteral("poll ")).size();
        QVERIFY(audiometer.simulator().command(AudiometerSession));
        // The target counts from the polls seen before the session was sent. With 12 polls before,
        // the five session lines and ten more make it wait for 27.
        QVERIFY(audiometer.simulator().waitForLines(QStringLiteral("poll "),
                                                    before + AudiometerSession.size() + 10, 60000));
        // The empty file is only a signal; sent earlier, it could end the test before the last
        // threshold reached the page.
        QVERIFY(runner.handToProbe(QStringLiteral("finish.go"), QByteArray()));
    }
    QVERIFY(station->waitForFinished(180000));
    QCOMPARE(station->exitCode(), 0);
    runner.keepOutput(QStringLiteral("found.png"), QStringLiteral("device_road_audiometer_found.png"));
    runner.keepOutput(QStringLiteral("road_end.png"),
                      QStringLiteral("device_road_audiometer_stored.png"));
    // On failure the message shows how far the road got and which messages the station gave.
    QVERIFY2(live, qPrintable(runner.readOutput(QStringLiteral("road.txt")) + QLatin1Char('\n')
                              + runner.readOutput(QStringLiteral("messages.txt"))));

    const QStringList road = runner.outputLines(QStringLiteral("road.txt"));
    QCOMPARE(road.size(), 3);
    QVERIFY2(road.at(0).contains(AudiometerSN), qPrintable(road.at(0)));
    QCOMPARE(road.mid(1), (QStringList{"added", "stored"}));
    StationDatabase db(runner);
    QCOMPARE(db.rows("select SN,Category from TDeviceInfo", 2),
             (QList<QStringList>{{AudiometerSN, "A"}}));
    const QList<QStringList> tests =
        db.rows("select SubjectId,TestDevSN,TestDevCategroy,TestData from TTestDataInfo", 4);
    QCOMPARE(tests.size(), 1);
    // The ears are parted by "}{". The left ear's 1000 at level 30 is stored as 0,4,30,1 and the
    // right ear's 2000 at level 45 as 0,6,45,1.
    QCOMPARE(tests.first().join(QLatin1Char(' ')),
             QStringList({SubjectId, AudiometerSN, "A", "0,4,30,1}{0,6,45,1"}).join(QLatin1Char(' ')));
}

QTEST_MAIN(TestDeviceRoad)
#include "tst_deviceroad.moc"
