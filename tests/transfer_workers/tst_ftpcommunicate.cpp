// The FTP channel against a real FTP server (pyftpdlib on loopback), with
// curl as an independent client fetching back what was stored.
#include "FtpTestServer.h"
#include "WorkerThread.h"

#include "nControls/threads/NFTPCommunicate.h"
#include "transfer/UploadGate.h"
#include "transfer/FtpUploadTarget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("tonvela");
const QString kPassword = QStringLiteral("580937");

// Binding to port 0 lets the system choose a free port, and the listener closes when the local
// server goes out of scope. Tests use the number first as a port where the worker's login fails,
// then pass it to server->start() so that the same worker finds a server there.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A PDF header followed by random bytes: every byte value, no line ends
// that a text-mode transfer could rewrite unnoticed.
QByteArray pdfBytes(int size)
{
    // The header is 17 bytes long. The loop fills up from there to the requested size, and the
    // final resize matters for sizes below 17, where it cuts the header.
    QByteArray data("%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\r\n");
    data.reserve(size);
    // The fixed seed makes each call with the same size return the same bytes, so a failing
    // transfer can be repeated with identical content.
    QRandomGenerator random(20240305);
    while (data.size() < size)
        data.append(char(random.bounded(256)));
    data.resize(size);
    return data;
}

// Downloads the file over FTP with the test account and returns its content. On a non-zero exit
// code it returns a marker text instead of an empty array, so a failed fetch cannot be mistaken
// for an empty stored file.
QByteArray fetchWithCurl(int port, const QString &path)
{
    QByteArray url = "ftp://127.0.0.1:" + QByteArray::number(port) + "/";
    // Each segment is encoded on its own because toPercentEncoding() would also turn the slashes
    // between folders into %2F. Chinese names go out as percent-encoded UTF-8 bytes.
    for (const QString &segment : path.split('/'))
        url += segment.toUtf8().toPercentEncoding() + "/";
    // The loop leaves a slash after the last segment: "a/b.pdf" becomes ".../a/b.pdf/". It has to
    // go, since curl takes a URL ending in a slash as a request for a directory listing.
    url.chop(1);
    QProcess curl;
    curl.start(QStringLiteral("curl"), {"-s", "--fail", "--user", kUser + ":" + kPassword,
                                        QString::fromLatin1(url)});
    curl.waitForFinished(30000);
    return curl.exitCode() == 0 ? curl.readAllStandardOutput() : QByteArray("<curl failed>");
}

// Keeps the worker's reports in order of arrival, so a test can compare the whole history and
// notice a repeated or extra report as well as a lacking one.
struct Recorder {
    QList<bool> states;
    QList<QVariantList> uploads; // ok, item, error

    // The lambdas run in the thread of the context object, here the test's own, so the lists need
    // no lock. Reports from the worker's thread therefore arrive only while the test runs its
    // event loop, as QTRY_* and qWait do. The lambdas hold the address of this recorder, which
    // must stay in place while the worker can still report.
    void attach(NFTPCommunicate *worker, QObject *context)
    {
        QObject::connect(worker, &NFTPCommunicate::signal_FTPConnectState, context,
                         [this](bool s) { states.append(s); });
        QObject::connect(worker, &NFTPCommunicate::signal_uploadReportFinish, context,
                         [this](bool ok, NItemUploadTask *item, const QString &e) {
                             // The task pointer is stored as void* so that QVariant can compare it
                             // by address with the token a test passed in.
                             uploads.append({ok, QVariant::fromValue<void *>(item), e});
                         });
    }
};

// Makes a recognisable task pointer out of a number. It points to no object, so it may be passed
// along and compared but not dereferenced, neither here nor in the worker's upload path.
NItemUploadTask *token(quintptr value)
{
    return reinterpret_cast<NItemUploadTask *>(value);
}

} // namespace

// Each test gets a fresh folder, server object and recorder from init(), starts the server when
// its scenario calls for one, and drives the worker through startWorker() and thread->invoke().
// Results come back through the recorder. Qt Test runs a slot named with the suffix _data before
// its test and then repeats the test, with init() and cleanup(), for each row.
class TestFtpCommunicate : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginReportsConnected();
    void wrongPasswordIsNotConnectedAndRetried();
    void uploadStoresTheExactBytesUnderChineseNames();
    void uploadWaitsForTheLogin();
    void uploadGivenUpWhileWaitingIsNeverPut();
    void newerUploadReplacesAWaitingOne();
    void reconnectsAfterTheServerRestarts();
    void lineBreakInThePathIsRefused_data();
    void lineBreakInThePathIsRefused();
    void missingFolderFailsWithTheServersText();
    void unusableServerSettingsSendNothing_data();
    void unusableServerSettingsSendNothing();
    void stalledUploadFailsAfterItsTimeOut();
    void lostAnswerIsJudgedByTheStoredSize_data();
    void lostAnswerIsJudgedByTheStoredSize();
    void failuresAreTold_data();
    void failuresAreTold();
    void stopEndsDuringAStalledUpload();
    void stopEndsWhileTheServerDoesNotGreet();

private:
    NFTPCommunicate *startWorker(int port, const QString &password = kPassword,
                                 int stallSeconds = NFTPCommunicate::kDefaultStallSeconds,
                                 std::shared_ptr<UploadGate> gate = nullptr);

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<WorkerThread<NFTPCommunicate>> thread;
    Recorder seen;
};

// The server is created but not started, because several tests need the first login to fail or
// start the server with special options. Assigning a new Recorder empties the lists while the
// object keeps its address.
void TestFtpCommunicate::init()
{
    seen = Recorder();
    root = std::make_unique<QTemporaryDir>();
    server = std::make_unique<FtpTestServer>();
}

// Runs after failed tests too. The order matters: the worker ends first, while its server is still
// there, then the server goes, and last the folder that it serves.
void TestFtpCommunicate::cleanup()
{
    thread.reset();
    server.reset();
    root.reset();
}

// Builds a worker for the loopback server and requests the first login. The stall limit is in
// seconds. With the default null gate, no test can withdraw an upload; a test that wants to do so
// passes a gate and keeps its own reference to it.
NFTPCommunicate *TestFtpCommunicate::startWorker(int port, const QString &password,
                                                 int stallSeconds,
                                                 std::shared_ptr<UploadGate> gate)
{
    auto *worker = new NFTPCommunicate(QStringLiteral("127.0.0.1"), port, kUser, password);
    worker->setStallTimeout(stallSeconds);
    worker->setPutGate(std::move(gate));
    // Timeout, gate and recorder are set before the worker is handed to its thread and asked to
    // connect. Attached later, the recorder could miss the first login report.
    seen.attach(worker, this);
    thread = std::make_unique<WorkerThread<NFTPCommunicate>>(worker);
    // Slots are invoked by name, so renaming one in the worker is not caught by the compiler here.
    thread->invoke("onFTPConnectToServer");
    return worker;
}

void TestFtpCommunicate::loginReportsConnected()
{
    QVERIFY(server->start(root->path(), kUser, kPassword));
    startWorker(server->port());
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    // The keep-alive of a server that stays reports nothing new.
    QTest::qWait(NFTPCommunicate::kKeepAliveMs + 1000);
    // The wait above lasts one keep-alive interval plus a second, so a keep-alive falls within it.
    // A second "true" would make the list {true, true} and fail the test.
    QCOMPARE(seen.states, QList<bool>{true});
}

void TestFtpCommunicate::wrongPasswordIsNotConnectedAndRetried()
{
    QVERIFY(server->start(root->path(), kUser, QStringLiteral("another")));
    // The port is remembered because the worker keeps trying the address it was built with, so the
    // corrected server has to come back on the same one.
    const int port = server->port();
    startWorker(port);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    // The practice corrects the server's account: the next attempt logs in.
    QVERIFY(server->start(root->path(), kUser, kPassword, port));
    // The whole history is compared: if each refused retry were reported, the list would become
    // {false, false, true} and never match. Only a change of state may be told.
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, (QList<bool>{false, true}), 10000);
}

void TestFtpCommunicate::uploadStoresTheExactBytesUnderChineseNames()
{
    // The folders must exist before the upload, as the worker does not create them;
    // missingFolderFailsWithTheServersText() relies on that too.
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("听力报告/二〇二四")));
    QVERIFY(server->start(root->path(), kUser, kPassword));
    startWorker(server->port());
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    const QString path = QStringLiteral("听力报告/二〇二四/张三 纯音测试.pdf");
    QByteArray data = pdfBytes(5 * 1024 * 1024);
    // This copy shares the bytes with data until one of them changes, so clearing data below
    // leaves it whole for the comparisons.
    const QByteArray expected = data;
    thread->invoke("onUploadReport", Q_ARG(QByteArray, data), Q_ARG(QString, path),
                   Q_ARG(NItemUploadTask *, token(0x51)));
    data.clear(); // the queue lets go of its copy; the worker's stays
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first(),
             (QVariantList{true, QVariant::fromValue<void *>(token(0x51)), QString()}));
    QFile stored(QDir(root->path()).filePath(path));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll() == expected);
    // The first comparison reads the file from disk, this one asks the server for it. Together
    // they show that the name as well as the content survives the FTP path encoding.
    QVERIFY(fetchWithCurl(server->port(), path) == expected);
}

void TestFtpCommunicate::uploadWaitsForTheLogin()
{
    // Nothing is listening yet, so the first login fails and the upload arrives while the worker
    // is disconnected. It must be neither refused nor reported during the half second, and must go
    // out by itself after the server appears on this port and a retry logs in.
    const int port = freePort();
    startWorker(port);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("report")),
                   Q_ARG(QString, QStringLiteral("wait.pdf")), Q_ARG(NItemUploadTask *, token(7)));
    QTest::qWait(500);
    QCOMPARE(seen.uploads.size(), 0);
    QVERIFY(server->start(root->path(), kUser, kPassword, port));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 10000);
    QCOMPARE(seen.states, (QList<bool>{false, true}));
    QCOMPARE(seen.uploads.first().at(0).toBool(), true);
    QCOMPARE(fetchWithCurl(port, QStringLiteral("wait.pdf")), QByteArray("report"));
}

// The queue gave up an upload that still waited for the login: it is
// answered as failed once the worker looks at it again, and never put.
void TestFtpCommunicate::uploadGivenUpWhileWaitingIsNeverPut()
{
    // The test and the worker share one gate: withdrawing a task here, in the test's thread, is
    // what the worker has to respect when it next considers the upload.
    const auto gate = std::make_shared<UploadGate>();
    const int port = freePort();
    NFTPCommunicate *worker = startWorker(port, kPassword, NFTPCommunicate::kDefaultStallSeconds, gate);
    QList<void *> started;
    connect(worker, &NFTPCommunicate::signal_uploadStarted, this,
            [&started](NItemUploadTask *item) { started << item; });
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("report")),
                   Q_ARG(QString, QStringLiteral("late.pdf")), Q_ARG(NItemUploadTask *, token(7)));
    // Gives the worker time to take in the upload and set it aside before it is withdrawn.
    QTest::qWait(300);
    QVERIFY(gate->withdraw(token(7)));
    QVERIFY(server->start(root->path(), kUser, kPassword, port));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 10000);
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QCOMPARE(seen.uploads.first().at(1), QVariant::fromValue<void *>(token(7)));
    QVERIFY(started.isEmpty());
    QVERIFY(QDir(root->path()).entryList(QDir::Files).isEmpty());
    // The directory alone would not prove this, since a file could have been stored and then
    // deleted. The server's list of stored paths keeps such a file, as the rows with "none" in
    // lostAnswerIsJudgedByTheStoredSize() show.
    QVERIFY(server->storedPaths().isEmpty());
}

void TestFtpCommunicate::newerUploadReplacesAWaitingOne()
{
    const int port = freePort();
    startWorker(port);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("old")),
                   Q_ARG(QString, QStringLiteral("old.pdf")), Q_ARG(NItemUploadTask *, token(1)));
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("new")),
                   Q_ARG(QString, QStringLiteral("new.pdf")), Q_ARG(NItemUploadTask *, token(2)));
    // The worker holds one waiting upload. The second request pushes out the first, which is
    // answered as failed at once, with no server running yet, so its task is not left without an
    // answer.
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QCOMPARE(seen.uploads.first().at(1), QVariant::fromValue<void *>(token(1)));
    QVERIFY(server->start(root->path(), kUser, kPassword, port));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 2, 10000);
    QCOMPARE(seen.uploads.at(1),
             (QVariantList{true, QVariant::fromValue<void *>(token(2)), QString()}));
    // Finding just new.pdf shows that the replaced upload was dropped for good and not put after
    // the login.
    QCOMPARE(QDir(root->path()).entryList(QDir::Files), QStringList{"new.pdf"});
}

void TestFtpCommunicate::reconnectsAfterTheServerRestarts()
{
    QVERIFY(server->start(root->path(), kUser, kPassword));
    const int port = server->port();
    startWorker(port);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    server->stop();
    // With no upload under way, the lost connection is noticed by the keep-alive, so the limit is
    // one interval plus five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, (QList<bool>{true, false}),
                              NFTPCommunicate::kKeepAliveMs + 5000);
    QVERIFY(server->start(root->path(), kUser, kPassword, port));
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, (QList<bool>{true, false, true}), 10000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("after restart")),
                   Q_ARG(QString, QStringLiteral("again.pdf")), Q_ARG(NItemUploadTask *, token(9)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 10000);
    QCOMPARE(seen.uploads.first().at(0).toBool(), true);
    QCOMPARE(fetchWithCurl(port, QStringLiteral("again.pdf")), QByteArray("after restart"));
}

// Commands on the FTP control connection are single lines. Sent as it stands, the first path would
// end its own command after "a.pdf" and the server would read "DELE keep.pdf" as the next one.
void TestFtpCommunicate::lineBreakInThePathIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("CR LF and a command") << "a.pdf\r\nDELE keep.pdf";
    QTest::newRow("LF") << "a\n.pdf";
}

void TestFtpCommunicate::lineBreakInThePathIsRefused()
{
    QFETCH(QString, path);
    QFile keep(QDir(root->path()).filePath(QStringLiteral("keep.pdf")));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();
    QVERIFY(server->start(root->path(), kUser, kPassword));
    startWorker(server->port());
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("x")), Q_ARG(QString, path),
                   Q_ARG(NItemUploadTask *, token(3)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QVERIFY(!seen.uploads.first().at(2).toString().isEmpty());
    // One comparison covers two outcomes: keep.pdf was not deleted, and no file was stored under
    // any part of the refused path.
    QCOMPARE(QDir(root->path()).entryList(QDir::Files), QStringList{"keep.pdf"});
}

void TestFtpCommunicate::missingFolderFailsWithTheServersText()
{
    QVERIFY(server->start(root->path(), kUser, kPassword));
    startWorker(server->port());
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("x")),
                   Q_ARG(QString, QStringLiteral("no such folder/a.pdf")),
                   Q_ARG(NItemUploadTask *, token(4)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QVERIFY(!seen.uploads.first().at(2).toString().isEmpty());
    // The folder is not made, and the connection stays usable.
    QVERIFY(!QDir(root->path()).exists(QStringLiteral("no such folder")));
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("y")),
                   Q_ARG(QString, QStringLiteral("b.pdf")), Q_ARG(NItemUploadTask *, token(5)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 2, 10000);
    // A refused put must not cost the login: the next upload succeeds without a new connection
    // being requested.
    QCOMPARE(seen.uploads.at(1).at(0).toBool(), true);
}

void TestFtpCommunicate::unusableServerSettingsSendNothing_data()
{
    QTest::addColumn<QString>("portText");
    QTest::newRow("70000") << "70000";
    QTest::newRow("abc") << "abc";
}

void TestFtpCommunicate::unusableServerSettingsSendNothing()
{
    QFETCH(QString, portText);
    QTcpServer listener; // would see a connection if one were made
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    // The settings parser turns both texts into 0. The worker is then given the plain toInt()
    // result, so 70000 reaches it unfiltered and it has to reject an out-of-range port itself,
    // reporting "not connected".
    QCOMPARE(FtpUploadTarget::portFromText(portText), 0);
    startWorker(portText.toInt()); // 70000, or 0 for "abc"
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    QTest::qWait(300);
    QVERIFY(!listener.hasPendingConnections());
}

void TestFtpCommunicate::stalledUploadFailsAfterItsTimeOut()
{
    QVERIFY(server->start(root->path(), kUser, kPassword, 0, {QStringLiteral("--stall")}));
    startWorker(server->port(), kPassword, 2);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    QElapsedTimer clock;
    clock.start();
    // 64 MiB is far more than socket buffers usually hold, so once the server stops reading the
    // put cannot finish and the worker's two-second stall limit has to end it.
    thread->invoke("onUploadReport", Q_ARG(QByteArray, pdfBytes(64 * 1024 * 1024)),
                   Q_ARG(QString, QStringLiteral("stalled.pdf")), Q_ARG(NItemUploadTask *, token(8)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QVERIFY(!seen.uploads.first().at(2).toString().isEmpty());
}

// The rows pair a server's misbehaviour with the report expected from the worker and what remains
// on disk. In the row above the others' dropped connections, the answer comes after 6 s, past the
// 2 s limit, yet the file is whole and the upload counts as done.
void TestFtpCommunicate::lostAnswerIsJudgedByTheStoredSize_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("onServer"); // the file the server keeps: whole, cut or none

    // The worker's stall limit is 2 s here.
    QTest::newRow("226 six seconds late")
        << QStringList{"--slow-reply=6"} << true << QString() << "whole";
    QTest::newRow("control connection closed instead of 226")
        << QStringList{"--drop-reply"} << true << QString() << "whole";
    // The server ends up with 1048575 of the 1048576 bytes. One byte less is enough to make the
    // upload a failure, and the short file is removed.
    QTest::newRow("control connection closed instead of 226, the file 1 byte short")
        << QStringList{"--drop-reply", "--cut-last=1"} << false
        << QStringLiteral("与FTP服务器的连接中断") << "none";
    QTest::newRow("server stops reading: the cut file is removed")
        << QStringList{"--stall"} << false << QStringLiteral("FTP操作超时") << "none";
    // Here the removal itself is refused. The report still names the timeout that caused the
    // failure, not the refused DELE.
    QTest::newRow("server stops reading and refuses DELE: the cut file stays")
        << QStringList{"--stall", "--no-dele"} << false << QStringLiteral("FTP操作超时")
        << "cut";
}

// The put's answer does not come, or the server stops reading: the file's
// size on the server decides. A file stored whole is a success and is not
// stored again; a cut one fails and does not stay under the report's name
// where the server lets it be removed.
void TestFtpCommunicate::lostAnswerIsJudgedByTheStoredSize()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, onServer);
    QVERIFY(server->start(root->path(), kUser, kPassword, 0, serverOptions));
    startWorker(server->port(), kPassword, 2);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    const QByteArray data = pdfBytes(1024 * 1024);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, data),
                   Q_ARG(QString, QStringLiteral("报告.pdf")), Q_ARG(NItemUploadTask *, token(3)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first(),
             (QVariantList{ok, QVariant::fromValue<void *>(token(3)), error}));
    const QFileInfo file(QDir(root->path()).filePath(QStringLiteral("报告.pdf")));
    // Sorted by size alone, the same measure the worker goes by. The content is checked below for
    // the rows that count as success.
    const QString kept = !file.exists()                ? QStringLiteral("none")
                         : file.size() == data.size() ? QStringLiteral("whole")
                                                        : QStringLiteral("cut");
    QCOMPARE(kept, onServer);
    if (ok)
        QCOMPARE(fetchWithCurl(server->port(), QStringLiteral("报告.pdf")), data);
    // Exactly one entry means that the file was put once. A worker that answered a lost reply by
    // storing the file again would leave two, even if the final file looked right.
    QCOMPARE(server->storedPaths(), QStringList{"/报告.pdf"});
}

// Holds the same failure in both languages. The Chinese text is what appears with no translator
// installed, and the number is the server's own reply code.
void TestFtpCommunicate::failuresAreTold_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("englishError");
    QTest::newRow("missing folder")
        << "no such folder/a.pdf" << QStringLiteral("FTP服务器拒绝存储该文件（服务器回复 550）")
        << "The FTP server refused to store the file (server reply 550)";
}

// The operator reads the station's words, not libcurl's English.
void TestFtpCommunicate::failuresAreTold()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    QFETCH(QString, englishError);
    QVERIFY(server->start(root->path(), kUser, kPassword));
    startWorker(server->port());
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("x")), Q_ARG(QString, path),
                   Q_ARG(NItemUploadTask *, token(6)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.uploads.first().at(2).toString(), error);

    // The same upload is repeated with the translator installed. The text has to be translated
    // when the failure happens; one prepared when the worker was built would still be Chinese. The
    // .qm file is loaded from the resources, so it must be built into the test program.
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/tonvela_en.qm")));
    QCoreApplication::installTranslator(&english);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, QByteArray("x")), Q_ARG(QString, path),
                   Q_ARG(NItemUploadTask *, token(7)));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 2, 30000);
    // The report is already recorded, so the translator can go before the comparison, which would
    // leave the function on a mismatch.
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(seen.uploads.at(1).at(2).toString(), englishError);
}

void TestFtpCommunicate::stopEndsDuringAStalledUpload()
{
    QVERIFY(server->start(root->path(), kUser, kPassword, 0, {QStringLiteral("--stall")}));
    // The server would give up on the stalled put only after a minute: a
    // stop that waited for the transfer to end would take that long.
    startWorker(server->port(), kPassword, 60);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    thread->invoke("onUploadReport", Q_ARG(QByteArray, pdfBytes(64 * 1024 * 1024)),
                   Q_ARG(QString, QStringLiteral("stalled.pdf")), Q_ARG(NItemUploadTask *, token(8)));
    QTRY_VERIFY_WITH_TIMEOUT(!server->storedPaths().isEmpty(), 30000); // the put is under way
    // Makes sure that the stop below hits a running put. Had the upload already been answered, the
    // test would measure the stopping of an idle worker.
    QCOMPARE(seen.uploads.size(), 0);
    const qint64 stopMs = thread->stop();
    // The limit of 20 s lies well below the 60 s stall limit, so a stop that sat out the stall
    // would fail, while a slow machine still has room.
    QVERIFY2(stopMs < 20000, qPrintable(QString::number(stopMs)));
}

void TestFtpCommunicate::stopEndsWhileTheServerDoesNotGreet()
{
    QTcpServer silent; // accepts the connection, never sends the 220 greeting
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    // The worker would give up waiting for the greeting only after a minute.
    startWorker(silent.serverPort(), kPassword, 60);
    // The wait also ends when a state is reported, so a login that fails early shows up at once in
    // the next check and not after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections() || !seen.states.isEmpty(), 30000);
    QVERIFY(seen.states.isEmpty()); // still waiting for the greeting
    const qint64 stopMs = thread->stop();
    QVERIFY2(stopMs < 20000, qPrintable(QString::number(stopMs)));
}

// Supplies a main() with a QCoreApplication, which the queued signals and timers need, and no GUI.
// The .moc include below is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFtpCommunicate)
#include "tst_ftpcommunicate.moc"
