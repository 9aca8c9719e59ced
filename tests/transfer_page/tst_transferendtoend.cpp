#include "../settings/HandWrittenIni.h"
#include "../transfer/Hl7Peer.h"
#include "../transfer_workers/CupsTestQueue.h"
#include "../transfer_workers/FtpTestServer.h"
#include "../transfer_workers/OdbcTestPeer.h"
#include "../transfer_workers/SilentServer.h"
#include "common/SettingsFile.h"
#include "reports/ReportStation.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/SubjectPageLink.h"
#include "transfer/NTransmissionMsg.h"
#include "transfer/PrintQueue.h"
#include "transfer/ReportFiles.h"
#include "transfer/SubjectLookupQueue.h"
#include "transfer/UploadQueue.h"
#include "users/TestStation.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The transfer page with its real workers against real peers: an MLLP
// server on python3-hl7, pyftpdlib, unixODBC with SQLite's driver, and a
// local folder. Stored tests upload through every channel; a server that
// goes away fails its lines with a reason and a retry after it is back
// goes once; subjects looked up over HL7 and ODBC reach the page that
// asked; the page ends within two seconds with every server unreachable.
class TestTransferEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedTestsUploadThroughEveryChannel();
    void stoppedFtpServerFailsLinesAndRetryGoesOnce();
    void lostHl7LinkFailsTheMessageAndRetryGoesOnce();
    void hl7ReceiverClosingAfterEachAnswerGetsEachTestOnce_data();
    void hl7ReceiverClosingAfterEachAnswerGetsEachTestOnce();
    void lookUpThenResultOnAFreshLinkToAnEngineClosingAfterEachAnswer();
    void ftpPutGivenUpBeforeItsFirstByteIsNeverStored();
    void subjectLookupsReachTheAskingPage_data();
    void subjectLookupsReachTheAskingPage();
    void hl7ServerOfVersion24IsUnderstood();
    void odbcLookUpOfAnUnknownNumberSaysNotFound();
    void untaggedHl7AnswerAboutAnotherSubjectWaitsForTheDeadline();
    void handWrittenCommasReachTheWorkersWhole();
    void shutdownWithEveryServerUnreachable_data();
    void shutdownWithEveryServerUnreachable();
    void queuedReportsPrintOnACupsQueue();
    void testDeletedWhileWaitingFailsItsLine();

private:
    void storeTests();
    void configureChannels(bool hl7, bool ftp, bool db);
    void configureRemoteSubjects();
    std::unique_ptr<NTransmissionMsg> newPage();
    // The tests the HL7 receiver got (OBR-21) up to and with the one named
    // last: on one connection messages arrive in order, so every copy sent
    // before it has come by then.
    QMap<QString, int> hl7ReceivedUpTo(const QString &last);

    std::unique_ptr<OdbcTestPeer> odbc;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<Hl7Peer> hl7;
    std::unique_ptr<FtpTestServer> ftp;
    QTemporaryDir ftpRoot;
    QTemporaryDir localFolder;
};

// The subject chooser as the look-ups see it: named like the real one,
// with its receiver.
class AskingPage : public QObject {
    Q_OBJECT
public:
    QList<SubjectInfo> got;
public slots:
    void onClientSubjectReturn(SubjectInfo subject) { got << subject; }
};

namespace {

const char *ftpUser = "tonvela";
const char *ftpPassword = "s3cret";

void setIni(const QString &path, const QVariantMap &values)
{
    SettingsFile ini(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
}

QVariantMap uploadGroup(const QString &group, const QVariantMap &values)
{
    QVariantMap out{{group + "/DBTableName", "Results"}};
    const QStringList columns = {"SubjectNum", "TestNum", "TestDate", "Kind", "Dev",
                                 "Doctor",     "Data",    "Diagnosis", "Uploaded"};
    for (int i = 0; i < columns.size(); ++i)
        out.insert(group + QLatin1Char('/') + reportUploadColumnKeys().at(i), columns.at(i));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(group + QLatin1Char('/') + it.key(), it.value());
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort(); // nobody listens once it is closed
}

} // namespace

void TestTransferEndToEnd::initTestCase()
{
    odbc = std::make_unique<OdbcTestPeer>();
    ReportStation::pinReportFonts();
}

void TestTransferEndToEnd::init()
{
    station = std::make_unique<TestStation>();
    AppGlobals::currentDate = QDate(2024, 6, 1);
    AppGlobals::currentTime = QTime(9, 30);
    AppGlobals::subjectSource = 0;
    storeTests();
    hl7 = std::make_unique<Hl7Peer>();
    ftp = std::make_unique<FtpTestServer>();
}

void TestTransferEndToEnd::cleanup()
{
    ftp.reset();
    hl7.reset();
    station.reset();
    AppGlobals::subjectSource = 0;
}

void TestTransferEndToEnd::storeTests()
{
    const SubjectInfo s = sampleSubject();
    QVERIFY(execSql(QStringLiteral("sqlite3"),
                    QStringLiteral("INSERT INTO TSubjectInfo (SubjectId,SubjectNum,LastName,Name,"
                                   "Sex,Birthday) VALUES (?,?,?,?,?,?)"),
                    {s.subjectId, s.subjectNum, s.lastName, s.name, 1, s.birthday}));
    for (TestInfo t : {samplePureToneTest(), sampleOnidTest(), sampleOaeTest()})
        QVERIFY(t.insertToDb(s.subjectId));
}

void TestTransferEndToEnd::configureChannels(bool withHl7, bool withFtp, bool withDb)
{
    const QString system = AppGlobals::configDir + QStringLiteral("system.ini");
    if (withHl7) {
        QVERIFY(hl7->start());
        setIni(system, {{"Transfer/HL7IP", "127.0.0.1"}, {"Transfer/HL7Port", hl7->port()}});
    }
    if (withFtp) {
        QVERIFY(ftp->start(ftpRoot.path(), QLatin1String(ftpUser), QLatin1String(ftpPassword)));
        setIni(system, {{"Transfer/FTPIP", "127.0.0.1"}, {"Transfer/FTPPort", ftp->port()},
                        {"Transfer/FTPUserName", ftpUser}, {"Transfer/FTPPW", ftpPassword}});
    }
    if (withDb) {
        if (!odbc->problem().isEmpty())
            QSKIP(qPrintable(odbc->problem()));
        odbc->exec(QStringLiteral("drop table if exists Results"));
        QVERIFY(odbc->exec(QStringLiteral(
            "create table Results (SubjectNum text, TestNum text, TestDate text, Kind text, "
            "Dev text, Doctor text, Data text, Diagnosis text, Uploaded text)")));
        setIni(system, {{"Transfer/DBIP", "localhost"}, {"Transfer/DBName", odbc->databasePath()},
                        {"Transfer/DBUserName", "sa"}, {"Transfer/DBPW", "pw"},
                        {"Transfer/DBDriver", QString::fromLatin1(OdbcTestPeer::kSqliteDriver)}});
    }
}

// The remote database as the source of subjects, holding subject 7.
void TestTransferEndToEnd::configureRemoteSubjects()
{
    configureChannels(false, false, true);
    odbc->exec(QStringLiteral("drop table if exists Patients"));
    QVERIFY(odbc->exec(QStringLiteral(
        "create table Patients (ID text, Xing text, Ming text, Sex text, BDate datetime, "
        "Tel text, Addr text, Card text, Allergy text, Note text, Created datetime, "
        "Done int default 0)")));
    QVERIFY(odbc->exec(QStringLiteral(
        "insert into Patients values ('7','王','小明','男','1990-05-01','139','路1号','110',"
        "'无','','2024-03-05 08:09:10',0)")));
    setIni(AppGlobals::configDir + QStringLiteral("system.ini"),
           {{"Transfer/DBGetSubject", 1}, {"SubjectDB/TableName", "Patients"},
            {"SubjectDB/SubjectNum", "ID"}, {"SubjectDB/LastName", "Xing"},
            {"SubjectDB/Name", "Ming"}, {"SubjectDB/Sex", "Sex"},
            {"SubjectDB/Birthday", "BDate"}, {"SubjectDB/Phone", "Tel"},
            {"SubjectDB/Addr", "Addr"}, {"SubjectDB/Identity", "Card"},
            {"SubjectDB/Allergy", "Allergy"}, {"SubjectDB/Remark", "Note"},
            {"SubjectDB/CreateDT", "Created"}, {"SubjectDB/FinishCtrl", "Done"}});
}

std::unique_ptr<NTransmissionMsg> TestTransferEndToEnd::newPage()
{
    auto page = std::make_unique<NTransmissionMsg>();
    page->setNoticePresenter([](const QString &text) { qInfo("notice: %s", qPrintable(text)); });
    return page;
}

QMap<QString, int> TestTransferEndToEnd::hl7ReceivedUpTo(const QString &last)
{
    QMap<QString, int> received;
    QDeadlineTimer deadline(30000);
    while (!received.contains(last) && !deadline.hasExpired()) {
        Hl7Peer::Message message;
        if (hl7->waitMessage(message, 100))
            ++received[Hl7Peer::Message::field(message.segment(QStringLiteral("OBR")), 21)];
    }
    return received;
}

void TestTransferEndToEnd::storedTestsUploadThroughEveryChannel()
{
    configureChannels(true, true, true);
    const QString audiometer = categoryIniPath('A');
    setIni(audiometer, uploadGroup("Report_Upload",
                                   {{"HL7Upload", 1}, {"FileUpload", 1}, {"FileUploadType", 0},
                                    {"Path", "/up"}, {"ReportType", 0}, {"AdditionReportType", 1},
                                    {"FileName", "2_1"}, {"DBUpload", 1}}));
    setIni(audiometer, uploadGroup("Report_Upload_1",
                                   {{"HL7Upload", 1}, {"FileUpload", 1}, {"FileUploadType", 1},
                                    {"Path", localFolder.path()}, {"ReportType", 3},
                                    {"FileName", "1"}, {"DBUpload", 1}}));
    setIni(categoryIniPath('C'), uploadGroup("Report_Upload",
                                             {{"HL7Upload", 1}, {"FileUpload", 1},
                                              {"FileUploadType", 0}, {"Path", "/up/oae"},
                                              {"ReportType", 3}, {"FileName", "1"},
                                              {"DBUpload", 1}}));
    QDir(ftpRoot.path()).mkpath(QStringLiteral("up/oae"));

    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel)
                                 && queue->isConnected(UploadQueue::FTPChannel)
                                 && queue->isConnected(UploadQueue::DBChannel),
                             15000);
    const SubjectInfo s = sampleSubject();
    for (const TestInfo &t : {samplePureToneTest(), sampleOnidTest(), sampleOaeTest()})
        page->addUploadTask(s, t);
    QTRY_COMPARE_WITH_TIMEOUT(queue->finishedTasks().size(), 3, 30000);
    QVERIFY(queue->processingTasks().isEmpty());

    // HL7: one result message per test, for this subject.
    QStringList hl7Tests;
    for (int i = 0; i < 3; ++i) {
        Hl7Peer::Message m;
        QVERIFY(hl7->waitMessage(m));
        QCOMPARE(Hl7Peer::Message::value(m.segment(QStringLiteral("MSH")), 9),
                 QStringLiteral("ORU"));
        QCOMPARE(Hl7Peer::Message::value(m.segment(QStringLiteral("PID")), 3),
                 s.subjectNum);
        hl7Tests << m.raw();
    }

    // FTP: the bytes the server stored are the report files.
    const QString pure = samplePureToneTest().testNumber;
    const QByteArray pdf = fileBytes(ftpRoot.filePath("up/S0001_" + pure + ".pdf"));
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(fileBytes(ftpRoot.filePath("up/S0001_" + pure + ".jpg")).startsWith("\xFF\xD8"));
    std::unique_ptr<QBuffer> oaeXml(reportBuffer(s, sampleOaeTest(), 3));
    QVERIFY(oaeXml);
    QCOMPARE(fileBytes(ftpRoot.filePath("up/oae/" + sampleOaeTest().testNumber + ".xml")),
             oaeXml->data());

    // The local folder holds the noise-deafness report XML.
    std::unique_ptr<QBuffer> onidXml(reportBuffer(s, sampleOnidTest(), 3));
    QCOMPARE(fileBytes(QDir(localFolder.path()).filePath(sampleOnidTest().testNumber + ".xml")),
             onidXml->data());

    // The remote database: one row per test with its kind.
    const QList<QStringList> rows =
        odbc->rows(QStringLiteral("select TestNum, Kind, SubjectNum, Uploaded from Results "
                                  "order by Kind"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), (QStringList{sampleOaeTest().testNumber, "0", "S0001", "2024-06-01 09:30:00"}));
    QCOMPARE(rows.at(1).mid(0, 2), (QStringList{pure, "1"}));
    QCOMPARE(rows.at(2).mid(0, 2), (QStringList{sampleOnidTest().testNumber, "2"}));
}

void TestTransferEndToEnd::stoppedFtpServerFailsLinesAndRetryGoesOnce()
{
    configureChannels(false, true, false);
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload",
                                             {{"FileUpload", 1}, {"FileUploadType", 0},
                                              {"Path", "/"}, {"ReportType", 1},
                                              {"FileName", "1"}}));
    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::FTPChannel), 15000);
    const int port = ftp->port();
    ftp->stop();
    // The worker notices at its next keep-alive.
    QTRY_VERIFY_WITH_TIMEOUT(!queue->isConnected(UploadQueue::FTPChannel), 15000);
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    const int id = queue->processingTasks().value(0);
    QCOMPARE(queue->lineState(id, UploadQueue::MainFileLine), UploadQueue::Failed);
    QCOMPARE(queue->lineError(id, UploadQueue::MainFileLine), QStringLiteral("FTP连接失败"));

    QSignalSpy sends(page.get(), &NTransmissionMsg::signal_uploadReportWithdFTP);
    QVERIFY(ftp->start(ftpRoot.path(), QLatin1String(ftpUser), QLatin1String(ftpPassword), port));
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::FTPChannel), 15000);
    queue->retryFile(id);
    queue->retryFile(id);
    QTRY_COMPARE_WITH_TIMEOUT(queue->finishedTasks(), QList<int>{id}, 15000);
    QCOMPARE(sends.count(), 1);
    QVERIFY(fileBytes(ftpRoot.filePath(samplePureToneTest().testNumber + ".jpg"))
                .startsWith("\xFF\xD8"));
}

void TestTransferEndToEnd::lostHl7LinkFailsTheMessageAndRetryGoesOnce()
{
    configureChannels(true, false, false);
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload", {{"HL7Upload", 1}}));
    TestInfo marker = samplePureToneTest();
    marker.testNumber = QStringLiteral("MARK");
    QVERIFY(marker.insertToDb(sampleSubject().subjectId));
    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel), 15000);
    hl7->command({{"cmd", "mode"}, {"mode", "silent"}});
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    const int id = queue->processingTasks().value(0);
    Hl7Peer::Message first;
    QVERIFY(hl7->waitMessage(first));
    // The receiver drops the link while the message waits for its answer:
    // it went, so the hospital may have it.
    hl7->command({{"cmd", "close"}});
    QTRY_COMPARE_WITH_TIMEOUT(queue->lineState(id, UploadQueue::HL7Line), UploadQueue::Failed,
                              15000);
    QCOMPARE(queue->lineError(id, UploadQueue::HL7Line),
             QStringLiteral("HL7消息已发送，未收到回复，医院可能已收到"));

    hl7->command({{"cmd", "mode"}, {"mode", "auto"}});
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel), 15000);
    QSignalSpy sends(page.get(), &NTransmissionMsg::signal_uploadReportWithHL7);
    queue->retryHL7(id);
    queue->retryHL7(id);
    QTRY_COMPARE_WITH_TIMEOUT(queue->finishedTasks(), QList<int>{id}, 15000);
    QCOMPARE(sends.count(), 1);
    Hl7Peer::Message again;
    QVERIFY(hl7->waitMessage(again));
    // A retransmission: the same message under the same control id.
    QCOMPARE(Hl7Peer::Message::field(again.segment(QStringLiteral("MSH")), 10),
             Hl7Peer::Message::field(first.segment(QStringLiteral("MSH")), 10));
    QCOMPARE(again.raw(), first.raw());
    page->addUploadTask(sampleSubject(), marker);
    const QMap<QString, int> received = hl7ReceivedUpTo(marker.testNumber);
    QCOMPARE(received.value(samplePureToneTest().testNumber), 0);
    QCOMPARE(received.value(marker.testNumber), 1);
}

void TestTransferEndToEnd::hl7ReceiverClosingAfterEachAnswerGetsEachTestOnce_data()
{
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("closeMs");   // the engine's close after each answer
    QTest::addColumn<bool>("reading");  // the engine reads and answers meanwhile
    QTest::addColumn<int>("downMs");    // the engine stays down after its first close
    QTest::addColumn<int>("busyFrom");  // the first send after which the page is held
    QTest::addColumn<int>("busyMs");
    QTest::newRow("page's thread free") << 7 << 0 << false << 0 << 1 << 0;
    QTest::newRow("page's thread busy 1.5 s after each of the first sends")
        << 7 << 0 << false << 0 << 1 << 1500;
    QTest::newRow("page's thread busy 5 s after each of the first sends")
        << 7 << 0 << false << 0 << 1 << 5000;
    QTest::newRow("closed 10 ms after, reading meanwhile, page's thread busy 1.5 s")
        << 7 << 10 << true << 0 << 1 << 1500;
    QTest::newRow("closed 200 ms after, page's thread busy 1.5 s")
        << 7 << 200 << false << 0 << 1 << 1500;
    QTest::newRow("50, closed 30 ms after, reading meanwhile, page's thread busy 1.5 s")
        << 50 << 30 << true << 0 << 1 << 1500;
    // The page's thread is held from the send after the first answer until
    // past the drop: the line the worker holds is taken back unbegun, and
    // the gate keeps the worker from writing it as well.
    QTest::newRow("down 3 s after the first answer, page's thread busy at the drop")
        << 7 << 0 << false << 3000 << 2 << 1500;
}

// An interface engine that closes the connection after each answer: the
// link is opened again at once and the lines wait for it, so a batch goes
// whole in one go and the receiver gets each test once, also while the
// page's thread is held up (a report rendered, a picture decoded) as the
// link changes under it.
void TestTransferEndToEnd::hl7ReceiverClosingAfterEachAnswerGetsEachTestOnce()
{
    QFETCH(int, batch);
    QFETCH(int, closeMs);
    QFETCH(bool, reading);
    QFETCH(int, downMs);
    QFETCH(int, busyFrom);
    QFETCH(int, busyMs);
    configureChannels(true, false, false);
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload", {{"HL7Upload", 1}}));
    QStringList numbers;
    for (int n = 1; n <= batch; ++n) {
        TestInfo test = samplePureToneTest();
        test.testNumber = QStringLiteral("T%1X").arg(n);
        QVERIFY(test.insertToDb(sampleSubject().subjectId));
        numbers << test.testNumber;
    }
    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel), 15000);
    hl7->command({{"cmd", "closeafter"}, {"ms", closeMs}, {"reading", reading},
                  {"refuse", downMs}});
    int sends = 0;
    int busySends = busyMs ? (downMs ? 1 : 3) : 0;
    connect(page.get(), &NTransmissionMsg::signal_uploadReportWithHL7, this, [&] {
        if (++sends >= busyFrom && busySends > 0) {
            --busySends;
            QThread::msleep(busyMs);
        }
    });
    for (const QString &number : numbers) {
        TestInfo test = samplePureToneTest();
        test.testNumber = number;
        page->addUploadTask(sampleSubject(), test);
    }
    const QList<int> ids = queue->processingTasks();
    QCOMPARE(ids.size(), numbers.size());
    const auto lines = [&] {
        QStringList out;
        for (int id : ids)
            out << QStringLiteral("%1:%2 %3").arg(id).arg(queue->lineState(id, UploadQueue::HL7Line))
                       .arg(queue->lineError(id, UploadQueue::HL7Line));
        return out.join(QLatin1Char('\n'));
    };
    QVERIFY2(QTest::qWaitFor([&] { return queue->finishedTasks().size() == ids.size(); }, 180000),
             qPrintable(lines()));
    const QMap<QString, int> received = hl7ReceivedUpTo(numbers.last());
    for (const QString &number : numbers)
        QCOMPARE(received.value(number), 1);
}

// A subject scanned and tested at once, on a station just started, against
// an engine that answers look-ups 300 ms late and closes after each answer:
// the result waits for the look-up's answer instead of going beside it into
// a link the engine closes, and both are answered.
void TestTransferEndToEnd::lookUpThenResultOnAFreshLinkToAnEngineClosingAfterEachAnswer()
{
    configureChannels(true, false, false);
    setIni(AppGlobals::configDir + QStringLiteral("system.ini"), {{"Transfer/HL7GetSubject", 1}});
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload", {{"HL7Upload", 1}}));
    hl7->command({{"cmd", "rsp"}, {"status", "OK"}, {"delay", 300},
                  {"pid", "PID|||7||王^小明||19900501|M|||路1号||139"}});
    hl7->command({{"cmd", "closeafter"}, {"all", true}});
    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel), 15000);
    AskingPage asker;
    asker.setObjectName(QStringLiteral("NSelectSubject"));
    page->getAClientSubject(QStringLiteral("7"), &asker);
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    const QList<int> ids = queue->processingTasks();
    QCOMPARE(ids.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(asker.got.size(), 1, 30000);
    QCOMPARE(asker.got.first().subjectNum, QStringLiteral("7"));
    QVERIFY2(QTest::qWaitFor([&] { return queue->finishedTasks().size() == 1; }, 30000),
             qPrintable(queue->lineError(ids.first(), UploadQueue::HL7Line)));
    const QMap<QString, int> received = hl7ReceivedUpTo(samplePureToneTest().testNumber);
    QCOMPARE(received.value(samplePureToneTest().testNumber), 1);
}

// The page hands its FTP worker the queue's gate: a put the server takes up
// only after the line's deadline is stopped before its first byte, and the
// file is not stored under a line the page shows as failed.
void TestTransferEndToEnd::ftpPutGivenUpBeforeItsFirstByteIsNeverStored()
{
    // A root of its own: other tests store the same file names.
    QTemporaryDir root;
    QVERIFY(ftp->start(root.path(), QLatin1String(ftpUser), QLatin1String(ftpPassword), 0,
                       {QStringLiteral("--slow-stor=3"), QStringLiteral("--first-only")}));
    setIni(AppGlobals::configDir + QStringLiteral("system.ini"),
           {{"Transfer/FTPIP", "127.0.0.1"}, {"Transfer/FTPPort", ftp->port()},
            {"Transfer/FTPUserName", ftpUser}, {"Transfer/FTPPW", ftpPassword}});
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload",
                                             {{"FileUpload", 1}, {"FileUploadType", 0},
                                              {"Path", "/"}, {"ReportType", 1},
                                              {"FileName", "1"}}));
    TestInfo marker = samplePureToneTest();
    marker.testNumber = QStringLiteral("MARK");
    QVERIFY(marker.insertToDb(sampleSubject().subjectId));
    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    queue->setTimeoutMs(1500);
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::FTPChannel), 15000);
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    const int id = queue->processingTasks().value(0);
    QTRY_COMPARE_WITH_TIMEOUT(queue->lineState(id, UploadQueue::MainFileLine),
                              UploadQueue::Failed, 30000);
    QCOMPARE(queue->lineError(id, UploadQueue::MainFileLine), QStringLiteral("FTP连接超时"));
    // The worker puts one file at a time: the next is stored only after the
    // first put has ended, one way or the other.
    queue->setTimeoutMs(UploadQueue::uploadTimeoutMs);
    page->addUploadTask(sampleSubject(), marker);
    QTRY_COMPARE_WITH_TIMEOUT(queue->finishedTasks().size(), 1, 30000);
    QVERIFY(fileBytes(root.filePath(QStringLiteral("MARK.jpg"))).startsWith("\xFF\xD8"));
    QVERIFY(!QFileInfo::exists(root.filePath(samplePureToneTest().testNumber + ".jpg")));
}

void TestTransferEndToEnd::subjectLookupsReachTheAskingPage_data()
{
    QTest::addColumn<bool>("overHl7");
    QTest::newRow("HL7") << true;
    QTest::newRow("ODBC") << false;
}

void TestTransferEndToEnd::subjectLookupsReachTheAskingPage()
{
    QFETCH(bool, overHl7);
    const QString system = AppGlobals::configDir + QStringLiteral("system.ini");
    if (overHl7) {
        configureChannels(true, false, false);
        setIni(system, {{"Transfer/HL7GetSubject", 1}});
        hl7->command({{"cmd", "rsp"}, {"status", "OK"},
                      {"pid", "PID|||7||王^小明||19900501|M|||路1号||139"}});
    } else {
        configureRemoteSubjects();
    }
    auto page = newPage();
    QCOMPARE(AppGlobals::subjectSource, overHl7 ? 1 : 2);
    // The subject page carries the asks of the pages over it, as in the
    // station.
    NSubjectMsg subjectPage;
    AppGlobals::subjectMsg = &subjectPage;
    page->connectSubjectPage(&subjectPage);
    NEditSubjectPage edit(nullptr, true);
    AskingPage other;
    other.setObjectName(QStringLiteral("NSelectSubject"));
    if (overHl7)
        QTRY_VERIFY_WITH_TIMEOUT(page->uploadQueue()->isConnected(UploadQueue::HL7Channel), 15000);
    SubjectPageLink::requestClientSubject(QStringLiteral("7"), &edit);
    SubjectPageLink::requestClientSubject(QStringLiteral("7"), &other);
    QTRY_COMPARE_WITH_TIMEOUT(edit.subjectInfo().subjectNum, QStringLiteral("7"), 15000);
    QCOMPARE(edit.subjectInfo().lastName, QStringLiteral("王"));
    QCOMPARE(edit.subjectInfo().birthday, QStringLiteral("19900501"));
    QVERIFY(edit.subjectInfo().isMale());
    // The second asker of a number already pending gets nothing: its ask
    // was dropped, and the look-up has ended. A new look-up for it goes to
    // its own page.
    QVERIFY(page->lookupQueue()->pendingNumbers().isEmpty());
    QVERIFY(other.got.isEmpty());
    SubjectPageLink::requestClientSubject(QStringLiteral("7"), &other);
    QTRY_COMPARE_WITH_TIMEOUT(other.got.size(), 1, 15000);
    if (!overHl7) {
        // The batch fetch goes to the database worker, its rows back to the
        // subject page.
        QSignalSpy rows(&subjectPage, &NSubjectMsg::signal_clientSubjectInfoReturn);
        QTRY_VERIFY_WITH_TIMEOUT(page->uploadQueue()->isConnected(UploadQueue::DBChannel), 15000);
        emit subjectPage.signal_batchGetClientSubject();
        QTRY_COMPARE_WITH_TIMEOUT(rows.count(), 1, 15000);
        QCOMPARE(rows.first().first().value<QList<QStringList>>().value(0).value(0),
                 QStringLiteral("7"));
    }
    AppGlobals::subjectMsg = nullptr;
}

// A receiver of HL7 v2.4 and later: it acknowledges with ACK^R01^ACK and
// answers look-ups with a QAK that leaves out its empty trailing fields.
void TestTransferEndToEnd::hl7ServerOfVersion24IsUnderstood()
{
    configureChannels(true, false, false);
    setIni(AppGlobals::configDir + QStringLiteral("system.ini"), {{"Transfer/HL7GetSubject", 1}});
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload", {{"HL7Upload", 1}}));
    hl7->command({{"cmd", "ack"}, {"type", "ACK^R01^ACK"}});
    hl7->command({{"cmd", "rsp"}, {"status", "OK"}, {"qak", "short"},
                  {"pid", "PID|||7||王^小明||19900501|M"}});
    auto page = newPage();
    QStringList notices;
    page->setNoticePresenter([&](const QString &text) { notices << text; });
    UploadQueue *queue = page->uploadQueue();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel), 15000);

    QSignalSpy sends(page.get(), &NTransmissionMsg::signal_uploadReportWithHL7);
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    const int id = queue->processingTasks().value(0);
    QTRY_COMPARE_WITH_TIMEOUT(queue->finishedTasks(), QList<int>{id}, 30000);
    Hl7Peer::Message message;
    QVERIFY(hl7->waitMessage(message));
    QCOMPARE(sends.count(), 1);

    NEditSubjectPage edit(nullptr, true);
    page->getAClientSubject(QStringLiteral("7"), &edit);
    // The next message is the look-up: the result did not go again.
    QVERIFY(hl7->waitMessage(message));
    QCOMPARE(Hl7Peer::Message::field(message.segment(QStringLiteral("MSH")), 9),
             QStringLiteral("QBP^Q21^QBP_Q21"));
    QTRY_COMPARE_WITH_TIMEOUT(edit.subjectInfo().subjectNum, QStringLiteral("7"), 30000);
    QCOMPARE(edit.subjectInfo().lastName, QStringLiteral("王"));
    QVERIFY(notices.isEmpty());
}

// The remote database answers at once that it has no such subject: the
// operator is told so, not that the reply never came.
void TestTransferEndToEnd::odbcLookUpOfAnUnknownNumberSaysNotFound()
{
    configureRemoteSubjects();
    auto page = newPage();
    QStringList notices;
    page->setNoticePresenter([&](const QString &text) { notices << text; });
    QTRY_VERIFY_WITH_TIMEOUT(page->uploadQueue()->isConnected(UploadQueue::DBChannel), 15000);
    NEditSubjectPage edit(nullptr, true);
    page->getAClientSubject(QStringLiteral("404"), &edit);
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 30000);
    QCOMPARE(notices.first(), QStringLiteral("受试者信息获取失败（404），原因：未找到该受试者"));
    QVERIFY(page->lookupQueue()->pendingNumbers().isEmpty());
    QVERIFY(edit.subjectInfo().subjectNum.isEmpty());
}

// A receiver that echoes no query tag: an answer about another subject is
// not the look-up's answer, which ends at its deadline; the subject it
// names goes nowhere.
void TestTransferEndToEnd::untaggedHl7AnswerAboutAnotherSubjectWaitsForTheDeadline()
{
    configureChannels(true, false, false);
    setIni(AppGlobals::configDir + QStringLiteral("system.ini"), {{"Transfer/HL7GetSubject", 1}});
    hl7->command({{"cmd", "rsp"}, {"status", "OK"}, {"echo", false},
                  {"pid", "PID|||8||王^小明||19900501|M"}});
    auto page = newPage();
    page->lookupQueue()->setTimeoutMs(2000);
    QStringList notices;
    page->setNoticePresenter([&](const QString &text) { notices << text; });
    QTRY_VERIFY_WITH_TIMEOUT(page->uploadQueue()->isConnected(UploadQueue::HL7Channel), 15000);
    NEditSubjectPage edit(nullptr, true);
    page->getAClientSubject(QStringLiteral("7"), &edit);
    Hl7Peer::Message query;
    QVERIFY(hl7->waitMessage(query));
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 15000);
    QCOMPARE(notices.first(), QStringLiteral("受试者信息获取失败（7），原因：等待回复超时"));
    QVERIFY(page->lookupQueue()->pendingNumbers().isEmpty());
    QVERIFY(edit.subjectInfo().subjectNum.isEmpty());
}

// Values written into system.ini by hand with a comma, DBIP as "host,port"
// among them, reach the workers whole: the receiving application in MSH-5,
// the FTP login, the database server.
void TestTransferEndToEnd::handWrittenCommasReachTheWorkersWhole()
{
    if (!odbc->problem().isEmpty())
        QSKIP(qPrintable(odbc->problem()));
    QVERIFY(hl7->start());
    const QString ftpLogin = QStringLiteral("ton,vela");
    QVERIFY(ftp->start(ftpRoot.path(), ftpLogin, QLatin1String(ftpPassword)));
    odbc->exec(QStringLiteral("drop table if exists Results"));
    QVERIFY(odbc->exec(QStringLiteral(
        "create table Results (SubjectNum text, TestNum text, TestDate text, Kind text, "
        "Dev text, Doctor text, Data text, Diagnosis text, Uploaded text)")));
    QVERIFY(writeGroupByHand(
        AppGlobals::configDir + QStringLiteral("system.ini"), QStringLiteral("Transfer"),
        {"HL7IP=127.0.0.1", QStringLiteral("HL7Port=%1").arg(hl7->port()),
         "HL7RecvName=Data,Center", "HL7Send=1", "FTPIP=127.0.0.1",
         QStringLiteral("FTPPort=%1").arg(ftp->port()), "FTPUserName=" + ftpLogin,
         QStringLiteral("FTPPW=%1").arg(QLatin1String(ftpPassword)), "DBIP=localhost,1433",
         "DBName=" + odbc->databasePath(), "DBUserName=sa,reader", "DBPW=pw",
         "DBDriver=" + QString::fromLatin1(OdbcTestPeer::kSqliteDriver)}));
    setIni(categoryIniPath('A'),
           uploadGroup("Report_Upload", {{"HL7Upload", 1}, {"FileUpload", 1},
                                         {"FileUploadType", 0}, {"Path", "/"},
                                         {"ReportType", 1}, {"FileName", "1"}, {"DBUpload", 1}}));

    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    QCOMPARE(page->dbToolTip(), QStringLiteral("localhost,1433"));
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::HL7Channel)
                                 && queue->isConnected(UploadQueue::FTPChannel)
                                 && queue->isConnected(UploadQueue::DBChannel),
                             15000);
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    QTRY_COMPARE_WITH_TIMEOUT(queue->finishedTasks().size(), 1, 30000);
    Hl7Peer::Message message;
    QVERIFY(hl7->waitMessage(message));
    QCOMPARE(Hl7Peer::Message::value(message.segment(QStringLiteral("MSH")), 5),
             QStringLiteral("Data,Center"));
    QVERIFY(fileBytes(ftpRoot.filePath(samplePureToneTest().testNumber + ".jpg"))
                .startsWith("\xFF\xD8"));
    QCOMPARE(odbc->rows(QStringLiteral("select TestNum from Results")).size(), 1);
}

void TestTransferEndToEnd::shutdownWithEveryServerUnreachable_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("closed ports") << false;
    // Each accepts the connection and stays silent for a minute: the FTP
    // worker would wait 30 s for the greeting, a login as long as that.
    QTest::newRow("servers silent for a minute") << true;
}

void TestTransferEndToEnd::shutdownWithEveryServerUnreachable()
{
    QFETCH(bool, listening);
    SilentServer silent[3] = {SilentServer(60000), SilentServer(60000), SilentServer(60000)};
    int ports[3];
    for (int i = 0; i < 3; ++i)
        ports[i] = listening ? silent[i].port() : closedPort();
    const QString system = AppGlobals::configDir + QStringLiteral("system.ini");
    setIni(system, {{"Transfer/HL7IP", "127.0.0.1"}, {"Transfer/HL7Port", ports[0]},
                    {"Transfer/FTPIP", "127.0.0.1"}, {"Transfer/FTPPort", ports[1]},
                    {"Transfer/DBIP", QStringLiteral("127.0.0.1,%1").arg(ports[2])},
                    {"Transfer/DBDriver", QString::fromLatin1(OdbcTestPeer::kFreeTdsDriver)},
                    {"Transfer/HL7GetSubject", 1}, {"Transfer/DBGetSubject", 1}});
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload", {{"FileUpload", 1}}));
    auto page = newPage();
    QVERIFY(page->isHL7Enabled() && page->isFTPEnabled() && page->isDBEnabled());
    if (listening) {
        // every worker is inside its first attempt
        for (const SilentServer &server : silent)
            QTRY_VERIFY_WITH_TIMEOUT(server.accepted() > 0, 30000);
    } else {
        QTest::qWait(700); // the workers are trying
    }
    // The database login in progress ends within its 2 s time-out, the
    // others at once. Waiting on a server, or a login time-out of 15 s,
    // would be far past 8 s; how fast the page goes is the benchmark's
    // business.
    QElapsedTimer clock;
    clock.start();
    page.reset();
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
}

void TestTransferEndToEnd::queuedReportsPrintOnACupsQueue()
{
    CupsTestQueue printer;
    if (!printer.problem().isEmpty())
        QSKIP(qPrintable(printer.problem()));
    for (char category : {'A', 'C'}) {
        setIni(categoryIniPath(category), {{"Print/Printer", printer.queueName()},
                                           {"Print/PaperId", 0},
                                           {"Print/Margins_Left", 10}});
    }
    auto page = newPage();
    QSignalSpy range(page.get(), &NTransmissionMsg::signal_printRangeChanged);
    QSignalSpy value(page.get(), &NTransmissionMsg::signal_printValueChanged);
    page->addPrintTask(sampleSubject(), samplePureToneTest());
    page->addPrintTask(sampleSubject(), sampleOaeTest());
    page->addPrintTask(sampleSubject(), samplePureToneTest()); // still queued: once
    // The next page goes when the page hears the last one printed.
    QTRY_COMPARE_WITH_TIMEOUT(value.size(), 2, 30000);
    for (int job = 0; job < 2; ++job) {
        const QString pdf = printer.waitForNextOutput();
        QVERIFY2(!pdf.isEmpty(), "cups-pdf wrote no file");
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(range.last().first().toInt(), 0, 30000);
    QCOMPARE(range.first().first().toInt(), 1);
    QCOMPARE(range.at(1).first().toInt(), 2);
    QVERIFY(!page->printQueue()->isPrinting());
}

void TestTransferEndToEnd::testDeletedWhileWaitingFailsItsLine()
{
    QTemporaryDir folder;
    setIni(categoryIniPath('A'), uploadGroup("Report_Upload",
                                             {{"FileUpload", 1}, {"FileUploadType", 1},
                                              {"Path", folder.path()}, {"ReportType", 3}}));
    auto page = newPage();
    UploadQueue *queue = page->uploadQueue();
    page->addUploadTask(sampleSubject(), samplePureToneTest());
    const int id = queue->processingTasks().value(0);
    // The file is written on the next turn of the event loop; the test goes first.
    QVERIFY(samplePureToneTest().deleteFromDb());
    QTRY_COMPARE_WITH_TIMEOUT(queue->lineState(id, UploadQueue::MainFileLine), UploadQueue::Failed,
                              30000);
    QCOMPARE(queue->lineError(id, UploadQueue::MainFileLine), QStringLiteral("测试记录已删除"));
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestTransferEndToEnd)
#include "tst_transferendtoend.moc"
