// The audiometer test page: live test, noise-deafness evaluation and stored
// tests, on a real enciphered database.

#include "../audiometry/AudiometerStatus.h"
#include "OnidPageSupport.h"
#include "audiometry/NAudiometerTest.h"
#include "audiometry/NONIDTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/FileBytes.h"
#include "common/RememberedNotices.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/TestInfo.h"
#include "nControls/NItemTestToONID.h"
#include "nControls/NPreviewDialog.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

using namespace OnidPage;

namespace {

// Ends the next modal dialog with reject once it runs.
void rejectNextModal(int triesLeft = 1000)
{
    // The timer has to be armed before the click that opens the dialog, because that click blocks
    // until the dialog closes; the timer then fires inside the dialog's own event loop. It looks
    // again every 10 ms, so 1000 tries last about ten seconds, after which it gives up silently.
    QTimer::singleShot(10, [triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (triesLeft > 0)
                rejectNextModal(triesLeft - 1);
            return;
        }
        // Called by name, so it works for whatever dialog class is open, as long as it has a
        // reject slot.
        QMetaObject::invokeMethod(modal, "reject");
    });
}

// Reads the test back from the database the way it was stored, so a test can view what the page
// itself has just written. A number that matches no row gives a TestInfo filled from an empty row,
// not a failure.
TestInfo storedTest(DatabaseFixture &db, const QString &number)
{
    TestInfo test;
    test.fromRow(db.rows("select SubjectId,TestNumber,TestDateTime,TestDoctor,TestDoctorName,"
                         "TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,"
                         "Additional from TTestDataInfo where TestNumber='" +
                         number + "'")
                     .value(0));
    return test;
}

} // namespace

// Drives the page as an operator would, through its buttons and boxes found by object name, and
// then compares the labels with the rows in the database. Each test function gets its own Station
// and page from init, and cleanup takes them down again, so stored tests do not carry over.
// Dialogs block the click that opens them, so their answers are scheduled beforehand with
// rejectNextModal or answerNextModal. Functions that change the language have to set it back to
// Chinese, because it is chosen once in initTestCase and the expected texts depend on it.
class TestAudiometerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Station> station;
    // Declared after station, so that it is destroyed first even without cleanup.
    std::unique_ptr<NAudiometerTest> page;

    // The name must match the object name in the page exactly: findChild returns null for an
    // unknown one, and the callers use the pointer unchecked.
    template <class T> T *widget(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    QString labelText(const char *name) const { return widget<QLabel>(name)->text(); }
    // Asks whether the widget itself was hidden, not whether it can be seen on screen, so a hidden
    // parent does not change the answer.
    bool shown(const char *name) const { return !widget<QWidget>(name)->isHidden(); }
    NPureToneTestChart *chart() const
    {
        return page->pureTonePage()->findChild<NPureToneTestChart *>(
            QStringLiteral("framePureToneChart"));
    }
    // Goes straight to the table, past the page, so that a test sees what was stored and not what
    // the page still holds in memory.
    QString storedValue(const QString &column, const QString &number)
    {
        return station->db.value("select " + column + " from TTestDataInfo where TestNumber='" +
                                  number + "'");
    }
    // Unusable rows are skipped: of the seeded tests P1, P2 and P3 end up counted, which is where
    // the expected "统计3次" comes from.
    void tickUsableRows()
    {
        for (NItemTestToONID *row : page->onidPage()->testRows()) {
            if (!row->isUsable())
                continue;
            auto *box = row->findChild<QCheckBox *>(QStringLiteral("checkBox"));
            // A check box reacts to clicks on its mark and text, not on the empty space beside
            // them. The click therefore goes 5 px from the left edge, as the default centre could
            // miss in a wide row.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
    }
    // One air point for each ear, left 35 dB and right 40 dB. That is enough to count as unsaved
    // data and too little to count as complete.
    void enterPoints()
    {
        chart()->setPoint(true, 0, 4, 35, 1);
        chart()->setPoint(false, 0, 4, 40, 1);
    }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        // The texts compared below are Chinese, so the language is set before a page is built.
        useStationLanguage(QStringLiteral("zh"));
    }
    void init()
    {
        // The station comes first because the page reads its folders and database. The globals
        // after it are set anew for each function, since several functions change them.
        station = std::make_unique<Station>();
        QVERIFY(station->ok);
        AppGlobals::loginName = QStringLiteral("doc");
        AppGlobals::users = {{QStringLiteral("doc"), QStringLiteral("李医生")}};
        AppGlobals::deviceSN.clear();
        AppGlobals::deviceModelDigit = 0;
        AppGlobals::onidEnabled = false;
        AppGlobals::pureToneTmplTitles = QStringList{QStringLiteral("正常")};
        AppGlobals::onidTmplTitles = QStringList{QStringLiteral("噪声聋")};
        AppGlobals::tmplContents.clear();
        // The key pairs the kind of test, 0 for pure tone and 1 for the evaluation, with the
        // position of the title in its list. The box puts an empty item in front, so template 0 is
        // item 1 there.
        AppGlobals::tmplContents.insert(intPairKey(0, 0), QStringLiteral("双耳听力正常。"));
        AppGlobals::tmplContents.insert(intPairKey(1, 0), QStringLiteral("符合职业性噪声聋。"));
        page = shownPage<NAudiometerTest>(QSize(1400, 900));
    }
    void cleanup()
    {
        // The page goes before the station, so that the database and folders it works on are still
        // there while it is destroyed.
        page.reset();
        station.reset();
    }

    // Looks at a page that was given no test: the labels still hold the form's own placeholder
    // text, and the evaluation part and two of the buttons start out hidden.
    void freshPage()
    {
        NAudiometerTest fresh;
        QCOMPARE(fresh.findChild<QLabel *>("labelTitle")->text(), QStringLiteral("TextLabel"));
        QCOMPARE(fresh.findChild<QLabel *>("labelNumber")->text(), QStringLiteral("TextLabel"));
        QCOMPARE(fresh.findChild<QLabel *>("labelTestDoct")->text(), QStringLiteral("测试医师："));
        QVERIFY(fresh.findChild<QPushButton *>("btnPureSpeechSwitch")->isHidden());
        QVERIFY(fresh.findChild<QPushButton *>("btnUpload")->isHidden());
        QVERIFY(fresh.onidPage()->isHidden());
    }

    void liveTestHeaderAndButtons()
    {
        page->startPureToneTest(subject());
        QCOMPARE(labelText("labelTitle"), QStringLiteral("张三-纯音听力测试【测试中】"));
        QCOMPARE(labelText("labelNumber"), QStringLiteral("N1"));
        QCOMPARE(labelText("labelBirthday"), QStringLiteral("1962.06.15"));
        // A live test passes an empty date for the age, whereas a viewed test passes the day it
        // was made.
        QCOMPARE(labelText("labelTestAge"), subject().ageTextAt(QString()));
        QCOMPARE(labelText("labelTestDoct"), QStringLiteral("李医生"));
        QVERIFY(shown("btnFinish"));
        QVERIFY(!shown("btnPrint"));
        QVERIFY(!shown("btnUpdateDiagnosis"));
        QVERIFY(page->isLive());
        // The empty first item and the one pure-tone title from init.
        QCOMPARE(widget<QComboBox>("comboTmpl")->count(), 2);
    }

    // Covers the cases where the serial number can be settled without asking: the device in use,
    // no device at all, or the only one stored. With several stored the page asks, which
    // severalStoredAudiometersAsk covers.
    void storingAPureToneTest_data()
    {
        QTest::addColumn<QString>("deviceInUse");
        QTest::addColumn<QStringList>("storedDevices");
        QTest::addColumn<QString>("sn");
        QTest::newRow("device in use") << AudiometerSN << QStringList() << AudiometerSN;
        QTest::newRow("none in use, none stored") << "" << QStringList() << "";
        QTest::newRow("none in use, one stored") << "" << QStringList{"AB4D5678"} << "AB4D5678";
    }
    void storingAPureToneTest()
    {
        QFETCH(QString, deviceInUse);
        QFETCH(QStringList, storedDevices);
        QFETCH(QString, sn);
        // Set after the page was built, so the serial number has to be looked up later than that
        // to pass.
        AppGlobals::deviceSN = deviceInUse;
        for (const QString &serial : storedDevices)
            QVERIFY(station->db.run("insert into TDeviceInfo (SN,Alias,Category,LastUsed) values "
                                    "(?,?,'A','2026-01-01 08:00:00')",
                                    {serial, serial}));
        QSignalSpy finished(page.get(), &NAudiometerTest::signal_testFinish);
        page->startPureToneTest(subject());
        enterPoints();
        // An apostrophe and a %2 would be changed or break the statement if the text were pasted
        // into SQL or passed through QString::arg.
        widget<QTextEdit>("editResult")->setPlainText(QStringLiteral("右耳 'a' %2"));
        widget<QPushButton>("btnFinish")->click();

        // Without a serial number the test number begins with nine zeros. With one, code stays
        // empty and the beginning is not compared.
        const QString code = sn.isEmpty() ? QStringLiteral("000000000") : QString();
        const QString number = page->test().testNumber;
        // The clock of the station as year, month, day, hour, minute and second: 2026-12-14
        // 10:30:15 becomes 261214103015.
        QVERIFY(number.endsWith(QStringLiteral("261214103015")));
        if (!code.isEmpty())
            QVERIFY(number.startsWith(code));
        QCOMPARE(storedValue("TestDevSN", number), sn);
        // The stored time stops at the minute, unlike the test number.
        QCOMPARE(storedValue("TestDateTime", number), QStringLiteral("2026-12-14 10:30"));
        QCOMPARE(storedValue("Diagnosis", number), QStringLiteral("右耳 'a' %2"));
        QCOMPARE(storedValue("SubType", number), QStringLiteral("0"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toString(), SubjectId);
        QCOMPARE(labelText("labelTitle"), QStringLiteral("张三-纯音听力测试【已完成】"));
        QVERIFY(!shown("btnFinish"));
        QVERIFY(shown("btnPrint") && shown("btnPrintPreview") && shown("btnExport"));
        QVERIFY(!shown("btnUpload"));
        QVERIFY(!page->isLive());
        QCOMPARE(page->savedTestNumber(), number);

        // A device value after storing changes nothing.
        page->onAudiometerReturnInfo(audiometerStatus(1, 0, true, 2000, 50));
        // 2000 Hz is index 6, and -100 means that no value is there. The 50 dB sent after storing
        // must not appear.
        QCOMPARE(chart()->value(true, 0, 6), -100);
    }

    // The same 2000 Hz tone at 50 dB is sent twice, with the first argument 0 and then 1, and the
    // chart is read after the second.
    void deviceValuesReachALiveTest()
    {
        page->startPureToneTest(subject());
        page->setConnectState(true, QString());
        page->onAudiometerReturnInfo(audiometerStatus(0, 0, true, 2000, 50));
        page->onAudiometerReturnInfo(audiometerStatus(1, 0, true, 2000, 50));
        QCOMPARE(chart()->value(true, 0, 6), 50);
        page->stopLiveTest();
        page->onAudiometerReturnInfo(audiometerStatus(1, 0, true, 4000, 60));
        // After stopLiveTest the 4000 Hz value, index 8, must stay empty even though the test was
        // not stored.
        QCOMPARE(chart()->value(true, 0, 8), -100);
    }

    // Finishes twice: refusing the question must leave the test live and without a number, so that
    // the second attempt can still store it.
    void severalStoredAudiometersAsk()
    {
        for (const QString &serial : {QStringLiteral("AB4D5678"), QStringLiteral("AB0C1234")})
            QVERIFY(station->db.run("insert into TDeviceInfo (SN,Alias,Category,LastUsed) values "
                                    "(?,?,'A',?)",
                                    {serial, serial,
                                     serial == AudiometerSN ? "2026-02-01 08:00:00"
                                                            : "2026-01-01 08:00:00"}));
        page->startPureToneTest(subject());
        enterPoints();
        rejectNextModal();
        widget<QPushButton>("btnFinish")->click();
        QVERIFY(shown("btnFinish"));
        // The number is given on storing, so an empty one shows that the refused attempt stored
        // nothing.
        QVERIFY(page->test().testNumber.isEmpty());

        QStringList texts;
        QStringList offered;
        // Queued before the answer, so that the box is read while the dialog is still open. The
        // dialog is not reachable through the page by name here, hence the search through all
        // widgets. Capturing offered by reference works because the click below does not return
        // before the dialog is closed.
        QTimer::singleShot(0, [&offered] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *combo = qobject_cast<QComboBox *>(w);
                    combo && combo->objectName() == QLatin1String("comboBoxSaveTest"))
                    for (int i = 0; i < combo->count(); ++i)
                        offered << combo->itemText(i);
        });
        answerNextModal(&texts);
        widget<QPushButton>("btnFinish")->click();
        QVERIFY(!shown("btnFinish"));
        // The most recently used audiometer is offered first, each by its
        // name and when it was last used.
        QCOMPARE(page->test().testDevSN, AudiometerSN);
        // AB0C1234 was inserted second but used a month later, so this order shows sorting by last
        // use and not by insertion.
        QCOMPARE(offered, (QStringList{QStringLiteral("AB0C1234  2026-02-01 08:00:00"),
                                       QStringLiteral("AB4D5678  2026-01-01 08:00:00")}));
    }

    void incompleteDataIsRefusedWhileTheCheckIsOn()
    {
        // Switched on before the test starts, because the check box is looked for right after the
        // start.
        AppGlobals::onidEnabled = true;
        page->startPureToneTest(subject());
        QVERIFY(shown("checkONIDRemind"));
        auto *check = widget<QCheckBox>("checkONIDRemind");
        // Takes the tick away first if it is there, so that the next click is sure to be a change
        // to "on" and has something to write.
        if (check->isChecked())
            check->click();
        check->click();
        QVERIFY(check->isChecked());
        enterPoints();
        QStringList texts;
        answerNextModal(&texts);
        widget<QPushButton>("btnFinish")->click();
        // One message and the finish button still there: the test was refused, not stored with a
        // warning.
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().contains(QStringLiteral("请补全测试数据")));
        QVERIFY(shown("btnFinish"));
        // The switch is remembered.
        SettingsFile ini(categoryIniPath('A'));
        QCOMPARE(ini.value("Test/DataCheckToONID").toInt(), 1);

        // With the evaluation disabled the same two points are accepted, although the box is still
        // ticked.
        AppGlobals::onidEnabled = false;
        widget<QPushButton>("btnFinish")->click();
        QVERIFY(!shown("btnFinish"));
    }

    // A link planted at the audiometer's settings file: the switch still
    // acts for this run, and the operator hears once that it was not
    // remembered.
    void unsavedDataCheckSwitchIsToldOnce()
    {
        AppGlobals::onidEnabled = true;
        page->startPureToneTest(subject());
        // Has to exist before the first click, as it collects the notices that click causes.
        RememberedNotices notices;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("audiometer.ini"));
        // The file moves to the other folder and its old path leads there, so a write that
        // followed the link would change the moved file.
        QVERIFY(moveBehindLink(categoryIniPath('A'), victim));
        const QByteArray kept = fileBytes(victim);
        auto *check = widget<QCheckBox>("checkONIDRemind");
        const bool before = check->isChecked();
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->isChecked(), !before);
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->isChecked(), before);
        // Two clicks mean two failed attempts to remember the switch, but one notice.
        QCOMPARE(notices.texts.size(), 1);
        QVERIFY2(notices.texts.first().startsWith(QStringLiteral("未能记住噪声聋数据不全检测：")),
                 qPrintable(notices.texts.first()));
        QVERIFY2(notices.texts.first().contains(QDir::toNativeSeparators(categoryIniPath('A'))),
                 qPrintable(notices.texts.first()));
        // The bytes taken before the clicks must be unchanged, which shows that nothing was
        // written through the link.
        QCOMPARE(fileBytes(victim), kept);
    }

    // The count of signal_back tells the three cases apart: 1 when nothing was entered, still 1
    // after the question is refused, and 2 once it is accepted.
    void backAsksOnlyWithSomethingUnsaved()
    {
        QSignalSpy back(page.get(), &NAudiometerTest::signal_back);
        page->startPureToneTest(subject());
        widget<QPushButton>("btnBack")->click();
        QCOMPARE(back.count(), 1);

        enterPoints();
        rejectNextModal();
        widget<QPushButton>("btnBack")->click();
        QCOMPARE(back.count(), 1);
        QStringList texts;
        answerNextModal(&texts);
        widget<QPushButton>("btnBack")->click();
        QCOMPARE(back.count(), 2);
        QVERIFY(texts.first().contains(QStringLiteral("该受试者数据尚未保存")));
    }

    void onidEvaluationIsStored()
    {
        QSignalSpy finished(page.get(), &NAudiometerTest::signal_testFinish);
        // A stored test is viewed first on purpose, so that anything the evaluation fails to clear
        // would still be on the page.
        page->viewTest(subject(), storedTest(station->db, QStringLiteral("P1")));
        page->startONIDTest(subject());
        QCOMPARE(labelText("labelTitle"), QStringLiteral("张三-噪声聋报告【生成中】"));
        // Nothing left of the test viewed before.
        QCOMPARE(labelText("labelTestInfo"), QString());
        // There is nothing to store until tests are ticked; the button comes alive after
        // tickUsableRows.
        QVERIFY(!widget<QPushButton>("btnFinish")->isEnabled());
        QVERIFY(page->pureTonePage()->isHidden());
        QVERIFY(!page->onidPage()->isHidden());
        tickUsableRows();
        QVERIFY(widget<QPushButton>("btnFinish")->isEnabled());
        // Both ears hold the same points, so neither is really better; in a tie the left ear is
        // the one named.
        QVERIFY(widget<QTextEdit>("editAuxiliaryDiagnosis")->toPlainText().startsWith(
            QStringLiteral("较好耳(左耳)的单耳听阈加权值为 35 dB")));
        widget<QComboBox>("comboTmpl")->setCurrentIndex(1);
        QCOMPARE(widget<QTextEdit>("editResult")->toPlainText(),
                 QStringLiteral("符合职业性噪声聋。"));
        saveShot(page.get(), QStringLiteral("audiometer-test-onid-building.png"));
        widget<QPushButton>("btnFinish")->click();

        // The evaluation has no device serial number, so its number is nine zeros followed by the
        // time of the fixed clock.
        const QString number = QStringLiteral("000000000261214103015");
        QCOMPARE(page->test().testNumber, number);
        QCOMPARE(labelText("labelTestInfo"),
                 QStringLiteral("测试编号:000000000261214103015    测试日期:2026-12-14 10:30"));
        // SubType tells the two kinds of record apart: 1 here, 0 for a pure-tone test.
        QCOMPARE(storedValue("SubType", number), QStringLiteral("1"));
        QCOMPARE(storedValue("DataDesc", number), QStringLiteral("噪声聋报告:统计3次"));
        QCOMPARE(storedValue("Diagnosis", number), QStringLiteral("符合职业性噪声聋。"));
        QCOMPARE(storedValue("TestDevCategroy", number), QStringLiteral("A"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(labelText("labelTitle"), QStringLiteral("张三-噪声聋报告【已完成】"));
        QVERIFY(shown("btnPrintPreview"));

        // Viewed again: every test ticked, the same evaluation.
        page->viewTest(subject(), storedTest(station->db, number));
        QCOMPARE(labelText("labelTitle"), QStringLiteral("张三-噪声聋报告【浏览中】"));
        // The stored evaluation shows the three tests it was built from, not the other tests of
        // the subject.
        QCOMPARE(page->onidPage()->testRows().size(), 3);
        QVERIFY(widget<QTextEdit>("editAuxiliaryDiagnosis")->toPlainText().startsWith(
            QStringLiteral("较好耳(左耳)")));
        QCOMPARE(widget<QTextEdit>("editResult")->toPlainText(),
                 QStringLiteral("符合职业性噪声聋。"));
        QVERIFY(!shown("btnFinish"));
        saveShot(page.get(), QStringLiteral("audiometer-test-onid-viewed.png"));
    }

    // A change of the test settings refills the analysis box with the
    // evaluation's notes and advice and the diagnosis the new settings give.
    // A change of the test settings refills the analysis box with the
    // evaluation's advice and the diagnosis the new settings give. A young
    // subject (no age correction) with speech-frequency losses over 40 dB in
    // both ears is advised an objective hearing test.
    void analysisKeepsItsAdviceAfterASettingsChange()
    {
        const QString young = QStringLiteral("00000000000000000000000000000042");
        // The speech frequencies, indexes 2, 4 and 6, are 50 dB by air and 45 dB by bone, so their
        // means pass 40 dB in both ears. The seeded subject would not do: his are 40 and 35 dB.
        const QString ear = QStringLiteral(
            "0,2,50,1|0,4,50,1|0,6,50,1|0,7,70,1|0,8,70,1|0,9,70,1|1,2,45,1|1,4,45,1|1,6,45,1|"
            "1,7,65,1|1,8,65,1|1,9,65,1");
        QVERIFY(station->db.run(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,"
                                               "LastName,Name,Sex,Birthday) values "
                                               "(?,'Y1','李','四',1,'20000101')"),
                                {young}));
        // Three tests a week apart, like P1 to P3, so that all of them can be counted.
        for (const char *day : {"01", "08", "15"})
            QVERIFY(insertTest(station->db, young, QStringLiteral("Y") + QLatin1String(day),
                               QStringLiteral("2022-03-%1 09:00").arg(QLatin1String(day)),
                               AudiometerSN, "A", 0, ear + QStringLiteral("}{") + ear,
                               QStringLiteral("纯音听力测试:气导,骨导")));
        SubjectInfo subject;
        subject.subjectId = young;
        subject.subjectNum = QStringLiteral("Y1");
        subject.lastName = QStringLiteral("李");
        subject.name = QStringLiteral("四");
        subject.birthday = QStringLiteral("20000101");
        subject.setSex(true);

        page->startONIDTest(subject);
        tickUsableRows();
        auto *analysis = widget<QTextEdit>("editAuxiliaryDiagnosis");
        const QString advice = QStringLiteral("均超过中度噪声聋(40dB)，建议进行客观听力检测。");
        const QString before = analysis->toPlainText();
        QVERIFY2(before.contains(advice), qPrintable(before));
        {
            // The inner scope ends the settings object before the page is told to read the file
            // again.
            SettingsFile settings(AppGlobals::configDir + QStringLiteral("audiometer.ini"));
            settings.setValue(QStringLiteral("Test/MTWV"), 0);
            settings.setValue(QStringLiteral("Test/BHFTA"), 0);
        }
        page->reloadTestSettings();
        const QString after = analysis->toPlainText();
        QVERIFY2(after.contains(advice), qPrintable(after));
        // The diagnosis has to close the text, with the advice standing somewhere before it.
        QVERIFY2(after.endsWith(page->onidPage()->diagnosisText()), qPrintable(after));
        QVERIFY2(after != before, "the diagnosis did not follow the settings");
        // Unchanged settings give the same text.
        page->reloadTestSettings();
        // Reloading replaces the text; if it appended, the second reload would make it longer.
        QCOMPARE(analysis->toPlainText(), after);
    }

    void previewOfAStoredEvaluation()
    {
        // The preview is searched for among this window's children, so the window has to be there
        // and exposed before the button is clicked.
        StandInMainWindow window(QSize(1400, 1000));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->startONIDTest(subject());
        tickUsableRows();
        widget<QPushButton>("btnFinish")->click();
        QVERIFY(shown("btnPrintPreview"));
        QImage shownImage;
        // Held in a std::function so that it can call itself again. It looks every 20 ms until the
        // preview is visible, up to about 20 seconds, then takes the picture and closes the
        // preview with Escape.
        std::function<void(int)> closePreview = [&](int triesLeft) {
            auto *preview = window.findChild<NPreviewDialog *>();
            if (!preview || !preview->isVisible()) {
                // triesLeft is captured by value, since the parameter is gone by the time the
                // timer fires; the rest outlives the click and can be captured by reference.
                if (triesLeft > 0)
                    QTimer::singleShot(20, [&, triesLeft] { closePreview(triesLeft - 1); });
                return;
            }
            shownImage = saveShot(preview, QStringLiteral("audiometer-test-onid-preview.png"));
            QTest::keyClick(preview, Qt::Key_Escape);
        };
        QTimer::singleShot(20, [&] { closePreview(1000); });
        widget<QPushButton>("btnPrintPreview")->click();
        // Checked straight after the click, which relies on the click returning after the preview
        // has closed. A preview that did not appear leaves the image null.
        QVERIFY(!shownImage.isNull());
    }

    void diagnosisIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and placeholders") << "it's \"%1\" %2 '; drop table x; --";
        QTest::newRow("10,000 characters") << QString(10000, QChar(0x542C));
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // unsplit, \x01 would swallow the "c".
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01" "c\x1f" "d");
    }
    void diagnosisIsStoredAsTyped()
    {
        QFETCH(QString, text);
        page->viewTest(subject(), storedTest(station->db, QStringLiteral("P1")));
        QCOMPARE(labelText("labelTitle"), QStringLiteral("张三-纯音听力测试【浏览中】"));
        // The age on the day of the test.
        QCOMPARE(labelText("labelTestAge"), subject().ageTextAt(QStringLiteral("20220301")));
        QVERIFY(shown("btnPrint"));
        widget<QTextEdit>("editResult")->setPlainText(text);
        // A changed diagnosis swaps the buttons: update and restore appear and print goes away, so
        // that what is printed is what is stored.
        QVERIFY(shown("btnUpdateDiagnosis") && shown("btnRestoreDiagnosis"));
        QVERIFY(!shown("btnPrint"));
        // P1 was seeded with an empty diagnosis, so this first update overwrites nothing and no
        // answer is scheduled for it.
        widget<QPushButton>("btnUpdateDiagnosis")->click();
        QCOMPARE(storedValue("Diagnosis", QStringLiteral("P1")), text);
        QCOMPARE(widget<QTextEdit>("editResult")->toPlainText(), text);
        QVERIFY(shown("btnPrint"));
        QVERIFY(!shown("btnUpdateDiagnosis"));

        // Overwriting a stored diagnosis asks first; refused, nothing changes.
        widget<QTextEdit>("editResult")->setPlainText(QStringLiteral("新的"));
        rejectNextModal();
        widget<QPushButton>("btnUpdateDiagnosis")->click();
        QCOMPARE(storedValue("Diagnosis", QStringLiteral("P1")), text);
        // Restoring brings back the stored text, not the typed one, and with nothing left to save
        // the print button returns.
        widget<QPushButton>("btnRestoreDiagnosis")->click();
        QCOMPARE(widget<QTextEdit>("editResult")->toPlainText(), text);
        QVERIFY(shown("btnPrint"));
    }

    // The diagnosis is stored as text: a pasted page brings its words, never
    // a picture it names (which the box would otherwise load and decode).
    void pastedDiagnosisBringsNoPicture_data()
    {
        QTest::addColumn<QString>("naming");
        QTest::newRow("file URL") << "file";
        QTest::newRow("data URL") << "data";
    }
    // The picture is a real PNG, both as a file on disk and as inline data, so that a missing
    // picture cannot be put down to a source that would not load.
    void pastedDiagnosisBringsNoPicture()
    {
        QFETCH(QString, naming);
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        const QString file = QDir(AppGlobals::appDir).filePath(QStringLiteral("pasted.png"));
        QVERIFY(picture.save(file));
        const QString source = naming == QLatin1String("file")
                                   ? QUrl::fromLocalFile(file).toString()
                                   : QStringLiteral("data:image/png;base64,")
                                         + QString::fromLatin1(png.toBase64());
        page->viewTest(subject(), storedTest(station->db, QStringLiteral("P1")));
        auto *box = widget<QTextEdit>("editResult");
        box->clear();
        // The click gives the box the focus, which the paste shortcut needs.
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        auto *mime = new QMimeData;
        // As a browser copies: the page and its words.
        mime->setHtml(QStringLiteral("<p>双耳<img src=\"%1\">听力正常</p>").arg(source));
        mime->setText(QStringLiteral("双耳听力正常"));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(box->toPlainText().contains(QStringLiteral("听力正常")));
        QVERIFY(!box->toHtml().contains(QStringLiteral("<img")));
        // A text document holds an embedded picture as this one character, so its absence shows
        // that no picture was left in the text.
        QVERIFY(!box->toPlainText().contains(QChar::ObjectReplacementCharacter));
    }

    void templatesReloadKeepsTheTypedDiagnosis()
    {
        page->startPureToneTest(subject());
        widget<QComboBox>("comboTmpl")->setCurrentIndex(1);
        QCOMPARE(widget<QTextEdit>("editResult")->toPlainText(), QStringLiteral("双耳听力正常。"));
        // Differs from the template's own text, so a reload that filled in the template again
        // would be noticed.
        widget<QTextEdit>("editResult")->setPlainText(QStringLiteral("尚未保存的诊断"));
        AppGlobals::pureToneTmplTitles << QStringLiteral("新模板");
        page->reloadDiagnosticTmpl();
        // The empty item, the title from init and the one just added.
        QCOMPARE(widget<QComboBox>("comboTmpl")->count(), 3);
        QCOMPARE(widget<QTextEdit>("editResult")->toPlainText(), QStringLiteral("尚未保存的诊断"));
        // A template without content empties the diagnosis, as does the first item.
        widget<QComboBox>("comboTmpl")->setCurrentIndex(2);
        QVERIFY(widget<QTextEdit>("editResult")->toPlainText().isEmpty());
        // Filled again first, because the box is already empty at this point and choosing the
        // first item would otherwise prove nothing.
        widget<QComboBox>("comboTmpl")->setCurrentIndex(1);
        widget<QComboBox>("comboTmpl")->setCurrentIndex(0);
        QVERIFY(widget<QTextEdit>("editResult")->toPlainText().isEmpty());
    }

    void damagedStoredTestIsViewed()
    {
        page->viewTest(subject(), storedTest(station->db, QStringLiteral("P6")));
        // The right ear comes from the intact part after "}{" and keeps its 40 dB; the left ear's
        // level "4x" is no number and leaves the point empty.
        QCOMPARE(chart()->value(false, 0, 2), 40);
        QCOMPARE(chart()->value(true, 0, 2), -100);
        saveShot(page.get(), QStringLiteral("audiometer-test-damaged-viewed.png"));
    }

    // On a 1366 x 768 screen the main window leaves the page 1346 x 638:
    // the side bar's diagnosis fields still end inside the page.
    void smallScreenKeepsTheSideBarWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void smallScreenKeepsTheSideBarWhole()
    {
        QFETCH(QString, language);
        useStationLanguage(language);
        // As the subject page opens its viewer: made hidden over the shown
        // page, sized, filled, then shown.
        QWidget host;
        host.resize(1346, 638);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Owned by host, which deletes it at the end of the function.
        auto *small = new NAudiometerTest(&host);
        small->resize(host.size());
        small->viewTest(subject(), storedTest(station->db, QStringLiteral("P6")));
        small->show();
        QVERIFY(PictureChecks::shownAndLaidOut(small));
        saveShot(small, QStringLiteral("audiometer-test-viewed-1366-%1.png").arg(language));
        // Problems are gathered as text and compared at the end, so that both pictures are saved
        // even if the first one already shows something wrong.
        QString problems = PictureChecks::lookProblems(small, {QStringLiteral("frameMore")});
        // A changed diagnosis brings its buttons, which hold their whole text
        // inside their 12 px padding ("Update Diagnostic", not "date Diagnos").
        QTest::keyClicks(small->findChild<QTextEdit *>(QStringLiteral("editResult")),
                         QStringLiteral("x"));
        auto *update = small->findChild<QPushButton *>(QStringLiteral("btnUpdateDiagnosis"));
        // The buttons may appear a little after the typing, so the test waits up to ten seconds
        // for the first of them.
        QTRY_VERIFY_WITH_TIMEOUT(update->isVisible(), 10000);
        QApplication::processEvents();
        saveShot(small, QStringLiteral("audiometer-test-diagnosis-edited-1366-%1.png").arg(language));
        problems += PictureChecks::lookProblems(small, {QStringLiteral("frameMore")});
        for (const char *name : {"btnUpdateDiagnosis", "btnRestoreDiagnosis"}) {
            auto *button = small->findChild<QPushButton *>(QLatin1String(name));
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            // The padding counts on both sides: a text of 100 px needs a button of at least 124
            // px.
            if (!button->isVisible() || button->width() < text + 2 * 12)
                problems += QStringLiteral("\n%1 \"%2\" %3 px wide for a text of %4 px")
                                .arg(QLatin1String(name), button->text())
                                .arg(button->width())
                                .arg(text);
        }
        // Set back before the comparison, because a failed comparison leaves the function at once
        // and the next one would then run in English.
        useStationLanguage(QStringLiteral("zh"));
        QCOMPARE(problems, QString());
    }

    void livePageInBothLanguages()
    {
        page->startPureToneTest(subject());
        page->onAudiometerReturnInfo(audiometerStatus(1, 0, true, 1000, 35));
        chart()->setPoint(true, 0, 6, 45, 1);
        chart()->setPoint(false, 0, 4, 30, 1);
        // The panel under the chart starts folded, only its tabs' tops showing.
        const QStringList folded{QStringLiteral("frameMore")};
        saveShot(page.get(), QStringLiteral("audiometer-test-live.png"));
        QCOMPARE(PictureChecks::lookProblems(page.get(), folded), QString());
        // One mark for each ear, and both must be found in the painted page.
        QCOMPARE(earMarksDrawn(page.get()), (QList<bool>{true, true}));
        useStationLanguage(QStringLiteral("en"));
        // Built after the language was switched, so that the page gets its texts in English from
        // the start.
        auto english = shownPage<NAudiometerTest>(QSize(1400, 900));
        english->startPureToneTest(subject());
        saveShot(english.get(), QStringLiteral("audiometer-test-live-en.png"));
        QCOMPARE(PictureChecks::lookProblems(english.get(), folded), QString());
        // Started over the live test on the same page, so the evaluation also has to replace the
        // pure-tone view in English.
        english->startONIDTest(subject());
        saveShot(english.get(), QStringLiteral("audiometer-test-onid-en.png"));
        QCOMPARE(PictureChecks::lookProblems(english.get(), folded), QString());
        // The English page is destroyed before the language goes back to Chinese.
        english.reset();
        useStationLanguage(QStringLiteral("zh"));
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots. The moc
// file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestAudiometerTest)
#include "tst_audiometertest.moc"
