// The OAE receive page: records fetched from a screener are stored at once
// as unassigned and listed, listed again after a restart, matched and
// unmatched (record and subject summary written), deleted; the waits, the
// screener clock and the outputs.

#include "../discovery/DialogDriver.h"
#include "OAEPageSupport.h"
#include "common/GlobalHelpers.h"
#include "common/WholeFile.h"
#include "oae/OAERecordStore.h"
#include "users/TestStation.h"

#include <QAccessible>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the page for fetching OAE records through its button slots and reply callbacks, and
// checks the result in the listed rows, the messages collected by the page and the SQLite tables.
// Each test builds its own page on a fresh TestStation and shares the AppGlobals values that init
// sets. The usual path is useDevice, then receive, then a match with the subject placed in
// subjectToChoose, then the action under test. The order matters: a reply without a request is
// dropped, and the subject must be in the database before loadSubject reads it.
const QString DeviceA = QStringLiteral("C11912001");
// The code goes into the records as the screener delivers them, while the serial number above is
// what AppGlobals holds and what the TestDevSN column must show. A test that changes device needs
// both values of the pair.
const QString CodeA = QStringLiteral("211912001");
const QString DeviceB = QStringLiteral("C11912002");
const QString CodeB = QStringLiteral("211912002");
// Subject IDs are 32 characters here, so they cannot be mistaken for the eight zeros that mark a
// record as unassigned.
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString OtherSubjectId = QStringLiteral("fedcba9876543210fedcba9876543210");

// Equal arguments give an equal record, so tests call this again to work out an expected test
// number or text instead of keeping the first object. Two different records need another minute or
// other last two digits of the ID, or their test numbers collide. An empty section list makes an
// untested record.
OAEDataInfo recordA(const QString &id, const QString &time = QStringLiteral("2020-01-03 14:05"),
                    const QStringList &sections = {TEPass, TERefer, DPPass, DPRefer})
{
    return deliveredRecord(CodeA, id, time, sections);
}

// Writes each report (its test number as content) under a name made of the
// subject alone, as a file name pattern without the test's fields makes it:
// every record of one subject gets one name.
class SubjectNamedOutputs : public RecordingOutputs {
public:
    // The extension is not part of the result: subject N1 with family name 王 and given name 芳
    // gives "N1_王芳", and the export turns that into "N1_王芳.xml".
    QString reportFileName(const SubjectInfo &s, const TestInfo &) override
    {
        return s.subjectNum + QLatin1Char('_') + s.fullName();
    }
    bool saveReportFile(const SubjectInfo &s, const TestInfo &t, const QString &path,
                        QString *problem) override
    {
        // The base class still notes the save, but its return value is not used. What the page is
        // told comes from the real write, so the files in the folder and the reported outcome
        // agree.
        RecordingOutputs::saveReportFile(s, t, path, problem);
        return WholeFile::write(path, t.testNumber.toUtf8(), problem);
    }
};

// A file that cannot be opened gives the same empty result as an empty one. Comparing with
// non-empty content therefore fails in both cases, without a separate check that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOAERecvMsg : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

    // The result is text, so counts are compared as "1" or converted with toInt. Queries without a
    // where clause rely on the table holding a single record at that point.
    QString value(const QString &sql, const QVariantList &values = {})
    {
        return station->value(sql, values);
    }
    // Counts unassigned records unless a subject is given, so matching a record lowers the default
    // count by one. A test that mixes matched and unmatched records has to add both counts, as
    // batchDeletion does.
    int storedCount(const QString &subjectId = OAERecordStore::UnassignedId)
    {
        return value("select count(*) from TTestDataInfo where SubjectId=?", {subjectId}).toInt();
    }
    void useDevice(ScriptedRecvPage &page, const QString &sn)
    {
        // The serial number is set before the page hears of the connection, so whatever the page
        // does on connecting already sees the device in use.
        AppGlobals::deviceSN = sn;
        page.setConnected(true);
    }
    // One request and its reply, as the link delivers them.
    void receive(ScriptedRecvPage &page, const QList<OAEDataInfo> &records, bool ok = true,
                 const QString &errStr = QString())
    {
        // A spy counts emissions from its construction on, so it has to exist before the button
        // slot runs.
        QSignalSpy asked(&page, &NOAERecvMsg::signal_OAERecv);
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        // A failed check returns from this helper alone: the test is marked as failed, but the
        // caller goes on with its next line. The same holds for the check in addSubject.
        QCOMPARE(asked.count(), 1);
        page.onOAEReturnInfo(ok, records, errStr);
    }
    // Gives "test number/record ID" for each row in the order listed, so one comparison covers the
    // order, the numbers and the IDs.
    QStringList listedNumbers(const NOAERecvMsg &page)
    {
        QStringList numbers;
        for (NItemOAERecvInfo *row : page.rows())
            numbers << row->testNumber() + QLatin1Char('/') + row->recordId();
        return numbers;
    }
    // Two records of one subject, received, matched and ticked, the export
    // going into the folder as XML.
    QStringList twoTickedRecordsOfOneSubject(ScriptedRecvPage &page, const QString &folder)
    {
        // The subject has to be inserted first, because loadSubject below reads it back from the
        // database. This helper returns a value, so it cannot use the QVERIFY and QCOMPARE macros
        // itself, which return without one.
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        useDevice(page, DeviceA);
        receive(page, {recordA("1"), recordA("2", "2020-01-03 14:06")});
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        QStringList numbers;
        for (NItemOAERecvInfo *row : page.rows()) {
            page.onItemSelectSubject(row);
            row->setChecked(true);
            numbers << row->testNumber();
        }
        page.exportFolder = folder;
        // The batch export opens no type choice here; it takes the format from the last one used,
        // which is why the exporting tests expect .xml files.
        AppGlobals::lastExportType = QStringLiteral("XML (*.xml)");
        return numbers;
    }
    // Family name, sex and birthday are the same for each subject, so tests tell subjects apart by
    // number and given name. The full name starts with 王.
    void addSubject(const QString &id, const QString &number, const QString &name)
    {
        QVERIFY(execSql("sqlite3",
                        "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday) "
                        "values(?,?,?,?,1,'19800101')",
                        {id, number, QStringLiteral("王"), name}));
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a value left
    // behind by a failed test does not reach the next one. The last export folder and type are not
    // reset here; a test that depends on them sets them itself.
    void init()
    {
        station = std::make_unique<TestStation>();
        useStationLanguage(QStringLiteral("zh"));
        // The category is stored with each record and decides which cached records a new page
        // lists. It is also the category that onSubjectTestDeleted must be given to affect a row.
        AppGlobals::deviceCategory = 'C';
        AppGlobals::deviceSN.clear();
        AppGlobals::loginName = QStringLiteral("doc1");
        // Maps the login name to the name shown for the doctor. Matching a record writes both, as
        // "doc1" and "李医生".
        AppGlobals::users = {{QStringLiteral("doc1"), QStringLiteral("李医生")}};
        AppGlobals::devices.clear();
        // A fixed date makes the colour of the screener clock predictable: a reading of 2020-01-03
        // counts as today, one of 2020-01-04 does not.
        AppGlobals::currentDate = QDate(2020, 1, 3);
    }
    // Runs after a failed test as well, so the next init starts without the old station.
    void cleanup() { station.reset(); }

    void recordsAreStoredUnassignedAndListedAgainAfterRestart()
    {
        {
            // The inner block destroys this page before the second one is built, so the second can
            // know the records from the database alone.
            ScriptedRecvPage page;
            useDevice(page, DeviceA);
            receive(page, {recordA("1"), recordA("2", "2020-01-03 14:06")});
            QCOMPARE(page.notices, QStringList{"接收完成"});
            QCOMPARE(page.rows().size(), 2);
            QCOMPARE(storedCount(), 2);
            const OAEDataInfo r = recordA("1");
            // Checked before the select, so an insert that went wrong shows as its own error and
            // not as a missing row.
            QCOMPARE(station->dbErrors, QStringList());
            QList<QStringList> rows;
            QVERIFY(selectRows("sqlite3",
                               "select SubjectId,TestDateTime,TestDevSN,TestDevCategroy,TestData,"
                               "DataDesc,Additional,TestDoctor from TTestDataInfo where TestNumber=?",
                               {r.testNumber}, 8, rows));
            // A record that has just arrived carries the unassigned ID and an empty doctor; both
            // change on matching. The screener's own record ID goes into Additional, and the whole
            // record is kept as text in TestData.
            QCOMPARE(rows, (QList<QStringList>{{"00000000", "2020-01-03 14:05", DeviceA, "C",
                                                r.toText(), r.dataDesc(), "1", ""}}));
        }
        // A new page (the station restarted) lists the cache of the category.
        ScriptedRecvPage again;
        QCOMPARE(listedNumbers(again),
                 (QStringList{recordA("1").testNumber + "/1", recordA("2", "2020-01-03 14:06").testNumber + "/2"}));
        NItemOAERecvInfo *row = again.rowOf(recordA("1").testNumber);
        QCOMPARE(row->deviceSN(), DeviceA);
        // The row's record was parsed from TestData, so equal text shows that writing and reading
        // back lose nothing.
        QCOMPARE(row->record().toText(), recordA("1").toText());
        QVERIFY(!row->isMatched());
    }

    void repeatedReplyAddsNothing()
    {
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1"), recordA("2", "2020-01-03 14:06")});
        receive(page, {recordA("1"), recordA("2", "2020-01-03 14:06")});
        QCOMPARE(page.rows().size(), 2);
        QCOMPARE(storedCount(), 2);
        // An exact repeat is passed over in silence. A different record under a known number does
        // give a warning, as the next test shows.
        QCOMPARE(page.warnings, QStringList());
        QCOMPARE(station->dbErrors, QStringList());
    }

    void duplicateTestNumberCostsOnlyThatRecord()
    {
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        // Record 101 has the number of record 1 (same minute, same last two
        // digits); the records around it are good.
        receive(page, {recordA("3", "2020-01-03 15:00"), recordA("101"),
                       recordA("4", "2020-01-03 15:01")});
        // Record 1 came with the first reply, 3 and 4 with the second. Record 101 ends in 01 just
        // as record 1 does in its number, so it is the one left out, although it stands between
        // the two good ones.
        QCOMPARE(storedCount(), 3);
        QCOMPARE(value("select Additional from TTestDataInfo where TestNumber=?",
                       {recordA("1").testNumber}),
                 QStringLiteral("1"));
        QCOMPARE(page.rows().size(), 3);
        // The record stored first keeps the number: the row still shows ID 1 and is not
        // overwritten by 101.
        QCOMPARE(page.rowOf(recordA("1").testNumber)->recordId(), QStringLiteral("1"));
        QCOMPARE(page.warnings.size(), 1);
        QVERIFY(page.warnings.first().contains(recordA("101").testNumber));
        QCOMPARE(station->dbErrors, QStringList());
    }

    // An insert that fails for another reason than a known number costs only
    // its own record: the others are stored one by one.
    void failingInsertCostsOnlyItsRecord()
    {
        // In SQLite, abort undoes the failing statement but leaves an open transaction usable, so
        // the inserts before and after record 66 can still succeed. The trigger compares
        // Additional, where the record ID is stored.
        QVERIFY(execSql("sqlite3",
                        "create trigger refuse before insert on TTestDataInfo when "
                        "new.Additional='66' begin select raise(abort, 'refused'); end"));
        const OAERecordStore::StoreOutcome outcome = OAERecordStore::storeRecords(
            {recordA("65", "2020-01-03 09:00"), recordA("66", "2020-01-03 09:01"),
             recordA("67", "2020-01-03 09:02")},
            DeviceA, 'C');
        QCOMPARE(outcome.stored, 2);
        // The flags stand in the order of the records passed in, so the middle one belongs to
        // record 66. The caller can tell by position which records to list.
        QCOMPARE(outcome.isStored, (QVector<bool>{true, false, true}));
        QCOMPARE(outcome.failed, QStringList{recordA("66", "2020-01-03 09:01").testNumber});
        QCOMPARE(storedCount(), 2);
        // Unlike a duplicate number, which leaves the error list empty, a refusal by the database
        // is reported to the station.
        QVERIFY(!station->dbErrors.isEmpty());
    }

    // Mixes four odd records with a good one in a single reply. Missing results, negative values
    // and an empty record ID are all stored; a record without a usable time is refused with a
    // warning.
    void badRecordsAreStoredOrRefusedNeverLosingGoodOnes()
    {
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        const OAEDataInfo untested = recordA("5", "2020-01-03 10:00", {});
        const OAEDataInfo negative = recordA("6", "2020-01-03 10:01", {TERefer, TERefer, DPRefer, DPRefer});
        const OAEDataInfo fillers = recordA("", "2020-01-03 10:02");
        OAEDataInfo zeroTime = recordA("7");
        // The record was built for 14:05, so its time and its test number are both overwritten to
        // form a record whose clock was not set. Changing one alone would leave a number that
        // contradicts the time.
        zeroTime.recordTime = QStringLiteral("000000000000");
        zeroTime.testNumber = CodeA + QStringLiteral("07");
        const OAEDataInfo good = recordA("8", "2020-01-03 10:03");
        receive(page, {untested, negative, fillers, zeroTime, good});
        QCOMPARE(storedCount(), 4);
        QCOMPARE(page.rows().size(), 4);
        // rowOf gives a null pointer for a number that is not listed, so a refused record must not
        // appear as a row either.
        QVERIFY(!page.rowOf(zeroTime.testNumber));
        QCOMPARE(page.warnings.size(), 1);
        QVERIFY(page.warnings.first().contains(QStringLiteral("7")));
        // Reads the stored text back through the parser: a negative measured value has to keep its
        // sign on the way into the database and out again.
        QCOMPARE(OAEDataInfo(value("select TestData from TTestDataInfo where TestNumber=?",
                                   {negative.testNumber}))
                     .teoaeRight.values[2][1],
                 -3);
        QCOMPARE(station->dbErrors, QStringList());
    }

    void failedAndEmptyRepliesEndTheWait_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("errStr");
        QTest::addColumn<QString>("notice");
        // The failed reply carries a record on purpose. With ok false it must be ignored, so
        // nothing is stored even though the data is there.
        QTest::newRow("failed") << false << 1 << QString() << QStringLiteral("接收失败");
        // A reason from the link is appended to the notice after a full-width colon; without a
        // reason the notice is the bare "接收失败".
        QTest::newRow("failed, saying why")
            << false << 0 << QStringLiteral("设备回复的数据过长")
            << QStringLiteral("接收失败：设备回复的数据过长");
        QTest::newRow("empty") << true << 0 << QString() << QStringLiteral("设备无数据");
    }

    void failedAndEmptyRepliesEndTheWait()
    {
        QFETCH(bool, ok);
        QFETCH(int, records);
        QFETCH(QString, errStr);
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        QList<OAEDataInfo> list;
        if (records)
            list << recordA("1");
        receive(page, list, ok, errStr);
        // QTEST compares with the "notice" column of the current row. Joining the list first means
        // that a second, unexpected notice also makes the comparison fail.
        QTEST(page.notices.join('|'), "notice");
        // Each of these endings must release the page, or the user could not ask again.
        QVERIFY(!page.isReceiving());
        QCOMPARE(page.rows().size(), 0);
        QCOMPARE(storedCount(), 0);
    }

    // The screener had the records: an answer after the wait is stored and
    // listed once, without "接收完成" after the "接收超时" already shown.
    void lateReplyIsStoredOnceQuietly()
    {
        ScriptedRecvPage page;
        // Both waits are cut to 100 ms so that the time-out comes quickly. The 30000 ms below is
        // just the upper limit for a slow machine; the check goes on as soon as the notice
        // appears.
        page.setWaitTimes(100, 100);
        useDevice(page, DeviceA);
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        QTRY_COMPARE_WITH_TIMEOUT(page.notices, QStringList{"接收超时"}, 30000);
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnRecv"))->isEnabled());
        // Called directly and not through receive, which would start a new request. The reply has
        // to be accepted on behalf of the one that timed out.
        page.onOAEReturnInfo(true, {recordA("1")});
        QCOMPARE(page.rows().size(), 1);
        QCOMPARE(storedCount(), 1);
        QCOMPARE(page.notices, QStringList{"接收超时"});
        // A second copy of the answer belongs to no request.
        page.onOAEReturnInfo(true, {recordA("1"), recordA("2", "2020-01-03 14:06")});
        QCOMPARE(page.rows().size(), 1);
        QCOMPARE(storedCount(), 1);
        QCOMPARE(station->dbErrors, QStringList());
    }

    // Calls the reply slot without pressing the button, which receive cannot do. The page stays
    // silent as well: no row, no record, no notice.
    void replyNobodyAskedForIsDropped()
    {
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        page.onOAEReturnInfo(true, {recordA("1")});
        QCOMPARE(page.rows().size(), 0);
        QCOMPARE(storedCount(), 0);
        QCOMPARE(page.notices, QStringList());
    }

    // A disconnect while waiting ends the wait with its reason; a late
    // answer cannot come over the reopened line.
    void disconnectDuringAReceiveIsSaid_data()
    {
        QTest::addColumn<bool>("deviceGone"); // the device page drops the device in use
        QTest::newRow("link lost") << false;
        QTest::newRow("port removed") << true;
    }
    void disconnectDuringAReceiveIsSaid()
    {
        QFETCH(bool, deviceGone);
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        QVERIFY(page.isReceiving());
        // The serial number goes first, so the page has to end the wait and give the reason
        // although the device in use is no longer known.
        if (deviceGone)
            AppGlobals::deviceSN.clear();
        page.setConnected(false);
        QCOMPARE(page.notices, QStringList{"设备已断开，未接收到数据"});
        QVERIFY(!page.isReceiving());
        // The same device comes back, so the reply below cannot be refused for a changed serial
        // number. It is dropped because the disconnect ended the request, whereas a time-out still
        // lets one late answer in.
        useDevice(page, DeviceA);
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnRecv"))->isEnabled());
        page.onOAEReturnInfo(true, {recordA("1")});
        QCOMPARE(storedCount(), 0);
        // Disconnected without a receive: nothing to say.
        page.setConnected(false);
        QCOMPARE(page.notices.size(), 1);
    }

    void earlierTimerNeverEndsALaterWait()
    {
        ScriptedRecvPage page;
        // Seen from the first click, the old deadline is at 1500 ms, the second click at 1000, the
        // look at 2000 and the second deadline at 2500. A timer left over from the first request
        // would have ended the second wait before the look.
        page.setWaitTimes(1500, 1500);
        useDevice(page, DeviceA);
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        page.onOAEReturnInfo(true, {recordA("1")});
        QTest::qWait(1000);
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        // Past the first request's deadline (due 500 ms from here at most), not
        // yet at the second's (1500 ms): the event loop fires timers in the
        // order they fall due, however late a busy machine runs it.
        bool looked = false;
        // The state is taken inside the callback, at the moment that counts. Reading it after the
        // polling loop could fall past the second deadline on a slow machine.
        bool stillReceiving = false;
        QTimer::singleShot(1000, &page, [&] {
            stillReceiving = page.isReceiving();
            looked = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(looked, 30000);
        QVERIFY(stillReceiving);
        page.onOAEReturnInfo(true, {recordA("2", "2020-01-03 14:06")});
        QCOMPARE(page.notices, (QStringList{"接收完成", "接收完成"}));
        QCOMPARE(storedCount(), 2);
    }

    void replyOfAFormerDeviceIsNotStored()
    {
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        // The device changes without a disconnect in between, so the request is still open. The
        // page must notice that the reply was asked of another serial number, or A's record would
        // be stored under B.
        useDevice(page, DeviceB);
        page.onOAEReturnInfo(true, {recordA("1")});
        QCOMPARE(storedCount(), 0);
        // A request to the new device stores under the new serial number.
        receive(page, {deliveredRecord(CodeB, "1", "2020-01-03 14:05", {TEPass})});
        // The query has no where clause; it relies on the earlier reply having stored nothing,
        // which the count above has just confirmed.
        QCOMPARE(value("select TestDevSN from TTestDataInfo"), DeviceB);
    }

    void matchingWritesRecordAndSummary()
    {
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        NItemOAERecvInfo *row = page.rows().first();
        // Sets the answer the subject chooser will give. onItemSelectSubject then matches the row
        // without a dialog being operated.
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        page.onItemSelectSubject(row);
        QVERIFY(row->isMatched());
        QCOMPARE(row->subjectInfo().subjectId, SubjectId);
        // In SQL, joining with || gives NULL if one part is NULL. The expected "00000000||" after
        // the unmatch therefore also shows that the doctor columns are emptied to blank text and
        // not set to NULL.
        QCOMPARE(value("select SubjectId||'|'||TestDoctor||'|'||TestDoctorName from TTestDataInfo"),
                 SubjectId + "|doc1|李医生");
        QCOMPARE(value("select TestCount from TSubjectTestInfo where SubjectId=?", {SubjectId}),
                 QStringLiteral("1"));
        // The index of matched records is keyed by test number and has to follow the database: the
        // entry appears with the match and goes with the unmatch.
        QCOMPARE(page.matchedIndex().value(row->testNumber()).subjectId, SubjectId);

        page.onItemDisassociate(row);
        QVERIFY(!row->isMatched());
        QCOMPARE(value("select SubjectId||'|'||TestDoctor||'|'||TestDoctorName from TTestDataInfo"),
                 QStringLiteral("00000000||"));
        // The summary row stays after the last record is taken away, with its count at 0. A
        // deleted row would give no "0" here.
        QCOMPARE(value("select TestCount from TSubjectTestInfo where SubjectId=?", {SubjectId}),
                 QStringLiteral("0"));
        QVERIFY(!page.matchedIndex().contains(row->testNumber()));
        QCOMPARE(page.warnings, QStringList());
    }

    // A matched subject's "&" shows on the row's button as typed: it marks
    // no shortcut key, and Alt with the letter after it opens nothing.
    void matchedSubjectShowsAsTyped()
    {
        addSubject(SubjectId, QStringLiteral("N&1"), QStringLiteral("A&B"));
        ScriptedRecvPage page;
        page.resize(1400, 600);
        page.show();
        // Shortcut keys are delivered to the active window, so without this wait the key presses
        // below could do nothing and the test would pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        NItemOAERecvInfo *row = page.rows().first();
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        page.onItemSelectSubject(row);
        auto *button = row->findChild<QPushButton *>(QStringLiteral("btnSubjectInfo"));
        QVERIFY(button->isVisible());

        QSignalSpy clicked(button, &QPushButton::clicked);
        // If a key did press the button, the preview it opens would hold up the test. Rejecting it
        // lets the test reach the click count and fail there.
        whenDialogShows([](QDialog *preview) { preview->reject(); }, &page);
        // The & in "A&B" would make Alt+B a shortcut and the one in "N&1" would make Alt+1 one, so
        // both keys are tried.
        QTest::keyClick(&page, Qt::Key_B, Qt::AltModifier);
        QTest::keyClick(&page, Qt::Key_1, Qt::AltModifier);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(QKeySequence::mnemonic(button->text()), QKeySequence());
        // What the button reads out is what it draws.
        const QString shown =
            QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        QVERIFY2(shown.startsWith(QStringLiteral("N&1,王A&B,")), qPrintable(shown));
    }

    // Rows matched to subjects of short and of long given names, beside an
    // unmatched one: each matched row shows its subject's ID and family name
    // from the start, and every row's columns stand where the others' do.
    void matchedRowsKeepIdNameAndColumns_data()
    {
        // The language changes the width of the labels and the page width the room left for the
        // subject button, so the rows vary both.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("zh 1346") << "zh" << 1346;
        QTest::newRow("en 1346") << "en" << 1346;
        QTest::newRow("zh 1900") << "zh" << 1900;
    }
    void matchedRowsKeepIdNameAndColumns()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        useStationLanguage(language);
        // The given names are one character, two words, 300 characters without a space to break
        // at, and 25000 times the 12 characters of "Bartholomew ", which is 300000. The last two
        // cannot fit at either width and have to be shortened.
        const QString names[] = {QStringLiteral("芳"), QStringLiteral("Maximiliana Alexandra"),
                                 QString(300, QChar(0x82B3)),
                                 QStringLiteral("Bartholomew ").repeated(25000)};
        QList<OAEDataInfo> records;
        // One record more than there are names: the first row stays unmatched and serves as the
        // measure for the columns of the matched ones.
        for (int i = 0; i < 5; ++i)
            records << recordA(QString::number(i + 1),
                               QStringLiteral("2020-01-03 14:0%1").arg(i));
        ScriptedRecvPage page;
        page.resize(width, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        useDevice(page, DeviceA);
        receive(page, records);
        const QList<NItemOAERecvInfo *> rows = page.rows();
        QCOMPARE(rows.size(), 5);
        for (int i = 0; i < 4; ++i) {
            // Writes i in base 16, padded with zeros to 32 digits. Even i = 0 gives 32 zeros,
            // which is not the eight-digit unassigned ID.
            const QString id = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
            addSubject(id, QStringLiteral("N%1").arg(i + 1), names[i]);
            page.subjectToChoose = OAERecordStore::loadSubject(id);
            page.onItemSelectSubject(rows.at(i + 1));
        }
        // The layout has to be settled before positions are read, because matching changed the
        // button texts after the window was shown.
        QVERIFY(PictureChecks::shownAndLaidOut(&page));
        QCoreApplication::processEvents();
        // The picture is saved before the checks, so it is there to look at when one of them
        // fails.
        const QImage shot = page.grab().toImage();
        QVERIFY(shot.save(QDir(testOutputDir()).filePath(
            QStringLiteral("oae-recv-matched-%1-%2.png").arg(language).arg(width))));

        for (int i = 0; i < 4; ++i) {
            NItemOAERecvInfo *row = rows.at(i + 1);
            QVERIFY(row->isMatched());
            auto *button = row->findChild<QPushButton *>(QStringLiteral("btnSubjectInfo"));
            const QString shown =
                QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
            const SubjectInfo subject = row->subjectInfo();
            // The subject number, the family name and the closing ",sex,age" are each checked,
            // which leaves the given name as the part that may be shortened. Messages show 80
            // characters at most, since a name can run to 300000.
            QVERIFY2(shown.startsWith(QStringLiteral("N%1,").arg(i + 1)), qPrintable(shown.left(80)));
            QVERIFY2(shown.contains(QStringLiteral("王")), qPrintable(shown.left(80)));
            QVERIFY2(shown.endsWith(QLatin1Char(',') + subject.sexText + QLatin1Char(',')
                                    + subject.ageText()),
                     qPrintable(shown.left(80)));
            // The text set on the button must itself fit its width; otherwise the drawing would
            // cut it at a place the page did not choose, and the sex and age could be lost.
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width(),
                     qPrintable(shown.left(80)));
            QVERIFY(button->geometry().right() <= button->parentWidget()->width());
        }
        const char *const columns[] = {"labelTestDev", "labelTestNum", "labelTestTime",
                                       "frameResult", "frameBtn"};
        for (const char *name : columns) {
            // Each widget's position is relative to its parent, so it is mapped to the page before
            // rows are compared.
            const auto x = [&](NItemOAERecvInfo *row) {
                QWidget *w = row->findChild<QWidget *>(QLatin1String(name));
                return w->mapTo(&page, QPoint(0, 0)).x();
            };
            for (NItemOAERecvInfo *row : rows)
                QVERIFY2(x(row) == x(rows.first()),
                         qPrintable(QStringLiteral("%1 at x %2 in row %3, at %4 in the first")
                                        .arg(QLatin1String(name))
                                        .arg(x(row))
                                        .arg(row->recordId())
                                        .arg(x(rows.first()))));
        }
        // Puts the language back after a passing run. A failed check leaves the function earlier,
        // and then init of the next run does it.
        useStationLanguage(QStringLiteral("zh"));
    }

    // Cancelling a match shows the subject read-only; its OK confirms.
    void unmatchThroughTheSubjectView()
    {
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        AppGlobals::devices = {{DeviceA, QStringLiteral("A1")}};
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        NItemOAERecvInfo *row = page.rows().first();
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        page.onItemSelectSubject(row);
        // Lets the page open its own subject dialog, which the other unmatching tests leave out.
        page.realUnmatchDialog = true;
        QString shownNumber;
        // Has to be set up before onItemDisassociate, which does not return until the dialog is
        // closed. If the number field is missing, shownNumber stays empty and the comparison fails
        // without a crash.
        whenDialogShows([&](QDialog *dialog) {
            if (auto *number = findIn<QLineEdit>(dialog, "editNumber"))
                shownNumber = number->text();
            findIn<QPushButton>(dialog, "btnOk")->click();
        });
        page.onItemDisassociate(row);
        QCOMPARE(shownNumber, QStringLiteral("N1"));
        QVERIFY(!row->isMatched());
        // The default count covers unassigned records, so 1 means that the record went back to the
        // cache and was not deleted.
        QCOMPARE(storedCount(), 1);
        AppGlobals::devices.clear();
    }

    void matchedRecordsComeBackMatched()
    {
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        // The match is stored in the database, and that is what the later replies are checked
        // against. The reply itself carries no subject.
        page.onItemSelectSubject(page.rows().first());
        // Received again: the matched row is rebuilt from the reply, not stored again.
        receive(page, {recordA("1")});
        QCOMPARE(page.rows().size(), 1);
        QVERIFY(page.rows().first()->isMatched());
        QCOMPARE(page.rows().first()->subjectInfo().subjectNum, QStringLiteral("N1"));
        QCOMPARE(value("select count(*) from TTestDataInfo"), QStringLiteral("1"));
        // Hidden, then sent again: back as matched.
        QMetaObject::invokeMethod(&page, "on_btnRemoveMatched_clicked");
        QCOMPARE(page.rows().size(), 0);
        receive(page, {recordA("1")});
        QVERIFY(page.rows().first()->isMatched());
    }

    void matchingFailsVisiblyWhenSubjectOrRecordIsGone_data()
    {
        QTest::addColumn<bool>("deleteSubject");
        QTest::newRow("subject deleted meanwhile") << true;
        QTest::newRow("record deleted meanwhile") << false;
    }

    void matchingFailsVisiblyWhenSubjectOrRecordIsGone()
    {
        QFETCH(bool, deleteSubject);
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        NItemOAERecvInfo *row = page.rows().first();
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        // Runs while the chooser is open, after the row was clicked and before the answer is used.
        // The subject was loaded earlier, so the page holds a valid-looking copy of something that
        // may be gone from the database.
        page.whileChoosing = [&] {
            if (deleteSubject)
                execSql("sqlite3", "delete from TSubjectInfo");
            else
                execSql("sqlite3", "delete from TTestDataInfo");
        };
        page.onItemSelectSubject(row);
        QVERIFY(!row->isMatched());
        QCOMPARE(page.warnings.size(), 1);
        // Covers both data rows: with the subject deleted the record must stay unassigned, and
        // with the record deleted none may be created for the subject.
        QCOMPARE(value("select count(*) from TTestDataInfo where SubjectId=?", {SubjectId}),
                 QStringLiteral("0"));
        QVERIFY(page.matchedIndex().isEmpty());
    }

    void rowRemovedDuringTheChooserIsNotUsed()
    {
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1")});
        // QPointer turns null when the row is destroyed, so the callback and the test hold no
        // dangling pointer.
        QPointer<NItemOAERecvInfo> row = page.rows().first();
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        page.whileChoosing = [&] {
            page.onItemDeleteCache(row);
            // deleteLater normally waits for the event loop. Sending the deferred deletions now
            // destroys the row while the chooser call is still under way, so the page must check
            // that the row still exists before it uses it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        page.onItemSelectSubject(row);
        QCOMPARE(page.warnings.size(), 1);
        QCOMPARE(value("select count(*) from TTestDataInfo"), QStringLiteral("0"));
        QVERIFY(page.matchedIndex().isEmpty());
    }

    void batchDeletion_data()
    {
        QTest::addColumn<QString>("language");
        // "checked" counts the ticked rows that are not matched, "matched" the rows assigned to a
        // subject. Together they may not exceed the five records the test receives.
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("matched");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("warning");
        // The bracketed 2 counts the matched rows in the list, not the ticked ones: the test ticks
        // just one of the two.
        QTest::newRow("three of five") << "zh" << 3 << 2
                                       << "是否删除 3 条缓存记录?\n(其中 2 条已匹配记录无法被删除)"
                                       << QString();
        QTest::newRow("english one") << "en" << 1 << 0 << "Whether to delete 1 piece cache record.?"
                                     << QString();
        // With nothing that can be deleted, no question is asked. The warning appears if matched
        // rows are listed, and without them the page says nothing at all.
        QTest::newRow("none checked, matched listed") << "zh" << 0 << 1 << QString()
                                                      << QStringLiteral("已匹配记录无法被删除");
        QTest::newRow("none checked, none matched") << "zh" << 0 << 0 << QString() << QString();
    }

    void batchDeletion()
    {
        QFETCH(QString, language);
        QFETCH(int, checked);
        QFETCH(int, matched);
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        AppGlobals::language = language;
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        QList<OAEDataInfo> records;
        for (int i = 0; i < 5; ++i)
            records << recordA(QString::number(i + 1), QStringLiteral("2020-01-03 14:0%1").arg(i));
        receive(page, records);
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        // The first records are matched and the next ones ticked, so the two groups do not
        // overlap. For three of five, records 1 and 2 are matched and 3 to 5 ticked.
        for (int i = 0; i < matched; ++i)
            page.onItemSelectSubject(page.rowOf(records[i].testNumber));
        for (int i = 0; i < checked; ++i)
            page.rowOf(records[matched + i].testNumber)->setChecked(true);
        // A matched row, even checked, is never deleted.
        if (matched)
            page.rowOf(records[0].testNumber)->setChecked(true);
        QMetaObject::invokeMethod(&page, "on_btnDelete_clicked");
        QFETCH(QString, question);
        QCOMPARE(page.questions.join('|'), question);
        QFETCH(QString, warning);
        QCOMPARE(page.warnings.join('|'), warning);
        QCOMPARE(page.rows().size(), 5 - checked);
        // Both counts are added because the matched records have left the unassigned ones. With
        // three deleted, 0 unassigned and 2 matched give 5 - 3 = 2.
        QCOMPARE(storedCount() + storedCount(SubjectId), 5 - checked);
        QCOMPARE(page.notices.contains(QStringLiteral("删除成功")), checked > 0);
        AppGlobals::language = QStringLiteral("zh");
    }

    // The page's own dialogs: the question box asks, the confirm button deletes.
    void batchDeletionThroughTheQuestionBox()
    {
        // The records go straight into the store before the page exists, because a page lists the
        // cache when it is built. No device or reply is needed this way.
        OAERecordStore::storeRecords({recordA("1"), recordA("2", "2020-01-03 14:06")}, DeviceA,
                                     'C');
        NOAERecvMsg page;
        QCOMPARE(page.rows().size(), 2);
        for (NItemOAERecvInfo *row : page.rows())
            row->setChecked(true);
        QString asked;
        // Has to be set up before the delete slot is called, since the question box holds that
        // call until it is answered. The expected text has no second line because no row is
        // matched.
        whenDialogShows([&](QDialog *dialog) {
            asked = findIn<QLabel>(dialog, "labelQuestion")->text();
            findIn<QPushButton>(dialog, "btnQuestion_confirm")->click();
        });
        QMetaObject::invokeMethod(&page, "on_btnDelete_clicked");
        QCOMPARE(asked, QStringLiteral("是否删除 2 条缓存记录?"));
        QCOMPARE(page.rows().size(), 0);
        QCOMPARE(storedCount(), 0);
    }

    void batchDeletionReportsWhatItCouldNotDelete()
    {
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        receive(page, {recordA("1"), recordA("2", "2020-01-03 14:06")});
        for (NItemOAERecvInfo *row : page.rows())
            row->setChecked(true);
        // Assigned elsewhere meanwhile: the cache deletion keeps it.
        QVERIFY(execSql("sqlite3", "update TTestDataInfo set SubjectId=? where Additional='2'",
                        {SubjectId}));
        QMetaObject::invokeMethod(&page, "on_btnDelete_clicked");
        QCOMPARE(page.rows().size(), 1);
        QCOMPARE(page.warnings.size(), 1);
        QVERIFY(page.warnings.first().contains(recordA("2", "2020-01-03 14:06").testNumber));
        // A partly failed batch gives the warning with the number that was kept, and the success
        // notice is left out even though record 1 was deleted.
        QVERIFY(!page.notices.contains(QStringLiteral("删除成功")));
        QCOMPARE(value("select count(*) from TTestDataInfo"), QStringLiteral("1"));
    }

    void subjectChangesElsewhereReachTheRows()
    {
        addSubject(SubjectId, QStringLiteral("N1"), QStringLiteral("芳"));
        addSubject(OtherSubjectId, QStringLiteral("N2"), QStringLiteral("明"));
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        const OAEDataInfo r1 = recordA("1"), r2 = recordA("2", "2020-01-03 14:06");
        receive(page, {r1, r2});
        page.subjectToChoose = OAERecordStore::loadSubject(SubjectId);
        page.onItemSelectSubject(page.rowOf(r1.testNumber));
        page.subjectToChoose = OAERecordStore::loadSubject(OtherSubjectId);
        page.onItemSelectSubject(page.rowOf(r2.testNumber));

        // The edit is made in memory alone, so the new number can reach the row from the signal's
        // argument and not from the database.
        SubjectInfo edited = OAERecordStore::loadSubject(OtherSubjectId);
        edited.subjectNum = QStringLiteral("N2-new");
        // SQLite's total_changes counts the rows inserted, updated or deleted since the connection
        // was opened. An unchanged value shows that the page refreshed its row without writing
        // anything.
        const int writes = value("select total_changes()").toInt();
        page.onSubjectModified(edited);
        QCOMPARE(page.rowOf(r2.testNumber)->subjectInfo().subjectNum, QStringLiteral("N2-new"));
        QCOMPARE(value("select total_changes()").toInt(), writes);

        page.onSubjectsDeleted({SubjectId});
        QVERIFY(!page.rowOf(r1.testNumber)->isMatched());
        QVERIFY(!page.matchedIndex().contains(r1.testNumber));
        // Test numbers are matched within a device category: the page works with C, so a deletion
        // reported for A leaves the row alone even though subject and number agree.
        page.onSubjectTestDeleted('A', OtherSubjectId, r2.testNumber);
        QVERIFY(page.rowOf(r2.testNumber)->isMatched());
        page.onSubjectTestDeleted('C', OtherSubjectId, r2.testNumber);
        QVERIFY(!page.rowOf(r2.testNumber)->isMatched());
    }

    void screenerClock_data()
    {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("style");
        // Compared with the current date 2020-01-03, the time of day does not count: 23:59 is
        // still normal, while one minute later the date differs and the clock turns red.
        QTest::newRow("same date, other time") << "202001032359" << "2020-01-03 23:59" << "";
        QTest::newRow("other date") << "202001040000" << "2020-01-04 00:00" << "red";
        // An unreadable clock shows no text but is still marked red, so it does not pass for a
        // screener without a problem.
        QTest::newRow("does not parse") << "20200199xxxx" << "" << "red";
    }

    void screenerClock()
    {
        QFETCH(QString, clock);
        ScriptedRecvPage page;
        page.onOAETimeUpdate(clock);
        auto *label = page.findChild<QLabel *>(QStringLiteral("labelOAECurDT"));
        QTEST(label->text(), "shown");
        // The colour is carried by a dynamic property named "Text" and not by the label's text,
        // hence the separate check.
        QTEST(label->property("Text").toString(), "style");
        QVERIFY(!label->isHidden());
    }

    void clockSynchronisation()
    {
        ScriptedRecvPage page;
        page.setWaitTimes(100, 5000);
        useDevice(page, DeviceA);
        QSignalSpy sent(&page, &NOAERecvMsg::signal_OAESyncTime);
        page.syncClock = QStringLiteral("202001031200");
        QMetaObject::invokeMethod(&page, "on_btnSyncTime_clicked");
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toString(), QStringLiteral("202001031200"));
        // A reading that differs from the time sent, here one minute earlier, may still be the old
        // clock, so it must not end the wait. The matching reading does.
        page.onOAETimeUpdate(QStringLiteral("202001031159"));
        QVERIFY(page.isSyncing());
        page.onOAETimeUpdate(QStringLiteral("202001031200"));
        QVERIFY(!page.isSyncing());
        QCOMPARE(page.notices, QStringList{"时间同步完成"});

        page.setWaitTimes(100, 100);
        QMetaObject::invokeMethod(&page, "on_btnSyncTime_clicked");
        // The notice of the first synchronisation is still in the list, so the last entry is
        // compared here.
        QTRY_COMPARE_WITH_TIMEOUT(page.notices.last(), QStringLiteral("同步超时"), 30000);
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnSyncTime"))->isEnabled());
    }

    // A setting the link refuses ends the wait at once, with the link's reason.
    void refusedClockSettingEndsTheWait()
    {
        ScriptedRecvPage page;
        page.setWaitTimes(100, 5000);
        useDevice(page, DeviceA);
        // 30 February does not exist, so this is a setting a link would refuse.
        page.syncClock = QStringLiteral("202002301200");
        // The connection is direct, so the refusal arrives while the page is still emitting the
        // signal, before the button slot has returned. The page must already be waiting by then,
        // or it would start a wait that nothing ends.
        connect(&page, &NOAERecvMsg::signal_OAESyncTime, &page,
                [&page] { page.onOAESyncTimeFailed(QStringLiteral("时间设置无效")); });
        QMetaObject::invokeMethod(&page, "on_btnSyncTime_clicked");
        QVERIFY(!page.isSyncing());
        QCOMPARE(page.warnings.last(), QStringLiteral("时间设置无效"));
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnSyncTime"))->isEnabled());
    }

    // The file name pattern gives both records one name: each still gets a
    // file of its own.
    void batchExportGivesEveryRecordItsOwnFile()
    {
        // The object is not handed to the page; having one alive is enough for the reports to go
        // through it, so it is created before the export and outlives the page.
        SubjectNamedOutputs out;
        QTemporaryDir folder;
        ScriptedRecvPage page;
        const QStringList numbers = twoTickedRecordsOfOneSubject(page, folder.path());
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnExport")), Qt::LeftButton);
        const QDir dir(folder.path());
        // The first record gets the plain name and the second has its test number appended. The
        // contents checked below show that each file holds its own record and neither overwrote
        // the other.
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
                 (QStringList{"N1_王芳.xml", "N1_王芳_" + numbers.at(1) + ".xml"}));
        QCOMPARE(fileBytes(dir.filePath("N1_王芳.xml")), numbers.at(0).toUtf8());
        QCOMPARE(fileBytes(dir.filePath("N1_王芳_" + numbers.at(1) + ".xml")), numbers.at(1).toUtf8());
        QCOMPARE(page.warnings, QStringList());
    }

    // The same records exported twice into one folder: the second export
    // asks once for the batch; Return keeps the earlier files, 替换 replaces.
    void batchExportAsksOnceBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Return keeps") << false;
        QTest::newRow("替换 replaces") << true;
    }
    void batchExportAsksOnceBeforeReplacing()
    {
        QFETCH(bool, replace);
        SubjectNamedOutputs out;
        QTemporaryDir folder;
        const QDir dir(folder.path());
        ScriptedRecvPage page;
        const QStringList numbers = twoTickedRecordsOfOneSubject(page, folder.path());
        auto *exportButton = page.findChild<QPushButton *>(QStringLiteral("btnExport"));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        // A second export would write the same bytes again, so the files are first filled with
        // "earlier". That makes a kept file different from a replaced one.
        for (const QString &file : files)
            QVERIFY(WholeFile::write(dir.filePath(file), "earlier"));

        int questions = 0;
        QString question;
        // Ties the dialog watcher to this test's scope; it is set up after the first export, which
        // has nothing to replace and asks nothing.
        QObject owner;
        whenDialogShows(
            [&](QDialog *asked) {
                ++questions;
                answerReplaceQuestion(asked, replace, &question);
            },
            &owner);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // One question for two files shows that the batch gathers the existing names first and
        // does not ask file by file.
        QCOMPARE(questions, 1);
        QCOMPARE(question, QStringLiteral("以下 2 个文件已存在，是否替换？\n") + files.join('\n'));
        // The same list of names means that declining did not lead to extra files under other
        // names, and replacing did not either.
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(fileBytes(dir.filePath(files.at(0))),
                 replace ? numbers.at(0).toUtf8() : QByteArray("earlier"));
        QCOMPARE(fileBytes(dir.filePath(files.at(1))),
                 replace ? numbers.at(1).toUtf8() : QByteArray("earlier"));
        QCOMPARE(page.warnings, QStringList());
    }

    void outputs()
    {
        RecordingOutputs out;
        AppGlobals::devices = {{DeviceA, QStringLiteral("A1")}};
        AppGlobals::lastExportDir = station->home.path();
        AppGlobals::lastExportType = QStringLiteral("PDF (*.pdf)");
        ScriptedRecvPage page;
        useDevice(page, DeviceA);
        const OAEDataInfo tested = recordA("123");
        // Ticked like the other record but without results, so it shows what the outputs leave
        // out.
        const OAEDataInfo untested = recordA("124", "2020-01-03 16:00", {});
        receive(page, {tested, untested});
        for (NItemOAERecvInfo *row : page.rows())
            row->setChecked(true);
        QMetaObject::invokeMethod(&page, "on_btnPrint_clicked");
        QCOMPARE(out.printed, QStringList{tested.testNumber});
        // The row has no subject, so the printed report is marked with the device name and the
        // record ID instead.
        QCOMPARE(out.subjects.first().remark, QStringLiteral("[A1]:123"));

        page.exportFile = QDir(station->home.path()).filePath("one.pdf");
        page.onItemExport(page.rowOf(tested.testNumber));
        // For an unmatched record the proposed name is built from device name, record ID and test
        // number, in the folder used last and with the extension of the last type.
        QCOMPARE(page.proposedExportFile,
                 QDir(station->home.path()).filePath("[A1]_123_" + tested.testNumber + ".pdf"));
        QCOMPARE(out.saved, QStringList{page.exportFile});

        page.exportFolder = station->home.path();
        QMetaObject::invokeMethod(&page, "on_btnExport_clicked");
        // One file from the single export and one from the batch: of the two ticked rows the
        // untested one gives no report.
        QCOMPARE(out.saved.size(), 2);

        // A file not written is named with its writer's reason.
        out.saveSucceeds = false;
        page.onItemExport(page.rowOf(tested.testNumber));
        QCOMPARE(page.warnings.last(), page.exportFile + QStringLiteral(" 未写入：磁盘已满"));
        QMetaObject::invokeMethod(&page, "on_btnExport_clicked");
        // A failed attempt is still noted in saved, so its last entry is the path the batch tried.
        // The batch puts a heading above the list, while the single export names the file alone.
        QCOMPARE(page.warnings.last(), QStringLiteral("以下报告文件未能写入：\n") + out.saved.last()
                                           + QStringLiteral(" 未写入：磁盘已满"));
        AppGlobals::devices.clear();
    }
};

// The test class is declared in this source file, so the moc output has to be included below it
// for its signals and slots to be built.
QTEST_MAIN(TestOAERecvMsg)
#include "tst_oaerecvmsg.moc"
