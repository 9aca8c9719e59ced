#include "RecordTestSupport.h"
#include "common/ShapedScriptRows.h"

#include "nControls/NControlsTestSupport.h"
#include "nControls/NItemTestInfo.h"
#include "nControls/NWidgetPaceItem.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSubjectRecord.h"
#include "subjects/RecordDetailText.h"
#include "subjects/SubjectStore.h"
#include "users/TestStation.h"

#include "common/GlobalHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// A subject's record page and its test rows on a real database.
class TestSubjectRecord : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and for a function with a _data
    // partner around each of its rows. A row therefore starts with an empty database.
    void init();
    void cleanup();

    void positionHasAtLeastThreeDigits_data();
    void positionHasAtLeastThreeDigits();
    void descriptionByKind_data();
    void descriptionByKind();
    void uploadButtonByKindAndDevice_data();
    void uploadButtonByKindAndDevice();
    void uploadQueuesTheTest();
    void viewAndDeleteAreHandedOn();

    void subjectWithoutTests();
    void comboOffersTheKindsPresentInFixedOrder();
    void filterByKindAndBack();
    void allRightAfterLoadChangesNothing();
    void deletingATestKeepsSummaryRight();
    void refusedDeletionKeepsTheTest();
    void deletingTheShownTestReturnsToSelection_data();
    void deletingTheShownTestReturnsToSelection();
    void liveTestBlocksSubjectDeletion();
    void failedSubjectDeletionSendsNoNotice();
    void screenerConsultsNoTestPage();
    void onidButtonFollowsSetting();
    void markupIsShownAsCharacters();
    void editingUpdatesTheBlock();
    void pictures_data();
    void pictures();
    void longTextsStayInTheirLines_data();
    void longTextsStayInTheirLines();
    void valuesShowWholeOnTheirLine_data();
    void valuesShowWholeOnTheirLine();
    void scriptValuesShowTheirStart_data();
    void scriptValuesShowTheirStart();
    void remarkBeginningWithBlankLinesKeepsItsLines_data();
    void remarkBeginningWithBlankLinesKeepsItsLines();
    void wholeRemarkOnDemand_data();
    void wholeRemarkOnDemand();
    void viewBlocksAtTheirBound_data();
    void viewBlocksAtTheirBound();
    void viewShowsItsFirstBlocks_data();
    void viewShowsItsFirstBlocks();
    void viewerOfAMillionLinesShowsItsStart();
    void longRemarkPictures_data();
    void longRemarkPictures();

private:
    // The record page at the size the main window gives it on a 1366 x 768
    // screen, showing the subject.
    std::unique_ptr<NSubjectRecord> shownRecord(const SubjectInfo &s)
    {
        auto page = std::make_unique<NSubjectRecord>();
        page->resize(1366, 648);
        page->show();
        page->setSubjectInfo(s);
        // QVERIFY leaves its function with a plain return, which does not compile in a function
        // that returns a value. The void lambda takes that return; a failure is recorded, but
        // shownRecord() still goes on and returns the page.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(page.get())); }();
        // Handles the events still pending, such as layout requests, before callers read positions
        // from the page.
        QCoreApplication::processEvents();
        return page;
    }
    static int testListTop(NSubjectRecord *page)
    {
        // Mapped to the page, because the scroll area's own y() would be relative to its direct
        // parent.
        return part<QWidget>(page, "scrollArea")->mapTo(page, QPoint(0, 0)).y();
    }
    // How far one more line of the block moves the test list down: Qt's
    // layout of two lines against one, at the block's font and spacing.
    static double lineStep(NSubjectRecord *page)
    {
        const auto height = [page](const QString &html) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(part<QLabel>(page, "labelDetail")->font());
            doc.setHtml(html);
            return doc.size().height();
        };
        // The subtraction removes what both documents have in common and leaves the height of one
        // line at 150%. A plain font height would miss that spacing.
        return height(QStringLiteral("<p style='line-height:150%'>字<br>字</p>")) -
               height(QStringLiteral("<p style='line-height:150%'>字</p>"));
    }
    // The lines the subject's fields take on the page, read from where the
    // test list stands: a subject without values has its fields on one
    // line, and every line more moves the list about one step down (a line
    // of Latin letters is a little higher than one of Chinese): the nearest
    // whole number, -1 when none is near.
    int fieldLinesShown(NSubjectRecord *page)
    {
        // The reference carries a short remark so that the remark part has the same height on both
        // pages and the difference counts field lines alone. It is built in the language set at
        // the time of the call, so callers have to measure before they switch the language back.
        SubjectInfo empty;
        empty.remark = QStringLiteral("复查");
        const auto reference = shownRecord(empty);
        const double lines =
            1 + (testListTop(page) - testListTop(reference.get())) / lineStep(page);
        // A list 2.1 steps lower gives 3.1, which counts as 3 lines. One 2.5 steps lower gives
        // 3.5, is 0.5 from a whole number and yields -1, so the caller's comparison fails instead
        // of passing on a lucky rounding.
        if (qAbs(lines - qRound(lines)) >= 0.4) {
            qWarning("the test list stands %.2f lines below a subject without values", lines - 1);
            return -1;
        }
        return qRound(lines);
    }
    static QString shownDetail(NSubjectRecord *page)
    {
        QTextDocument detail;
        // Parsing the label's HTML decodes its entities and turns <br> into a line feed, so the
        // result is the text a reader sees.
        detail.setHtml(part<QLabel>(page, "labelDetail")->text());
        return detail.toPlainText();
    }
    QString storeSubject(SubjectInfo &s)
    {
        // Wrapped for the same reason as in shownRecord(): this function returns a value.
        [&] { QVERIFY(insertSubject(mainConnectionName(), s)); }();
        return s.subjectId;
    }
    void storeTest(TestInfo t, const QString &subjectId)
    {
        // On failure QVERIFY leaves this helper only. The test is marked as failed, yet its caller
        // carries on.
        QVERIFY(t.insertToDb(subjectId));
    }
    QStringList comboTexts(NSubjectRecord &page)
    {
        QStringList texts;
        auto *combo = part<QComboBox>(&page, "comboTestType");
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // Position numbers of the rows the list shows, top to bottom.
    QStringList shownRows(NSubjectRecord &page)
    {
        QStringList shown;
        // items() hands out plain widgets; the static_cast below relies on this list holding
        // nothing but NItemTestInfo rows. An entry reads like "001 A_0": position, then category
        // and sub-type.
        for (QWidget *w : part<NWidgetPaceItem>(&page, "widgetTests")->items())
            shown << part<QLabel>(w, "labelTestBaseInfo")->text() + QLatin1Char(' ')
                         + static_cast<NItemTestInfo *>(w)->reportKey();
        return shown;
    }
    // Presses the delete button of the row that shows the test.
    void pressDelete(NSubjectRecord &page, const QString &testNumber)
    {
        for (QWidget *w : part<NWidgetPaceItem>(&page, "widgetTests")->items()) {
            auto *row = static_cast<NItemTestInfo *>(w);
            if (row->testInfo().testNumber == testNumber) {
                click(row, "btnDelete");
                // Returns right after the click, because a confirmed deletion changes the rows
                // this loop walks through.
                return;
            }
        }
        QFAIL("no row shows the test");
    }
    void choose(NSubjectRecord &page, const QString &text)
    {
        auto *combo = part<QComboBox>(&page, "comboTestType");
        const int index = combo->findText(text);
        combo->setCurrentIndex(index);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so it is sent by hand. A text the combo does not offer gives index -1.
        emit combo->activated(index);
    }
    // Stores four tests of three kinds in mixed date order. From newest to oldest they are A2, A1,
    // N1, C1, which gives the kinds A_0, A_0, A_1, C_0 that filterByKindAndBack() expects. A
    // change of a date or kind here shifts the expectations of many tests below.
    SubjectInfo subjectWithMixedTests()
    {
        SubjectInfo s = sampleSubject();
        storeSubject(s);
        storeTest(storedTest("C1", 'C', 0, "2021-07-01 09:00", "C5123456"), s.subjectId);
        storeTest(storedTest("A1", 'A', 0, "2021-07-03 09:00", "AB1C2345"), s.subjectId);
        storeTest(storedTest("N1", 'A', 1, "2021-07-02 09:00"), s.subjectId);
        storeTest(storedTest("A2", 'A', 0, "2021-07-04 09:00", "AB1C2345"), s.subjectId);
        // Set by hand: storeTest() gets the subject's id alone and cannot update this copy. The
        // tests compare it with the number of rows shown.
        s.testCount = 4;
        return s;
    }

    std::unique_ptr<TestStation> station;
    StandInServices services;
    // Refers to services above; members are destroyed in reverse order, so this one goes first.
    std::unique_ptr<ServicesInUse> servicesInUse;
};

void TestSubjectRecord::init()
{
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'A');
    // Globals outlive a test, and some tests below turn this setting on, so each starts from off.
    AppGlobals::onidEnabled = false;
    AppGlobals::users.insert(QStringLiteral("doc"), QStringLiteral("李医生"));
    AppGlobals::devices.clear();
    // Gives one device an alias. The descriptions below expect the alias for AB1C2345 and the bare
    // serial number for devices missing here.
    AppGlobals::devices.insert(QStringLiteral("AB1C2345"), QStringLiteral("诊室一"));
    // Replacing the whole object drops the uploads, counters and open test that the previous test
    // left in it.
    services = StandInServices();
    servicesInUse.reset(new ServicesInUse(&services));
    // The station's look: the page is measured in its fonts.
    useStationLanguage(QStringLiteral("zh"));
}

void TestSubjectRecord::cleanup()
{
    servicesInUse.reset();
}

void TestSubjectRecord::positionHasAtLeastThreeDigits_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "001";
    QTest::newRow("7") << 7 << "007";
    QTest::newRow("12") << 12 << "012";
    // Three digits are a minimum: 7 is padded to 007, but 1000 must not be cut.
    QTest::newRow("1000") << 1000 << "1000";
}

void TestSubjectRecord::positionHasAtLeastThreeDigits()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    NItemTestInfo row(position, storedTest("X", 'A', 0, "2021-07-04 09:30"));
    QCOMPARE(part<QLabel>(&row, "labelTestBaseInfo")->text(), text);
    // The stored time has one space between date and time; the row shows two.
    QCOMPARE(part<QLabel>(&row, "labelTestTime")->text(), QStringLiteral("2021-07-04  09:30"));
}

void TestSubjectRecord::descriptionByKind_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("diagnosis");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("expected");

    // These three rows cover the device part: a serial number in AppGlobals::devices shows its
    // alias, an unknown one shows itself, and an empty one shows 无.
    QTest::newRow("pure tone, alias") << 'A' << 0 << "AB1C2345" << "" << "纯音"
                                      << "纯音 (设备:诊室一,测试:李医生,未诊断)";
    QTest::newRow("pure tone, no alias") << 'A' << 0 << "ZZ9Z9999" << "正常" << "纯音"
                                         << "纯音 (设备:ZZ9Z9999,测试:李医生,已诊断)";
    QTest::newRow("pure tone, no device") << 'A' << 0 << "" << "" << "纯音"
                                          << "纯音 (设备:无,测试:李医生,未诊断)";
    // This kind has no device part at all, even when the serial number is empty; compare the pure
    // tone row above, which says 无.
    QTest::newRow("noise deafness") << 'A' << 1 << "" << "x" << "噪声聋"
                                    << "噪声聋 (测试:李医生,已诊断)";
    // A sub-type outside 0 and 1 gives an empty description instead of a half-filled one; category
    // B below does the same.
    QTest::newRow("other sub-type") << 'A' << 2 << "" << "" << "?" << "";
    // A diagnosis is stored, but the description for this kind does not mention whether there is
    // one.
    QTest::newRow("OAE with diagnosis") << 'C' << 0 << "C5123456" << "通过" << "TEOAE"
                                        << "TEOAE (设备:C5123456,测试:李医生)";
    QTest::newRow("other category") << 'B' << 0 << "" << "" << "?" << "";
    // The text contains what QString::arg() takes for place markers. Filling the description with
    // chained arg() calls would replace them with the tester or the diagnosis; they have to come
    // out as typed.
    QTest::newRow("placeholder in text") << 'A' << 1 << "" << "" << "50% %2 %1"
                                         << "50% %2 %1 (测试:李医生,未诊断)";
}

void TestSubjectRecord::descriptionByKind()
{
    QFETCH(char, category);
    QFETCH(int, subType);
    QFETCH(QString, sn);
    QFETCH(QString, diagnosis);
    QFETCH(QString, desc);
    QFETCH(QString, expected);
    TestInfo t = storedTest("X", category, subType, "2021-07-04 09:30", sn);
    t.diagnosis = diagnosis;
    t.dataDesc = desc;
    NItemTestInfo row(1, t);
    QCOMPARE(part<QLabel>(&row, "labelDesc")->text(), expected);
    // With plain text a description containing tags is not read as markup.
    QCOMPARE(part<QLabel>(&row, "labelDesc")->textFormat(), Qt::PlainText);
}

void TestSubjectRecord::uploadButtonByKindAndDevice_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<bool>("shown");

    // Channel keys have the same form as reportKey(): category, underscore, sub-type.
    const QStringList all{QStringLiteral("A_0"), QStringLiteral("A_1"), QStringLiteral("C_0")};
    QTest::newRow("pure tone with device") << 'A' << 0 << "AB1C2345" << all << true;
    // The channel A_0 exists, so the missing device alone hides the button. The next row shows
    // that A_1 does not need a device.
    QTest::newRow("pure tone without device") << 'A' << 0 << "" << all << false;
    QTest::newRow("noise deafness without device") << 'A' << 1 << "" << all << true;
    QTest::newRow("no channel for the kind")
        << 'A' << 1 << "" << QStringList{QStringLiteral("A_0")} << false;
    QTest::newRow("OAE with channel") << 'C' << 0 << "C5123456" << all << true;
}

void TestSubjectRecord::uploadButtonByKindAndDevice()
{
    QFETCH(char, category);
    QFETCH(int, subType);
    QFETCH(QString, sn);
    QFETCH(QStringList, channels);
    QFETCH(bool, shown);
    // Set before the row is built, because the button's state is read straight after construction.
    services.channelKeys = channels;
    NItemTestInfo row(1, storedTest("X", category, subType, "2021-07-04 09:30", sn));
    // The row is never shown, so isVisible() would be false for all its children. isHidden() tells
    // whether the button itself was hidden.
    QCOMPARE(!part<QPushButton>(&row, "btnUpload")->isHidden(), shown);
    QVERIFY(part<QCheckBox>(&row, "checkBox")->isHidden());
    QCOMPARE(row.height(), 40);
}

void TestSubjectRecord::uploadQueuesTheTest()
{
    services.channelKeys = QStringList{QStringLiteral("A_0")};
    NItemTestInfo row(1, storedTest("UP1", 'A', 0, "2021-07-04 09:30", "AB1C2345"));
    click(&row, "btnUpload");
    QCOMPARE(services.uploads.size(), 1);
    // An upload is recorded as a pair, with the test in its second part.
    QCOMPARE(services.uploads.first().second.testNumber, QStringLiteral("UP1"));
    // Queuing must leave the button usable.
    QVERIFY(part<QPushButton>(&row, "btnUpload")->isEnabled());
}

void TestSubjectRecord::viewAndDeleteAreHandedOn()
{
    NItemTestInfo row(1, storedTest("V1", 'A', 0, "2021-07-04 09:30"));
    QSignalSpy views(&row, &NItemTestInfo::signal_viewTestData);
    QSignalSpy deletions(&row, &NItemTestInfo::signal_testDel);
    click(&row, "btnView");
    // The row has no page around it and opens no question here: it passes the wish on and leaves
    // asking and deleting to the receiver.
    click(&row, "btnDelete");
    QCOMPARE(views.count(), 1);
    QCOMPARE(deletions.count(), 1);
    // The signal carries the whole TestInfo, so the receiver need not look the test up by its row.
    QCOMPARE(deletions.first().first().value<TestInfo>().testNumber, QStringLiteral("V1"));
}

void TestSubjectRecord::subjectWithoutTests()
{
    SubjectInfo s = sampleSubject();
    storeSubject(s);
    NSubjectRecord page;
    page.setSubjectInfo(s);
    QCOMPARE(part<QLabel>(&page, "labelRecordNum")->text(), QStringLiteral("共 0 条测试记录："));
    // Without tests no kind is offered, just the entry for all of them.
    QCOMPARE(comboTexts(page), QStringList{QStringLiteral("全部测试")});
    // The title joins last name and name and appends the word for record.
    QCOMPARE(part<QLabel>(&page, "labelTitle")->text(), QStringLiteral("王小明-档案"));
    QCOMPARE(page.subjectId(), s.subjectId);
}

void TestSubjectRecord::comboOffersTheKindsPresentInFixedOrder()
{
    SubjectInfo s = sampleSubject();
    storeSubject(s);
    // The OAE test is stored first and is also the newer one, yet its kind comes last in the
    // combo. The order therefore follows neither storage nor date. The noise kind has no test here
    // and gets no entry.
    storeTest(storedTest("C1", 'C', 0, "2021-07-05 09:00", "C5123456"), s.subjectId);
    storeTest(storedTest("A1", 'A', 0, "2021-07-01 09:00", "AB1C2345"), s.subjectId);
    NSubjectRecord page;
    page.setSubjectInfo(s);
    QCOMPARE(comboTexts(page), (QStringList{QStringLiteral("全部测试"),
                                            QStringLiteral("纯音听力报告"),
                                            QStringLiteral("OAE耳声发射报告")}));
    QCOMPARE(part<QLabel>(&page, "labelRecordNum")->text(), QStringLiteral("共 2 条测试记录："));
}

void TestSubjectRecord::filterByKindAndBack()
{
    const SubjectInfo s = subjectWithMixedTests();
    NSubjectRecord page;
    page.resize(1000, 500);
    // The page has to be on screen for the isVisible() checks at the end.
    page.show();
    page.setSubjectInfo(s);
    const QStringList all{QStringLiteral("001 A_0"), QStringLiteral("002 A_0"),
                          QStringLiteral("003 A_1"), QStringLiteral("004 C_0")};
    QCOMPARE(shownRows(page), all);
    choose(page, QStringLiteral("OAE耳声发射报告"));
    // A filtered row keeps its number from the full list: the OAE test stays 004 and does not
    // become 001.
    QCOMPARE(shownRows(page), QStringList{QStringLiteral("004 C_0")});
    choose(page, QStringLiteral("纯音听力报告"));
    QCOMPARE(shownRows(page), (QStringList{QStringLiteral("001 A_0"), QStringLiteral("002 A_0")}));
    choose(page, QStringLiteral("全部测试"));
    QCOMPARE(shownRows(page), all);
    // Being listed is not enough: rows hidden by the filters have to be visible again.
    for (QWidget *row : part<NWidgetPaceItem>(&page, "widgetTests")->items())
        QVERIFY(row->isVisible());
}

void TestSubjectRecord::allRightAfterLoadChangesNothing()
{
    const SubjectInfo s = subjectWithMixedTests();
    NSubjectRecord page;
    page.setSubjectInfo(s);
    const QStringList before = shownRows(page);
    // No filter was set before, so the choice meets a list that is already complete. It must
    // neither empty it nor add rows twice.
    choose(page, QStringLiteral("全部测试"));
    QCOMPARE(shownRows(page), before);
}

void TestSubjectRecord::deletingATestKeepsSummaryRight()
{
    const SubjectInfo s = subjectWithMixedTests();
    NSubjectRecord page;
    page.setSubjectInfo(s);
    QString question;
    // The second argument receives the text of the question, so that its wording can be checked
    // after the box has closed.
    answerNextBox("btnQuestion_confirm", &question);
    // A2 is the newest of the four tests, so its deletion has to change the stored date of the
    // last test as well as the count.
    pressDelete(page, QStringLiteral("A2"));
    QVERIFY2(question.contains(QStringLiteral("是否删除受试者 王小明 于 2021-07-04 09:00 的 纯音测听 "
                                              "测试信息?")),
             qPrintable(question));
    QCOMPARE(station->value(QStringLiteral("select count(*) from TTestDataInfo where TestNumber='A2'")),
             QStringLiteral("0"));
    // Both summary columns are read as one string: 4 tests become 3, and the last date moves back
    // from A2's 4 July to A1's 3 July.
    QCOMPARE(station->value(QStringLiteral("select TestCount||'|'||LastTestDT from "
                                           "TSubjectTestInfo where SubjectId=?"),
                            {s.subjectId}),
             QStringLiteral("3|2021-07-03 09:00"));
    QCOMPARE(part<QLabel>(&page, "labelRecordNum")->text(), QStringLiteral("共 3 条测试记录："));
    // The remaining rows are numbered anew, so the list starts at 001 again with A1.
    QCOMPARE(shownRows(page).first(), QStringLiteral("001 A_0"));
    QCOMPARE(shownRows(page).size(), 3);
    QCOMPARE(services.backToSelection, 0);
}

void TestSubjectRecord::refusedDeletionKeepsTheTest()
{
    const SubjectInfo s = subjectWithMixedTests();
    NSubjectRecord page;
    page.setSubjectInfo(s);
    answerNextBox("btnQuestion_cancel");
    pressDelete(page, QStringLiteral("A2"));
    // Counts the whole table, so a deletion of a different test would be noticed too.
    QCOMPARE(station->value(QStringLiteral("select count(*) from TTestDataInfo")),
             QStringLiteral("4"));
    QCOMPARE(shownRows(page).size(), 4);
}

void TestSubjectRecord::deletingTheShownTestReturnsToSelection_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("testsLeft");
    QTest::newRow("deleted") << QByteArray("btnQuestion_confirm") << 3;
    // The refused row differs from the first in the tests left, but not in the return to the
    // selection.
    QTest::newRow("refused") << QByteArray("btnQuestion_cancel") << 4;
}

void TestSubjectRecord::deletingTheShownTestReturnsToSelection()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, testsLeft);
    const SubjectInfo s = subjectWithMixedTests();
    // Together these three values make A1 of this subject the test that is open at the moment.
    services.audiometerOpen = true;
    services.openSubjectId = s.subjectId;
    services.openTestNumber = QStringLiteral("A1");
    NSubjectRecord page;
    page.setSubjectInfo(s);
    answerNextBox(answer.constData());
    pressDelete(page, QStringLiteral("A1"));
    // Expected for both answers: the page leaves the open test even when the operator then
    // refuses, so the return does not depend on the answer.
    QCOMPARE(services.backToSelection, 1);
    QCOMPARE(station->value(QStringLiteral("select count(*) from TTestDataInfo")).toInt(),
             testsLeft);
}

void TestSubjectRecord::liveTestBlocksSubjectDeletion()
{
    const SubjectInfo s = subjectWithMixedTests();
    services.audiometerOpen = true;
    // No open test number is set: the open subject is enough to block the deletion.
    services.openSubjectId = s.subjectId;
    NSubjectRecord page;
    page.setSubjectInfo(s);
    QString warning;
    answerNextBox("btnWarning_ok", &warning);
    click(&page, "btnDel");
    QVERIFY2(warning.contains(QStringLiteral("受试者 王小明 正在进行测试")), qPrintable(warning));
    // The subject must still be stored after the warning has been closed.
    QCOMPARE(station->value(QStringLiteral("select count(*) from TSubjectInfo")),
             QStringLiteral("1"));
}

void TestSubjectRecord::failedSubjectDeletionSendsNoNotice()
{
    // Without a subject page nothing can delete the subject; the question is
    // still asked and nothing is announced.
    const SubjectInfo s = subjectWithMixedTests();
    // This class never sets AppGlobals::subjectMsg, unlike TestSubjectNotices.
    NSubjectRecord page;
    page.setSubjectInfo(s);
    QString question;
    answerNextBox("btnQuestion_confirm", &question);
    click(&page, "btnDel");
    // The question tells how many tests would go with the subject, here the four from
    // subjectWithMixedTests().
    QVERIFY2(question.contains(QStringLiteral("是否删除受试者 王小明 ，（其中包含 4 条测试信息）?")),
             qPrintable(question));
    QCOMPARE(station->value(QStringLiteral("select count(*) from TSubjectInfo")),
             QStringLiteral("1"));
}

void TestSubjectRecord::screenerConsultsNoTestPage()
{
    // Set before the page is built. The evaluation is enabled as well, so the hidden button below
    // shows that the device category outweighs the setting.
    AppGlobals::deviceCategory = 'C';
    AppGlobals::onidEnabled = true;
    const SubjectInfo s = subjectWithMixedTests();
    NSubjectRecord page;
    page.setSubjectInfo(s);
    QVERIFY(part<QPushButton>(&page, "btnStartONIDTest")->isHidden());
    answerNextBox("btnQuestion_cancel");
    pressDelete(page, QStringLiteral("C1"));
    // The services count how often they are asked about an open test. On this station a deletion
    // must not ask at all, even when the question box is refused.
    QCOMPARE(services.testQuestions, 0);
}

void TestSubjectRecord::onidButtonFollowsSetting()
{
    AppGlobals::onidEnabled = true;
    NSubjectRecord page;
    QVERIFY(!part<QPushButton>(&page, "btnStartONIDTest")->isHidden());
    AppGlobals::onidEnabled = false;
    // The page reads the setting when it is built; a later change reaches the button through this
    // call.
    page.updateONIDButton();
    QVERIFY(part<QPushButton>(&page, "btnStartONIDTest")->isHidden());

    SubjectInfo s = sampleSubject();
    // The page gets a subject before the start is requested.
    page.setSubjectInfo(s);
    QSignalSpy starts(&page, &NSubjectRecord::signal_startNewONIDTest);
    click(&page, "btnStartONIDTest");
    QCOMPARE(starts.count(), 1);
}

void TestSubjectRecord::markupIsShownAsCharacters()
{
    SubjectInfo s = sampleSubject();
    s.lastName = QStringLiteral("<b>x</b>");
    s.remark = QStringLiteral("a & b\n<i>c</i>");
    NSubjectRecord page;
    page.setSubjectInfo(s);
    const QString html = part<QLabel>(&page, "labelDetail")->text();
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    // Looks for a live tag in the raw HTML. The block must not use this tag for its own layout
    // either, or the check would fail.
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    // The text has to be escaped before line feeds become <br>. In the other order the inserted
    // <br> would be escaped too and show as characters.
    QVERIFY(html.contains(QStringLiteral("a &amp; b<br>&lt;i&gt;c&lt;/i&gt;")));
    QTextDocument shown;
    shown.setHtml(html);
    const QString plain = shown.toPlainText();
    // U+2060, the word joiner, forbids a line break at its place. The captions have one after each
    // character, so text searched for in the block has to contain them as well.
    QVERIFY(plain.contains(QStringLiteral("姓\u2060氏\u2060：\u2060<b>x</b>")));
    // No line breaks inside a caption or between a caption and its value.
    for (const QString &caption : {QStringLiteral("地\u2060址\u2060：\u2060"),
                                   QStringLiteral("出\u2060生\u2060日\u2060期\u2060：\u2060")})
        QVERIFY2(plain.contains(caption), qPrintable(plain));
    // The title label is plain text, so here the name must stand unescaped: an escaped one would
    // show its entities to the reader.
    QCOMPARE(part<QLabel>(&page, "labelTitle")->text(), QStringLiteral("<b>x</b>小明-档案"));
    QCOMPARE(part<QLabel>(&page, "labelTitle")->textFormat(), Qt::PlainText);
}

void TestSubjectRecord::editingUpdatesTheBlock()
{
    SubjectInfo s = sampleSubject();
    storeSubject(s);
    NSubjectRecord page;
    page.setSubjectInfo(s);
    // The click on btnEdit returns only after the editor has closed, so the editor has to be
    // operated by a timer firing while it is open. It is searched among all widgets because the
    // test has no pointer to it.
    QTimer::singleShot(50, [] {
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *editor = qobject_cast<NEditSubjectPage *>(w)) {
                QLineEdit *allergy = part<QLineEdit>(editor, "editAllergy");
                allergy->setText(QStringLiteral("尘螨"));
                emit allergy->editingFinished();
                click(editor, "btnOk");
                return;
            }
        }
    });
    click(&page, "btnEdit");
    QVERIFY(part<QLabel>(&page, "labelDetail")->text().contains(QStringLiteral("尘螨")));
    // The page's own copy has to change along with the label, since later actions on the page
    // start from that copy.
    QCOMPARE(page.subjectInfo().allergy, QStringLiteral("尘螨"));
}

void TestSubjectRecord::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestSubjectRecord::pictures()
{
    QFETCH(QString, language);
    // Set before the page is built, so that its texts are created in this language.
    useStationLanguage(language);
    services.channelKeys = QStringList{QStringLiteral("A_0"), QStringLiteral("C_0")};
    // The evaluation exists only in the Chinese interface.
    AppGlobals::onidEnabled = language != QLatin1String("en");
    SubjectInfo s = subjectWithMixedTests();
    s.remark = QStringLiteral("<b>x</b> 复查");
    NSubjectRecord page;
    page.resize(1244, 482);
    page.show();
    page.setSubjectInfo(s);
    QVERIFY(PictureChecks::shownAndLaidOut(&page));
    // One picture per language: the row's language is part of the file name, so the second does
    // not overwrite the first.
    QVERIFY(!saveTestPicture(&page, QStringLiteral("subjectrecord_") + language).isEmpty());
    // Gathered while the page is still in the tested language and compared after the switch back,
    // because a failing QCOMPARE leaves the function at once.
    const QString problems = PictureChecks::lookProblems(&page);
    useStationLanguage(QStringLiteral("zh"));
    QCOMPARE(problems, QString());
    // The remark as typed, markup and all, and a row for every stored test.
    QTextDocument detail;
    detail.setHtml(part<QLabel>(&page, "labelDetail")->text());
    QVERIFY2(detail.toPlainText().contains(s.remark), qPrintable(detail.toPlainText()));
    QCOMPARE(shownRows(page).size(), s.testCount);
}

namespace {

// Texts as long as a hospital look-up or an import may store them.
QString words(int size)
{
    const QString word = QStringLiteral("hearing ");
    // Makes one copy more than fits and cuts the rest: for size 20 that is 20 / 8 + 1 = 3 copies,
    // 24 characters, cut to 20. The result has exactly the requested length, though it may end
    // inside a word.
    return word.repeated(size / word.size() + 1).left(size);
}
QString chinese(int size)
{
    const QString sentence = QStringLiteral("患者自述双耳耳鸣三年，近期加重，建议复查。");
    return sentence.repeated(size / sentence.size() + 1).left(size);
}
QString shortLines(int size)
{
    const QString line = QStringLiteral("复查\n");
    return line.repeated(size / line.size() + 1).left(size);
}

// Passed through the data table as int, so the enum needs no registration as a meta type.
enum Field { Remark, Name, Address, EveryField };

} // namespace

void TestSubjectRecord::longTextsStayInTheirLines_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // The lines the fields take: a long value has a line of its own.
    QTest::addColumn<int>("fieldLines");
    // The remark is not one of the counted fields, so the rows with a long remark expect the
    // single line of a short subject.
    QTest::newRow("remark of 10,000 characters") << int(Remark) << chinese(10000) << 1;
    QTest::newRow("remark of 1 MB words") << int(Remark) << words(1 << 20) << 1;
    QTest::newRow("remark of 1 MB short lines") << int(Remark) << shortLines(1 << 20) << 1;
    QTest::newRow("remark of 1 MB without a break") << int(Remark) << QString(1 << 20, 'x') << 1;
    QTest::newRow("name of 300,000 characters") << int(Name) << chinese(300000) << 3;
    QTest::newRow("name of 1 MB words") << int(Name) << words(1 << 20) << 3;
    QTest::newRow("address of 1 MB lines") << int(Address) << shortLines(1 << 20) << 3;
    // Sex, age and birthday share a line.
    QTest::newRow("1 MB in every field") << int(EveryField) << words(1 << 20) << 8;
}

// The page shows a start of each long text and hands layout about what a
// short subject gives it: the cost does not grow with the texts.
void TestSubjectRecord::longTextsStayInTheirLines()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, fieldLines);
    SubjectInfo s = sampleSubject();
    s.remark = QStringLiteral("复查");
    const auto plain = shownRecord(s);
    const int plainTop = testListTop(plain.get());
    // The length of the HTML for a short subject, against which the HTML with the long text is
    // measured.
    const int plainChars = part<QLabel>(plain.get(), "labelDetail")->text().size();

    if (field == Remark || field == EveryField)
        s.remark = text;
    if (field == Name || field == EveryField)
        s.name = text;
    if (field == Address || field == EveryField)
        s.addr = text;
    // With name, address and these five, seven long values take a line each. The shared line of
    // sex, age and birthday makes the eighth line expected by the table.
    if (field == EveryField)
        s.subjectNum = s.lastName = s.phone = s.identity = s.allergy = text;
    const auto page = shownRecord(s);
    if (field == EveryField)
        QVERIFY(!saveTestPicture(page.get(), QStringLiteral("subjectrecord_everyfieldlong"))
                     .isEmpty());
    const QString html = part<QLabel>(page.get(), "labelDetail")->text();
    const QString title = part<QLabel>(page.get(), "labelTitle")->text();
    // The allowance of 3,000 characters covers the shown starts of the long texts. A value of 1 MB
    // passed on uncut would exceed it several hundred times over.
    QVERIFY2(html.size() <= plainChars + 3000, qPrintable(QString::number(html.size())));
    // The title is built from the names and needs its own limit.
    QVERIFY2(title.size() <= 300, qPrintable(QString::number(title.size())));
    const QString shown = shownDetail(page.get());
    // Takes at most 12 characters of the first line: "hearing hear" from the words, but just 复查
    // from the short lines, because a line break may be shown differently.
    const QString start = text.section(QLatin1Char('\n'), 0, 0).left(12);
    QVERIFY2(shown.contains(start), qPrintable(shown.left(400)));
    QVERIFY(shown.contains(QChar(0x2026)));
    // A remark keeps its lines: the tests stand where a short remark leaves
    // them. Every field stands whole on a line (the label breaks none), and
    // the remark takes its two lines.
    if (field == Remark)
        QCOMPARE(testListTop(page.get()), plainTop);
    // A long value moves to a line of its own and pushes the others down, which the place of the
    // test list reveals.
    QCOMPARE(fieldLinesShown(page.get()), fieldLines);
    // The link to the whole text belongs to a cut remark alone; a cut name or address has none.
    QCOMPARE(html.contains(QStringLiteral("href='remark'")),
             field == Remark || field == EveryField);
}

void TestSubjectRecord::valuesShowWholeOnTheirLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("fieldLines");
    // Row names give the lengths of the addresses. The expected line counts depend on the fonts
    // and on the page width in shownRecord(), so they have to be measured again if either changes.
    const QString chineseAddress =
        QStringLiteral("广东省深圳市南山区粤海街道科技园南区高新南七道数字技术园B栋三楼三零一室东侧第二间");
    const QString englishAddress = QStringLiteral(
        "Flat 12B, Harbour View Mansion, 1088 Queen's Road Central, Sheung Wan, Hong Kong Island");
    QTest::newRow("zh, 41-character address") << "zh" << chineseAddress << chineseAddress << 2;
    QTest::newRow("en, 87-character address") << "en" << englishAddress << englishAddress << 2;
    // Wider than half the line, held whole by a line of its own.
    const QString longChinese = chineseAddress + QStringLiteral("靠近地铁站一号出口旁边的大楼后门进入");
    const QString longEnglish =
        englishAddress + QStringLiteral(", next to the MTR exit A2, second door on the left");
    QTest::newRow("zh, 59-character address") << "zh" << longChinese << longChinese << 2;
    // The allergies no longer fit beside it.
    QTest::newRow("en, 137-character address") << "en" << longEnglish << longEnglish << 3;
    QTest::newRow("zh, short address") << "zh" << QStringLiteral("北京市海淀区")
                                       << QStringLiteral("北京市海淀区") << 1;
    // The identity number no longer fits the first line.
    QTest::newRow("zh, address with line breaks")
        << "zh" << QStringLiteral("北京市\n海淀区\r\n中关村\u2029大街")
        << QStringLiteral("北京市 海淀区 中关村 大街") << 2;
    QTest::newRow("en, address with line breaks on a line of its own")
        << "en" << englishAddress.left(40) + QLatin1Char('\n') + englishAddress.mid(40)
        << englishAddress.left(40) + QLatin1Char(' ') + englishAddress.mid(40) << 2;
}

// A value shows whole on its line as far as a line of its own holds it,
// line breaks read as spaces; the fields take the lines the test list's
// place shows.
void TestSubjectRecord::valuesShowWholeOnTheirLine()
{
    QFETCH(QString, language);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(int, fieldLines);
    useStationLanguage(language);
    SubjectInfo s = sampleSubject();
    s.addr = address;
    const auto page = shownRecord(s);
    // The row's name becomes part of a file name: commas go and spaces turn into underscores, so
    // "zh, short address" ends as zh_short_address.
    QString tag = QString::fromUtf8(QTest::currentDataTag()).remove(QLatin1Char(','));
    QVERIFY(!saveTestPicture(page.get(), QStringLiteral("subjectrecord_address_") +
                                             tag.replace(QLatin1Char(' '), QLatin1Char('_')))
                 .isEmpty());
    // Measured before the language goes back: the reference page is built inside this call and has
    // to be in the same language.
    const int lines = fieldLinesShown(page.get());
    const QString detail = shownDetail(page.get());
    useStationLanguage(QStringLiteral("zh"));
    QVERIFY2(detail.contains(shown), qPrintable(detail));
    // An ellipsis would mean that the value was cut although a line of its own holds it.
    QVERIFY2(!detail.contains(QChar(0x2026)), qPrintable(detail));
    QCOMPARE(lines, fieldLines);
}

void TestSubjectRecord::scriptValuesShowTheirStart_data()
{
    // The rows come from a shared helper; the test reads their column "text" and names its picture
    // after the first word of the row's name.
    addShapedScriptRows();
}

// An address and an identity number in any script, longer than a line of
// the block: each shows its start as far as its line holds it, then "…".
void TestSubjectRecord::scriptValuesShowTheirStart()
{
    QFETCH(QString, text);
    SubjectInfo s = sampleSubject();
    // Six copies of the text joined by spaces, which makes the value longer than a line.
    const QString value = QString(text + QLatin1Char(' ')).repeated(5) + text;
    s.addr = value;
    s.identity = value;
    const auto page = shownRecord(s);
    QVERIFY(!saveTestPicture(page.get(), QStringLiteral("subjectrecord_script_") +
                                             QString::fromUtf8(QTest::currentDataTag())
                                                 .section(QLatin1Char(' '), 0, 0))
                 .isEmpty());
    const QString detail = shownDetail(page.get());
    // Both fields hold the same value. Moving this position behind the first ellipsis makes the
    // second pass find the identity number and not the address again.
    int from = 0;
    for (int field = 0; field < 2; ++field) {
        const int at = detail.indexOf(value.left(5), from);
        QVERIFY2(at >= 0, qPrintable(detail));
        const int end = detail.indexOf(QChar(0x2026), at);
        QVERIFY2(end > at, qPrintable(detail));
        const QString shown = detail.mid(at, end - at);
        // What stands before the ellipsis has to be an unchanged beginning of the value, with no
        // character added or left out.
        QVERIFY2(value.startsWith(shown), qPrintable(shown));
        // Most of a line: the start of the value drawn wide.
        QVERIFY2(shown.size() > text.size(), qPrintable(shown));
        // The ellipsis stands where the value is cut: at the end of its
        // reading, left of a text written right to left.
        QTextLayout layout(detail.mid(at, end + 2 - at), part<QLabel>(page.get(), "labelDetail")->font());
        QTextOption option;
        // The direction is fixed so that a text in a right-to-left script does not turn the whole
        // line round; the two positions compared below then share one left edge.
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const bool rightToLeft = text.isRightToLeft();
        int first = 0;
        // Skips format characters at the start, such as direction marks, which draw nothing and
        // would give a misleading position.
        while (detail.at(at + first).category() == QChar::Other_Format)
            ++first;
        const qreal start = line.cursorToX(first), ellipsis = line.cursorToX(end - at);
        // Reading from the right, the end of the shown text lies to its left, so the ellipsis must
        // have the smaller x there and the larger one in other scripts.
        QVERIFY2(rightToLeft ? ellipsis < start : ellipsis > start,
                 qPrintable(QStringLiteral("%1 %2").arg(start).arg(ellipsis)));
        // Nor does its direction reach the next field: the caption on the
        // next line stands at the line's left, as the label lays it out.
        if (field == 0) {
            const QLabel *label = part<QLabel>(page.get(), "labelDetail");
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setHtml(label->text());
            // The document is given the label's inner width so that its lines break as they do in
            // the label.
            doc.setTextWidth(label->contentsRect().width());
            QVERIFY(doc.size().height() > 0); // lays the document out
            // Just one character is searched, since the joiners between caption characters would
            // keep a longer plain search text from matching.
            const QTextCursor caption = doc.find(QStringLiteral("身"));
            QVERIFY(!caption.isNull());
            const QTextBlock block = caption.block();
            // The cursor returned by find() stands behind the character, so after - 1 is the
            // character itself, and that one decides which line is asked for.
            const int after = caption.position() - block.position();
            const QTextLine captionLine = block.layout()->lineForTextPosition(after - 1);
            QVERIFY(captionLine.isValid());
            // The right edge of the caption's first character has to lie within 100 pixels of the
            // left. Carried away by the address's direction, it would stand far to the right.
            QVERIFY2(captionLine.cursorToX(after) < 100,
                     qPrintable(QString::number(captionLine.cursorToX(after))));
        }
        from = end;
    }
}

void TestSubjectRecord::remarkBeginningWithBlankLinesKeepsItsLines_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("cut");
    // A blank line and one line of text make two lines, which fit. The next row has three and is
    // cut.
    QTest::newRow("one blank line") << QStringLiteral("\n复查") << false;
    QTest::newRow("two blank lines") << QStringLiteral("\n\n复查") << true;
    QTest::newRow("blank lines with carriage returns")
        << QStringLiteral("\r\n\r\n\r\n复查") << true;
    // The blank line counts here too: text, blank line, text are three lines.
    QTest::newRow("a line and a blank line") << QStringLiteral("复查\n\n听力下降") << true;
    QTest::newRow("a million blank lines") << QString(1000000, QLatin1Char('\n')) + "x" << true;
}

// The block keeps both remark lines whatever the remark begins with: the
// tests stand where a one-line remark leaves them.
void TestSubjectRecord::remarkBeginningWithBlankLinesKeepsItsLines()
{
    QFETCH(QString, remark);
    QFETCH(bool, cut);
    SubjectInfo s = sampleSubject();
    const auto plain = shownRecord(s);
    s.remark = remark;
    const auto page = shownRecord(s);
    QCOMPARE(testListTop(page.get()), testListTop(plain.get()));
    QCOMPARE(shownDetail(page.get()).contains(QChar(0x2026)), cut);
}

void TestSubjectRecord::wholeRemarkOnDemand_data()
{
    // Uses the same language rows as pictures(), zh and en.
    pictures_data();
}

// The link after a cut remark opens the whole of it, in blocks that cost
// what they show; the viewer is kept as a picture.
void TestSubjectRecord::wholeRemarkOnDemand()
{
    QFETCH(QString, language);
    useStationLanguage(language);
    SubjectInfo s = sampleSubject();
    s.remark = words(1 << 20);
    const auto page = shownRecord(s);
    QString viewed;
    QString picture;
    QTimer poll;
    // The viewer runs its own event loop inside the linkActivated call, so the test can look at it
    // only from a timer. The timer goes on until a visible dialog with a text view is found.
    connect(&poll, &QTimer::timeout, [&] {
        // The dialog is looked for among the top-level windows and among the page's children, so
        // the test does not depend on how it is attached.
        for (QWidget *w : QApplication::topLevelWidgets() + page->findChildren<QWidget *>()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            auto *view = dialog ? dialog->findChild<QPlainTextEdit *>() : nullptr;
            if (view && dialog->isVisible()) {
                viewed = view->toPlainText();
                picture =
                    saveTestPicture(dialog, QStringLiteral("subjectrecord_remark_") + language);
                // Closes the viewer, which lets the emit below return.
                dialog->reject();
                poll.stop();
                return;
            }
        }
    });
    poll.start(10);
    emit part<QLabel>(page.get(), "labelDetail")->linkActivated(QStringLiteral("remark"));
    // The timer is stopped only after a viewer was found and closed. If it still runs here, the
    // link opened nothing.
    QVERIFY(!poll.isActive());
    useStationLanguage(QStringLiteral("zh"));
    QVERIFY(!picture.isEmpty());
    int longest = 0;
    for (const QString &block : viewed.split(QLatin1Char('\n')))
        longest = qMax(longest, block.size());
    QVERIFY2(longest <= 2000, qPrintable(QString::number(longest)));
    // The view may add line feeds but change nothing else. The words contain none of their own,
    // and in blocks of 2,000 they make 525, below the 1,000 at which viewShowsItsFirstBlocks()
    // expects a cut.
    QCOMPARE(viewed.remove(QLatin1Char('\n')), s.remark);
}

void TestSubjectRecord::viewBlocksAtTheirBound_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QList<int>>("blocks");
    QTest::newRow("2,000 letters") << QString(2000, 'a') << QList<int>{2000};
    QTest::newRow("2,001 letters") << QString(2001, 'a') << QList<int>{2000, 1};
    // 300 times 7 characters are 2,100. After 285 words 1,995 are used and the next word would end
    // at 2,002, so the break comes there and 105 remain.
    QTest::newRow("words broken before the bound")
        << QStringLiteral("abcdef ").repeated(300) << QList<int>{1995, 105};
    QTest::newRow("a pair of UTF-16 units at the bound")
        << QString(1999, 'a') + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b")
        << QList<int>{1999, 3};
    // Line breaks of the remark start new blocks as well, and a blank line gives a block of length
    // 0.
    QTest::newRow("line breaks kept") << QStringLiteral("a\nb\n\nc") << QList<int>{1, 1, 0, 1};
}

void TestSubjectRecord::viewBlocksAtTheirBound()
{
    QFETCH(QString, remark);
    QFETCH(QList<int>, blocks);
    const QString viewed = RecordDetailText::inViewBlocks(remark);
    QList<int> sizes;
    for (const QString &block : viewed.split(QLatin1Char('\n')))
        sizes << block.size();
    QCOMPARE(sizes, blocks);
    // Without line feeds of its own, the remark must come back once the added ones are removed.
    // With them, these short lines need no further breaks and the text must be unchanged.
    if (!remark.contains(QLatin1Char('\n')))
        QCOMPARE(QString(viewed).remove(QLatin1Char('\n')), remark);
    else
        QCOMPARE(viewed, remark);
}

void TestSubjectRecord::viewShowsItsFirstBlocks_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("cut");
    const auto lines = [](int n) -> QString {
        // The last line has no line feed, so lines(n) has exactly n lines.
        return QStringLiteral("复查\n").repeated(n - 1) + QStringLiteral("复查");
    };
    QTest::newRow("1,000 lines") << lines(1000) << 1000 << false;
    // The final line feed opens an empty block 1,001 that hides nothing, so no ellipsis replaces
    // it.
    QTest::newRow("1,000 lines and a last line feed")
        << lines(1000) + QLatin1Char('\n') << 1001 << false;
    // One line of text too many: 1,000 blocks are shown and the ellipsis is the 1,001st.
    QTest::newRow("1,001 lines") << lines(1001) << 1001 << true;
    QTest::newRow("a million line breaks") << QString(1000000, QLatin1Char('\n')) << 1001 << true;
    // Blocks made by breaking a long paragraph count like lines: 2,000,000 letters fill exactly
    // 1,000 blocks of 2,000. One more letter, in the next row, brings the ellipsis.
    QTest::newRow("1,000 blocks of a long paragraph")
        << QString(1000 * 2000, QLatin1Char('a')) << 1000 << false;
    QTest::newRow("1,000 blocks and a letter of a long paragraph")
        << QString(1000 * 2000 + 1, QLatin1Char('a')) << 1001 << true;
}

// The viewer shows the first blocks of a remark with more than it lays out
// at once, and "…" for the rest.
void TestSubjectRecord::viewShowsItsFirstBlocks()
{
    QFETCH(QString, remark);
    QFETCH(int, blocks);
    QFETCH(bool, cut);
    const QString viewed = RecordDetailText::inViewBlocks(remark);
    const QStringList shown = viewed.split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), blocks);
    // The count alone cannot tell a cut: 1,001 blocks also come from a final line feed. The last
    // block has to be the ellipsis and nothing else.
    QCOMPARE(shown.last() == QString(QChar(0x2026)), cut);
    // A whole view differs from the remark at most in line feeds. For a cut one, chopped(2) first
    // drops the last line feed and the ellipsis, and the rest has to be the beginning of the
    // remark.
    if (!cut)
        QCOMPARE(QString(viewed).remove(QLatin1Char('\n')), QString(remark).remove(QLatin1Char('\n')));
    else
        QVERIFY(QString(remark).remove(QLatin1Char('\n'))
                    .startsWith(QString(viewed).chopped(2).remove(QLatin1Char('\n'))));
}

// The page's viewer with an imported remark of a million line breaks lays
// out its first blocks only.
void TestSubjectRecord::viewerOfAMillionLinesShowsItsStart()
{
    SubjectInfo s = sampleSubject();
    // The text behind the line breaks must not appear: the last block is expected to be the
    // ellipsis and not x.
    s.remark = QStringLiteral("复查") + QString(1000000, QLatin1Char('\n')) + QStringLiteral("x");
    const auto page = shownRecord(s);
    int blocks = 0;
    QString last;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            auto *view = dialog ? dialog->findChild<QPlainTextEdit *>() : nullptr;
            if (view && dialog->isVisible()) {
                // Copied out before the dialog is closed, since the view need not exist
                // afterwards. blockCount() counts the paragraphs really handed to the document,
                // which is where the cost of layout arises.
                blocks = view->document()->blockCount();
                last = view->document()->lastBlock().text();
                dialog->reject();
                poll.stop();
                return;
            }
        }
    });
    poll.start(10);
    emit part<QLabel>(page.get(), "labelDetail")->linkActivated(QStringLiteral("remark"));
    // As in wholeRemarkOnDemand(), a timer still running would mean that no viewer was seen.
    QVERIFY(!poll.isActive());
    // The blocks shown at once, plus one for the ellipsis.
    QCOMPARE(blocks, RecordDetailText::ViewBlocks + 1);
    QCOMPARE(last, QString(QChar(0x2026)));
}

void TestSubjectRecord::longRemarkPictures_data()
{
    pictures_data();
}

// The record page with a 10,000-character remark, as the operator sees it
// on a 1366 x 768 screen: the tests where a short remark leaves them.
void TestSubjectRecord::longRemarkPictures()
{
    QFETCH(QString, language);
    useStationLanguage(language);
    SubjectInfo s = subjectWithMixedTests();
    s.remark = QStringLiteral("复查");
    const auto plain = shownRecord(s);
    const int plainTop = testListTop(plain.get());
    // The longer remark is changed in this copy alone and never written to the database: the page
    // shows the remark of the subject it is given, while its tests come from the stored rows.
    s.remark = language == QLatin1String("en") ? words(10000) : chinese(10000);
    const auto page = shownRecord(s);
    QVERIFY(PictureChecks::shownAndLaidOut(page.get()));
    // Both pages are kept as pictures so that the short and the long remark can be compared side
    // by side.
    QVERIFY(!saveTestPicture(plain.get(), QStringLiteral("subjectrecord_shortremark_") + language)
                 .isEmpty());
    QVERIFY(!saveTestPicture(page.get(), QStringLiteral("subjectrecord_longremark_") + language)
                 .isEmpty());
    const QString problems = PictureChecks::lookProblems(page.get());
    useStationLanguage(QStringLiteral("zh"));
    QCOMPARE(problems, QString());
    QCOMPARE(testListTop(page.get()), plainTop);
    // The long remark must not cost any test its row: all four are still listed.
    QCOMPARE(shownRows(*page).size(), s.testCount);
}

QTEST_MAIN(TestSubjectRecord)
#include "tst_subjectrecord.moc"
