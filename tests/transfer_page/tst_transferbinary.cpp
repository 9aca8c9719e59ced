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

// The real tonvela binary with every transfer channel in use and every
// server unreachable: the title bar shows the channels, and the station
// still ends within two seconds of the operator leaving.
class TestTransferBinary : public QObject {
    Q_OBJECT

private slots:
    void leavesWithinTwoSecondsWithEveryServerUnreachable();
};

namespace {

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
    QProcess *station = runner.start();
    // The probe notes the main window, then presses its exit button.
    QVERIFY2(runner.waitForFile(QStringLiteral("main.txt"), 60000),
             qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
    // Timed in the station, from the press of its exit button to the end
    // of its main: neither how soon this test sees it go nor a checker the
    // build runs at exit counts.
    QVERIFY(station->waitForFinished(60000));
    QCOMPARE(station->exitStatus(), QProcess::NormalExit);
    const QString took = runner.readOutput(QStringLiteral("exit_ms.txt")).trimmed();
    bool read = false;
    const int tookMs = took.toInt(&read);
    QVERIFY2(read, qPrintable(QStringLiteral("no time of the exit: \"%1\"").arg(took)));
    qInfo("The station ended %d ms after its exit button was pressed.", tookMs);
    QVERIFY2(tookMs < 2000, qPrintable(took));
    const QString shot = QDir(runner.output()).filePath(QStringLiteral("main.png"));
    const QString keep = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath())
                         + QStringLiteral("/transfer_page/main_channels_unreachable.png");
    QDir().mkpath(QFileInfo(keep).path());
    QFile::remove(keep);
    QVERIFY(QFile::copy(shot, keep));
}

QTEST_GUILESS_MAIN(TestTransferBinary)
#include "tst_transferbinary.moc"
