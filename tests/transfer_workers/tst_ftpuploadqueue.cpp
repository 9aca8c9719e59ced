// The upload queue and the FTP worker together, as the transfer page wires
// them, against a real FTP server (pyftpdlib on loopback) that is slower
// than the queue's deadline or answers oddly: a row says failed only when
// its file was not stored, and no file is stored twice.
#include "FtpTestServer.h"
#include "WorkerThread.h"

#include "nControls/threads/NFTPCommunicate.h"
#include "transfer/UploadQueue.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("tonvela");
const QString kPassword = QStringLiteral("580937");
// Shorter than the station's 10 s and 30 s, in the same proportion to the
// servers' delays as the station's to the servers the operators met.
constexpr int kDeadlineMs = 1500;
constexpr int kStallSeconds = 5;

QByteArray fileBytes(const TestInfo &test, int type)
{
    QByteArray data = "%PDF-1.4 " + test.testNumber.toUtf8() + ' ' + QByteArray::number(type);
    data.append(QByteArray(20000, char('a' + type)));
    return data;
}

ReportUploadCfg ftpCfg(bool additional)
{
    ReportUploadCfg cfg;
    cfg.FileUpload = true;
    cfg.FileUploadType = 0;
    cfg.Path = QStringLiteral("/");
    cfg.ReportType = 0;
    cfg.AdditionReportType = additional ? 1 : 0;
    cfg.FileName = QStringLiteral("1");
    return cfg;
}

QString lineText(UploadQueue &queue, int id, UploadQueue::Line line)
{
    static const char *states[] = {"unused", "waiting", "uploading", "failed", "done"};
    const UploadQueue::State state = queue.lineState(id, line);
    const QString error = queue.lineError(id, line);
    return QLatin1String(states[state]) + (error.isEmpty() ? QString() : QLatin1Char(' ') + error);
}

} // namespace

class TestFtpUploadQueue : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slowServer_data();
    void slowServer();
    void retryOfAFileNeverStoredStoresItOnce();

private:
    void startChannel(const QStringList &serverOptions);
    int add(const QString &number, bool additional);
    QByteArray stored(const QString &name) const;

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<UploadQueue> queue;
    std::unique_ptr<WorkerThread<NFTPCommunicate>> thread;
};

void TestFtpUploadQueue::init()
{
    root = std::make_unique<QTemporaryDir>();
    server = std::make_unique<FtpTestServer>();
    UploadServices services;
    services.fileName = [](const QString &, const SubjectInfo &, const TestInfo &t) {
        return t.testNumber;
    };
    services.fileBytes = [](const SubjectInfo &, const TestInfo &t, int type) {
        return fileBytes(t, type);
    };
    queue = std::make_unique<UploadQueue>(services);
    queue->setTimeoutMs(kDeadlineMs);
}

void TestFtpUploadQueue::cleanup()
{
    thread.reset();
    queue.reset();
    server.reset();
    root.reset();
}

// Wired as the transfer page wires them: queued both ways, the put gate
// shared before the worker moves to its thread.
void TestFtpUploadQueue::startChannel(const QStringList &serverOptions)
{
    QVERIFY(server->start(root->path(), kUser, kPassword, 0, serverOptions));
    auto *worker =
        new NFTPCommunicate(QStringLiteral("127.0.0.1"), server->port(), kUser, kPassword);
    worker->setStallTimeout(kStallSeconds);
    worker->setPutGate(queue->uploadGate(UploadQueue::FTPChannel));
    UploadQueue *q = queue.get();
    connect(q, &UploadQueue::signal_sendFTP, worker, &NFTPCommunicate::onUploadReport);
    connect(worker, &NFTPCommunicate::signal_FTPConnectState, q,
            [q](bool ok) { q->setConnected(UploadQueue::FTPChannel, ok); });
    connect(worker, &NFTPCommunicate::signal_uploadStarted, q,
            [q](NItemUploadTask *token) { q->uploadStarted(UploadQueue::FTPChannel, token); });
    connect(worker, &NFTPCommunicate::signal_uploadReportFinish, q,
            [q](bool ok, NItemUploadTask *token, const QString &err) {
                q->uploadFinished(UploadQueue::FTPChannel, token, ok, err);
            });
    thread = std::make_unique<WorkerThread<NFTPCommunicate>>(worker);
    thread->invoke("onFTPConnectToServer");
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConnected(UploadQueue::FTPChannel), 10000);
}

int TestFtpUploadQueue::add(const QString &number, bool additional)
{
    SubjectInfo subject;
    subject.subjectNum = QStringLiteral("S-") + number;
    TestInfo test;
    test.testNumber = number;
    test.testDevCategroy = 'A';
    return queue->addTask(subject, test, ftpCfg(additional));
}

QByteArray TestFtpUploadQueue::stored(const QString &name) const
{
    QFile file(QDir(root->path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFtpUploadQueue::slowServer_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<QStringList>("lines");  // per file: T0.pdf, T0.jpg, T1.pdf, T1.jpg
    QTest::addColumn<QStringList>("storedFiles");

    const QString timedOut = QStringLiteral("failed FTP连接超时");
    // Every file reaches the server whole; its "226" comes after the
    // deadline but within the worker's stall limit.
    QTest::newRow("every 226 later than the deadline")
        << QStringList{"--slow-reply=2.5"}
        << QStringList{"done", "done", "done", "done"}
        << QStringList{"T0.pdf", "T0.jpg", "T1.pdf", "T1.jpg"};
    // The first STOR is taken up only after the deadline: the put is
    // stopped before any byte of it went, and the next ones go after it.
    QTest::newRow("first STOR taken up after the deadline")
        << QStringList{"--slow-stor=3", "--first-only"}
        << QStringList{timedOut, "done", "done", "done"}
        << QStringList{"T0.jpg", "T1.pdf", "T1.jpg"};
    // 299 to the first STOR: the bytes went, the server kept none and sends
    // no "226"; the worker waits for its stall limit and the next files
    // wait for the worker, each with its own time from its start.
    QTest::newRow("first STOR answered 299")
        << QStringList{"--odd-stor", "--first-only"}
        << QStringList{timedOut, "done", "done", "done"}
        << QStringList{"T0.jpg", "T1.pdf", "T1.jpg"};
}

void TestFtpUploadQueue::slowServer()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, storedFiles);
    startChannel(serverOptions);
    const int first = add(QStringLiteral("T0"), true);
    const int second = add(QStringLiteral("T1"), true);
    QVERIFY(first && second);
    QTRY_VERIFY_WITH_TIMEOUT(queue->processingTasks().size() + queue->finishedTasks().size() == 2
                                 && !queue->isBusy(UploadQueue::FTPChannel)
                                 && queue->queuedCount(UploadQueue::FTPChannel) == 0,
                             60000);
    QStringList seen;
    for (int id : {first, second})
        for (UploadQueue::Line line : {UploadQueue::MainFileLine, UploadQueue::AdditionalFileLine})
            seen << lineText(*queue, id, line);
    QCOMPARE(seen, lines);

    // Each file stored whole, none twice, nothing stored for a failed row.
    QStringList onServer = QDir(root->path()).entryList(QDir::Files);
    onServer.sort();
    storedFiles.sort();
    QCOMPARE(onServer, storedFiles);
    for (const QString &name : storedFiles) {
        const TestInfo test = [&] {
            TestInfo t;
            t.testNumber = name.left(2);
            return t;
        }();
        QCOMPARE(stored(name), fileBytes(test, name.endsWith(QLatin1String(".pdf")) ? 0 : 1));
    }
    const QStringList stors = server->storedPaths();
    QCOMPARE(stors.size(), 4);
    QCOMPARE(QSet<QString>(stors.begin(), stors.end()).size(), 4);
}

// The operator's retry of a row whose file the server never took up sends
// it once more and stores it once.
void TestFtpUploadQueue::retryOfAFileNeverStoredStoresItOnce()
{
    startChannel({QStringLiteral("--slow-stor=3"), QStringLiteral("--first-only")});
    const int id = add(QStringLiteral("T0"), false);
    QTRY_COMPARE_WITH_TIMEOUT(queue->lineState(id, UploadQueue::MainFileLine),
                              UploadQueue::Failed, 30000);
    QCOMPARE(queue->lineError(id, UploadQueue::MainFileLine), QStringLiteral("FTP连接超时"));
    QTest::qWait(3500); // longer than the server's delay: nothing arrives late
    QVERIFY(stored(QStringLiteral("T0.pdf")).isEmpty());
    queue->retryFile(id);
    QTRY_VERIFY_WITH_TIMEOUT(queue->finishedTasks().contains(id), 30000);
    TestInfo test;
    test.testNumber = QStringLiteral("T0");
    QCOMPARE(stored(QStringLiteral("T0.pdf")), fileBytes(test, 0));
    QCOMPARE(server->storedPaths(), (QStringList{"/T0.pdf", "/T0.pdf"}));
}

QTEST_GUILESS_MAIN(TestFtpUploadQueue)
#include "tst_ftpuploadqueue.moc"
