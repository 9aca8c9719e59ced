/*
 * Drives the subject form through its modes and checks what it shows, refuses and stores. A
 * typical test builds an Editor, puts the page into a mode, opens the dialog, works the widgets
 * found by name and presses OK or Return. It then compares the dialog's result, the page's own
 * record and the rows of TSubjectInfo. init() gives a fresh station and a fixed program day before
 * a test, and the tests change the shared AppGlobals from there. For remarks, helpers at file
 * level read and dismiss timed notices while a second database connection reads back what reached
 * the file.
 */
#include "EditorTestSupport.h"
#include "PersonsKeys.h"
#include "common/XServerRun.h"
#include "reportcfg/PasteRoads.h"

#include "nControls/BoundedTextEdit.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/SubjectStore.h"
#include "users/TestStation.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The subject editor in each of its uses, on a real enciphered database.
class TestEditSubjectPage : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and, for functions with data, before each row,
    // so no row sees subjects stored by another.
    void init();
    void newFormStartsMaleWithTodayAndNoEarlierThan1900();
    // QtTest pairs a function with the one named like it plus "_data" and runs it once for each
    // row added there; renaming one of the two breaks the pair.
    void typedYearsSetBirthdayAndShowAgeParts_data();
    void typedYearsSetBirthdayAndShowAgeParts();
    void yearsMonthsDaysCountBackFromProgramToday();
    void birthdayAfterTodayIsPutBack();
    void chosenBirthdayFillsAges();
    void audiometerSubjectWithoutAgeIsRefused();
    void addStoresSubjectAndAccepts();
    void duplicateNumberIsRefused();
    void modifyWithoutNumberChangeSkipsDuplicateCheck();
    void modifyToTakenNumberIsRefused();
    void modifyOfVanishedSubjectStaysOpen();
    void remoteRecordWithBadBirthdayCannotBeSaved();
    void remoteRecordIsStoredExactly_data();
    void remoteRecordIsStoredExactly();
    void remoteBirthdayBefore1900IsRefusedClearly();
    void confirmModeDisablesInputsAndShowsTestRows();
    void viewModeShowsOnlyOk();
    void cancelRejectsAndStoresNothing();
    void scannedNumberEndsWithReturn();
    void editingKeysNeverBecomeTheNumber();
    void numberKeysAtTheirPace_data();
    void numberKeysAtTheirPace();
    void heldBackKeyStaysInItsField_data();
    void heldBackKeyStaysInItsField();
    void remarkHoldsWhatComesByEveryRoad_data();
    void remarkHoldsWhatComesByEveryRoad();
    void remarkTypingStopsAtTheBound();
    void storedRemarkBeyondTheBoundIsKeptWhole_data();
    void storedRemarkBeyondTheBoundIsKeptWhole();
    void pictures_data();
    void pictures();

private:
    // One open form. The dialog is declared before the page because members are initialised in
    // that order and the page's constructor takes the dialog's address. The flag fromRemote is
    // true in the tests that fill the form with setAddModeFromClient().
    struct Editor {
        NDialog dialog;
        NEditSubjectPage *page;
        explicit Editor(bool fromRemote = false)
            : page(new NEditSubjectPage(&dialog, fromRemote))
        {
        }
        // The tests set the page's mode before they call this. Showing matters for checks with
        // isVisible(), which is false for a widget whose window is not shown, whereas isHidden()
        // also works on a form that was never opened.
        void open(const QString &title)
        {
            dialog.setContent(page, title);
            dialog.show();
        }
        // selectValue() hands the count over as text, so it is turned into a number here for a
        // plain comparison with 0 or 1.
        int subjects() const
        {
            QString n;
            selectValue(mainConnectionName(), QStringLiteral("select count(*) from TSubjectInfo"),
                        n);
            return n.toInt();
        }
        // The message under the fields. A refused save is told apart from a save that failed for
        // another reason by this text, since the dialog's result is the same in both cases.
        QString error() const { return part<QLabel>(page, "labelErrorText")->text(); }
    };

    // Replaces the content of a line: the selection made first is overwritten by insert().
    // editingFinished() is sent by hand, because Qt sends it on Return or on loss of focus and
    // neither happens here.
    void typeLine(NEditSubjectPage *page, const char *name, const QString &text)
    {
        QLineEdit *edit = part<QLineEdit>(page, name);
        edit->setFocus();
        // Typed as an input method delivers it: the whole text at once.
        edit->selectAll();
        edit->insert(text);
        emit edit->editingFinished();
    }

    // The remark of a stored subject as a connection of its own reads it
    // from the database file.
    static QString storedRemark(const QString &subjectId)
    {
        // The connection name is used again by each call, so it has to be removed at the end. The
        // text "(not read)" stands until a value arrives, so a file that could not be opened does
        // not pass for an empty remark.
        const QString name = QStringLiteral("readBack");
        QString remark = QStringLiteral("(not read)");
        if (addCipherDatabase(name, localDatabasePath(), databasePassword())) {
            selectValue(name, QStringLiteral("select Remark from TSubjectInfo where SubjectId=?"),
                        {subjectId}, remark);
            // The QSqlDatabase object here is a temporary that is gone after the statement. Kept
            // in a variable, it would still refer to the connection when removeDatabase() runs,
            // and Qt warns about a connection still in use.
            QSqlDatabase::database(name).close();
        }
        QSqlDatabase::removeDatabase(name);
        return remark;
    }

    // Owned by the test class and replaced by init(). Tests use it to query the database by
    // value() and to see in dbErrors whether a statement failed.
    std::unique_ptr<TestStation> station;
};

void TestEditSubjectPage::init()
{
    // The old station must be gone before the new one is built. With the second line alone, the
    // new TestStation would be constructed while the old one still existed, as reset() destroys
    // the old object last.
    station.reset();
    station.reset(new TestStation);
    // All expected birthdays and ages count from this day, 2 August 2021. Changing it means
    // working out the dates in the tests anew.
    useStationDay(QDate(2021, 8, 2), 'C');
    // Set here and not only at the end of the tests that change them: a failing QCOMPARE or
    // QVERIFY returns from the test at once and skips the lines that would put the values back.
    AppGlobals::subjectSource = 0;
    AppGlobals::language = QStringLiteral("zh");
}

// A blank form is a complete record already: male, and born today in the yyyyMMdd form that the
// record uses. The doctor's line and the search button stay hidden in this mode with subjectSource
// at 0.
void TestEditSubjectPage::newFormStartsMaleWithTodayAndNoEarlierThan1900()
{
    Editor e;
    e.page->setAddMode(QString());
    e.open(QStringLiteral("添加受试者"));
    QVERIFY(part<QRadioButton>(e.page, "radioMale")->isChecked());
    QVERIFY(e.page->subjectInfo().isMale());
    QCOMPARE(e.page->subjectInfo().birthday, QStringLiteral("20210802"));
    auto *birthday = part<QDateEdit>(e.page, "editBirthday");
    QCOMPARE(birthday->minimumDate(), QDate(1900, 1, 1));
    QCOMPARE(birthday->date(), QDate(2021, 8, 2));
    QVERIFY(part<QLineEdit>(e.page, "editTestDoctor")->isHidden());
    QVERIFY(part<QPushButton>(e.page, "btnSearchFromCode")->isHidden());
}

void TestEditSubjectPage::typedYearsSetBirthdayAndShowAgeParts_data()
{
    QTest::addColumn<QString>("years");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<bool>("monthsShown");
    QTest::addColumn<bool>("daysShown");

    // From years alone, 5 gives 1 January of 2021 - 5 = 2016. With 1 or 0 the day and month of
    // today stay: 2 August 2020 and 2 August 2021. Months are asked for at 1 year and below, days
    // only at 0.
    QTest::newRow("5 years") << "5" << QDate(2016, 1, 1) << false << false;
    QTest::newRow("1 year") << "1" << QDate(2020, 8, 2) << true << false;
    QTest::newRow("0 years") << "0" << QDate(2021, 8, 2) << true << true;
}

// The year goes in as key presses, so the birthday must follow while the operator types, without
// Return or a change of focus. The record, the date field and the visible age parts have to agree.
void TestEditSubjectPage::typedYearsSetBirthdayAndShowAgeParts()
{
    QFETCH(QString, years);
    QFETCH(QDate, birthday);
    QFETCH(bool, monthsShown);
    QFETCH(bool, daysShown);

    Editor e;
    e.page->setAddMode(QStringLiteral("1"));
    e.open(QStringLiteral("添加受试者"));
    QTest::keyClicks(part<QLineEdit>(e.page, "editAgeY"), years);
    QCOMPARE(e.page->subjectInfo().birthday, birthday.toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(part<QDateEdit>(e.page, "editBirthday")->date(), birthday);
    QCOMPARE(part<QFrame>(e.page, "frameAgeM")->isVisible(), monthsShown);
    QCOMPARE(part<QFrame>(e.page, "frameAgeD")->isVisible(), daysShown);
}

void TestEditSubjectPage::yearsMonthsDaysCountBackFromProgramToday()
{
    // The system date is not the program's day: ages count from the clock.
    Editor e;
    // Worked from 2 August 2021: one year back is 2 August 2020, two months back is 2 June, three
    // days back is 30 May 2020.
    e.page->setAddMode(QStringLiteral("1"));
    e.open(QStringLiteral("添加受试者"));
    QTest::keyClicks(part<QLineEdit>(e.page, "editAgeY"), QStringLiteral("1"));
    QTest::keyClicks(part<QLineEdit>(e.page, "editAgeM"), QStringLiteral("2"));
    // At one year of age the frame around the days is hidden, as chosenBirthdayFillsAges() shows.
    // The keys are sent straight to the field, so they count all the same.
    QTest::keyClicks(part<QLineEdit>(e.page, "editAgeD"), QStringLiteral("3"));
    QCOMPARE(e.page->subjectInfo().birthday, QStringLiteral("20200530"));
    QCOMPARE(part<QDateEdit>(e.page, "editBirthday")->date(), QDate(2020, 5, 30));
}

// A date in the future is replaced by today and not by the date the subject had before. The sample
// subject is 41 years old, so the two outcomes cannot be mixed up.
void TestEditSubjectPage::birthdayAfterTodayIsPutBack()
{
    Editor e;
    e.page->setModifyMode(sampleSubject());
    e.open(QStringLiteral("修改受试者资料"));
    auto *birthday = part<QDateEdit>(e.page, "editBirthday");
    birthday->setDate(QDate(2022, 1, 1));
    QCOMPARE(birthday->date(), QDate(2021, 8, 2));
    QCOMPARE(e.page->subjectInfo().birthday, QStringLiteral("20210802"));
}

// The way back from yearsMonthsDaysCountBackFromProgramToday(): 30 May 2020 gives 1 year, 2 months
// and 3 days. The days are filled in although their frame stays hidden at that age.
void TestEditSubjectPage::chosenBirthdayFillsAges()
{
    Editor e;
    e.page->setAddMode(QStringLiteral("1"));
    e.open(QStringLiteral("添加受试者"));
    part<QDateEdit>(e.page, "editBirthday")->setDate(QDate(2020, 5, 30));
    QCOMPARE(part<QLineEdit>(e.page, "editAgeY")->text(), QStringLiteral("1"));
    QCOMPARE(part<QLineEdit>(e.page, "editAgeM")->text(), QStringLiteral("2"));
    QCOMPARE(part<QLineEdit>(e.page, "editAgeD")->text(), QStringLiteral("3"));
    QVERIFY(part<QFrame>(e.page, "frameAgeM")->isVisible());
    QVERIFY(!part<QFrame>(e.page, "frameAgeD")->isVisible());
}

void TestEditSubjectPage::audiometerSubjectWithoutAgeIsRefused()
{
    // Set before the page is built, in place of what init() chose. In this category a new form has
    // no birthday to start with, so the age must be given, and the months are not offered.
    AppGlobals::deviceCategory = 'A';
    Editor e;
    e.page->setAddMode(QStringLiteral("A-1"));
    e.open(QStringLiteral("添加受试者"));
    QVERIFY(part<QFrame>(e.page, "frameAgeM")->isHidden());
    typeLine(e.page, "editLastName", QStringLiteral("张"));
    typeLine(e.page, "editName", QStringLiteral("三"));
    click(e.page, "btnOk");
    QCOMPARE(e.error(), QStringLiteral("请选择生日"));
    QVERIFY(part<QLineEdit>(e.page, "editAgeY")->styleSheet().contains(QLatin1String("red")));
    QVERIFY(part<QDateEdit>(e.page, "editBirthday")->styleSheet().contains(QLatin1String("red")));
    // QDialog::Rejected is 0, which is also the result of a dialog that has not finished yet. Here
    // and in the other refusals the check therefore says "not accepted", not "closed".
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
    QCOMPARE(e.subjects(), 0);

    // The refusal leaves the form usable: the same dialog accepts once the age is there. Forty
    // years typed alone give 1 January of 2021 - 40 = 1981.
    QTest::keyClicks(part<QLineEdit>(e.page, "editAgeY"), QStringLiteral("40"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(e.page->subjectInfo().birthday, QStringLiteral("19810101"));
}

// Follows a new subject from the form into the table. The remark has two lines, so a line break
// must survive the way too.
void TestEditSubjectPage::addStoresSubjectAndAccepts()
{
    Editor e;
    e.page->setAddForTestMode(QStringLiteral("T-9"), QStringLiteral("C5123456"));
    e.open(QStringLiteral("添加并匹配受试者"));
    typeLine(e.page, "editLastName", QStringLiteral("赵"));
    typeLine(e.page, "editName", QStringLiteral("六"));
    part<QRadioButton>(e.page, "radioFemale")->click();
    part<QDateEdit>(e.page, "editBirthday")->setDate(QDate(2021, 7, 1));
    part<QTextEdit>(e.page, "editRemark")->setPlainText(QStringLiteral("早产\n复查"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));

    const SubjectInfo saved = e.page->subjectInfo();
    // The test gave no SubjectId, only a number; the record carries one of 32 characters after
    // saving, and the row is looked up by it.
    QCOMPARE(saved.subjectId.size(), 32);
    // The columns are joined into one text for a single comparison. In SQL a null in a || chain
    // makes the whole result null, so a column left unset would fail here as well. Sex is stored
    // as 0 for a female subject.
    QCOMPARE(station->value(QStringLiteral("select SubjectNum||'|'||LastName||Name||'|'||Sex||'|'"
                                           "||Birthday||'|'||Remark from TSubjectInfo "
                                           "where SubjectId=?"),
                            {saved.subjectId}),
             QStringLiteral("T-9|赵六|0|20210701|早产\n复查"));
}

void TestEditSubjectPage::duplicateNumberIsRefused()
{
    SubjectInfo stored = sampleSubject(QStringLiteral("DUP"));
    stored.name.clear(); // an earlier record without a given name still holds its number
    // Written by SQL with only four columns, so the row differs from the form's record in
    // everything except the number. The number alone must cause the refusal.
    QVERIFY(execSql(mainConnectionName(),
                    QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name) "
                                   "values('x1','DUP','王','')")));
    Editor e(true);
    SubjectInfo remote = sampleSubject(QStringLiteral("DUP"));
    e.page->setAddModeFromClient(remote);
    e.open(QStringLiteral("添加受试者"));
    click(e.page, "btnOk");
    QCOMPARE(e.error(), QStringLiteral("该受试者ID已存在"));
    QVERIFY(part<QLineEdit>(e.page, "editNumber")->styleSheet().contains(QLatin1String("red")));
    // The refusal has to come as a message in the form, without a failed statement on the
    // database. The count of 1 below is the row inserted by hand.
    QVERIFY(station->dbErrors.isEmpty());
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
    QCOMPARE(e.subjects(), 1);
}

// The subject's own row holds M-1. A duplicate check run for an unchanged number would find that
// very row and refuse each edit of an existing subject.
void TestEditSubjectPage::modifyWithoutNumberChangeSkipsDuplicateCheck()
{
    SubjectInfo s = sampleSubject(QStringLiteral("M-1"));
    QVERIFY(insertSubject(mainConnectionName(), s));
    Editor e;
    e.page->setModifyMode(s);
    e.open(QStringLiteral("修改受试者资料"));
    typeLine(e.page, "editAllergy", QStringLiteral("花粉"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(station->value(QStringLiteral("select Allergy from TSubjectInfo where SubjectId=?"),
                            {s.subjectId}),
             QStringLiteral("花粉"));
    // A remark filled into the form and not touched is written back unchanged.
    QCOMPARE(e.page->subjectInfo().remark, s.remark);
}

// Changing b's number to the one a holds must be refused and must leave b's row as it was, which
// is read from the table and not from the form.
void TestEditSubjectPage::modifyToTakenNumberIsRefused()
{
    SubjectInfo a = sampleSubject(QStringLiteral("M-1"));
    SubjectInfo b = sampleSubject(QStringLiteral("M-2"));
    QVERIFY(insertSubject(mainConnectionName(), a));
    QVERIFY(insertSubject(mainConnectionName(), b));
    Editor e;
    e.page->setModifyMode(b);
    e.open(QStringLiteral("修改受试者资料"));
    typeLine(e.page, "editNumber", QStringLiteral("M-1"));
    click(e.page, "btnOk");
    QCOMPARE(e.error(), QStringLiteral("该受试者ID已存在"));
    QCOMPARE(station->value(QStringLiteral("select SubjectNum from TSubjectInfo where SubjectId=?"),
                            {b.subjectId}),
             QStringLiteral("M-2"));
}

void TestEditSubjectPage::modifyOfVanishedSubjectStaysOpen()
{
    SubjectInfo s = sampleSubject();
    // An id that no row has, as when the subject was removed while the form was open. Saving then
    // neither accepts, nor writes a message into the form, nor inserts the subject anew.
    s.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    Editor e;
    e.page->setModifyMode(s);
    e.open(QStringLiteral("修改受试者资料"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
    QVERIFY(e.error().isEmpty());
    QCOMPARE(e.subjects(), 0);
}

void TestEditSubjectPage::remoteRecordWithBadBirthdayCannotBeSaved()
{
    SubjectInfo remote = sampleSubject(QStringLiteral("R-1"));
    // Month 13 and day 32: eight digits that are no date. The date field is disabled for a remote
    // record, so the operator cannot mend it in the form, and saving has to be refused.
    remote.birthday = QStringLiteral("19801332");
    Editor e(true);
    e.page->setAddModeFromClient(remote);
    e.open(QStringLiteral("添加受试者"));
    // The fields the remote record supplies are locked; allergy and remark stay open for the
    // operator. The name passed to QVERIFY2 tells which field of the loop failed.
    for (const char *name : {"editNumber", "editLastName", "editName", "editAgeY", "editPhone",
                             "editAddr", "editIdentity"})
        QVERIFY2(!part<QWidget>(e.page, name)->isEnabled(), name);
    QVERIFY(!part<QDateEdit>(e.page, "editBirthday")->isEnabled());
    QVERIFY(part<QLineEdit>(e.page, "editAllergy")->isEnabled());
    QVERIFY(part<QTextEdit>(e.page, "editRemark")->isEnabled());
    click(e.page, "btnOk");
    QCOMPARE(e.error(), QStringLiteral("请选择生日"));
    QCOMPARE(e.subjects(), 0);
}

// Texts that quoting, markup, encoding or length handling could change on the way to the database.
// The last row is exactly as long as the remark box can hold.
void TestEditSubjectPage::remoteRecordIsStoredExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << "O'Brien \"Bob\"";
    QTest::newRow("percent") << "50% 100%";
    // A text document breaks a line at "\r\n" as well as at "\n" and gives back "\n" for both. The
    // stored text can therefore match only if an untouched remark is saved from the record and not
    // from the box.
    QTest::newRow("line breaks") << "a\nb\r\nc";
    QTest::newRow("markup") << "<b>x</b>";
    QTest::newRow("emoji") << "听力 😀👂";
    QTest::newRow("control characters") << QString::fromUtf8("a\x01\x1b[1mb\x7f");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x'));
}

void TestEditSubjectPage::remoteRecordIsStoredExactly()
{
    QFETCH(QString, text);
    SubjectInfo remote = sampleSubject(QStringLiteral("R-2"));
    // The same text goes into five columns at once, so one row of data tests the line fields and
    // the remark together.
    remote.lastName = text;
    remote.name = text;
    remote.addr = text;
    remote.allergy = text;
    remote.remark = text;
    Editor e(true);
    e.page->setAddModeFromClient(remote);
    e.open(QStringLiteral("添加受试者"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    QList<QStringList> rows;
    QVERIFY(selectRows(mainConnectionName(),
                       QStringLiteral("select LastName,Name,Addr,Allergy,Remark from TSubjectInfo"),
                       5, rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), QStringList({text, text, text, text, text}));
}

// 1 January 1899 is a real date but lies before the date field's minimum. It gets a message of its
// own, different from the one for a birthday that is no date.
void TestEditSubjectPage::remoteBirthdayBefore1900IsRefusedClearly()
{
    SubjectInfo remote = sampleSubject(QStringLiteral("R-3"));
    remote.birthday = QStringLiteral("18990101");
    Editor e(true);
    e.page->setAddModeFromClient(remote);
    e.open(QStringLiteral("添加受试者"));
    click(e.page, "btnOk");
    QCOMPARE(e.error(), QStringLiteral("生日不能早于1900年1月1日"));
    QCOMPARE(e.subjects(), 0);
}

void TestEditSubjectPage::confirmModeDisablesInputsAndShowsTestRows()
{
    // The form shows names, not keys: the login name is looked up in users and the serial in
    // devices, so both entries must be there before the mode is set.
    AppGlobals::loginName = QStringLiteral("doc");
    AppGlobals::users.insert(QStringLiteral("doc"), QStringLiteral("李医生"));
    AppGlobals::devices.insert(QStringLiteral("AB1C2345"), QStringLiteral("诊室一"));
    AppGlobals::deviceCategory = 'A';
    Editor e;
    e.page->setConfirmTestMode(sampleSubject(), QStringLiteral("AB1C2345"));
    e.open(QStringLiteral("确认测试信息"));
    QCOMPARE(part<QLineEdit>(e.page, "editTestDoctor")->text(), QStringLiteral("李医生"));
    QCOMPARE(part<QLineEdit>(e.page, "editTestDevice")->text(), QStringLiteral("诊室一"));
    // Every input is locked, allergy and remark included, unlike the form for a remote record,
    // which leaves these two open.
    for (const char *name : {"editNumber", "editLastName", "editName", "radioMale", "radioFemale",
                             "editAgeY", "editBirthday", "editPhone", "editAddr", "editIdentity",
                             "editAllergy", "editRemark"})
        QVERIFY2(!part<QWidget>(e.page, name)->isEnabled(), name);
    QCOMPARE(part<QLineEdit>(e.page, "editAgeY")->text(), QStringLiteral("41"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    // Confirming accepts the dialog but writes nothing: the sample subject was never inserted, and
    // the table is still empty afterwards.
    QCOMPARE(e.subjects(), 0);

    // A serial without alias is shown as itself.
    Editor other;
    // This second form is never opened: setting the mode alone fills the fields.
    other.page->setConfirmTestMode(sampleSubject(), QStringLiteral("ZZ9Z9999"));
    QCOMPARE(part<QLineEdit>(other.page, "editTestDevice")->text(), QStringLiteral("ZZ9Z9999"));
}

// The doctor and device texts are given ready to show, so no user or device is entered in
// AppGlobals here. With nothing to fill in, the marks beside the fields and the Cancel button are
// hidden.
void TestEditSubjectPage::viewModeShowsOnlyOk()
{
    Editor e;
    e.page->setViewMode(sampleSubject(), QStringLiteral("李医生"), QStringLiteral("KQ51 (C5)"));
    e.open(QStringLiteral("删除受试者匹配"));
    QVERIFY(part<QPushButton>(e.page, "btnCancel")->isHidden());
    for (const char *mark : {"labelNumberMark", "labelNameMark", "labelSexMark", "labelAgeMark"})
        QVERIFY2(part<QLabel>(e.page, mark)->isHidden(), mark);
    QCOMPARE(part<QLineEdit>(e.page, "editTestDevice")->text(), QStringLiteral("KQ51 (C5)"));
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
}

// Number and names are filled in first, so there is something that could be stored, and Cancel is
// what keeps it out of the table.
void TestEditSubjectPage::cancelRejectsAndStoresNothing()
{
    Editor e;
    e.page->setAddMode(QStringLiteral("C-1"));
    e.open(QStringLiteral("添加受试者"));
    typeLine(e.page, "editLastName", QStringLiteral("钱"));
    typeLine(e.page, "editName", QStringLiteral("七"));
    click(e.page, "btnCancel");
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
    QCOMPARE(e.subjects(), 0);
}

void TestEditSubjectPage::scannedNumberEndsWithReturn()
{
    Editor e;
    e.page->setAddMode(QString());
    e.open(QStringLiteral("添加受试者"));
    QLineEdit *number = part<QLineEdit>(e.page, "editNumber");
    number->setFocus();
    TimedKeys keys(number);
    // Six keys 3 ms apart, followed by Return. The record must hold the number right away,
    // although the focus never left the field.
    keys.typeThenReturn(QStringLiteral("SCAN42"), keyGaps(6, 3));
    QCOMPARE(number->text(), QStringLiteral("SCAN42"));
    QCOMPARE(e.page->subjectInfo().subjectNum, QStringLiteral("SCAN42"));
    // The swallowed Return did not reach the dialog's buttons.
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
    QVERIFY(e.dialog.isVisible());

    // Typed slower than a scanner, Return is an ordinary key.
    keys.pressReturn(350);
    QCOMPARE(number->text(), QStringLiteral("SCAN42"));
}

// Emptying the number with Ctrl+A and BackSpace and pressing Return at a
// scanner's pace leaves the number empty: the dialog refuses it, and the
// remote source is asked nothing.
void TestEditSubjectPage::editingKeysNeverBecomeTheNumber()
{
    AppGlobals::subjectSource = 1;
    // Declared before the editor, so it is destroyed after it: the page reaches this object
    // through the AppGlobals pointer. The spy on its signal counts the requests to the remote
    // source.
    NSubjectMsg subjects;
    AppGlobals::subjectMsg = &subjects;
    QSignalSpy asks(&subjects, &NSubjectMsg::signal_getAClientSubject);
    Editor e;
    // The form starts with a number in it, so there is text for the editing keys to remove and an
    // empty field at the end proves that they worked.
    e.page->setAddMode(QStringLiteral("NEW-1"));
    e.open(QStringLiteral("添加受试者"));
    QLineEdit *number = part<QLineEdit>(e.page, "editNumber");
    number->setFocus();
    emptyAndReturn(number);
    // Put back before the comparisons, since the first one that fails leaves the function.
    AppGlobals::subjectSource = 0;
    QCOMPARE(number->text(), QString());
    QCOMPARE(asks.count(), 0);
    QCOMPARE(e.subjects(), 0);
}

// A number's keys and Return at their pace. A scanner's burst, however long
// it takes, is the whole number, and its Return asks the remote source and
// saves nothing; the operator's own Return then saves the subject under the
// whole number. A burst at a scanner's pace with one gap of 50 ms or more
// stays as typed, and its Return does nothing: the operator's saves. A
// person's keys stay as typed and their Return saves the subject.
void TestEditSubjectPage::numberKeysAtTheirPace_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QVector<int>>("gapsMs");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<bool>("returnSaves");
    // Six gaps for five characters and Return. The last is only 30 ms, a quick Return after slow
    // keys, and that alone must not turn the number into a scan.
    QTest::newRow("fast typist") << "S1001" << QVector<int>{0, 120, 120, 120, 150, 30} << false
                                 << true;
    QTest::newRow("scanner, 3 ms a key") << "S1001" << keyGaps(5, 3) << true << false;
    // Sixteen keys take about 400 ms at 25 ms and about 450 ms at 28 ms. Both are scans, so a
    // limit on the length of the whole burst would be wrong; the single gaps decide.
    QTest::newRow("16 keys at 25 ms") << "L202612010930001" << keyGaps(16, 25) << true << false;
    QTest::newRow("16 keys at 28 ms") << "L202612010930001" << keyGaps(16, 28) << true << false;
    // The one row where both flags are false: a gap of 60 ms keeps the burst from being a scan,
    // yet its Return is not taken for the operator's either.
    QTest::newRow("5 ms a key, the fifth 60 ms late")
        << "S100123" << keyGaps(7, 5, 4, 60) << false << false;
    // The two rows on either side of the limit: gaps of 49 ms are still a scan, gaps of 50 ms are
    // typing.
    QTest::newRow("49 ms a key") << "S1001" << keyGaps(5, 49) << true << false;
    QTest::newRow("50 ms a key") << "S1001" << keyGaps(5, 50) << false << true;
}

void TestEditSubjectPage::numberKeysAtTheirPace()
{
    QFETCH(QString, number);
    QFETCH(QVector<int>, gapsMs);
    QFETCH(bool, scanned);
    QFETCH(bool, returnSaves);
    AppGlobals::subjectSource = 1;
    NSubjectMsg subjects;
    AppGlobals::subjectMsg = &subjects;
    QSignalSpy asks(&subjects, &NSubjectMsg::signal_getAClientSubject);
    Editor e;
    e.page->setAddMode(QString());
    e.open(QStringLiteral("添加受试者"));
    // Names and birthday are filled in beforehand, so the form is complete and the pace of the
    // keys alone decides whether Return saves.
    typeLine(e.page, "editLastName", QStringLiteral("孙"));
    typeLine(e.page, "editName", QStringLiteral("八"));
    part<QDateEdit>(e.page, "editBirthday")->setDate(QDate(2001, 7, 1));
    QLineEdit *field = part<QLineEdit>(e.page, "editNumber");
    field->setFocus();
    TimedKeys keys(field);
    keys.typeThenReturn(number, gapsMs);
    QCOMPARE(field->text(), number);
    // A scan asks exactly once and with the whole number; a request sent for a part of it would
    // show in the count or in the argument.
    QCOMPARE(asks.count(), scanned ? 1 : 0);
    if (scanned)
        QCOMPARE(asks.first().first().toString(), number);
    // A Return that must not save leaves the dialog open and the table empty. The second Return,
    // 400 ms later, counts as the operator's, so all rows end with the subject saved.
    if (!returnSaves) {
        QVERIFY(e.dialog.isVisible());
        QCOMPARE(station->value(QStringLiteral("select count(*) from TSubjectInfo")),
                 QStringLiteral("0"));
        keys.pressReturn(400);
    }
    AppGlobals::subjectSource = 0;
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!e.dialog.isVisible());
    // group_concat() joins the numbers of all rows with commas, so it equals the number only if
    // one subject was stored and stored under that number.
    QCOMPARE(station->value(QStringLiteral("select group_concat(SubjectNum) from TSubjectInfo")),
             number);
}

// A doubled key whose second press Qt flagged as a repeat is held back as a
// hold's start until a repeat goes on with it. No repeat comes: the number
// field gets it back when the operator leaves the field, by the keys or the
// mouse, or when the time for a repeat has passed; it never turns up in the
// field the operator types into next.
void TestEditSubjectPage::heldBackKeyStaysInItsField_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("the focus moves to the name") << "focus";
    QTest::newRow("a mouse button pressed on the dialog") << "mouse";
    QTest::newRow("no repeat comes") << "time";
}

void TestEditSubjectPage::heldBackKeyStaysInItsField()
{
    QFETCH(QString, leave);
    Editor e;
    e.page->setAddMode(QString());
    e.open(QStringLiteral("添加受试者"));
    // Qt gives the keyboard focus only within the active window; without this the later setFocus()
    // would not make the number field lose the focus.
    QApplication::setActiveWindow(e.dialog.window());
    QLineEdit *number = part<QLineEdit>(e.page, "editNumber");
    QLineEdit *name = part<QLineEdit>(e.page, "editName");
    number->setFocus();
    TimedKeys keys(number);
    keys.type(QStringLiteral("S1"), 200);
    QElapsedTimer sinceRepeat;
    // Started before the repeat is sent, so the whole wait lies within the measured time.
    sinceRepeat.start();
    keys.repeat(QLatin1Char('1'), 200);
    // The repeated 1 is not in the field yet; from here on the test watches where and when it
    // turns up.
    QCOMPARE(number->text(), QStringLiteral("S1"));
    if (leave == QLatin1String("time")) {
        // A held key repeats well within 300 ms, and a busy station hands
        // the repeat over a little later: the press goes back then, never
        // sooner (a coarse timer may fire 5 % early) and not seconds later.
        QTRY_COMPARE_WITH_TIMEOUT(number->text(), QStringLiteral("S11"), 2000);
        const qint64 settledMs = sinceRepeat.elapsed();
        // 300 ms less the 5 % a coarse timer may be early is 285 ms.
        QVERIFY2(settledMs >= 285, qPrintable(QString::number(settledMs)));
    } else {
        // At once, well before the time for a repeat has passed.
        if (leave == QLatin1String("focus"))
            name->setFocus();
        else
            QTest::mouseClick(part<QWidget>(e.page, "labelErrorText"), Qt::LeftButton);
        // Compared without waiting, unlike the case above: leaving the field has to bring the key
        // back within the same call.
        QCOMPARE(number->text(), QStringLiteral("S11"));
    }
    // Typing into the name comes last in all three cases. The held key must not appear there, nor
    // a second time in the number.
    name->setFocus();
    TimedKeys nameKeys(name);
    nameKeys.type(QStringLiteral("ab"), 200);
    QCOMPARE(name->text(), QStringLiteral("ab"));
    QCOMPARE(number->text(), QStringLiteral("S11"));
}

namespace {

// Counts a line feed at the end as the start of one more, empty line: "ab\n" has two lines, and an
// empty text has one.
int linesOf(const QString &text)
{
    return text.count(QLatin1Char('\n')) + 1;
}

// Reads the text of every timed notice as it shows and closes it, as an
// operator who dismisses it would; with a picture name, saves the notice as
// shown for a person to look at. The notice breaks a long text over lines
// at a blank, or between two Chinese characters: read as one line.
void readNotices(QTimer &watcher, QStringList &told, const QString &picture = QString())
{
    // The list is captured by reference, so the caller declares it before the timer; the timer is
    // then destroyed first and never writes to a list that is gone. The picture name is copied
    // because it may be a temporary.
    QObject::connect(&watcher, &QTimer::timeout, [&told, picture] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                // The break is undone according to the language: in English the line feed stands
                // for a blank, in Chinese for nothing. The language is read when the notice shows,
                // not when the watch starts.
                const bool english = AppGlobals::language == QLatin1String("en");
                told << part<QLabel>(notice, "label")->text().replace(
                    QLatin1Char('\n'), english ? QStringLiteral(" ") : QString());
                if (!picture.isEmpty())
                    saveTestPicture(notice, picture);
                // Hides the notice, so the next look 20 ms later does not add the same text again.
                // Tests rely on this when they expect a list with exactly one entry.
                notice->reject();
            }
    });
    watcher.start(20);
}

// Lets the event loop run what it has queued so far, then says whether a
// timed notice shows: the moment a notice queued by then would come is past.
bool noticeShowingAfterQueued(QObject *context)
{
    // A timer of 0 ms fires once the event loop has got to it, behind what was queued earlier. If
    // it never fires, the answer is true, so a check for "no notice" fails instead of passing
    // unproved. A notice that readNotices() closed meanwhile is in its list, so callers check that
    // as well.
    bool past = false;
    bool showing = false;
    QTimer::singleShot(0, context, [&past, &showing] {
        past = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            showing = showing || (qobject_cast<NTimedDialog *>(w) && w->isVisible());
    });
    return !QTest::qWaitFor([&past] { return past; }) || showing;
}

// The notice for a text that was cut on its way in. The wording names both bounds, so it changes
// with them.
const QString kPasteCut = QStringLiteral("此处最多可输入10000个字、200行，超出的部分未保留。");

} // namespace

// The remark box holds 10,000 characters in 200 lines whatever road a text
// takes in, lays out no more, tells the operator when it cut, and what it
// shows is what is stored.
void TestEditSubjectPage::remarkHoldsWhatComesByEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("keptLines");
    const QString oneMegabyte = QStringLiteral("早产") + QString(1000 * 1000, QLatin1Char('x'));
    // Lines of 999 characters and a line feed: 10,000 characters end just
    // after the tenth.
    const QString tenMegabytes =
        QString(QString(999, QLatin1Char('x')) + QLatin1Char('\n')).repeated(10 * 1000);
    const QString manyLines = QStringLiteral("复查\n").repeated(100 * 1000);
    // Four texts for each road: one beyond the bound in characters only, one ending right behind a
    // line feed, one beyond the bound in lines, and one that fits and must arrive whole and
    // without a notice.
    for (const char *road : PasteRoads::All) {
        QTest::addRow("%s, 1 MB in one line", road) << road << oneMegabyte << 10000 << 1;
        // Ten lines of 1000 characters make up the 10,000. The tenth line feed is kept and opens
        // an empty line, hence 11 lines.
        QTest::addRow("%s, 10 MB", road) << road << tenMegabytes << 10000 << 11;
        // "复查" and its line feed: 200 lines.
        QTest::addRow("%s, 100,000 lines", road) << road << manyLines << 3 * 199 + 2 << 200;
        QTest::addRow("%s, a remark within the bound", road)
            << road << QStringLiteral("早产儿\n复查") << 6 << 2;
    }
}

void TestEditSubjectPage::remarkHoldsWhatComesByEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(QString, text);
    QFETCH(int, kept);
    QFETCH(int, keptLines);
    // Only the rows whose road goes through the selection are skipped; the other roads are checked
    // on any platform.
    if (PasteRoads::needsSelection(road) && !QApplication::clipboard()->supportsSelection())
        QSKIP(xServerRun("This platform has no X11 selection: the middle-click paste into the "
                         "remark is not checked in this run.", "tst_editsubjectpage_xvfb").constData());
    SubjectInfo s = sampleSubject(QStringLiteral("M-1"));
    // The box must start empty: text already in it would use up a part of the bound, and the test
    // waits below for the box to become non-empty.
    s.remark.clear();
    QVERIFY(insertSubject(mainConnectionName(), s));
    Editor e;
    e.page->setModifyMode(s);
    e.open(QStringLiteral("修改受试者资料"));
    e.dialog.activateWindow();
    // The roads act on the box as an operator would, so window and box need the real focus first.
    // The click goes to the viewport, the part of a text edit that receives the mouse.
    QVERIFY(QTest::qWaitForWindowActive(&e.dialog));
    auto *box = part<BoundedTextEdit>(e.page, "editRemark");
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QStringList told;
    QTimer noticeWatch;
    readNotices(noticeWatch, told);
    // What Qt was given to lay out: far more than the box holds would take
    // minutes before any check could run.
    int mostAdded = 0;
    // contentsChange reports how many characters each change added. The largest is kept for the
    // check below, and a change far beyond the bound ends the run at once: over 21,000 for a kept
    // text of 10,000.
    connect(box->document(), &QTextDocument::contentsChange, this, [&mostAdded, kept](int, int, int added) {
        mostAdded = qMax(mostAdded, added);
        if (added > 2 * kept + 1000)
            PasteRoads::failNow("TestEditSubjectPage::remarkHoldsWhatComesByEveryRoad()",
                                "the paste put %d characters into the remark", added);
    });
    PasteRoads::Watchdog watchdog("TestEditSubjectPage::remarkHoldsWhatComesByEveryRoad()", 60);
    QVERIFY(PasteRoads::bring(box, road, text));
    // Waits instead of comparing at once, since a text may arrive only when the event loop runs.
    // The watchdog guards this stretch and is stopped as soon as the text is there.
    QTRY_VERIFY(!box->toPlainText().isEmpty());
    watchdog.stop();
    const QString held = box->toPlainText();
    QCOMPARE(held.size(), kept);
    QCOMPARE(linesOf(held), keptLines);
    // What is kept must be the beginning of the text, in one piece; the sizes alone would not show
    // that.
    QVERIFY(text.startsWith(held));
    // One more than kept is allowed, as a text document has a closing paragraph separator of its
    // own.
    QVERIFY2(mostAdded <= kept + 1, qPrintable(QString::number(mostAdded)));
    // A cut is told once, and a text that fitted is not told at all. For the second case the event
    // loop has to run first, or a notice still queued would be missed.
    if (kept < text.size()) {
        QTRY_COMPARE(told, QStringList{kPasteCut});
    } else {
        QVERIFY(!noticeShowingAfterQueued(box));
        QCOMPARE(told, QStringList());
    }
    // The chain ends in the file: the box, the page's record after saving and the row read by a
    // second connection must hold the same text.
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(e.page->subjectInfo().remark, held);
    QCOMPARE(storedRemark(s.subjectId), held);
}

// A full remark takes no more typed characters, nor a line more than 200.
void TestEditSubjectPage::remarkTypingStopsAtTheBound()
{
    SubjectInfo s = sampleSubject(QStringLiteral("M-1"));
    QVERIFY(insertSubject(mainConnectionName(), s));
    Editor e;
    e.page->setModifyMode(s);
    e.open(QStringLiteral("修改受试者资料"));
    QStringList told;
    QTimer noticeWatch;
    readNotices(noticeWatch, told);
    auto *box = part<BoundedTextEdit>(e.page, "editRemark");
    box->setFocus();
    // One character short of the bound: "b" is the 10,000th and goes in, "c" would be the
    // 10,001st, is left out and brings the notice.
    box->setPlainText(QString(9999, QLatin1Char('a')));
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral("bc"));
    QCOMPARE(box->toPlainText(), QString(9999, QLatin1Char('a')) + QLatin1Char('b'));
    QTRY_COMPARE(told, QStringList{kPasteCut});
    // 200 lines but only 399 characters, so the line bound alone is at work. Return is refused,
    // yet the "x" after it still goes into the last line.
    const QString allLines = QStringLiteral("查\n").repeated(199) + QStringLiteral("查");
    box->setPlainText(allLines);
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(box->toPlainText(), allLines + QLatin1Char('x'));
    click(e.page, "btnOk");
    QCOMPARE(storedRemark(s.subjectId), allLines + QLatin1Char('x'));
}

// A remark stored longer than the box holds (from the hospital's system, an
// import, an older station) shows as far as the box holds it. Saving the
// subject without touching the remark stores it whole; an operator who may
// change it is told that only what the box shows is saved once it changes.
void TestEditSubjectPage::storedRemarkBeyondTheBoundIsKeptWhole_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QString>("language");
    // Each text passes one bound by the smallest step: 2 + 9999 = 10,001 characters in one line,
    // then 200 line feeds and so 201 lines in only 602 characters.
    const QString overBy1 = QStringLiteral("早产") + QString(9999, QLatin1Char('x'));
    const QString lines201 = QStringLiteral("复查\n").repeated(200) + QStringLiteral("复查");
    const QString oneMegabyte = QString(QString(999, QLatin1Char('x')) + QLatin1Char('\n')).repeated(1000);
    // Exactly on both bounds: 199 lines of three characters are 597, and 9403 more make 10,000 in
    // the 200th line. It must show whole and bring no notice.
    const QString atTheBound = QStringLiteral("复查\n").repeated(199) + QString(10000 - 3 * 199, QLatin1Char('x'));
    QTest::newRow("modified, 10,001 characters") << "modify" << overBy1 << false << true << "zh";
    QTest::newRow("modified, 201 lines") << "modify" << lines201 << false << true << "zh";
    QTest::newRow("modified, 1 MB") << "modify" << oneMegabyte << false << true << "zh";
    QTest::newRow("modified, 10,000 characters in 200 lines") << "modify" << atTheBound << false << false << "zh";
    QTest::newRow("modified, 10,001 characters, the first deleted")
        << "modify" << overBy1 << true << true << "zh";
    QTest::newRow("added from the hospital, 1 MB") << "remote" << oneMegabyte << false << true << "zh";
    // The box is locked when a test is confirmed, so nothing can be lost by a change; the text is
    // shown cut but no notice is due.
    QTest::newRow("confirmed before a test, 1 MB") << "confirm" << oneMegabyte << false << false << "zh";
    QTest::newRow("modified, 1 MB, in English") << "modify" << oneMegabyte << false << true << "en";
}

void TestEditSubjectPage::storedRemarkBeyondTheBoundIsKeptWhole()
{
    QFETCH(QString, mode);
    QFETCH(QString, remark);
    QFETCH(bool, changed);
    QFETCH(bool, told);
    QFETCH(QString, language);
    // Switched before the form is built, so that the page and its notice come up in the wanted
    // language.
    if (language != QLatin1String("zh"))
        useStationLanguage(language);
    SubjectInfo s = sampleSubject(QStringLiteral("M-1"));
    s.remark = remark;
    // A remote record is not in the table until the form saves it. The other modes work on a
    // subject that is stored already.
    if (mode != QLatin1String("remote"))
        QVERIFY(insertSubject(mainConnectionName(), s));
    QStringList notices;
    QTimer noticeWatch;
    readNotices(noticeWatch, notices, QStringLiteral("subject_remark_kept_%1").arg(language));
    Editor e(mode == QLatin1String("remote"));
    if (mode == QLatin1String("modify"))
        e.page->setModifyMode(s);
    else if (mode == QLatin1String("remote"))
        e.page->setAddModeFromClient(s);
    else
        e.page->setConfirmTestMode(s, QStringLiteral("ABQ12345"));
    e.open(QStringLiteral("受试者"));
    const bool showing = noticeShowingAfterQueued(e.page);
    auto *box = part<BoundedTextEdit>(e.page, "editRemark");
    const QString shown = box->toPlainText();
    QVERIFY(remark.startsWith(shown));
    QVERIFY(shown.size() <= 10000 && linesOf(shown) <= 200);
    // The box shows the whole remark in just the rows without a notice, apart from confirming,
    // where it is cut silently.
    QCOMPARE(shown == remark, !told && mode != QLatin1String("confirm"));
    // One deleted character makes the shown text the remark: of 10,001 characters 10,000 were
    // shown, and 9999 are saved. The part beyond the bound is given up, as the notice said.
    if (changed) {
        box->setFocus();
        box->moveCursor(QTextCursor::Start);
        QTest::keyClick(box, Qt::Key_Delete);
    }
    click(e.page, "btnOk");
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    const QString saved = changed ? shown.mid(1) : remark;
    // The sizes are compared first, so a difference is reported as two numbers before the texts,
    // up to a million characters long, are compared.
    QCOMPARE(e.page->subjectInfo().remark.size(), saved.size());
    QCOMPARE(e.page->subjectInfo().remark, saved);
    // For a new subject the row is found by the id in the page's record after saving, not by the
    // one the sample came with.
    if (mode == QLatin1String("remote"))
        s.subjectId = e.page->subjectInfo().subjectId;
    QCOMPARE(storedRemark(s.subjectId), saved);
    QVERIFY(station->dbErrors.isEmpty());
    const QString notice =
        language == QLatin1String("en")
            ? QStringLiteral("This box shows at most 10000 characters in 200 line(s): only the beginning "
                             "is shown. Left unchanged, the whole text is kept when saved; once changed, "
                             "only the text shown here is saved.")
            : QStringLiteral("此处最多显示10000个字、200行，只显示了开头部分。不改动此处，"
                             "保存时原文完整保留；改动后只保存此处显示的文字。");
    if (language != QLatin1String("zh"))
        useStationLanguage(QStringLiteral("zh"));
    if (told) {
        QTRY_COMPARE(notices, QStringList{notice});
    } else {
        // Both checks are needed: a notice may still be showing when the queue has run, or may
        // have been read and closed by then.
        QVERIFY(!showing);
        QCOMPARE(notices, QStringList());
    }
}

// The mode is an int because the refused form has no mode of its own: -1 stands for a form for a
// new subject on which OK is pressed too early.
void TestEditSubjectPage::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("mode");
    QTest::newRow("zh modify screener") << "zh" << 'C' << int(NEditSubjectPage::ModifySubject);
    QTest::newRow("en modify screener") << "en" << 'C' << int(NEditSubjectPage::ModifySubject);
    QTest::newRow("zh confirm audiometer") << "zh" << 'A' << int(NEditSubjectPage::ConfirmTest);
    QTest::newRow("en confirm audiometer") << "en" << 'A' << int(NEditSubjectPage::ConfirmTest);
    QTest::newRow("zh refused") << "zh" << 'A' << -1;
}

void TestEditSubjectPage::pictures()
{
    QFETCH(QString, language);
    QFETCH(char, category);
    QFETCH(int, mode);
    useStationLanguage(language);
    AppGlobals::deviceCategory = category;
    AppGlobals::subjectSource = 1;
    StandInMainWindow window(QSize(1100, 720));
    window.show();
    NDialog dialog;
    auto *page = new NEditSubjectPage(&dialog, false);
    SubjectInfo baby = sampleSubject(QStringLiteral("20210802-007"));
    // Nine months old on the program's day, so the year is 0 and the fields for months and days
    // show as well. The markup in the remark must appear as typed, which the comparison at the end
    // checks.
    baby.birthday = QStringLiteral("20201020");
    baby.remark = QStringLiteral("<b>x</b> 早产儿，复查");
    QString title;
    if (mode == NEditSubjectPage::ModifySubject) {
        page->setModifyMode(baby);
        title = tr("修改受试者资料");
    } else if (mode == NEditSubjectPage::ConfirmTest) {
        page->setConfirmTestMode(sampleSubject(), QStringLiteral("AB1C2345"));
        title = tr("确认测试信息");
    } else {
        page->setAddMode(QStringLiteral("NEW-1"));
        title = tr("添加受试者");
    }
    dialog.setContent(page, title);
    dialog.show();
    // The form holds only a number, no name and no age, so OK brings up the refusal that the
    // picture is to show.
    if (mode < 0)
        click(page, "btnOk");
    QVERIFY(PictureChecks::shownAndLaidOut(&dialog));
    const QString name = QStringLiteral("editsubject_%1_%2_%3")
                             .arg(language, QString(QLatin1Char(category)))
                             .arg(mode < 0 ? QStringLiteral("refused") : QString::number(mode));
    QVERIFY(!saveTestPicture(window.grab().toImage(), name).isEmpty());
    // The findings are gathered first, then language and source are put back, and only then
    // compared, so a failed comparison here does not leave the next test in English.
    const QString problems = PictureChecks::lookProblems(&dialog);
    const QString remark = part<QTextEdit>(page, "editRemark")->toPlainText();
    const QString error = part<QLabel>(page, "labelErrorText")->text();
    useStationLanguage(QStringLiteral("zh"));
    AppGlobals::subjectSource = 0;
    QCOMPARE(problems, QString());
    if (mode == NEditSubjectPage::ModifySubject)
        QCOMPARE(remark, baby.remark);
    // Only the refused form shows a message, in red under the fields.
    QCOMPARE(error.isEmpty(), mode >= 0);
}

// The test class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it is included below the class; the program would not link without it.
QTEST_MAIN(TestEditSubjectPage)
#include "tst_editsubjectpage.moc"
