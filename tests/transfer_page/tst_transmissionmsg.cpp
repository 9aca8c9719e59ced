/*
 * Checks the transfer page by playing both sides of it: a test writes settings, builds the page,
 * calls its public methods as the rest of the program would, and then answers the page's signals
 * in place of the HL7, FTP and database workers. An answer goes back through the matching finish
 * slot with the token that came with the request, so the two have to be paired. Settings come
 * before the page is constructed, and a ReportStation comes before the settings.
 * AppGlobals::subjectSource is shared by the whole process, so tests that choose a subject source
 * put it back to 0. One test runs the real printer worker instead.
 */
#include "../shell/ReadOnlyFolder.h"
#include "common/SettingsFile.h"
#include "nControls/NItemUploadTask.h"
#include "nControls/PictureChecks.h"
#include "common/FileSizeLimit.h"
#include "common/WholeFile.h"
#include "reports/ReportStation.h"
#include "transfer/NTransmissionMsg.h"
#include "transfer/PrintQueue.h"
#include "transfer/SubjectLookupQueue.h"
#include "transfer/UploadQueue.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

// The transfer page without its workers: channels from the settings, rows
// mirroring the queue, settings answers for other pages, look-up routing,
// bad settings, and the page with tasks in every state as pictures.
class TestTransmissionMsg : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds tests by being private slots and runs them in this order. A slot ending in
    // _data fills the table for the slot of the same name, which then runs once for each row.
    void channelsFromSettings_data();
    void channelsFromSettings();
    void settingsAnswers();
    void rowsFollowTheQueue();
    void localFolderFailuresNameTheirReason_data();
    void localFolderFailuresNameTheirReason();
    void localFolderFileIsWholeOrTheTaskFails_data();
    void localFolderFileIsWholeOrTheTaskFails();
    void reportKindWithoutChannelGetsNoTask();
    void lookupRoutedByObjectName();
    void timedOutHl7LookUpIsWithdrawn();
    void batchFetchWithoutDatabase();
    void printQueueUsesCategorySettings();
    void missingPrinterIsToldOncePerBatch();
    void everyStateScreenshot_data();
    void everyStateScreenshot();
};

// A page whose worker signals are captured: each send's token by channel.
struct PageProbe {
    // The lambdas capture this and have no receiver object, so the connections last as long as the
    // page. The probe must stay at one address, without being copied or moved, while the page can
    // still send.
    explicit PageProbe(NTransmissionMsg *page)
    {
        QObject::connect(page, &NTransmissionMsg::signal_uploadReportWithHL7,
                         [this](SubjectInfo, TestInfo t, QString, QString, QString,
                                NItemUploadTask *token) { sent("hl7", t.testNumber, token); });
        // FTP sends are logged by remote path, since this signal carries no test record.
        QObject::connect(page, &NTransmissionMsg::signal_uploadReportWithdFTP,
                         [this](QByteArray, QString path, NItemUploadTask *token) {
                             sent("ftp", path, token);
                         });
        // The second value of the row identifies a database send; with the columns from
        // dbColumns() it is the test number, as in "db:A7Q2312010930". value(1) gives an empty
        // string when the list is shorter.
        QObject::connect(page, &NTransmissionMsg::signal_uploadReportWithDB,
                         [this](QString, QStringList, QStringList v, NItemUploadTask *token) {
                             sent("db", v.value(1), token);
                         });
    }
    void sent(const QString &channel, const QString &what, NItemUploadTask *token)
    {
        log << channel + QLatin1Char(':') + what;
        // A later send on the same channel replaces the token, so a test that wants to answer an
        // earlier send must do so before the next one goes out.
        last[channel] = token;
    }
    QStringList log;
    // The pointers are borrowed from the page and are good only while the row they name exists.
    QHash<QString, NItemUploadTask *> last;
};

namespace {

// Keys that are not in the map keep their stored value, so several calls can build up one group:
// first the columns, then the switch that turns the upload on.
void setUpload(char category, int index, const QVariantMap &values)
{
    const QString group = reportUploadGroup(index) + QLatin1Char('/');
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ReportStation::setValue(category, group + it.key(), it.value());
}

void setSystem(const QString &key, const QVariant &value)
{
    SettingsFile ini(AppGlobals::configDir + QStringLiteral("system.ini"));
    ini.setValue(key, value);
}

// Each column is named after its own key without the first two characters, so a key spelled DBx
// would get the column x. The map holds no DBUpload, and callers switch the upload on themselves.
QVariantMap dbColumns()
{
    QVariantMap m{{"DBTableName", "TResult"}};
    for (const QString &key : reportUploadColumnKeys())
        m.insert(key, key.mid(2));
    return m;
}

// Works on its own copy, so one sample test can be turned into several with different numbers. The
// number matters because the queue takes a repeated test for the same task.
TestInfo numbered(TestInfo t, const QString &number)
{
    t.testNumber = number;
    return t;
}

QString outputPath(const QString &name)
{
    // The temporary directory is the fallback when the variable is not set at all.
    const QString dir = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir + QStringLiteral("/transfer_page"));
    return dir + QStringLiteral("/transfer_page/") + name;
}

} // namespace

void TestTransmissionMsg::channelsFromSettings_data()
{
    QTest::addColumn<QVariantMap>("system");
    QTest::addColumn<QVariantMap>("pureTone");
    QTest::addColumn<QString>("enabled"); // h f d
    QTest::addColumn<int>("source");

    QTest::newRow("nothing configured") << QVariantMap() << QVariantMap() << "---" << 0;
    // Asking both sources opens both connections, yet one source is chosen: channels "h-d" with
    // source 1.
    QTest::newRow("both subject sources: HL7 wins")
        << QVariantMap{{"Transfer/HL7GetSubject", 1}, {"Transfer/DBGetSubject", 1}}
        << QVariantMap() << "h-d" << 1;
    QTest::newRow("database source") << QVariantMap{{"Transfer/DBGetSubject", 1}} << QVariantMap()
                                     << "--d" << 2;
    // A file upload with no FileUploadType counts as FTP.
    QTest::newRow("ftp upload") << QVariantMap() << QVariantMap{{"FileUpload", 1}} << "-f-" << 0;
    // Type 1 copies into a folder, which needs no connection, so all three channel flags stay off.
    QTest::newRow("local folder makes no ftp channel")
        << QVariantMap() << QVariantMap{{"FileUpload", 1}, {"FileUploadType", 1}} << "---" << 0;
    QTest::newRow("hl7 and database uploads")
        << QVariantMap() << QVariantMap{{"HL7Upload", 1}, {"DBUpload", 1}} << "h-d" << 0;
}

void TestTransmissionMsg::channelsFromSettings()
{
    QFETCH(QVariantMap, system);
    QFETCH(QVariantMap, pureTone);
    QFETCH(QString, enabled);
    QFETCH(int, source);
    ReportStation station;
    // Cleared before the page is built, so the value compared below can come only from this row.
    // The reset at the end is not enough alone, because a failing QCOMPARE returns from the
    // function at once.
    AppGlobals::subjectSource = 0;
    for (auto it = system.cbegin(); it != system.cend(); ++it)
        setSystem(it.key(), it.value());
    setUpload('A', 0, pureTone);
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    QString got;
    // Builds the same three-place text as the table: HL7 alone gives "h--", HL7 with database
    // gives "h-d".
    got += page.isHL7Enabled() ? 'h' : '-';
    got += page.isFTPEnabled() ? 'f' : '-';
    got += page.isDBEnabled() ? 'd' : '-';
    QCOMPARE(got, enabled);
    QCOMPARE(AppGlobals::subjectSource, source);
    auto *tabs = page.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("  正在上传(0)  "));
    QCOMPARE(tabs->tabText(1), QStringLiteral("  已完成(0)  "));
    AppGlobals::subjectSource = 0;
}

void TestTransmissionMsg::settingsAnswers()
{
    ReportStation station;
    AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
    // The file name pattern "1_3" joins fields 1 and 3: as labels it reads 测试编号_姓名, and for the
    // sample test it becomes A7Q2312010930_王小明. No ReportType is given, and the answer then shows
    // .jpg.
    setUpload('A', 0, {{"HL7Upload", 1}, {"FileUpload", 1}, {"FileUploadType", 1},
                       {"Path", "/tmp"}, {"FileName", "1_3"}, {"OBX5", "&&"}});
    // With two report types the answer lists both endings, 0 as .pdf and 1 as .jpg. Without a
    // FileName the pattern falls back to subject ID and test number.
    setUpload('C', 0, {{"DBUpload", 1}, {"ReportType", 0}, {"AdditionReportType", 1}});
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    QString channels, file;
    page.uploadCfgText('A', 0, channels, file);
    QCOMPARE(channels, QStringLiteral("HL7+本地路径"));
    QCOMPARE(file, QStringLiteral("测试编号_姓名.jpg"));
    channels.clear();
    page.uploadCfgText('C', 0, channels, file);
    QCOMPARE(channels, QStringLiteral("数据库"));
    QCOMPARE(file, QStringLiteral("受试者ID_测试编号(.pdf+.jpg)"));
    // Group 1 of category C has no settings, and the call must then leave the caller's strings as
    // they were. A marker text shows this where an empty string could not.
    channels = QStringLiteral("kept");
    page.uploadCfgText('C', 1, channels, file);
    QCOMPARE(channels, QStringLiteral("kept"));
    QVERIFY(page.hasUploadChannel('A', 0));
    QVERIFY(!page.hasUploadChannel('A', 1));
    QVERIFY(!page.hasUploadChannel('C', 1));
    QCOMPARE(page.reportFileName(sampleSubject(), samplePureToneTest()),
             QStringLiteral("A7Q2312010930_王小明"));
    // The test's own file name ignores the configured pattern and is the bare test number, without
    // the subject's name.
    QCOMPARE(page.testFileName(samplePureToneTest()), QStringLiteral("A7Q2312010930"));
    TestInfo other = samplePureToneTest();
    other.testDevCategroy = 'C';
    other.subType = 3;
    QVERIFY(page.reportFileName(sampleSubject(), other).isEmpty());
}

void TestTransmissionMsg::rowsFollowTheQueue()
{
    ReportStation station;
    setUpload('A', 0, dbColumns());
    setUpload('A', 0, {{"DBUpload", 1}});
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    PageProbe probe(&page);
    QSignalSpy totals(&page, &NTransmissionMsg::signal_totalTaskChanged);
    // No worker is there to report a connection, so the test announces it before adding a task.
    page.onDBConnectState(true);
    page.addUploadTask(sampleSubject(), samplePureToneTest());
    // The same test again must be dropped: one send and one task remain.
    page.addUploadTask(sampleSubject(), samplePureToneTest());
    QCOMPARE(probe.log, QStringList{"db:A7Q2312010930"});
    QCOMPARE(page.uploadQueue()->processingTasks().size(), 1);
    const int id = page.uploadQueue()->processingTasks().first();
    NItemUploadTask *row = page.taskRow(id);
    QVERIFY(row);
    QCOMPARE(row->height(), 143 - 60);

    // The token tells the page which row the answer belongs to. The row shows the channel's own
    // wording followed by the reason passed in here.
    page.onDBUploadFinish(false, probe.last["db"], QStringLiteral("列名无效"));
    QCOMPARE(row->errorText(), QStringLiteral("数据库操作失败：列名无效"));
    row->retryFailed();
    // The retry may go out on a later turn of the event loop, so the test waits for the second
    // send and then reads the token afresh.
    QTRY_COMPARE_WITH_TIMEOUT(probe.log.size(), 2, 30000);
    page.onDBUploadFinish(true, probe.last["db"], QString());
    QVERIFY(row->isAllDone());
    // The task keeps its id through failure, retry and completion; only the list it stands in
    // changes.
    QCOMPARE(page.uploadQueue()->finishedTasks(), QList<int>{id});
    // The signal carries the processing count, then the finished count: 0 and 1 here, and 0 and 0
    // after clearing. The extra parentheses keep the comma in the braces from splitting the
    // macro's arguments.
    QCOMPARE(totals.last(), (QList<QVariant>{0, 1}));
    auto *tabs = page.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("  已完成(1)  "));
    QCOMPARE(row->parentWidget()->objectName(), QStringLiteral("widgetFinishList"));

    // Clearing removes the finished row itself, so the page no longer knows the id and the old row
    // pointer must not be used after this.
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
    QVERIFY(!page.taskRow(id));
    QCOMPARE(totals.last(), (QList<QVariant>{0, 0}));
}

void TestTransmissionMsg::localFolderFailuresNameTheirReason_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    // The texts are only the start of the message, up to the colon, because the temporary path
    // differs with each run.
    QTest::newRow("missing folder") << "missing" << "文件保存失败：目录不存在：";
    QTest::newRow("read-only folder") << "readonly" << "文件保存失败：目录不可写：";
}

void TestTransmissionMsg::localFolderFailuresNameTheirReason()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    ReportStation station;
    QTemporaryDir out;
    const QString path = out.filePath(folder);
    // Declared after the temporary directory, so it is destroyed first, while the directory still
    // exists, and the folder stays read-only until the test ends.
    QScopedPointer<ReadOnlyFolder> readOnly;
    if (folder == QLatin1String("readonly")) {
        readOnly.reset(new ReadOnlyFolder(path));
        // Where such a folder cannot be had, the row is skipped with the reason instead of
        // failing.
        if (!readOnly->unavailable().isEmpty())
            QSKIP(qPrintable(readOnly->unavailable()));
    }
    setUpload('A', 0, {{"FileUpload", 1}, {"FileUploadType", 1}, {"Path", path},
                       {"AdditionReportType", 1}});
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    page.addUploadTask(sampleSubject(), samplePureToneTest());
    // value(0) gives 0 for an empty list, where first() would assert.
    const int id = page.uploadQueue()->processingTasks().value(0);
    QTRY_COMPARE_WITH_TIMEOUT(page.uploadQueue()->lineState(id, UploadQueue::MainFileLine),
                              UploadQueue::Failed, 30000);
    QVERIFY2(page.taskRow(id)->errorText().startsWith(reason), qPrintable(page.taskRow(id)->errorText()));
    // The additional file must not be tried once the main file has failed, so its line still waits
    // and the task stays among those being processed.
    QCOMPARE(page.uploadQueue()->lineState(id, UploadQueue::AdditionalFileLine), UploadQueue::Waiting);
    QVERIFY(page.uploadQueue()->isProcessing(id));
}

void TestTransmissionMsg::localFolderFileIsWholeOrTheTaskFails_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("nearly full disk") << "old file";
    QTest::newRow("link to a file") << "link";
    QTest::newRow("dangling link") << "dangling link";
}

// The hospital's folder gets the whole report XML or nothing, and a file
// that could not be written leaves the task unfinished with the reason.
void TestTransmissionMsg::localFolderFileIsWholeOrTheTaskFails()
{
    QFETCH(QString, planted);
    ReportStation station;
    // The target of the link lives in a second directory, so the listing of the report folder at
    // the end shows only what the page left there.
    QTemporaryDir out, elsewhere;
    setUpload('A', 0, {{"FileUpload", 1}, {"FileUploadType", 1}, {"Path", out.path()},
                       {"ReportType", 3}});
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    page.addUploadTask(sampleSubject(), samplePureToneTest());
    const int id = page.uploadQueue()->processingTasks().value(0);
    // The file is written on a later turn of the event loop: what an
    // attacker or a full disk left there is in place by then.
    const QString path = page.uploadQueue()->mainFilePath(id);
    QVERIFY(path.endsWith(QLatin1String(".xml")));
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    // The 900 bytes fit under the 1024-byte limit used below, while the report has to be larger
    // than that limit for its write to fail.
    const QByteArray old(900, 'o');
    // One object serves both setups: the old file stands at the report's own path, the link's
    // target elsewhere. It is opened again at the end to read the content back.
    QFile file(planted == QLatin1String("old file") ? path : victim);
    if (planted != QLatin1String("dangling link")) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
    }
    // The link stands at the report's path and points to the other file. In the dangling row that
    // file was never created.
    if (planted != QLatin1String("old file"))
        QVERIFY(QFile::link(victim, path));
    {
        // The limit covers just this block, so later reads and test output are not held to it. The
        // link rows run without a limit, which leaves the link as the only cause of their failure.
        FileSizeLimit limit(planted == QLatin1String("old file") ? 1024 : RLIM_INFINITY);
        QTRY_COMPARE_WITH_TIMEOUT(page.uploadQueue()->lineState(id, UploadQueue::MainFileLine),
                                  UploadQueue::Failed, 30000);
    }
    const QString told = page.taskRow(id)->errorText();
    QVERIFY2(told.startsWith(QStringLiteral("文件保存失败：")), qPrintable(told));
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
    QVERIFY(page.uploadQueue()->isProcessing(id));
    // A write that followed the dangling link would have created its target, so the target must
    // still be missing.
    if (planted == QLatin1String("dangling link")) {
        QVERIFY(!QFileInfo::exists(victim));
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The earlier content must survive byte for byte, which rules out truncating the file
        // before the new report is complete.
        QCOMPARE(file.readAll(), old);
    }
    // Exactly one entry may remain, the one planted at the report's path, so a leftover temporary
    // file fails the test. Hidden brings in names starting with a dot, and System is what makes
    // QDir list a link whose target is missing.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(path).fileName()});
}

void TestTransmissionMsg::reportKindWithoutChannelGetsNoTask()
{
    ReportStation station;
    // The words "on" and "true" do not switch an upload on; the other tests use the number 1. A
    // category without settings, such as X below, gets no task either.
    setUpload('A', 0, {{"HL7Upload", "on"}, {"FileUpload", "true"}});
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    page.addUploadTask(sampleSubject(), samplePureToneTest());
    TestInfo unknown = samplePureToneTest();
    unknown.testDevCategroy = 'X';
    page.addUploadTask(sampleSubject(), unknown);
    QVERIFY(page.uploadQueue()->processingTasks().isEmpty());
    QVERIFY(!page.isHL7Enabled() && !page.isFTPEnabled());
}

// A page that takes the subject it asked for by the slot the subject
// chooser has.
class AskingPage : public QObject {
    Q_OBJECT
public:
    // Subject numbers in order of arrival, so both a wrong receiver and a repeated delivery show
    // up.
    QStringList got;
public slots:
    void onClientSubjectReturn(SubjectInfo subject) { got << subject.subjectNum; }
};

void TestTransmissionMsg::lookupRoutedByObjectName()
{
    ReportStation station;
    setSystem(QStringLiteral("Transfer/HL7GetSubject"), 1);
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    QSignalSpy asked(&page, &NTransmissionMsg::signal_getSubjectInfoFromHL7);
    QStringList notices;
    page.setNoticePresenter([&](const QString &text) { notices << text; });
    AskingPage list;
    // The page picks the receiver's treatment by object name, so the names must be set before the
    // requests. Both askers are of the same class, which leaves the name as the only difference.
    list.setObjectName(QStringLiteral("NSelectSubject"));
    AskingPage window;
    window.setObjectName(QStringLiteral("NMainDialog"));
    page.getAClientSubject(QStringLiteral("S1"), &list);
    page.getAClientSubject(QStringLiteral("S2"), &window);
    page.getAClientSubject(QStringLiteral("S3"), &list);
    // Three requests but one signal: the look-ups go out one at a time, and S2 and S3 wait until
    // the one before them has ended.
    QCOMPARE(asked.count(), 1);
    SubjectInfo found = sampleSubject();
    found.subjectNum = QStringLiteral("S1");
    page.onSubjectInfoReturn(true, found, QString());
    found.subjectNum = QStringLiteral("S2");
    page.onSubjectInfoReturn(true, found, QString());
    // A failure ends the look-up it names; one naming none is no one's.
    page.onSubjectInfoReturn(false, SubjectInfo(), QStringLiteral("未找到数据"));
    // The failure without a subject number has neither ended the look-up for S3 nor told the
    // operator anything.
    QVERIFY(notices.isEmpty());
    found = SubjectInfo();
    found.subjectNum = QStringLiteral("S3");
    page.onSubjectInfoReturn(false, found, QStringLiteral("未找到数据"));
    QCOMPARE(asked.count(), 3);
    QCOMPARE(list.got, QStringList{"S1"});
    // The look-up for S2 was answered, but an asker named NMainDialog is not handed the subject
    // through this slot.
    QVERIFY(window.got.isEmpty());
    QCOMPARE(notices, QStringList{"受试者信息获取失败（S3），原因：未找到数据"});
    AppGlobals::subjectSource = 0;
}

void TestTransmissionMsg::timedOutHl7LookUpIsWithdrawn()
{
    ReportStation station;
    setSystem(QStringLiteral("Transfer/HL7GetSubject"), 1);
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    // Shortened before the request is made, so that its wait is the short one.
    page.lookupQueue()->setTimeoutMs(50);
    QSignalSpy withdrawn(&page, &NTransmissionMsg::signal_cancelSubjectInfoFromHL7);
    QStringList notices;
    page.setNoticePresenter([&](const QString &text) { notices << text; });
    AskingPage list;
    list.setObjectName(QStringLiteral("NSubjectMsg"));
    page.getAClientSubject(QStringLiteral("S1"), &list);
    // Nobody answers, so the queue gives up, and the page withdraws S1 from the HL7 side by its
    // number. The notice is compared without another wait, so it must have been given by the time
    // the withdrawal is seen.
    QTRY_COMPARE_WITH_TIMEOUT(withdrawn.count(), 1, 30000);
    QCOMPARE(withdrawn.first().first().toString(), QStringLiteral("S1"));
    QCOMPARE(notices, QStringList{"受试者信息获取失败（S1），原因：等待回复超时"});
    AppGlobals::subjectSource = 0;
}

void TestTransmissionMsg::batchFetchWithoutDatabase()
{
    ReportStation station;
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    QSignalSpy err(&page, &NTransmissionMsg::signal_batchGetClientErr);
    QSignalSpy fetch(&page, &NTransmissionMsg::signal_batchGetClientSubject);
    // With no database channel configured the error is raised within the call itself, so the
    // counts are compared without waiting.
    page.batchGetClientSubject();
    QCOMPARE(fetch.count(), 0);
    QCOMPARE(err.count(), 1);
    QCOMPARE(err.first().first().toString(), QStringLiteral("数据库连接失败"));
}

void TestTransmissionMsg::printQueueUsesCategorySettings()
{
    ReportStation station;
    // Print settings are kept per category: the printer and margin set for A and the paper set for
    // C are read back separately.
    ReportStation::setValue('A', QStringLiteral("Print/Printer"), QStringLiteral("tonvela-pdf"));
    ReportStation::setValue('A', QStringLiteral("Print/Margins_Left"), 12.5);
    ReportStation::setValue('C', QStringLiteral("Print/PaperId"), 3);
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    QCOMPARE(page.printCfg('A').printerName, QStringLiteral("tonvela-pdf"));
    QCOMPARE(page.printCfg('A').marginLeft, 12.5);
    QCOMPARE(page.printCfg('C').paperId, 3);
    QSignalSpy pages(&page, &NTransmissionMsg::signal_printReport);
    page.addPrintTask(sampleSubject(), samplePureToneTest());
    page.addPrintTask(sampleSubject(), numbered(samplePureToneTest(), QStringLiteral("T2")));
    // The second page is held until the first is reported finished, so only one signal is out.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first().at(0).value<QImage>().size(), QSize(1050, 1485));
    QCOMPARE(pages.first().at(1).toString(), QStringLiteral("tonvela-pdf"));
    // The arguments used here are the page image at 0, the printer name at 1 and the left margin
    // at 3.
    QCOMPARE(pages.first().at(3).toDouble(), 12.5);
    // A layout save takes effect for the next page sent.
    ReportStation::setValue('A', QStringLiteral("Print/Margins_Left"), 20);
    // T2 was queued while the margin was 12.5. Reloading before the first page is reported
    // finished makes it go out with 20, so settings are taken when a page is sent, not when it is
    // queued.
    page.reloadPrintCfg('A');
    page.onPrintReportFinish(true, QString());
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.last().at(3).toDouble(), 20.0);
}

// The real printer worker in its thread, with a printer that does not
// exist: every page fails, and the operator is told once, when the batch has
// ended, how many pages were not printed.
void TestTransmissionMsg::missingPrinterIsToldOncePerBatch()
{
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Print/Printer"), QStringLiteral("tonvela-missing"));
    NTransmissionMsg page(nullptr, NTransmissionMsg::RunWorkers);
    QStringList notices;
    // Notices are collected in a list, which lets the test count them.
    page.setNoticePresenter([&](const QString &text) { notices << text; });
    QList<int> ranges;
    connect(&page, &NTransmissionMsg::signal_printRangeChanged, [&](int max) { ranges << max; });
    for (int i = 1; i <= 5; ++i)
        page.addPrintTask(sampleSubject(),
                          numbered(samplePureToneTest(), QStringLiteral("T%1").arg(i)));
    // The range falls to 0 when the batch has ended, and that is the sign to wait for. The empty
    // check comes first because last() on an empty list asserts.
    QTRY_VERIFY_WITH_TIMEOUT(!ranges.isEmpty() && ranges.last() == 0, 60000);
    // The maximum grows by one with each page added, 1 to 5, and returns to 0 once; a reset after
    // each failed page would break this sequence.
    QCOMPARE(ranges, (QList<int>{1, 2, 3, 4, 5, 0}));
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().startsWith(QStringLiteral("5页报告未打印，原因：")),
             qPrintable(notices.first()));
    QVERIFY2(notices.first().contains(QStringLiteral("tonvela-missing")), qPrintable(notices.first()));
}

void TestTransmissionMsg::everyStateScreenshot_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestTransmissionMsg::everyStateScreenshot()
{
    QFETCH(QString, language);
    ReportStation station(language);
    QTemporaryDir out;
    setUpload('A', 0, dbColumns());
    // This group uses all three channels and two files, so a single row can show a failed, a
    // running and a finished line together.
    setUpload('A', 0, {{"HL7Upload", 1}, {"FileUpload", 1}, {"Path", "/reports"},
                       {"ReportType", 0}, {"AdditionReportType", 1}, {"DBUpload", 1}});
    setUpload('A', 1, dbColumns());
    setUpload('A', 1, {{"DBUpload", 1}});
    // Category C writes into a real folder, which finishes without any worker's answer and so
    // fills the second tab.
    setUpload('C', 0, {{"FileUpload", 1}, {"FileUploadType", 1}, {"Path", out.path()},
                       {"ReportType", 3}});
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    NTransmissionMsg page(nullptr, NTransmissionMsg::NoWorkers);
    // Failures are provoked below, and their notices are swallowed so that nothing interrupts the
    // pictures.
    page.setNoticePresenter([](const QString &) {});
    PageProbe probe(&page);
    page.resize(900, 640);
    page.show();
    // All channels are announced as connected before the first task, so the sends are captured by
    // the probe.
    page.onHL7ConnectState(true);
    page.onFTPConnectState(true);
    page.onDBConnectState(true);

    const SubjectInfo s = sampleSubject();
    page.addUploadTask(s, numbered(samplePureToneTest(), QStringLiteral("A7Q2312010930")));
    page.addUploadTask(s, numbered(sampleOaeTest(), QStringLiteral("C5Q2312010931")));
    page.addUploadTask(s, numbered(sampleOnidTest(), QStringLiteral("A7Q2312010932")));
    page.addUploadTask(s, numbered(samplePureToneTest(), QStringLiteral("A7Q2312010933")));
    // First pure-tone task: main file refused, additional on the wire,
    // HL7 done, database done.
    page.onFTPUploadFinish(false, probe.last["ftp"], QStringLiteral("550 Permission denied"));
    page.onHL7UploadFinish(true, probe.last["hl7"], QString());
    // Ending this database send lets the next one go out, so the probe then holds the token of the
    // ONID row, which is the one rejected further down.
    page.onDBUploadFinish(true, probe.last["db"], QString());
    // The OAE report written into its folder; the ONID row's database row
    // rejected.
    QTRY_COMPARE_WITH_TIMEOUT(page.uploadQueue()->finishedTasks().size(), 1, 30000);
    page.onDBUploadFinish(false, probe.last["db"], QStringLiteral("表 TResult 不存在"));
    // A task added while the HL7 server is away.
    page.onHL7ConnectState(false);
    page.addUploadTask(s, numbered(samplePureToneTest(), QStringLiteral("A7Q2312010934")));
    // The page must be visible and laid out before it is grabbed, or the pictures would not show
    // the final geometry.
    QVERIFY(PictureChecks::shownAndLaidOut(&page));

    auto *tabs = page.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    tabs->setCurrentIndex(0);
    QVERIFY(page.grab().save(outputPath(QStringLiteral("transfer_processing_%1.png").arg(language))));
    tabs->setCurrentIndex(1);
    QVERIFY(page.grab().save(outputPath(QStringLiteral("transfer_finished_%1.png").arg(language))));
    // Five tasks were added and the OAE one has finished, which leaves four.
    QCOMPARE(page.uploadQueue()->processingTasks().size(), 4);
    // Without a configured FileName the file is called subject number, underscore, test number:
    // S0001 and C5Q2312010931. ReportType 3 gives the .xml ending.
    QVERIFY(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("S0001_C5Q2312010931.xml"))));
    // The style sheet belongs to the application object and would otherwise carry over into
    // whatever runs next.
    qApp->setStyleSheet(QString());
    // Back to Chinese, because the other tests compare Chinese texts.
    station.setLanguage(QStringLiteral("zh"));
}

// Supplies main() with an application object. The moc include after it is needed because classes
// with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestTransmissionMsg)
#include "tst_transmissionmsg.moc"
