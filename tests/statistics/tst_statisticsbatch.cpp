/*
 * Checks how a batch over chosen test numbers saves, prints or uploads reports, and what it tells
 * the operator about those left out. The cases call runStatisticsBatch, which hands its work to
 * the ReportOutputs object registered at the time: one class here records the calls, the other
 * writes real reports. They then compare those records or files with the BatchOutcome and the text
 * of batchSummary. init must run before each case, as it builds the station, registers the
 * recorder and stores tests A1 to A3.
 */
#include "StatisticsStation.h"

#include "reports/ReportOutputs.h"
#include "reports/StatisticsBatch.h"

#include "common/FileSizeLimit.h"
#include "common/WholeFile.h"
#include "transfer/ReportFiles.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

// Report files named as the upload settings would name them, written as
// small text files so the names and the failures are what is looked at.
class NamingOutputs : public ReportOutputs {
public:
    // The same name for every test, so clashes are left to the batch to settle; an empty one
    // stands for no name pattern.
    QString reportFileName(const SubjectInfo &, const TestInfo &) override { return name; }
    bool saveReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                        QString *problem) override
    {
        // Noted before the write, so a failed file is listed too. The content is the test number,
        // which lets a case tell a new file from an earlier one.
        saved << QFileInfo(path).fileName();
        subjects << subject.fullName();
        return WholeFile::write(path, test.testNumber.toUtf8(), problem);
    }
    void addPrintTask(const SubjectInfo &, const TestInfo &test) override { printed << test.testNumber; }
    void addUploadTask(const SubjectInfo &, const TestInfo &test) override { uploaded << test.testNumber; }

    QString name;
    QStringList saved;
    QStringList subjects;
    QStringList printed;
    QStringList uploaded;
};

// The station's own report writer, as the main window hands files to it.
class WritingOutputs : public ReportOutputs {
public:
    bool saveReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                        QString *problem) override
    {
        // The leading :: picks the free function; without it the method would call itself.
        return ::saveReportFile(subject, test, path, problem);
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The writer's words for a file it could not write.
QString notWritten(const QString &path, int error)
{
    return QStringLiteral("文件未能写入：%1（%2）")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

class TestStatisticsBatch : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsStation> station;
    // Cleared by assignment in init, so one case's records do not reach the next; the address
    // registered with setReportOutputs stays the same.
    NamingOutputs outputs;

private slots:
    void init();
    void cleanup();
    void reportFilesNeverOverwriteEachOther_data();
    void reportFilesNeverOverwriteEachOther();
    void unwritableFilesAndDeletedTestsMakeOneSummary();
    void testsAreHandedInTheOrderGiven();
    void existingFilesAreReplacedOnlyWhenTheOperatorSays_data();
    void existingFilesAreReplacedOnlyWhenTheOperatorSays();
    void batchSaveNeverWritesThroughLinks();
    void batchSaveOnAFullDiskKeepsEarlierFiles();
    void handEnteredTestsAreNotUploaded();
    void aRecordWhoseSubjectCannotBeReadIsLeftOut_data();
    void aRecordWhoseSubjectCannotBeReadIsLeftOut();
};

void TestStatisticsBatch::init()
{
    station = std::make_unique<StatisticsStation>();
    QVERIFY(station->schemaMade);
    outputs = NamingOutputs();
    setReportOutputs(&outputs);
    StatisticsStation::addSubject(1, QStringLiteral("S001"), QStringLiteral("王"),
                                  QStringLiteral("小明"), true, QStringLiteral("19800616"));
    using T = StatisticsStation::StoredTest;
    // A3 names subject 7, which is not stored: it plays the test whose subject has been deleted.
    // No doctor is added either, so the doctor's name is stored empty.
    for (const T &t : QList<T>{
             {"A1", "2021-06-16 09:00:00", StatisticsStation::subjectId(1), "doc1", "ABQ12345", 'A', 0, "", ""},
             {"A2", "2021-06-16 10:00:00", StatisticsStation::subjectId(1), "doc1", "ABQ12345", 'A', 0, "", ""},
             {"A3", "2021-06-16 11:00:00", StatisticsStation::subjectId(7), "doc1", "ABQ12345", 'A', 0, "", ""}})
        QVERIFY(StatisticsStation::addTest(t));
}

void TestStatisticsBatch::cleanup()
{
    // Some cases register a writer that lives on their own stack and is gone by now, so the
    // pointer is cleared before anything else.
    setReportOutputs(nullptr);
    station.reset();
}

void TestStatisticsBatch::reportFilesNeverOverwriteEachOther_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("no name pattern") << QString() << QStringList{"A1.pdf", "A2.pdf", "A3.pdf"};
    // The first test gets the plain name and later ones add their number: A2 becomes 报告_A2.pdf.
    QTest::newRow("same name for every test")
        << QStringLiteral("报告") << QStringList{"报告.pdf", "报告_A2.pdf", "报告_A3.pdf"};
}

void TestStatisticsBatch::reportFilesNeverOverwriteEachOther()
{
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    outputs.name = name;
    QTemporaryDir out;
    const BatchOutcome outcome =
        runStatisticsBatch(BatchSave, {"A1", "A2", "A3"}, out.path(), QStringLiteral(".pdf"));
    QCOMPARE(outcome.handed, 3);
    QCOMPARE(outputs.saved, files);
    // Counted on disk as well, since a second write to one name would still appear in saved.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 3);
    QCOMPARE(batchSummary(outcome), QString());
    // The stored subject goes with its tests; a test whose subject is gone
    // gets an empty one.
    QCOMPARE(outputs.subjects, (QStringList{"王小明", "王小明", ""}));
}

void TestStatisticsBatch::unwritableFilesAndDeletedTestsMakeOneSummary()
{
    // The batch below still asks for A2, as a statistics result made before the deletion would.
    QVERIFY(StatisticsStation::exec(QStringLiteral("delete from TTestDataInfo where TestNumber='A2'")));
    // The process id makes a clash with a real folder unlikely. With the folder absent, A1 and A3
    // both fail to be written, which gives the two unwritten files.
    const QString missingDir = QDir::temp().filePath(QStringLiteral("no-such-folder-%1").arg(QCoreApplication::applicationPid()));
    const BatchOutcome outcome =
        runStatisticsBatch(BatchSave, {"A1", "A2", "A3"}, missingDir, QStringLiteral(".pdf"));
    QCOMPARE(outcome.missingTests, QStringList{"A2"});
    QCOMPARE(outcome.unwrittenFiles.size(), 2);
    const QString summary = batchSummary(outcome);
    QVERIFY2(summary.contains(QStringLiteral("以下测试在统计后已被删除，已跳过：\nA2")), qPrintable(summary));
    // Each file with its writer's reason.
    QVERIFY2(summary.contains(QStringLiteral("以下报告文件未能写入：\n")
                              + notWritten(QDir(missingDir).filePath(QStringLiteral("A1.pdf")), ENOENT)),
             qPrintable(summary));
    QVERIFY(station->dbErrors.isEmpty());
}

void TestStatisticsBatch::testsAreHandedInTheOrderGiven()
{
    // The reverse of the stored order, so any reordering would show. A3 is printed although its
    // subject is gone.
    const BatchOutcome outcome = runStatisticsBatch(BatchPrint, {"A3", "A1"}, QString(), QString());
    QCOMPARE(outputs.printed, (QStringList{"A3", "A1"}));
    QCOMPARE(outcome.handed, 2);
}

// A batch into a folder that holds some of its files already: the question
// comes once with those files, before anything is written; kept, not one
// file of the batch is written.
void TestStatisticsBatch::existingFilesAreReplacedOnlyWhenTheOperatorSays_data()
{
    QTest::addColumn<QStringList>("there");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("saved");
    const QStringList all{"A1.pdf", "A2.pdf", "A3.pdf"};
    QTest::newRow("none there") << QStringList() << false << QStringList() << all;
    // A3 is created first yet A1 is expected first: the question does not follow the order of
    // creation.
    QTest::newRow("two there, kept") << QStringList{"A3.pdf", "A1.pdf"} << false
                                     << QStringList{"A1.pdf", "A3.pdf"} << QStringList();
    QTest::newRow("two there, replaced") << QStringList{"A3.pdf", "A1.pdf"} << true
                                         << QStringList{"A1.pdf", "A3.pdf"} << all;
}

void TestStatisticsBatch::existingFilesAreReplacedOnlyWhenTheOperatorSays()
{
    QFETCH(QStringList, there);
    QFETCH(bool, replace);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, saved);
    QTemporaryDir out;
    const QDir dir(out.path());
    for (const QString &name : there)
        QVERIFY(WholeFile::write(dir.filePath(name), "earlier"));
    // The count shows that the question is asked once for the whole batch, and not at all when no
    // file is in the way.
    int questions = 0;
    QStringList questioned;
    const BatchOutcome outcome = runStatisticsBatch(
        BatchSave, {"A1", "A2", "A3"}, out.path(), QStringLiteral(".pdf"),
        [&](const QStringList &existing) {
            ++questions;
            questioned = existing;
            return replace;
        });
    QCOMPARE(questions, asked.isEmpty() ? 0 : 1);
    QStringList askedPaths;
    for (const QString &name : asked)
        askedPaths << dir.filePath(name);
    QCOMPARE(questioned, askedPaths);
    QCOMPARE(outputs.saved, saved);
    QCOMPARE(outcome.handed, saved.size());
    // NamingOutputs writes the test number, so a replaced A1.pdf holds A1, the first two letters
    // of its name.
    for (const QString &name : there)
        QCOMPARE(fileBytes(dir.filePath(name)), replace ? name.left(2).toUtf8() : QByteArray("earlier"));
    // Nothing the operator kept is told as a failure.
    QCOMPARE(batchSummary(outcome), QString());
}

// Report names are predictable: links planted under two of them are refused
// and named, the third report is written.
void TestStatisticsBatch::batchSaveNeverWritesThroughLinks()
{
    WritingOutputs writer;
    setReportOutputs(&writer);
    QTemporaryDir out, elsewhere;
    const QDir dir(out.path());
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile precious(victim);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    precious.close();
    // Two kinds of link: A1.xml leads to a file that exists, A2.xml to one that does not, where
    // following the link would create it.
    QVERIFY(QFile::link(victim, dir.filePath("A1.xml")));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("new")), dir.filePath("A2.xml")));
    // The operator's answer is yes, so the refusals expected below do not come from the question.
    const BatchOutcome outcome =
        runStatisticsBatch(BatchSave, {"A1", "A2", "A3"}, out.path(), QStringLiteral(".xml"),
                           [](const QStringList &) { return true; });
    QCOMPARE(outcome.unwrittenFiles,
             (QStringList{WholeFile::linkRefusal(dir.filePath("A1.xml")),
                          WholeFile::linkRefusal(dir.filePath("A2.xml"))}));
    QVERIFY(batchSummary(outcome).contains(WholeFile::linkRefusal(dir.filePath("A2.xml"))));
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("new"))));
    QVERIFY(fileBytes(dir.filePath("A3.xml")).startsWith("<?xml"));
}

void TestStatisticsBatch::batchSaveOnAFullDiskKeepsEarlierFiles()
{
    WritingOutputs writer;
    setReportOutputs(&writer);
    QTemporaryDir out;
    const QDir dir(out.path());
    // A first save without a limit gives a real report to protect; it must be longer than 64 bytes
    // or the limit below would not be reached.
    QVERIFY(runStatisticsBatch(BatchSave, {"A1"}, out.path(), QStringLiteral(".xml"))
                .unwrittenFiles.isEmpty());
    const QByteArray earlier = fileBytes(dir.filePath("A1.xml"));
    QVERIFY(earlier.size() > 64);
    // Declared outside the block so that it outlives the limit; the comparisons then run after the
    // limit's object is gone.
    BatchOutcome outcome;
    {
        FileSizeLimit limit(64);
        outcome = runStatisticsBatch(BatchSave, {"A1", "A3"}, out.path(), QStringLiteral(".xml"),
                                     [](const QStringList &) { return true; });
    }
    QCOMPARE(outcome.unwrittenFiles, (QStringList{notWritten(dir.filePath("A1.xml"), EFBIG),
                                                  notWritten(dir.filePath("A3.xml"), EFBIG)}));
    QCOMPARE(fileBytes(dir.filePath("A1.xml")), earlier);
    // Hidden files are listed too, so a temporary file left behind by a failed write would be
    // caught, as would a partial A3.xml.
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{"A1.xml"});
}

// The rule of the test page: a pure-tone test typed in by hand (no device)
// has no report to upload; the summary names the ones left out. Its
// noise-deafness evaluation and its printout still go.
void TestStatisticsBatch::handEnteredTestsAreNotUploaded()
{
    using T = StatisticsStation::StoredTest;
    // An empty device number marks the test as typed in. M1 is pure tone (subtype 0) and is held
    // back; M2 has subtype 1 and goes through.
    QVERIFY(StatisticsStation::addTest(
        T{"M1", "2021-06-17 09:00:00", StatisticsStation::subjectId(1), "doc1", "", 'A', 0, "", ""}));
    QVERIFY(StatisticsStation::addTest(
        T{"M2", "2021-06-17 10:00:00", StatisticsStation::subjectId(1), "doc1", "", 'A', 1, "", ""}));
    const BatchOutcome outcome = runStatisticsBatch(BatchUpload, {"A1", "M1", "M2"}, QString(), QString());
    QCOMPARE(outputs.uploaded, (QStringList{"A1", "M2"}));
    QCOMPARE(outcome.handEnteredTests, QStringList{"M1"});
    const QString summary = batchSummary(outcome);
    QVERIFY2(summary.contains(QStringLiteral("手动录入")) && summary.contains(QStringLiteral("M1")),
             qPrintable(summary));
    // Printing has no such rule: the same M1 that the upload left out is handed on.
    runStatisticsBatch(BatchPrint, {"M1"}, QString(), QString());
    QCOMPARE(outputs.printed, QStringList{"M1"});
}

// How another connection makes the subjects unreadable under the batch.
enum SubjectFailure { SubjectTableRenamed, FileLocked };

void TestStatisticsBatch::aRecordWhoseSubjectCannotBeReadIsLeftOut_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("the subject table renamed") << int(SubjectTableRenamed);
    QTest::newRow("a write lock held past the busy time-out") << int(FileLocked);
}

// A report is made of a test and its subject: when the subject cannot be
// read, no report is written, printed or uploaded with an empty number and
// name; the batch names the tests it left out and shows the database's
// failure once, not once a test.
void TestStatisticsBatch::aRecordWhoseSubjectCannotBeReadIsLeftOut()
{
    QFETCH(int, failure);
    if (failure == FileLocked) {
        QSqlDatabase db = QSqlDatabase::database(mainConnectionName());
        // Connect options take effect when a connection opens, hence the close and reopen. The 100
        // ms keeps a blocked read short; the lock outlasts it because it is held until the
        // rollback.
        db.close();
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        QVERIFY(db.open());
    }
    const QString other = QStringLiteral("other");
    QVERIFY(addCipherDatabase(other, localDatabasePath(), QStringLiteral("wuptracHN")));
    // Called with true to take the subjects away and with false to give them back. The exclusive
    // transaction shuts out the whole file, test records included; the rename takes just the
    // subject table, so the test itself can still be read.
    const auto unreadable = [&](bool on) {
        if (failure == FileLocked)
            return execSql(other, on ? QStringLiteral("begin exclusive") : QStringLiteral("rollback"));
        return execSql(other, on ? QStringLiteral("alter table TSubjectInfo rename to TGone")
                                 : QStringLiteral("alter table TGone rename to TSubjectInfo"));
    };
    QVERIFY(unreadable(true));
    const QStringList all{"A1", "A2", "A3"};
    QTemporaryDir out;
    BatchOutcome outcome = runStatisticsBatch(BatchSave, all, out.path(), QStringLiteral(".pdf"));
    QCOMPARE(outcome.handed, 0);
    QCOMPARE(outputs.saved, QStringList());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(outcome.unreadTests, all);
    // Three tests fail but one error is shown, since the batch reports the failure once a run.
    QCOMPARE(station->dbErrors.size(), 1);
    const QString summary = batchSummary(outcome);
    QVERIFY2(summary.startsWith(QStringLiteral("以下测试未能读取，已跳过：\nA1\nA2\nA3")), qPrintable(summary));
    // Each of these two runs adds one error of its own, which brings the count from 1 to 3.
    for (int action : {int(BatchPrint), int(BatchUpload)}) {
        outcome = runStatisticsBatch(action, all, QString(), QString());
        QCOMPARE(outcome.handed, 0);
        QCOMPARE(outcome.unreadTests, all);
    }
    QCOMPARE(outputs.printed, QStringList());
    QCOMPARE(outputs.uploaded, QStringList());
    QCOMPARE(station->dbErrors.size(), 3);

    // Readable again: the same batch writes every report with its subject.
    QVERIFY(unreadable(false));
    outcome = runStatisticsBatch(BatchSave, all, out.path(), QStringLiteral(".pdf"));
    QCOMPARE(outcome.handed, 3);
    // A3's empty subject is right here: the table was read and has no row for subject 7, unlike a
    // read that failed.
    QCOMPARE(outputs.subjects, (QStringList{"王小明", "王小明", ""}));
    QCOMPARE(batchSummary(outcome), QString());
    QCOMPARE(station->dbErrors.size(), 3);
    // The handle is a temporary that ends with this statement, so none is left from it when
    // removeDatabase runs.
    QSqlDatabase::database(other).close();
    QSqlDatabase::removeDatabase(other);
}

QTEST_MAIN(TestStatisticsBatch)
#include "tst_statisticsbatch.moc"
