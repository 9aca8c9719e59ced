// The real tonvela binary with an OAE login and a screener played by the
// device simulator on a pseudo-terminal: the main window's device-use page
// is the receive page; the screener's records are fetched, stored as
// unassigned and listed, and listed again after a restart.

#include "../shell/StationDatabase.h"
#include "../shell/TonvelaRunner.h"
#include "common/AppGlobals.h"
#include "simulator/harness/SimulatedDevice.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/PasswordHash.h"

#include <QSqlDatabase>
#include <QtTest>

namespace {

// Runs the program three times through one runner and compares what it leaves behind with fixed
// expectations. The first run makes the database, to which an account and a device are then added.
// The second run, steered through environment variables, receives from the simulated screener,
// after which the probe's text files and the stored rows are checked. The third run has no port
// set and must list the same rows, so it depends on what the second one stored.
const QString ScreenerSN = QStringLiteral("C2ABC1234");
const QString TE = QStringLiteral("/1/12,3,9;11,2,9;10,-1,11;9,0,9;8,1,7;7,2,5");
const QString DP = QStringLiteral("/0/2,-8,10;3,-7,-10;4,-6,10;5,-5,10");

// Builds one simulator record with the same section text for both ears. Id 8 at 202106151100
// without DPOAE gives the id, the time, twice the time followed by TE, and a dash for each DPOAE
// ear, which the page later lists as untested.
QString record(const QString &id, const QString &time, bool withDp)
{
    return QStringLiteral("record %1 %2 %2%3 %2%3 %4 %4")
        .arg(id, time, TE, withDp ? time + DP : QStringLiteral("-"));
}

} // namespace

class TestOAEStation : public QObject {
    Q_OBJECT

private slots:
    void recordsReceivedStoredAndListedAfterRestart()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0); // first start: database and settings
        {
            // The block ends before the program is started again, so the test's own database
            // object is gone by then.
            StationDatabase db(runner);
            QVERIFY(db.exec("insert into TUserInfo (LoginName,Password,DispName) values(?,?,?)",
                            {"doc1", PasswordHash::hash("pw1"), QStringLiteral("张医师")}));
            QVERIFY(db.exec("insert into TDeviceInfo (SN,Alias,Category) values(?,?,?)",
                            {ScreenerSN, QStringLiteral("KQ52"), QStringLiteral("C")}));
        }
        runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("C"));

        SimulatedDevice screener;
        QVERIFY2(screener.start(QStringLiteral("oae"), ScreenerSN,
                                {"clock 201901011200", record("7", "202106151030", true),
                                 record("8", "202106151100", false), "record 12_34 0 - - - -"}),
                 qPrintable(screener.errorText()));

        runner.newOutput();
        runner.setEnv(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tonvelaprobe,oaeprobe"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_STAY"), QStringLiteral("1"));
        // With a port set, the probe goes on from finding the page to connecting and receiving;
        // with none it records the page at once.
        runner.setEnv(QStringLiteral("TONVELA_OAE_PORT"), screener.stationPort());
        runner.setEnv(QStringLiteral("TONVELA_OAE_SN"), ScreenerSN);
        QCOMPARE(runner.run({}, 120000), 0);
        runner.keepOutput(QStringLiteral("oae_page.png"), QStringLiteral("oae_station_received.png"));

        // Tab-separated in the order the probe joins them: device, number, time, TEOAE left and
        // right, DPOAE left and right. No subject follows, because a record just received is
        // matched to nobody.
        const QStringList listed = {
            QStringLiteral("KQ52\t7\t2021-06-15   10:30\t通过\t通过\t转诊\t转诊"),
            QStringLiteral("KQ52\t8\t2021-06-15   11:00\t通过\t通过\t未测试\t未测试")};
        QCOMPARE(runner.outputLines(QStringLiteral("oae_rows.txt")), listed);
        // The screener clock is a year behind: shown in red.
        QCOMPARE(runner.outputLines(QStringLiteral("oae_clock.txt")),
                 (QStringList{"2019-01-01 12:00", "red"}));
        // The record without a time was refused, and the operator told.
        QVERIFY2(runner.readOutput(QStringLiteral("messages.txt")).contains("1234"),
                 qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
        {
            // The test number of record 7 is 22ABC1234, then 2106151030 for the minute, then 07
            // from the id.
            StationDatabase db(runner);
            QCOMPARE(db.rows("select SubjectId,TestNumber,TestDevSN,TestDevCategroy,Additional "
                             "from TTestDataInfo order by TestNumber",
                             5),
                     (QList<QStringList>{
                         {"00000000", "22ABC1234210615103007", ScreenerSN, "C", "7"},
                         {"00000000", "22ABC1234210615110008", ScreenerSN, "C", "8"}}));
        }

        // Restarted without the screener: the cache is listed again.
        runner.newOutput();
        runner.clearEnv(QStringLiteral("TONVELA_OAE_PORT"));
        runner.clearEnv(QStringLiteral("TONVELA_OAE_SN"));
        QCOMPARE(runner.run({}, 120000), 0);
        // Only the count and the membership of the rows are compared, which leaves their order
        // after a restart open.
        QCOMPARE(runner.outputLines(QStringLiteral("oae_rows.txt")).size(), 2);
        for (const QString &row : runner.outputLines(QStringLiteral("oae_rows.txt")))
            QVERIFY2(listed.contains(row), qPrintable(row));
        runner.keepOutput(QStringLiteral("oae_page.png"), QStringLiteral("oae_station_restarted.png"));
    }
};

QTEST_MAIN(TestOAEStation)
#include "tst_oae_station.moc"
