/*
 * Runs the subject list page, the subject editor and the record page together on a temporary
 * station and checks what the list page announces once something is stored. A test puts a subject
 * in place, presses the pages' own buttons and then reads three things: a QSignalSpy on the
 * NSubjectMsg, the list's rows and, for deletions, the record page or the database. init() builds
 * the list page, hands it the record page and sets it in AppGlobals::subjectMsg; the editors get
 * no pointer to it from the tests. cleanup() takes this apart again.
 */
#include "EditorTestSupport.h"
#include "RecordTestSupport.h"

#include "nControls/NDialog.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/NItemTestInfo.h"
#include "nControls/NWidgetPaceItem.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/NSubjectRecord.h"
#include "subjects/SubjectStore.h"
#include "users/TestStation.h"

#include <QtTest>

// The editor and the record page with the one subject page: what they store
// is announced to the rest of the station and the subject list follows.
class TestSubjectNotices : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void insertAnnouncesAndListFollows();
    void updateAnnouncesAndRowFollows();
    void remoteSubjectIsMarkedTakenOver();
    void remoteLookUpNamesTheEditor();
    void testDeletionAnnouncedAndRecordReloaded();
    void subjectDeletionAnnouncedOnlyWhenStored();
    void recordPageOpensFromTheList();

private:
    QStringList listedNumbers() const
    {
        QStringList numbers;
        for (NItemSubjectInfo *row : subjects->rows())
            numbers << row->subjectInfo().subjectNum;
        return numbers;
    }

    std::unique_ptr<TestStation> station;
    std::unique_ptr<NSubjectMsg> subjects;
    // Handed to the list page by setRecordPage() in init(). This class never deletes it and uses
    // it while that page lives.
    NSubjectRecord *record = nullptr;
    StandInServices services;
    // Holds the address of services, so it is declared after it and is destroyed before it.
    std::unique_ptr<ServicesInUse> servicesInUse;
};

void TestSubjectNotices::init()
{
    // The old station goes first: reset(new TestStation) alone would build the new one while the
    // old one still exists.
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'C');
    AppGlobals::language = QStringLiteral("zh");
    // The look-up tests set this global to 1 or 2, and it outlives them.
    AppGlobals::subjectSource = 0;
    subjects.reset(new NSubjectMsg);
    AppGlobals::subjectMsg = subjects.get();
    record = new NSubjectRecord;
    subjects->setRecordPage(record);
    // Both objects live in one thread, so the connection is direct: when the list page's emit
    // returns, the record page has its subject.
    connect(subjects.get(), &NSubjectMsg::signal_openSubjectRecord, record,
            &NSubjectRecord::setSubjectInfo);
    services = StandInServices();
    servicesInUse.reset(new ServicesInUse(&services));
}

void TestSubjectNotices::cleanup()
{
    servicesInUse.reset();
    // Cleared before the page is destroyed, so the global never points to a deleted page.
    AppGlobals::subjectMsg = nullptr;
    subjects.reset();
}

void TestSubjectNotices::insertAnnouncesAndListFollows()
{
    // A spy records from its construction on, so it has to exist before the click.
    QSignalSpy added(subjects.get(), &NSubjectMsg::signal_toGlobal_subjectAdd);
    NDialog dialog;
    auto *editor = new NEditSubjectPage(&dialog, true);
    editor->setAddModeFromClient(sampleSubject(QStringLiteral("NEW-1")));
    dialog.setContent(editor, QStringLiteral("添加受试者"));
    click(editor, "btnOk");
    // The dialog is never run with exec(): the click alone has to store the subject and accept the
    // dialog.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(added.count(), 1);
    // Nothing here calls reloadSubjects(), so the row must come from the page's own reaction to
    // the insertion.
    QCOMPARE(listedNumbers(), QStringList{QStringLiteral("NEW-1")});
}

void TestSubjectNotices::updateAnnouncesAndRowFollows()
{
    SubjectInfo s = sampleSubject(QStringLiteral("U-1"));
    // Stored directly, past the pages, which is why the list is reloaded by hand before there is a
    // row to follow.
    QVERIFY(insertSubject(mainConnectionName(), s));
    subjects->reloadSubjects();
    QSignalSpy modified(subjects.get(), &NSubjectMsg::signal_toGlobal_subjectModify);
    NDialog dialog;
    auto *editor = new NEditSubjectPage(&dialog, false);
    editor->setModifyMode(s);
    dialog.setContent(editor, QStringLiteral("修改受试者资料"));
    QLineEdit *name = part<QLineEdit>(editor, "editName");
    name->setText(QStringLiteral("大明"));
    // setText() does not send editingFinished as leaving the field would, so the test sends it.
    emit name->editingFinished();
    click(editor, "btnOk");
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.first().first().value<SubjectInfo>().name, QStringLiteral("大明"));
    QCOMPARE(subjects->rows().first()->subjectInfo().name, QStringLiteral("大明"));
}

void TestSubjectNotices::remoteSubjectIsMarkedTakenOver()
{
    // With this source, saving the subject also asks for it to be marked by its number, here H-9.
    AppGlobals::subjectSource = 2;
    QSignalSpy marks(subjects.get(), &NSubjectMsg::signal_setFlgAfterSave);
    NDialog dialog;
    auto *editor = new NEditSubjectPage(&dialog, true);
    editor->setAddModeFromClient(sampleSubject(QStringLiteral("H-9")));
    dialog.setContent(editor, QStringLiteral("添加受试者"));
    click(editor, "btnOk");
    QCOMPARE(marks.count(), 1);
    QCOMPARE(marks.first().first().toString(), QStringLiteral("H-9"));
}

void TestSubjectNotices::remoteLookUpNamesTheEditor()
{
    AppGlobals::subjectSource = 1;
    QSignalSpy asks(subjects.get(), &NSubjectMsg::signal_getAClientSubject);
    NDialog dialog;
    auto *editor = new NEditSubjectPage(&dialog, false);
    editor->setAddMode(QStringLiteral("H-7"));
    dialog.setContent(editor, QStringLiteral("添加受试者"));
    click(editor, "btnSearchFromCode");
    QCOMPARE(asks.count(), 1);
    QCOMPARE(asks.first().at(0).toString(), QStringLiteral("H-7"));
    // The second argument is the object that asked, so a reply can be brought back to the right
    // page.
    QCOMPARE(asks.first().at(1).value<QObject *>()->objectName(), QStringLiteral("NEditSubjectPage"));

    // The test plays the remote side and hands the reply to the editor itself. The name taken over
    // is then locked.
    SubjectInfo reply = sampleSubject(QStringLiteral("H-7"));
    editor->setClientSubjectInfo(reply);
    QVERIFY(!part<QLineEdit>(editor, "editName")->isEnabled());
    QCOMPARE(part<QLineEdit>(editor, "editName")->text(), reply.name);
}

void TestSubjectNotices::testDeletionAnnouncedAndRecordReloaded()
{
    SubjectInfo s = sampleSubject();
    QVERIFY(insertSubject(mainConnectionName(), s));
    TestInfo a = storedTest("A1", 'C', 0, "2021-07-01 09:00", "C5123456");
    TestInfo b = storedTest("A2", 'C', 0, "2021-07-02 09:00", "C5123456");
    QVERIFY(a.insertToDb(s.subjectId));
    QVERIFY(b.insertToDb(s.subjectId));
    subjects->reloadSubjects();
    subjects->resize(1000, 600);
    // isVisible() holds only while a widget's parents are shown too, so the list page is shown
    // before the record page is asked.
    subjects->show();
    emit subjects->rows().first()->signal_subjectRecordDisp(subjects->subjectInfo(s.subjectId));
    QVERIFY(record->isVisible());
    QCOMPARE(record->subjectInfo().testCount, 2);

    QSignalSpy deleted(subjects.get(), &NSubjectMsg::signal_toGlobal_subjectDelTest);
    // Set up before the click, because the question appears while the click is still being
    // handled.
    answerNextBox("btnQuestion_confirm");
    for (QWidget *w : record->findChild<NWidgetPaceItem *>(QStringLiteral("widgetTests"))->items()) {
        auto *row = static_cast<NItemTestInfo *>(w);
        if (row->testInfo().testNumber == QLatin1String("A2")) {
            click(row, "btnDelete");
            // The deletion changes the page's rows, so the loop does not go on to the remaining
            // pointers.
            break;
        }
    }
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().at(1).toString(), s.subjectId);
    QCOMPARE(deleted.first().at(2).toString(), QStringLiteral("A2"));
    QCOMPARE(record->subjectInfo().testCount, 1);
    // The list's row has to drop from 2 tests to 1 as well, not just the open record.
    QCOMPARE(subjects->rows().first()->subjectInfo().testCount, 1);
}

void TestSubjectNotices::subjectDeletionAnnouncedOnlyWhenStored()
{
    SubjectInfo s = sampleSubject();
    QVERIFY(insertSubject(mainConnectionName(), s));
    subjects->reloadSubjects();
    record->setSubjectInfo(subjects->subjectInfo(s.subjectId));
    QSignalSpy deleted(subjects.get(), &NSubjectMsg::signal_toGlobal_subjectDelList);
    answerNextBox("btnQuestion_confirm");
    click(record, "btnDel");
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().first().toStringList(), QStringList{s.subjectId});
    // The empty table shows that the notice stands for a real deletion.
    // TestSubjectRecord::failedSubjectDeletionSendsNoNotice() covers the case where nothing can be
    // deleted.
    QCOMPARE(station->value(QStringLiteral("select count(*) from TSubjectInfo")),
             QStringLiteral("0"));
}

void TestSubjectNotices::recordPageOpensFromTheList()
{
    SubjectInfo s = sampleSubject();
    s.lastName = QStringLiteral("<b>x</b>");
    QVERIFY(insertSubject(mainConnectionName(), s));
    subjects->reloadSubjects();
    subjects->resize(1000, 600);
    subjects->show();
    emit subjects->rows().first()->signal_subjectRecordDisp(subjects->rows().first()->subjectInfo());
    QVERIFY(record->isVisible());
    QCOMPARE(record->subjectId(), s.subjectId);
    click(record, "btnBack");
    QVERIFY(record->isHidden());
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
QTEST_MAIN(TestSubjectNotices)
#include "tst_subjectnotices.moc"
