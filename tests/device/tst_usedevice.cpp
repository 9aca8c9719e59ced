// The test host page between the device link and the pages of the login
// category. Stand-in pages with the bindings the real pages provide record
// what reaches them.

#include "DeviceTestSupport.h"
#include "common/AppGlobals.h"
#include "common/SubjectInfo.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"

#include <QFrame>
#include <QPointer>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Checks how NUseDevice wires pages together for one device category at a time. A test builds a
// host for a category letter, hands it stub pages, then emits signals on the subject stub, on the
// page stubs or on the host itself, and compares what the stubs logged. No serial port is opened;
// the host's own signals are emitted in place of the link. The stubs' signal and slot signatures
// matter as much as their bodies, because the host looks them up by name at run time. The category
// is global state, so buildHost sets it before a host exists.
class SubjectPageStub : public QObject {
    Q_OBJECT
signals:
    void signal_toGlobal_subjectDelList(QStringList idList);
    void signal_toGlobal_subjectDelTest(char devCategroy, QString subjectId, QString testNumber);
    void signal_toGlobal_subjectAdd();
    void signal_toGlobal_subjectModify(SubjectInfo sInfo);
};

// Every call a stand-in page receives, in order.
class PageStub : public QFrame {
    Q_OBJECT
public:
    // Tests compare the whole list, so an extra or misplaced call fails just as a missing one
    // does.
    QStringList calls;

protected:
    void note(const QString &call) { calls << call; }
};

class SelectPageStub : public PageStub {
    Q_OBJECT
signals:
    void signal_startNewTest(SubjectInfo info);
public slots:
    void clearSearch() { note("clearSearch"); }
    void onSubjectDelTest(char c, QString id, QString number)
    {
        // The two strings go in with one arg call, so a percent sign inside the id is not taken
        // for a placeholder. 'A', "s1" and "t1" give "delTest A s1 t1".
        note(QStringLiteral("delTest %1 %2 %3").arg(c).arg(id, number));
    }
    void onSubjectDelList(QStringList ids) { note("delList " + ids.join(',')); }
    void onSubjectAdd() { note("add"); }
    void onSubjectModify(SubjectInfo info) { note("modify " + info.subjectId); }
    void onTestFinish(QString id) { note("testFinish " + id); }
};

class TestPageStub : public PageStub {
    Q_OBJECT
public:
    // Kept apart from calls, so that whole values can be compared and not just a text made from
    // them.
    QList<AudiometerDataInfo> statuses;
    QString subject;
    // Set directly by a test to play a saved test; while it is empty, the open test counts as not
    // saved yet.
    QString saved;
signals:
    void signal_back();
    void signal_NextFreqColSpan(int col);
    void signal_testFinish(QString subjectId);
public slots:
    void startPureToneTest(SubjectInfo info)
    {
        subject = info.subjectId;
        // isHidden() is read at the moment of the call, which lets a test prove that the host
        // starts the test before it shows the page.
        note(QStringLiteral("start %1 %2").arg(info.subjectId, isHidden() ? "hidden" : "shown"));
    }
    void stopLiveTest() { note("stopLiveTest"); }
    void onAudiometerReturnInfo(AudiometerDataInfo info) { statuses << info; }
    void onSubjectModify(SubjectInfo info) { note("modify " + info.subjectId); }
    void setConnectState(bool connected, QString text)
    {
        // The bool is formatted as a number, so a connected state logs as "state 1" followed by
        // the text.
        note(QStringLiteral("state %1 %2").arg(connected).arg(text));
    }
    void reloadDisplaySettings() { note("reloadDisplaySettings"); }
    void updateONIDEntries() { note("updateONIDEntries"); }
    void reloadTestSettings() { note("reloadTestSettings"); }
    void reloadDiagnosticTmpl() { note("reloadDiagnosticTmpl"); }
    // The host's currentAudiometerTest reports the values of these two getters. stopLiveTest does
    // not clear the subject, so the id remains set after the user goes back.
    QString subjectId() { return subject; }
    QString savedTestNumber() { return saved; }
};

class OAEPageStub : public PageStub {
    Q_OBJECT
public:
    QList<OAEDataInfo> records;
signals:
    void signal_OAERecv();
    void signal_OAESyncTime(QString dt);
public slots:
    void setConnected(bool connected) { note(QStringLiteral("connected %1").arg(connected)); }
    // The unnamed third parameter has to stay, since it is part of the signature the host connects
    // to.
    void onOAEReturnInfo(bool ok, QList<OAEDataInfo> list, QString)
    {
        note(QStringLiteral("records %1").arg(ok));
        records = list;
    }
    void onOAETimeUpdate(QString dt) { note("time " + dt); }
    void onSubjectsDeleted(QStringList ids) { note("delList " + ids.join(',')); }
    void onSubjectTestDeleted(char c, QString id, QString number)
    {
        note(QStringLiteral("delTest %1 %2 %3").arg(c).arg(id, number));
    }
    void onSubjectModified(SubjectInfo info) { note("modify " + info.subjectId); }
};

namespace {

// Only the id is filled in, because the stubs log nothing else of a subject.
SubjectInfo subject(const QString &id)
{
    SubjectInfo info;
    info.subjectId = id;
    return info;
}

} // namespace

class TestUseDevice : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SubjectPageStub> subjects;
    std::unique_ptr<NUseDevice> host;
    // The host deletes pages it has adopted, and these guarded pointers then turn null by
    // themselves, so cleanup can tell adopted pages from refused ones.
    QPointer<SelectPageStub> select;
    QPointer<TestPageStub> test;
    QPointer<OAEPageStub> oae;

    // The pages are made without a parent: ownership passes to the host only if a set...Page call
    // takes them. The 640 by 480 size is the one pagesFitThePage expects the select page to have
    // on adoption.
    void buildHost(char category)
    {
        AppGlobals::deviceCategory = category;
        host = std::make_unique<NUseDevice>();
        host->resize(640, 480);
        select = new SelectPageStub;
        test = new TestPageStub;
        oae = new OAEPageStub;
    }

private slots:
    void init() { subjects = std::make_unique<SubjectPageStub>(); }

    void cleanup()
    {
        host.reset(); // deletes the pages it adopted
        // Null by now for an adopted page, which makes the delete do nothing; a page the host
        // refused, or was never offered, is freed here.
        delete select;
        delete test;
        delete oae;
        subjects.reset();
    }

    void audiometerDataReachesTestPage()
    {
        buildHost('A');
        QVERIFY(host->setAudiometerPages(select, test, subjects.get()));
        QCOMPARE(test->parentWidget(), host.get());
        QVERIFY(test->isHidden());
        QVERIFY(!select->isHidden());

        AudiometerDataInfo info;
        info.freqHz = 2000;
        info.action = 1;
        emit host->signal_audiometerReturnInfo(info);
        QCOMPARE(test->statuses, QList<AudiometerDataInfo>{info});

        // The spy must exist before the emit, as it records only what is sent after its creation.
        QSignalSpy steps(host.get(), &NUseDevice::signal_audiometerNextFreqColSpan);
        emit test->signal_NextFreqColSpan(3);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps.first().first().toInt(), 3);
    }

    void subjectChangesReachPages()
    {
        buildHost('A');
        QVERIFY(host->setAudiometerPages(select, test, subjects.get()));
        emit subjects->signal_toGlobal_subjectDelTest('A', "s1", "t1");
        emit subjects->signal_toGlobal_subjectDelList({"s1", "s2"});
        emit subjects->signal_toGlobal_subjectAdd();
        emit subjects->signal_toGlobal_subjectModify(subject("s3"));
        emit test->signal_testFinish("s4");
        QCOMPARE(select->calls, (QStringList{"delTest A s1 t1", "delList s1,s2", "add", "modify s3",
                                             "testFinish s4"}));
        // Deletions, additions and the finished test concern the select page alone; of the subject
        // changes, only a modification also goes to the test page.
        QCOMPARE(test->calls, QStringList{"modify s3"});
    }

    void startAndBackSwitchPages()
    {
        buildHost('A');
        QVERIFY(host->setAudiometerPages(select, test, subjects.get()));
        QString subjectId, testNumber;
        QVERIFY(!host->currentAudiometerTest(subjectId, testNumber));

        emit select->signal_startNewTest(subject("s7"));
        QCOMPARE(test->calls, QStringList{"start s7 hidden"}); // started, then shown
        QVERIFY(!test->isHidden());
        QVERIFY(select->isHidden());

        // An open test that is not saved yet.
        QVERIFY(host->currentAudiometerTest(subjectId, testNumber));
        QCOMPARE(subjectId, QStringLiteral("s7"));
        QVERIFY(testNumber.isEmpty());
        test->saved = QStringLiteral("140102123210615103000");
        QVERIFY(host->currentAudiometerTest(subjectId, testNumber));
        QCOMPARE(testNumber, test->saved);

        emit test->signal_back();
        QVERIFY(test->isHidden());
        QVERIFY(!select->isHidden());
        QCOMPARE(test->calls.last(), QStringLiteral("stopLiveTest"));
        QCOMPARE(select->calls, QStringList{"clearSearch"});
        // The test stub still holds "s7" and a saved number here, so the refusal cannot come from
        // empty values.
        QVERIFY(!host->currentAudiometerTest(subjectId, testNumber));

        // Already selecting: nothing changes and the search stays.
        host->backToSelectSubject();
        QCOMPARE(select->calls, QStringList{"clearSearch"});
        QCOMPARE(test->calls.count("stopLiveTest"), 1);
    }

    void mainWindowRequestsReachTestPage()
    {
        buildHost('A');
        // A null subject page is accepted: the two pages are still wired to the host.
        QVERIFY(host->setAudiometerPages(select, test, nullptr));
        host->setConnectState(true, QStringLiteral("已连接设备"));
        host->reloadDisplaySettings();
        host->reloadTestSettings();
        host->reloadDiagnosticTmpl();
        // Four requests make five calls, because reloading the display settings also updates the
        // ONID entries.
        QCOMPARE(test->calls,
                 (QStringList{"state 1 已连接设备", "reloadDisplaySettings", "updateONIDEntries",
                              "reloadTestSettings", "reloadDiagnosticTmpl"}));
    }

    void screenerDataReachesRecordsPage()
    {
        buildHost('C');
        // A host of category C refuses the audiometer pages, so select and test stay without an
        // owner until cleanup.
        QVERIFY(!host->setAudiometerPages(select, test, subjects.get()));
        QVERIFY(host->setOAEPage(oae, subjects.get()));
        QVERIFY(!oae->isHidden());

        QSignalSpy requests(host.get(), &NUseDevice::signal_getOAETestData);
        QSignalSpy clocks(host.get(), &NUseDevice::signal_OAESyncTime);
        emit oae->signal_OAERecv();
        emit oae->signal_OAESyncTime(QStringLiteral("202301020304"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(clocks.first().first().toString(), QStringLiteral("202301020304"));

        OAEDataInfo record;
        record.recordId = QStringLiteral("7");
        emit host->signal_OAETimeUpdate(QStringLiteral("202106151030"));
        // The signal's third argument is left to its default; the stub ignores it.
        emit host->signal_OAEReturnInfo(true, {record});
        host->setConnectState(false, QStringLiteral("设备连接超时"));
        emit subjects->signal_toGlobal_subjectDelList({"s1"});
        emit subjects->signal_toGlobal_subjectDelTest('C', "s2", "t2");
        emit subjects->signal_toGlobal_subjectModify(subject("s3"));
        // No audiometer page here: a status goes nowhere.
        emit host->signal_audiometerReturnInfo(AudiometerDataInfo());
        host->reloadTestSettings();
        // The exact list also shows that reloadTestSettings leaves this page alone, and that of
        // the connection state only the flag arrives, without its text.
        QCOMPARE(oae->calls, (QStringList{"time 202106151030", "records 1", "connected 0",
                                          "delList s1", "delTest C s2 t2", "modify s3"}));
        QCOMPARE(oae->records.size(), 1);
        QCOMPARE(oae->records.first().recordId, QStringLiteral("7"));
        QString subjectId, testNumber;
        QVERIFY(!host->currentAudiometerTest(subjectId, testNumber));
    }

    void pagesFitThePage()
    {
        buildHost('A');
        QVERIFY(host->setAudiometerPages(select, test, subjects.get()));
        QCOMPARE(select->size(), QSize(640, 480));
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        host->resize(1024, 700);
        // Lets pending resize and layout events run before the sizes are read.
        QCoreApplication::processEvents();
        QCOMPARE(select->size(), QSize(1024, 700));
        // The test page is still hidden here, yet it must follow the new size too.
        QCOMPARE(test->size(), QSize(1024, 700));
    }

    void pagesAreTakenOnlyOnce()
    {
        buildHost('A');
        QVERIFY(host->setAudiometerPages(select, test, subjects.get()));
        auto *otherSelect = new SelectPageStub;
        auto *otherTest = new TestPageStub;
        QVERIFY(!host->setAudiometerPages(otherSelect, otherTest, subjects.get()));
        // A refused page gets no parent, so the caller still owns it and deletes it below.
        QVERIFY(!otherSelect->parent());
        delete otherSelect;
        delete otherTest;
    }

    void pageWithoutItsBindingsIsReported()
    {
        buildHost('C');
        auto *plain = new QFrame;
        // Each ignoreMessage call covers one warning, and the test fails if an announced warning
        // never comes. A plain QFrame must therefore cause at least four failed connections.
        for (int missing = 0; missing < 4; ++missing)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: No such .*"));
        QVERIFY(!host->setOAEPage(plain, nullptr));
    }

    // A queued connection copies its arguments into an event, which works only for types known to
    // Qt's meta-type system. This covers the record list and the audiometer status.
    void valuesTravelThroughQueuedConnections()
    {
        buildHost('C');
        QObject receiver;
        QList<OAEDataInfo> records;
        AudiometerDataInfo status;
        connect(
            host.get(), &NUseDevice::signal_OAEReturnInfo, &receiver,
            [&](bool, QList<OAEDataInfo> list) { records = list; }, Qt::QueuedConnection);
        connect(
            host.get(), &NUseDevice::signal_audiometerReturnInfo, &receiver,
            [&](AudiometerDataInfo info) { status = info; }, Qt::QueuedConnection);
        OAEDataInfo record;
        record.testNumber = QStringLiteral("22ABC1234210615103007");
        AudiometerDataInfo sent;
        sent.levelDb = 65;
        emit host->signal_OAEReturnInfo(true, {record});
        emit host->signal_audiometerReturnInfo(sent);
        // Nothing is delivered at the emit; the lambdas run once this wait turns the event loop.
        QVERIFY(QTest::qWaitFor([&] { return !records.isEmpty() && status == sent; }, 30000));
        QCOMPARE(records.first().testNumber, record.testNumber);
    }

    void englishTexts()
    {
        // The link's texts and the record description come in English with
        // the English translation; the time-out text stays Chinese.
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/tonvela_en.qm")));
        QCoreApplication::installTranslator(&english);
        OAEDataInfo record;
        // Only the two TEOAE parts are marked as tested, so the description must name TEOAE and
        // leave out DPOAE.
        record.teoaeLeft.notTested = record.teoaeRight.notTested = false;
        const QString desc = record.dataDesc();
        const QString notFound = serialErrorText(QSerialPort::DeviceNotFoundError);
        const QString waiting = NSerialPort::tr("等待设备回应");
        // The three texts are looked up while the translator is installed, and compared only after
        // its removal, because a failing QCOMPARE leaves the function at once.
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(desc, QStringLiteral("OAE Test——:TEOAE"));
        QCOMPARE(notFound, QStringLiteral("Device cannot be found"));
        QCOMPARE(waiting, QStringLiteral("Waiting for the device to respond"));
    }

    // With no page adopted, going back and setting the connection state must still be harmless
    // calls that reach none of the stubs.
    void otherCategoryTakesNoPages()
    {
        buildHost('0');
        QVERIFY(!host->setAudiometerPages(select, test, subjects.get()));
        QVERIFY(!host->setOAEPage(oae, subjects.get()));
        host->backToSelectSubject();
        host->setConnectState(true, QString());
        QVERIFY(select->calls.isEmpty() && test->calls.isEmpty() && oae->calls.isEmpty());
    }
};

// The host and the page stubs are widgets, so this test needs a full application object, not the
// GUI-less main.
QTEST_MAIN(TestUseDevice)
#include "tst_usedevice.moc"
