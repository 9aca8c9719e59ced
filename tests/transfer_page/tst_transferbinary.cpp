#include "MachinePace.h"
#include "SanitizerFactor.h"
#include "shell/TonvelaRunner.h"

#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QtTest>

#include <sys/resource.h>

#include <memory>

// The real tonvela binary with every transfer channel in use and every
// server unreachable: the title bar shows the channels, and the station
// still ends within two seconds of the operator leaving.
class TestTransferBinary : public QObject {
    Q_OBJECT

private slots:
    void leavesWithinTwoSecondsWithEveryServerUnreachable();
};

namespace {

// The station ends within this after the operator leaves.
constexpr qint64 ExitMs = 2000;
// The longest a machine five times slower keeps this test from noticing.
constexpr qint64 NoticeMs = 300;

// CPU time of this test's children that have ended and been waited for.
qint64 childrenCpuNs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000
           + (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// An ordinary account, so the login leads straight to the main window.
bool addOperator(const TonvelaRunner &runner)
{
    const QString connection = QStringLiteral("station");
    qputenv("TONVELA_HOME", runner.home().toLocal8Bit());
    initAppPaths();
    bool ok = addCipherDatabase(connection, localDatabasePath(), databasePassword());
    ok = ok && execSql(connection,
                       QStringLiteral("insert into TUserInfo (LoginName,Password,DispName) "
                                      "values(?,?,?)"),
                       {QStringLiteral("doc"), QStringLiteral("pw"), QStringLiteral("张医师")});
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

void TestTransferBinary::leavesWithinTwoSecondsWithEveryServerUnreachable()
{
    TonvelaRunner runner;
    QCOMPARE(runner.run(), 0); // the first start writes the settings and the database
    runner.newOutput();
    const QString closed = QString::number(closedPort());
    const QList<QPair<QString, QString>> system = {
        {"Transfer/HL7GetSubject", "1"},
        {"Transfer/DBGetSubject", "1"},
        {"Transfer/HL7IP", "127.0.0.1"},
        {"Transfer/HL7Port", closed},
        {"Transfer/FTPIP", "127.0.0.1"},
        {"Transfer/FTPPort", closed},
        {"Transfer/DBIP", "127.0.0.1," + closed},
        {"Transfer/DBDriver", "SQL Server"}};
    for (const auto &entry : system)
        runner.writeSystemIni(entry.first, entry.second);
    {
        SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
        ini.setValue(QStringLiteral("Report_Upload/FileUpload"), 1);
        ini.setValue(QStringLiteral("Report_Upload/HL7Upload"), 1);
        ini.setValue(QStringLiteral("Report_Upload/DBUpload"), 1);
    }
    QVERIFY(addOperator(runner));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw"));
    const qint64 cpuBefore = childrenCpuNs(); // what the first start used
    QProcess *station = runner.start();
    // The probe notes the main window, then presses its exit button.
    QVERIFY2(runner.waitForFile(QStringLiteral("main.txt"), 60000),
             qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
    auto work = std::make_unique<WorkPace>(); // the machine's pace over the ending
    QVERIFY(station->waitForFinished(60000));
    const qint64 endedNs = monotonicNs();
    QCOMPARE(station->exitStatus(), QProcess::NormalExit);
    const QStringList pressed =
        runner.readOutput(QStringLiteral("exit_pressed.txt")).trimmed().split(QLatin1Char(' '));
    QCOMPARE(pressed.size(), 3);
    const qint64 pressedNs = pressed.at(0).toLongLong();
    const double pace = work->pace(pressedNs, endedNs);
    work.reset();
    // The whole end, to the process's exit: the station's own ending, its
    // static objects, its libraries and a checker the build runs at exit.
    // Its work is bounded in CPU time: what the station and the programs it
    // waited for used after the press, not a head check seconds before it.
    // Its waits take as long on any machine; its work takes longer on a
    // slower one, by the machine's pace over the ending. The sanitizer
    // build's ending does that much more work (every allocation checked,
    // the leak check at exit), and the two seconds hold its plain share.
    const qint64 usedBeforeNs = pressed.at(1).toLongLong() + pressed.at(2).toLongLong();
    const qint64 wallMs = (endedNs - pressedNs) / 1000000;
    const qint64 cpuMs = (childrenCpuNs() - cpuBefore - usedBeforeNs) / 1000000;
    const double judgedPace = qMin(pace, PaceCeiling);
    qInfo("The station ended %lld ms after its exit button was pressed, with %lld ms of CPU time"
          " at %.1f times its pace%s.", wallMs, cpuMs, pace,
          pace > PaceCeiling ? ", given room for the ceiling's pace only" : "");
    QVERIFY2(cpuMs < ExitMs * SanitizerFactor, qPrintable(QString::number(cpuMs)));
    // Each step of pace lets the work take its CPU time once more; beyond the
    // ceiling a wait put back in the ending could hide behind the work.
    const qint64 allowedMs =
        ExitMs + NoticeMs + qint64((judgedPace - 1.0 / SanitizerFactor) * double(cpuMs));
    const QString what = QStringLiteral("%1 ms, %2 ms of CPU time at %3 times its pace")
                             .arg(wallMs)
                             .arg(cpuMs)
                             .arg(pace, 0, 'f', 1);
    if (wallMs >= allowedMs && pace > PaceCeiling)
        QFAIL(qPrintable(QStringLiteral("Not judged: the machine ran the ending slower than the "
                                        "%1 times its pace this row gives room for (%2)")
                             .arg(PaceCeiling)
                             .arg(what)));
    QVERIFY2(wallMs < allowedMs, qPrintable(what));
    const QString shot = QDir(runner.output()).filePath(QStringLiteral("main.png"));
    const QString keep = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath())
                         + QStringLiteral("/transfer_page/main_channels_unreachable.png");
    QDir().mkpath(QFileInfo(keep).path());
    QFile::remove(keep);
    QVERIFY(QFile::copy(shot, keep));
}

QTEST_GUILESS_MAIN(TestTransferBinary)
#include "tst_transferbinary.moc"
