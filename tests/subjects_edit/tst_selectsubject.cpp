/*
 * Drives the subject chooser through its own widgets and checks paging, searching, scanner input,
 * the confirmation editor, row updates and layout. A fresh station is built before each test, so
 * tests that need subjects store them first and construct the page afterwards. An editor runs its
 * own event loop inside the call that opens it; whatever answers it (a callback or a timer) is
 * therefore set up before the triggering click or key, and the results are read once that call has
 * returned. Tests about typing pace stamp their key events themselves, which makes the outcome
 * independent of how fast the machine runs.
 */
#include "EditorTestSupport.h"
#include "LookUpTestSupport.h"
#include "PersonsKeys.h"

#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/PictureChecks.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSelectSubject.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/SubjectStore.h"
#include "subjects_list/SubjectColumnChecks.h"
#include "users/TestStation.h"

#include <QComboBox>
#include <QFrame>
#include <QIntValidator>
#include <QScopeGuard>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// Key events as the windowing system hands them to the program: to the
// window, which gives them to its focus widget, spontaneous and stamped by
// the keyboard's clock. A held key is its first press, then the keyboard's
// repeats, each a release and a press at one stamp, flagged by Qt as
// repeats or not.
class WindowKeys {
public:
    // A widget has a window handle only once its native window exists, so construct this after the
    // dialog is shown. With a null handle the keys are dropped without a word, which is why the
    // test verifies handle() first.
    explicit WindowKeys(QWidget *widget) : window(widget->window()->windowHandle()) {}

    QWindow *handle() const { return window; }
    // Pressed gapMs after the key before and let go 60 ms later.
    void type(Qt::Key key, const QString &text, int gapMs = 200)
    {
        // The gap counts from the last event sent, which is the release of the key before. From a
        // clock of 3000000 a first key is pressed at 3000200 and released at 3000260, and the next
        // one is pressed at 3000460.
        send(QEvent::KeyPress, key, text, false, gapMs);
        send(QEvent::KeyRelease, key, text, false, 60);
    }
    // Held down 200 ms after the key before, repeated repeats times from
    // 250 ms on, one every 25 ms.
    void hold(Qt::Key key, const QString &text, int repeats, bool flagged)
    {
        // The first press and the final release stay unflagged even when flagged is true, because
        // only the pairs in between are repeats.
        send(QEvent::KeyPress, key, text, false, 200);
        for (int i = 0; i < repeats; ++i) {
            // The press that follows adds 0 ms, so both halves of a repeat share one stamp. With
            // six repeats and a first press at t, the pairs fall at t+250, t+275 and so on up to
            // t+375, and the final release at t+385.
            send(QEvent::KeyRelease, key, text, flagged, i == 0 ? 250 : 25);
            send(QEvent::KeyPress, key, text, flagged, 0);
        }
        send(QEvent::KeyRelease, key, text, false, 10);
    }

private:
    void send(QEvent::Type type, Qt::Key key, const QString &text, bool repeat, int afterMs)
    {
        clock += ulong(afterMs);
        // A key can close the dialog and destroy its window. The guarded pointer is then null and
        // the remaining events of the sequence are skipped, while the clock still moves on.
        if (window)
            sendStampedKey(window, type, key, text, clock, Qt::NoModifier, repeat);
    }

    QPointer<QWindow> window;
    ulong clock = 3000000;
};

// Presses OK of the first editor that runs and keeps that editor's mode.
class EditorConfirmer {
public:
    // Stays -1 as long as no editor has run, so a test can also check that nothing was opened.
    int mode = -1;

private:
    // The callback holds a pointer to this object, which must therefore stay where it is and
    // outlive the dialog. The mode is read before the click, since OK can close the editor.
    WhenEditorShown whenShown{[this](NEditSubjectPage *editor) {
        mode = editor->mode();
        click(editor, "btnOk");
    }};
};

} // namespace

// The chooser before a test and in the OAE match dialog, on a real database.
class TestSelectSubject : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every test and again for each data row. A function
    // ending in _data fills the table for the test of the same name without that ending.
    void init();
    void cleanup();
    void fiftySubjectsMakeOnePage();
    void fiftyOneMakeTwoPages();
    void clearingTheSearchReturnsToThePage();
    void nameSearchFollowsLanguage_data();
    void nameSearchFollowsLanguage();
    void searchTextMatchesItself();
    void longKeywordFindsNothingQuietly_data();
    void longKeywordFindsNothingQuietly();
    void scannedNumberWithOneHitOpensConfirmation();
    void scannedNumberWithoutHitAsksRemoteSource();
    void scanReturnRepeatsConfirmNothing_data();
    void scanReturnRepeatsConfirmNothing();
    void confirmationOutlivesItsRow_data();
    void confirmationOutlivesItsRow();
    void lookUpDialogTakesNoRepeatedKey_data();
    void lookUpDialogTakesNoRepeatedKey();
    void lookUpDialogTakesHeldKeysWhereTheyGo_data();
    void lookUpDialogTakesHeldKeysWhereTheyGo();
    void slowTypingIsNoScan();
    void numberKeysAtTheirPace_data();
    void numberKeysAtTheirPace();
    void editingKeysNeverBecomeTheKeyword();
    void addProposesSearchTextOnlyWhenNothingFound_data();
    void addProposesSearchTextOnlyWhenNothingFound();
    void addedSubjectStartsTheTest();
    void matchDialogClosesWithChosenSubject();
    void closingMatchDialogGivesNothing();
    void pageFieldTakesOnlyExistingPages();
    void deletionsRecountAndClampThePage();
    void modifiedSubjectUpdatesItsRow();
    void deviceUsePageCanBindIt();
    void startButtonHoldsItsText_data();
    void startButtonHoldsItsText();
    void shortValuesLeaveTheHeadsWhole_data();
    void shortValuesLeaveTheHeadsWhole();
    void longValuesStayInTheirColumns_data();
    void longValuesStayInTheirColumns();
    void pictures_data();
    void pictures();

private:
    // A failed insert leaves only this helper, as QVERIFY returns from the function it stands in.
    // The calling test runs on and fails at its own counts.
    void storeSubjects(int count, const QString &prefix = QStringLiteral("S"))
    {
        for (int i = 0; i < count; ++i) {
            // The index is padded to four digits, so 7 gives S0007. The fixed width is what lets a
            // prefix select a known range: with 120 subjects S01 matches S0100 to S0119 and
            // nothing else.
            SubjectInfo s = sampleSubject(QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0')));
            s.name = QStringLiteral("名%1").arg(i);
            // Creation times one second apart, the last one newest.
            QVERIFY(insertSubject(mainConnectionName(), s,
                                  QDateTime(QDate(2021, 1, 1), QTime(0, 0))
                                      .addSecs(i)
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        }
    }
    static QString label(NSelectSubject &page, const char *name)
    {
        return part<QLabel>(&page, name)->text();
    }
    static QStringList numbers(NSelectSubject &page)
    {
        QStringList shown;
        for (NItemSubjectInfo *row : page.rows())
            shown << row->subjectInfo().subjectNum;
        return shown;
    }
    // Setting the text sends no key events, so this is a search without any typing pace. Callers
    // read rows and labels right after it and so rely on the filter having run by the time it
    // returns.
    static void typeSearch(NSelectSubject &page, const QString &text)
    {
        part<QLineEdit>(&page, "editSearch")->setText(text);
    }

    std::unique_ptr<TestStation> station;
};

void TestSelectSubject::init()
{
    // The old station is destroyed before the new one is constructed. A single reset with the new
    // object would build the second while the first is still alive.
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'A');
    // These globals outlive a test, so they go back to their starting values here. Tests that need
    // another language or the remote source set it themselves, before they build the page.
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::subjectSource = 0;
}

void TestSelectSubject::cleanup()
{
    // Some tests point this global at an object on their own stack. A failing check returns from
    // the test early, so the pointer is cleared here, where it happens on every outcome.
    AppGlobals::subjectMsg = nullptr;
}

void TestSelectSubject::fiftySubjectsMakeOnePage()
{
    // Exactly one full page: 50 subjects must give one page and no empty second one, with the next
    // button disabled.
    storeSubjects(50);
    NSelectSubject page;
    QCOMPARE(label(page, "labelPageCount"), QStringLiteral("/1"));
    QCOMPARE(label(page, "labelSubjectCount"), QStringLiteral("共 50 条受试者信息"));
    QCOMPARE(page.rows().size(), 50);
    QCOMPARE(numbers(page).first(), QStringLiteral("S0049")); // newest first
    QVERIFY(!part<QPushButton>(&page, "btnNextPage")->isEnabled());
}

void TestSelectSubject::fiftyOneMakeTwoPages()
{
    storeSubjects(51);
    NSelectSubject page;
    QCOMPARE(label(page, "labelPageCount"), QStringLiteral("/2"));
    click(&page, "btnNextPage");
    QCOMPARE(page.rows().size(), 1);
    // Newest first, page one takes S0050 down to S0001, which leaves the oldest subject alone on
    // page two.
    QCOMPARE(numbers(page), QStringList{QStringLiteral("S0000")});
    QCOMPARE(part<QLineEdit>(&page, "editPage")->text(), QStringLiteral("2"));
    QVERIFY(part<QPushButton>(&page, "btnPrePage")->isEnabled());
}

void TestSelectSubject::clearingTheSearchReturnsToThePage()
{
    // 120 subjects make pages of 50, 50 and 20.
    storeSubjects(120);
    NSelectSubject page;
    click(&page, "btnLastPage");
    QCOMPARE(part<QLineEdit>(&page, "editPage")->text(), QStringLiteral("3"));
    typeSearch(page, QStringLiteral("S01"));
    // A search starts on its own first page, and the position in the full list is remembered for
    // later.
    QCOMPARE(part<QLineEdit>(&page, "editPage")->text(), QStringLiteral("1"));
    QCOMPARE(label(page, "labelSubjectCount"), QStringLiteral("共 20 条搜索信息"));
    typeSearch(page, QString());
    QCOMPARE(part<QLineEdit>(&page, "editPage")->text(), QStringLiteral("3"));
    // The search hits and the last page both happen to be 20 rows, so the page number checked
    // above is what proves the return to page 3.
    QCOMPARE(page.rows().size(), 20);
}

void TestSelectSubject::nameSearchFollowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("found");
    // The keyword is matched against family and given name joined in the order of the language, so
    // the same subject is found by 王小 in Chinese and by 小明王 in English, and by neither the other
    // way round.
    QTest::newRow("zh family first") << "zh" << "王小" << 1;
    QTest::newRow("zh given first") << "zh" << "小明王" << 0;
    QTest::newRow("en given first") << "en" << "小明王" << 1;
    QTest::newRow("en family first") << "en" << "王小" << 0;
}

void TestSelectSubject::nameSearchFollowsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, keyword);
    QFETCH(int, found);
    SubjectInfo s = sampleSubject(QStringLiteral("N1"));
    QVERIFY(insertSubject(mainConnectionName(), s));
    AppGlobals::language = language;
    NSelectSubject page;
    // Index 1 searches by name. The other entries used in these tests are 0 for the number, 2 for
    // the identity and 3 for the phone.
    part<QComboBox>(&page, "comboIndex")->setCurrentIndex(1);
    typeSearch(page, keyword);
    QCOMPARE(page.rows().size(), found);
}

void TestSelectSubject::searchTextMatchesItself()
{
    // The two numbers differ only in the middle character. Taken as a LIKE wildcard the underscore
    // would find both; taken literally it finds only A_1.
    SubjectInfo a = sampleSubject(QStringLiteral("A_1"));
    SubjectInfo b = sampleSubject(QStringLiteral("AB1"));
    QVERIFY(insertSubject(mainConnectionName(), a));
    QVERIFY(insertSubject(mainConnectionName(), b));
    NSelectSubject page;
    // A percent sign used as a wildcard would match every subject, and a quote pasted into the
    // statement would break it. The first shows up in the row count, the second in the station's
    // list of database errors.
    for (const QString &text : {QStringLiteral("_"), QStringLiteral("%"), QStringLiteral("'"),
                                QString(10000, QLatin1Char('x'))}) {
        typeSearch(page, text);
        QCOMPARE(page.rows().size(), text == QLatin1String("_") ? 1 : 0);
    }
    QVERIFY(station->dbErrors.isEmpty());
}

void TestSelectSubject::longKeywordFindsNothingQuietly_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keyword");
    // A scanner or a paste can fill the field (32,767 characters); SQLite
    // refuses a LIKE pattern over 50,000 bytes.
    QTest::newRow("number, 20,000 characters") << 0 << QString(20000, QChar(0x53F7));
    // This character takes three bytes in UTF-8, so 20,000 of them make 60,000 bytes, which is
    // over the limit.
    QTest::newRow("name, 20,000 characters") << 1 << QString(20000, QChar(0x5F20));
    // Digits take one byte each, so even the full field makes only 32,767 bytes and stays under
    // the limit.
    QTest::newRow("phone, the field full") << 3 << QString(32767, QChar(0x31));
    // 16,000 characters of three bytes make 48,000, which leaves room for the wildcards around the
    // keyword.
    QTest::newRow("identity, just below the limit") << 2 << QString(16000, QChar(0x53F7));
}

void TestSelectSubject::longKeywordFindsNothingQuietly()
{
    QFETCH(int, field);
    QFETCH(QString, keyword);
    storeSubjects(3);
    NSelectSubject page;
    part<QComboBox>(&page, "comboIndex")->setCurrentIndex(field);
    typeSearch(page, keyword);
    // Proves that the field kept the whole keyword. A field that cut it short would let the test
    // pass without ever reaching the limit.
    QCOMPARE(part<QLineEdit>(&page, "editSearch")->text().size(), keyword.size());
    QCOMPARE(page.rows().size(), 0);
    QCOMPARE(label(page, "labelSubjectCount"), QStringLiteral("共 0 条搜索信息"));
    // An empty list alone could also come from a failed query, so the errors are compared too.
    QCOMPARE(station->dbErrors, QStringList());
    typeSearch(page, QString());
    QCOMPARE(page.rows().size(), 3);
}

void TestSelectSubject::scannedNumberWithOneHitOpensConfirmation()
{
    storeSubjects(3);
    NSelectSubject page;
    page.show();
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    // Must exist before the keys are sent: the confirmation opens while Return is being handled,
    // and without something to press OK that call would not come back.
    EditorConfirmer confirmer;
    // Five characters and Return, 3 ms apart, which is a scanner's pace.
    TimedKeys(search).typeThenReturn(QStringLiteral("S0001"), keyGaps(5, 3));
    QCOMPARE(confirmer.mode, int(NEditSubjectPage::ConfirmTest));
    QCOMPARE(starts.count(), 1);
    QCOMPARE(starts.first().first().value<SubjectInfo>().subjectNum, QStringLiteral("S0001"));
}

// The scanner's Return repeats into the confirmation its scan opened, flagged
// by Qt or at the stamp of its own release: the confirmation stays open and
// nothing starts. The operator's own Return then confirms.
void TestSelectSubject::scanReturnRepeatsConfirmNothing_data()
{
    QTest::addColumn<bool>("flagged");
    QTest::newRow("flagged as a repeat") << true;
    QTest::newRow("unflagged, at its release's stamp") << false;
}

void TestSelectSubject::scanReturnRepeatsConfirmNothing()
{
    QFETCH(bool, flagged);
    storeSubjects(3);
    NSelectSubject page;
    page.show();
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    // Delivers the key straight to the given widget, past the window's focus handling. The event
    // is marked spontaneous because events created in a program are not, while those of a real
    // keyboard are.
    auto sendReturn = [](QWidget *to, QEvent::Type type, ulong stamp, bool repeat) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        event.setTimestamp(stamp);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(to, &event);
    };
    int stillOpen = 0;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        auto *ok = part<QPushButton>(editor, "btnOk");
        // Four repeats, at 3000000, 3000025, 3000050 and 3000075, each a release followed by a
        // press at the same stamp.
        for (ulong stamp = 3000000; stamp < 3000100; stamp += 25) {
            sendReturn(ok, QEvent::KeyRelease, stamp, flagged);
            sendReturn(ok, QEvent::KeyPress, stamp, flagged);
        }
        // Read before the operator's key, since a repeat that had pressed OK would have hidden the
        // editor by now.
        stillOpen = editor->isVisible() ? 1 : 0;
        // The operator's own Return, well after the scanner let go.
        sendReturn(ok, QEvent::KeyRelease, 3000100, false);
        // Pressed 400 ms after the release, with no repeat flag and a stamp of its own. This is
        // the press that has to confirm, and it accounts for the single start counted below.
        sendReturn(ok, QEvent::KeyPress, 3000500, false);
    });
    TimedKeys(search).typeThenReturn(QStringLiteral("S0001"), keyGaps(5, 3));
    QCOMPARE(stillOpen, 1);
    QCOMPARE(starts.count(), 1);
    QCOMPARE(starts.first().first().value<SubjectInfo>().subjectNum, QStringLiteral("S0001"));
}

// The rows are reloaded while a row's confirmation is open: the row is
// deleted under it. Confirming then starts nothing and the station lives;
// with no reload the confirmed subject starts.
void TestSelectSubject::confirmationOutlivesItsRow_data()
{
    QTest::addColumn<QString>("reload");
    // Says whether the replaced rows are destroyed while the confirmation is still open or are
    // left waiting for their deferred deletion.
    QTest::addColumn<bool>("deletedAtOnce");
    QTest::newRow("no reload") << QString() << true;
    QTest::newRow("a subject added") << "add" << true;
    QTest::newRow("subjects deleted") << "delete" << true;
    QTest::newRow("a test finished") << "finish" << true;
    QTest::newRow("a subject added, the old row deleted after the confirmation")
        << "add" << false;
}

void TestSelectSubject::confirmationOutlivesItsRow()
{
    QFETCH(QString, reload);
    QFETCH(bool, deletedAtOnce);
    storeSubjects(3);
    NSelectSubject page;
    page.show();
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    // A guarded pointer becomes null when the row is destroyed, so the test can ask about the row
    // afterwards without touching freed memory.
    QPointer<NItemSubjectInfo> row = page.rows().first();
    bool confirmed = false;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        if (reload == QLatin1String("add"))
            page.onSubjectAdd();
        else if (reload == QLatin1String("delete"))
            page.onSubjectDelList({});
        else if (reload == QLatin1String("finish"))
            page.onTestFinish(QString());
        // The old rows go now, inside the confirmation's own loop.
        if (deletedAtOnce)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Tells a confirmation that ran from one that never opened. Without it the reload cases,
        // which expect no start, would pass even if the click did nothing.
        confirmed = true;
        click(editor, "btnOk");
    });
    // The click returns only after the confirmation has closed. The row and this button, its
    // child, can thus be destroyed while the click is still being handled, so the code that runs
    // after the dialog must not use them.
    row->findChild<QPushButton *>(QStringLiteral("btnStartTest"))->click();
    QVERIFY(confirmed);
    // In the last data row the rows are replaced as well, but the deferred deletion has not run
    // yet, so the old row is still there.
    QCOMPARE(row.isNull(), !reload.isEmpty() && deletedAtOnce);
    // A row that has been replaced starts nothing even when its object still exists; the last data
    // row covers exactly that.
    QCOMPARE(starts.count(), reload.isEmpty() ? 1 : 0);
    // None of the three notifications changes the table, so a reload brings back the same three
    // subjects.
    QCOMPARE(page.rows().size(), 3);
}

// The dialog a scan's remote look-up opens, on the subject list page and in
// the chooser: the scanner's Return repeating into it, flagged by Qt or at
// the stamp of its own release, presses none of its buttons, from a button
// or from a field, and neither does a repeated Space, Enter or Select on a
// button. A person holding Space in its allergy or remark field types every
// space. The operator's own press then confirms.
void TestSelectSubject::lookUpDialogTakesNoRepeatedKey_data()
{
    // The list is the NSubjectMsg page and the chooser is NSelectSubject. Both open the same
    // editor when a remote subject comes back.
    QTest::addColumn<QString>("asker");
    QTest::addColumn<bool>("flagged");
    for (const char *asker : {"list", "chooser"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, flagged as repeats").arg(asker)))
            << asker << true;
        QTest::newRow(
            qPrintable(QStringLiteral("%1, unflagged, at their release's stamp").arg(asker)))
            << asker << false;
    }
}

void TestSelectSubject::lookUpDialogTakesNoRepeatedKey()
{
    QFETCH(QString, asker);
    QFETCH(bool, flagged);
    AppGlobals::subjectSource = 1;
    NSubjectMsg subjects;
    // Both pages exist in either case; the asker only decides whose search field is used and which
    // page receives the answer.
    AppGlobals::subjectMsg = &subjects;
    NSelectSubject chooser;
    QSignalSpy starts(&chooser, &NSelectSubject::signal_startNewTest);
    // Both pages name their search field editSearch. The cast gives the two branches of the
    // conditional a common type.
    QLineEdit *search = part<QLineEdit>(
        asker == QLatin1String("list") ? static_cast<QWidget *>(&subjects) : &chooser,
        "editSearch");
    search->setText(QStringLiteral("R-7"));
    ulong clock = 3000000;
    // One call is one keyboard repeat: a release and a press at the same stamp, after which the
    // clock moves 25 ms. The letters typed below go through it too.
    auto send = [&clock](QWidget *to, Qt::Key key, const QString &text, bool repeat) {
        for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
            event.setTimestamp(clock);
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(to, &event);
        }
        clock += 25;
    };
    bool stillOpen = false;
    QString allergy;
    QString remark;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        // The operator works in the dialog: moving the focus ends an edit.
        QApplication::setActiveWindow(editor->window());
        // Covers the keys that can press a button directly, and keys sent to a field, from where
        // an unhandled one could travel up to the dialog and its default button.
        const struct {
            const char *to;
            Qt::Key key;
            const char *text;
        } repeats[] = {
            {"btnOk", Qt::Key_Return, "\r"},      {"btnOk", Qt::Key_Enter, "\r"},
            {"btnOk", Qt::Key_Space, " "},        {"btnOk", Qt::Key_Select, ""},
            {"btnCancel", Qt::Key_Space, " "},    {"editAllergy", Qt::Key_Return, "\r"},
            {"editNumber", Qt::Key_Return, "\r"}, {"editRemark", Qt::Key_Select, ""},
        };
        for (const auto &r : repeats) {
            // Four repeats for each of the eight pairs, 32 in all. One that got through to OK or
            // Cancel would close the editor and show in stillOpen.
            for (int i = 0; i < 4; ++i)
                send(part<QWidget>(editor, r.to), r.key, QString::fromLatin1(r.text), flagged);
        }
        stillOpen = editor->isVisible();
        for (const char *field : {"editAllergy", "editRemark"}) {
            QWidget *to = part<QWidget>(editor, field);
            // Moving the focus from the allergy field to the remark also ends the edit of the
            // first, as it would for a person working in the dialog.
            to->setFocus();
            send(to, Qt::Key_A, QStringLiteral("a"), false);
            // Space held: its first press, then the keyboard's repeats.
            send(to, Qt::Key_Space, QStringLiteral(" "), false);
            // One press and three repeats leave four spaces between a and b, which is the text
            // expected below for both fields.
            for (int i = 0; i < 3; ++i)
                send(to, Qt::Key_Space, QStringLiteral(" "), flagged);
            send(to, Qt::Key_B, QStringLiteral("b"), false);
        }
        // Read while the editor is still open and before OK is pressed.
        allergy = part<QLineEdit>(editor, "editAllergy")->text();
        remark = part<QTextEdit>(editor, "editRemark")->toPlainText();
        // The operator's own Return, well after the keys let go.
        QKeyEvent operatorsReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                  QStringLiteral("\r"));
        // The clock already stands 25 ms past the last key, so this Return comes 425 ms after it.
        operatorsReturn.setTimestamp(clock + 400);
        QSpontaneKeyEvent::setSpontaneous(&operatorsReturn);
        qApp->notify(part<QWidget>(editor, "btnOk"), &operatorsReturn);
        // If OK did not take the key, the dialog is cancelled so that its loop ends and the checks
        // below fail instead of the test waiting forever.
        if (editor->isVisible())
            click(editor, "btnCancel");
    });
    SubjectInfo remote = sampleSubject(QStringLiteral("R-7"));
    // Both fields start empty, so what they hold afterwards is exactly what the keys typed.
    remote.allergy.clear();
    remote.remark.clear();
    // The call opens the editor and returns after it has closed. The callback above has run by
    // then.
    if (asker == QLatin1String("list"))
        subjects.onClientSubjectReturn(remote);
    else
        chooser.onClientSubjectReturn(remote);
    QVERIFY(stillOpen);
    QCOMPARE(allergy, QStringLiteral("a    b"));
    QCOMPARE(remark, QStringLiteral("a    b"));
    // No condition is needed: the test stores nothing itself, so the confirmed remote subject is
    // the only row in the table.
    QCOMPARE(station->value(
                 QStringLiteral("select SubjectNum||'|'||Allergy||'|'||Remark from TSubjectInfo")),
             QStringLiteral("R-7|a    b|a    b"));
    // The keyword that led to the look-up is cleared once the subject is confirmed.
    QCOMPARE(search->text(), QString());
    // Both pages store the subject, but only the chooser goes on to start a test with it.
    QCOMPARE(starts.count(), asker == QLatin1String("chooser") ? 1 : 0);
    AppGlobals::subjectMsg = nullptr;
    AppGlobals::subjectSource = 0;
}

// The same dialog with the keys handed to its window, as the windowing
// system hands them, a held key's repeats flagged by Qt or at the stamp of
// their own release: a held Space or Return types every one where it types,
// in the allergy field and the remark; a held Return in the allergy field
// presses the default button once, and a held Space on a button clicks it
// once. The operator's own Return on OK then confirms.
void TestSelectSubject::lookUpDialogTakesHeldKeysWhereTheyGo_data()
{
    QTest::addColumn<QString>("asker");
    // An index into heldKeyCases(), which keeps the table column a plain int.
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("flagged");
    for (const char *asker : {"list", "chooser"}) {
        // Every case runs for both pages and both kinds of repeat, so each one adds four rows to
        // the table.
        for (int held = 0; held < int(heldKeyCases().size()); ++held) {
            for (const bool flagged : {true, false}) {
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2, %3")
                        .arg(QLatin1String(asker), QLatin1String(heldKeyCases().at(held).name),
                             flagged ? QStringLiteral("flagged as repeats")
                                     : QStringLiteral("unflagged, at their release's stamp"))))
                    << asker << held << flagged;
            }
        }
    }
}

void TestSelectSubject::lookUpDialogTakesHeldKeysWhereTheyGo()
{
    QFETCH(QString, asker);
    QFETCH(int, held);
    QFETCH(bool, flagged);
    const HeldKeyCase &key = heldKeyCases().at(held);
    // With the first press a held key arrives seven times, which is why repeats + 1 is handed to
    // the check at the end.
    constexpr int repeats = 6;
    RemoteLookUp lookUp;
    SubjectInfo remote;
    QVERIFY(remoteSubjectFor(key, remote));
    HeldKeySeen seen;
    WhenEditorShown whenShown([&](NEditSubjectPage *editor) {
        // The checks in this callback return from the callback only. The guard closes the dialog
        // on every way out, because a dialog left open would keep the look-up call from returning.
        const auto closeAnyway = qScopeGuard([editor] {
            if (editor->isVisible())
                click(editor, "btnCancel");
        });
        QApplication::setActiveWindow(editor->window());
        // Set up before the first key, so that it sees the whole sequence.
        const HeldKeyWatch watch(editor, key);
        watch.target->setFocus();
        // Built only now, when the editor is shown and its window has a handle.
        WindowKeys keys(editor);
        QVERIFY(keys.handle());
        // The window hands the keys to the widget the row is for.
        QCOMPARE(keys.handle()->focusObject(), static_cast<QObject *>(watch.target));
        keys.type(Qt::Key_A, QStringLiteral("a"));
        keys.hold(key.key, QString(key.text), repeats, flagged);
        keys.type(Qt::Key_B, QStringLiteral("b"));
        // Read before OK is pressed, so that the operator's own Return is not counted with the
        // held key.
        seen = watch.read();
        // These cases end without pressing OK, and the guard cancels the dialog.
        if (key.numberOnFile())
            return;
        watch.focusOk();
        keys.type(Qt::Key_Return, QStringLiteral("\r"), 400);
    });
    // Opens the dialog and returns after it is closed, with seen filled in by the callback.
    lookUp.answer(asker, remote);
    // A failure inside the callback does not leave this function, so the result is compared only
    // when the callback got through.
    if (!QTest::currentTestFailed())
        checkHeldKey(key, seen, repeats + 1, lookUp, asker);
}

void TestSelectSubject::scannedNumberWithoutHitAsksRemoteSource()
{
    // No subject is stored, so the scan has no local match and the remote source is the only place
    // left to ask.
    AppGlobals::subjectSource = 1;
    NSubjectMsg subjects;
    AppGlobals::subjectMsg = &subjects;
    NSelectSubject page;
    page.show();
    QSignalSpy asks(&subjects, &NSubjectMsg::signal_getAClientSubject);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    TimedKeys(search).typeThenReturn(QStringLiteral("H123"), keyGaps(4, 3));
    QCOMPARE(asks.count(), 1);
    QCOMPARE(asks.first().at(0).toString(), QStringLiteral("H123"));
    // The request names the page that asks. With two pages able to ask, that is how the requests
    // can be told apart.
    QCOMPARE(asks.first().at(1).value<QObject *>(), &page);
    QCOMPARE(page.objectName(), QStringLiteral("NSelectSubject"));
}

void TestSelectSubject::slowTypingIsNoScan()
{
    // The remote source is switched on as well, so the test would notice either wrong reaction to
    // the keys: a confirmation or a request.
    AppGlobals::subjectSource = 1;
    NSubjectMsg subjects;
    AppGlobals::subjectMsg = &subjects;
    storeSubjects(2);
    NSelectSubject page;
    page.show();
    QSignalSpy asks(&subjects, &NSubjectMsg::signal_getAClientSubject);
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    // A confirmation the keys wrongly open is closed again, so that the
    // test fails instead of waiting for an answer.
    bool confirmationOpened = false;
    // Its timeouts are delivered by the event loop of a dialog opened by mistake, so it can close
    // that dialog even though the test function is held up inside it.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&confirmationOpened] {
        for (QWidget *w : QApplication::allWidgets()) {
            auto *editor = qobject_cast<NEditSubjectPage *>(w);
            // The list of all widgets includes hidden ones, and only an editor on the screen
            // counts as opened.
            if (editor && editor->isVisible()) {
                confirmationOpened = true;
                editor->window()->close();
            }
        }
    });
    closer.start();
    // The number at a scanner's pace, Return only after a pause: the pace is
    // read from the keys' own time stamps, however busy the machine.
    TimedKeys keys(search);
    // S0001 is one of the stored numbers and matches exactly one subject. Only the late Return
    // keeps the confirmation from opening.
    keys.type(QStringLiteral("S0001"), 3);
    keys.pressReturn(350);
    QVERIFY(!confirmationOpened);
    QCOMPARE(asks.count(), 0);
    QCOMPARE(starts.count(), 0);
    QCOMPARE(search->text(), QStringLiteral("S0001"));
}

// A number and Return from a scanner open the one match's confirmation,
// however long its burst takes; the same keys from a fast typist, or with one
// gap of 50 ms or more, open nothing and stay as typed.
void TestSelectSubject::numberKeysAtTheirPace_data()
{
    QTest::addColumn<QString>("number");
    // One gap for each character and a last one for Return; the first character has nothing before
    // it and gets 0.
    QTest::addColumn<QVector<int>>("gapsMs");
    QTest::addColumn<int>("confirmations");
    QTest::newRow("scanner") << "S0002" << keyGaps(5, 3) << 1;
    // Return follows within 30 ms, but the digits came 120 ms apart. A quick Return alone does not
    // make a scan.
    QTest::newRow("fast typist") << "S0002" << QVector<int>{0, 120, 120, 120, 120, 30} << 0;
    // The burst lasts about 400 ms from first key to Return, longer than the pause that rules out
    // a scan elsewhere, so the single gaps have to be judged and not the total.
    QTest::newRow("16 keys at 25 ms") << "L202612010930001" << keyGaps(16, 25) << 1;
    QTest::newRow("5 ms a key, the fifth 60 ms late") << "S000123" << keyGaps(7, 5, 4, 60) << 0;
}

void TestSelectSubject::numberKeysAtTheirPace()
{
    QFETCH(QString, number);
    QFETCH(QVector<int>, gapsMs);
    QFETCH(int, confirmations);
    storeSubjects(3);
    // Every number in the table needs a stored match, or a missing confirmation would say nothing
    // about the pace. S0002 is part of neither of these two, so it keeps exactly one match.
    for (const char *longer : {"L202612010930001", "S000123"}) {
        SubjectInfo subject = sampleSubject(QString::fromLatin1(longer));
        QVERIFY(insertSubject(mainConnectionName(), subject, QStringLiteral("2021-01-02 00:00:00")));
    }
    NSelectSubject page;
    page.show();
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    EditorConfirmer confirmer;
    TimedKeys keys(search);
    keys.typeThenReturn(number, gapsMs);
    QCOMPARE(starts.count(), confirmations);
    // A -1 shows that no editor ran at all, which a start count of 0 alone would not, since an
    // editor can be cancelled.
    QCOMPARE(confirmer.mode, confirmations ? int(NEditSubjectPage::ConfirmTest) : -1);
    if (confirmations)
        QCOMPARE(starts.first().first().value<SubjectInfo>().subjectNum, number);
    // The number stays in the field whether or not it was taken for a scan.
    QCOMPARE(search->text(), number);
}

// Emptying the field with Ctrl+A and BackSpace and pressing Return at a
// scanner's pace shows the whole list and asks the remote source nothing.
void TestSelectSubject::editingKeysNeverBecomeTheKeyword()
{
    // With the remote source on, a keyword wrongly built from the editing keys would find nothing
    // locally and show up as a request.
    AppGlobals::subjectSource = 1;
    NSubjectMsg subjects;
    AppGlobals::subjectMsg = &subjects;
    storeSubjects(3);
    NSelectSubject page;
    page.show();
    QSignalSpy asks(&subjects, &NSubjectMsg::signal_getAClientSubject);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    search->setText(QStringLiteral("S0001"));
    QCOMPARE(page.rows().size(), 1);
    QTest::qWait(350);
    // Key events such as Ctrl+A and BackSpace can carry control characters as their text, and
    // these must not be collected as scanned characters.
    emptyAndReturn(search);
    QCOMPARE(search->text(), QString());
    QCOMPARE(part<QLabel>(&page, "labelSubjectCount")->text(), QStringLiteral("共 3 条受试者信息"));
    QCOMPARE(page.rows().size(), 3);
    QCOMPARE(asks.count(), 0);
}

void TestSelectSubject::addProposesSearchTextOnlyWhenNothingFound_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("proposed");
    // With no match the search text becomes the proposed number. S000 finds both stored subjects,
    // so the editor has to open with an empty number.
    QTest::newRow("nothing found") << "NEW-7" << "NEW-7";
    QTest::newRow("found") << "S000" << "";
}

void TestSelectSubject::addProposesSearchTextOnlyWhenNothingFound()
{
    QFETCH(QString, search);
    QFETCH(QString, proposed);
    storeSubjects(2);
    NSelectSubject page;
    typeSearch(page, search);
    // Neither data row expects a question mark, so the comparison fails if no editor ever opened.
    QString shown = QStringLiteral("?");
    // Scheduled before the click, because the click does not return until the editor is closed.
    // The timer then fires inside the editor's own loop.
    QTimer::singleShot(50, [&shown] {
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *editor = qobject_cast<NEditSubjectPage *>(w)) {
                shown = part<QLineEdit>(editor, "editNumber")->text();
                click(editor, "btnCancel");
                return;
            }
        }
    });
    click(&page, "btnStartTest");
    QCOMPARE(shown, proposed);
}

void TestSelectSubject::addedSubjectStartsTheTest()
{
    NSelectSubject page;
    // The table is empty, so the search finds nothing and its text is proposed as the new
    // subject's number. The number checked at the end comes from here.
    typeSearch(page, QStringLiteral("NEW-1"));
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QTimer::singleShot(50, [] {
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *editor = qobject_cast<NEditSubjectPage *>(w)) {
                for (const char *name : {"editLastName", "editName", "editAgeY"}) {
                    QLineEdit *edit = part<QLineEdit>(editor, name);
                    edit->setText(QStringLiteral("3"));
                    // Setting the text in code emits neither of these two signals, so they are
                    // sent by hand to run what typing and leaving the field would run.
                    emit edit->textEdited(edit->text());
                    emit edit->editingFinished();
                }
                click(editor, "btnOk");
                return;
            }
        }
    });
    click(&page, "btnStartTest");
    QCOMPARE(starts.count(), 1);
    const SubjectInfo started = starts.first().first().value<SubjectInfo>();
    QCOMPARE(started.subjectNum, QStringLiteral("NEW-1"));
    // The test enters no id, so a 32-character one shows that it was created when the subject was
    // added.
    QCOMPARE(started.subjectId.size(), 32);
}

void TestSelectSubject::matchDialogClosesWithChosenSubject()
{
    AppGlobals::deviceCategory = 'C';
    storeSubjects(2);
    NDialog dialog;
    // The dialog is the page's parent and deletes it. The selected subject can be read after
    // exec() because the dialog is still in scope.
    auto *page = new NSelectSubject(&dialog);
    page->setTestDeviceSN(QStringLiteral("C5123456"));
    dialog.setContent(page, QStringLiteral("选择受试者"), false, true);
    // Choosing a row here opens the confirmation as well, and its OK has to be pressed before the
    // dialog can close.
    EditorConfirmer confirmer;
    QTimer::singleShot(50, [page] {
        // Rows are newest first, so the last one is S0000. Taking it and not the first shows that
        // the result follows the chosen row.
        page->rows().last()->findChild<QPushButton *>(QStringLiteral("btnStartTest"))->click();
    });
    // The test never closes the dialog itself: a result of 1 means the page accepted it after the
    // confirmation.
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(page->selectedSubject().subjectNum, QStringLiteral("S0000"));
}

void TestSelectSubject::closingMatchDialogGivesNothing()
{
    AppGlobals::deviceCategory = 'C';
    NDialog dialog;
    auto *page = new NSelectSubject(&dialog);
    dialog.setContent(page, QStringLiteral("选择受试者"), false, true);
    QTimer::singleShot(50, &dialog, &QDialog::reject);
    QCOMPARE(dialog.exec(), 0);
    // After a rejected dialog the page returns a subject with an empty id, which is how a caller
    // can tell that nothing was chosen.
    QVERIFY(page->selectedSubject().subjectId.isEmpty());
}

void TestSelectSubject::pageFieldTakesOnlyExistingPages()
{
    storeSubjects(120);
    NSelectSubject page;
    QLineEdit *field = part<QLineEdit>(&page, "editPage");
    auto *validator = qobject_cast<const QIntValidator *>(field->validator());
    QVERIFY(validator);
    // 120 subjects at 50 a page make three pages, and the validator's upper bound follows that
    // count.
    QCOMPARE(validator->top(), 3);
    // Moves to page 2, so that a restored value cannot be confused with a plain fallback to page
    // 1.
    click(&page, "btnNextPage");
    field->setText(QStringLiteral("0"));
    // Text set in code passes the validator by and emits no textEdited, so the signal is sent by
    // hand to reach the page's own check.
    emit field->textEdited(QStringLiteral("0"));
    QCOMPARE(field->text(), QStringLiteral("2"));
    field->clear();
    // An emptied field is an unfinished entry. When editing ends, the current page number comes
    // back.
    emit field->editingFinished();
    QCOMPARE(field->text(), QStringLiteral("2"));
}

void TestSelectSubject::deletionsRecountAndClampThePage()
{
    storeSubjects(51);
    NSelectSubject page;
    click(&page, "btnLastPage");
    QCOMPARE(page.rows().size(), 1);
    // The row is removed behind the page's back, and nothing changes on the page until the
    // notification that follows.
    QVERIFY(execSql(mainConnectionName(),
                    QStringLiteral("delete from TSubjectInfo where SubjectNum='S0000'")));
    // The id in the list belongs to no stored subject, so the right result needs a fresh count
    // from the table: 50 are left, page 2 is gone and the view falls back to page 1.
    page.onSubjectDelList({QStringLiteral("gone")});
    QCOMPARE(label(page, "labelPageCount"), QStringLiteral("/1"));
    QCOMPARE(part<QLineEdit>(&page, "editPage")->text(), QStringLiteral("1"));
    QCOMPARE(page.rows().size(), 50);
    QVERIFY(!part<QPushButton>(&page, "btnNextPage")->isEnabled());
}

void TestSelectSubject::modifiedSubjectUpdatesItsRow()
{
    storeSubjects(2);
    NSelectSubject page;
    SubjectInfo changed = page.rows().first()->subjectInfo();
    changed.name = QStringLiteral("改名");
    // The change is never written to the database, so the new name can only reach the row through
    // this argument.
    page.onSubjectModify(changed);
    QCOMPARE(page.rows().first()->subjectInfo().name, QStringLiteral("改名"));
}

void TestSelectSubject::deviceUsePageCanBindIt()
{
    NSelectSubject page;
    const QMetaObject *meta = page.metaObject();
    // Slots and signals are looked up here by exact text in normalized form, without spaces or
    // const references. A renamed slot or a changed parameter type still compiles, but a
    // connection made by name would fail at run time.
    for (const char *slot : {"clearSearch()", "onSubjectDelTest(char,QString,QString)",
                             "onSubjectDelList(QStringList)", "onSubjectAdd()",
                             "onSubjectModify(SubjectInfo)", "onTestFinish(QString)"})
        QVERIFY2(meta->indexOfSlot(slot) >= 0, slot);
    QVERIFY(meta->indexOfSignal("signal_startNewTest(SubjectInfo)") >= 0);
}

void TestSelectSubject::startButtonHoldsItsText_data()
{
    // Takes over the table of the picture test, so the button is measured for both languages and
    // both device categories.
    pictures_data();
}

void TestSelectSubject::startButtonHoldsItsText()
{
    QFETCH(QString, language);
    QFETCH(char, category);
    useStationLanguage(language);
    AppGlobals::deviceCategory = category;
    StandInMainWindow window(QSize(1100, 700));
    NSelectSubject page(&window);
    page.setGeometry(window.rect());
    window.show();
    page.show();
    // The layout gives the button its final width only once the window is up.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *button = part<QPushButton>(&page, "btnStartTest");
    // The style sheet pads the text by 12 pixels on each side.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * 12;
    // Set back before the check, since a failing check returns at once and would skip it.
    useStationLanguage(QStringLiteral("zh"));
    QVERIFY2(button->width() >= needed,
             qPrintable(QStringLiteral("\"%1\": %2 < %3")
                            .arg(button->text())
                            .arg(button->width())
                            .arg(needed)));
}

void TestSelectSubject::shortValuesLeaveTheHeadsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// A one-character number and name do not narrow the heads "ID" and "Name".
void TestSelectSubject::shortValuesLeaveTheHeadsWhole()
{
    QFETCH(QString, language);
    useStationLanguage(language);
    SubjectInfo shortOne = sampleSubject(QStringLiteral("1"));
    // With the given name empty the full name is a single character, narrower than either head.
    shortOne.lastName = QStringLiteral("吴");
    shortOne.name.clear();
    QVERIFY(insertSubject(mainConnectionName(), shortOne));
    StandInMainWindow window(QSize(1346, 638));
    NSelectSubject page(&window);
    page.setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Collected as text now and compared after the language is set back. Only the heads are looked
    // at, because they are what a narrow column could cut.
    const QString problems =
        PictureChecks::clippedTexts(part<QFrame>(&page, "frameTableTitle")).join(QLatin1Char('\n'));
    useStationLanguage(QStringLiteral("zh"));
    QCOMPARE(problems, QString());
}

void TestSelectSubject::longValuesStayInTheirColumns_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// A 200-digit number and a 101-character name from the hospital system, at
// the size the main window gives the chooser on a 1366 x 768 screen: no
// column is drawn over another, each long value is elided with its whole
// text in the tool tip, and a search that finds short values only narrows
// the columns again.
void TestSelectSubject::longValuesStayInTheirColumns()
{
    using namespace SubjectColumnChecks;
    QFETCH(QString, language);
    useStationLanguage(language);
    QString longNumber;
    // Twenty times ten digits make the 200.
    for (int i = 0; i < 20; ++i)
        longNumber += QStringLiteral("1234567890");
    SubjectInfo longOne = sampleSubject(longNumber);
    longOne.lastName = QStringLiteral("Smith");
    // Five letters of family name and 96 of given name make the 101 characters.
    longOne.name = QString(96, QLatin1Char('h'));
    QVERIFY(insertSubject(mainConnectionName(), longOne));
    const QString shortNumber = QStringLiteral("S001");
    SubjectInfo shortOne = sampleSubject(shortNumber);
    QVERIFY(insertSubject(mainConnectionName(), shortOne));
    StandInMainWindow window(QSize(1346, 638));
    NSelectSubject page(&window);
    page.setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Saved ahead of the checks, so the picture is there to look at when one of them fails.
    QVERIFY(!saveTestPicture(&window, QStringLiteral("selectsubject_long_") + language).isEmpty());
    auto *heads = part<QFrame>(&page, "frameTableTitle");
    QStringList problems = columnsDrawnOver(heads, headColumns());
    QMap<QString, QString> shown;
    for (NItemSubjectInfo *row : page.rows()) {
        problems << columnsDrawnOver(row, rowColumns());
        const SubjectInfo info = row->subjectInfo();
        // The first four characters tell the two subjects apart: the keys start with 1234 for the
        // long one and S001 for the short one.
        shown.insert(info.subjectNum.left(4) + " number", shownAs(numberOf(row), info.subjectNum));
        shown.insert(info.subjectNum.left(4) + " name", shownAs(nameOf(row), info.fullName()));
    }
    problems << PictureChecks::clippedTexts(&page);
    const int wideNumber = part<QLabel>(heads, "labelNumber")->width();
    const int wideName = part<QLabel>(heads, "labelName")->width();
    typeSearch(page, shortNumber);
    // Layout changes are delivered as posted events, so without this the widths read next would
    // still be those from before the search.
    QCoreApplication::processEvents();
    const int narrowNumber = part<QLabel>(heads, "labelNumber")->width();
    const int narrowName = part<QLabel>(heads, "labelName")->width();
    useStationLanguage(QStringLiteral("zh"));
    QCOMPARE(problems.join(QLatin1Char('\n')), QString());
    QCOMPARE(shown.value("1234 number"), QString("elided"));
    QCOMPARE(shown.value("1234 name"), QString("elided"));
    QCOMPARE(shown.value("S001 number"), QString("whole"));
    QCOMPARE(shown.value("S001 name"), QString("whole"));
    QCOMPARE(page.rows().size(), 1);
    // Asks for a column less than half as wide as before, so a difference of a few pixels does not
    // count as narrowing.
    QVERIFY2(narrowNumber * 2 < wideNumber,
             qPrintable(QStringLiteral("%1 after %2").arg(narrowNumber).arg(wideNumber)));
    QVERIFY2(narrowName * 2 < wideName,
             qPrintable(QStringLiteral("%1 after %2").arg(narrowName).arg(wideName)));
    // The row's number column must be as wide as its head, or values and heads would no longer
    // line up after the search.
    QCOMPARE(numberOf(page.rows().first())->width(), narrowNumber);
}

void TestSelectSubject::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<char>("category");
    QTest::newRow("zh audiometer") << "zh" << 'A';
    QTest::newRow("en audiometer") << "en" << 'A';
    QTest::newRow("zh screener") << "zh" << 'C';
    QTest::newRow("en screener") << "en" << 'C';
}

void TestSelectSubject::pictures()
{
    QFETCH(QString, language);
    QFETCH(char, category);
    useStationLanguage(language);
    AppGlobals::deviceCategory = category;
    storeSubjects(8);
    SubjectInfo markup = sampleSubject(QStringLiteral("M-1"));
    // A label that guessed rich text would swallow the tags and show a bold x, so the tags
    // themselves must appear.
    markup.lastName = QStringLiteral("<b>x</b>");
    QVERIFY(insertSubject(mainConnectionName(), markup));
    StandInMainWindow window(QSize(1100, 700));
    window.show();
    QImage picture;
    QString problems;
    QStringList names;
    // A failing check in here leaves only the lambda. The names then stay empty and the count of
    // nine further down fails the test.
    auto look = [&](QWidget *top, NSelectSubject *page) {
        QVERIFY(PictureChecks::shownAndLaidOut(top));
        picture = window.grab().toImage();
        problems = PictureChecks::lookProblems(top);
        for (NItemSubjectInfo *row : page->rows())
            names << part<QLabel>(row, "labelName")->text();
    };
    // The two categories show the chooser in different places: straight in the main window, or as
    // the content of a dialog.
    if (category == 'A') {
        NSelectSubject page(&window);
        page.setGeometry(window.rect());
        page.show();
        look(&page, &page);
    } else {
        NDialog dialog;
        auto *page = new NSelectSubject(&dialog);
        dialog.setContent(page, tr("选择受试者"), false, true);
        // Shown without running a loop of its own, so that the test can go on and look at it.
        dialog.show();
        look(&dialog, page);
    }
    QVERIFY(!saveTestPicture(picture, QStringLiteral("selectsubject_%1_%2")
                                          .arg(language, QString(QLatin1Char(category))))
                 .isEmpty());
    useStationLanguage(QStringLiteral("zh"));
    QCOMPARE(problems, QString());
    // Newest first, the markup in a name shown as typed.
    QCOMPARE(names.size(), 9);
    QVERIFY2(names.first().contains(QStringLiteral("<b>x</b>")), qPrintable(names.first()));
}

// Creates the application object that widgets need and runs every test slot. The include after it
// is needed because the test class is declared in a source file, so its generated meta-object code
// has to be compiled here.
QTEST_MAIN(TestSelectSubject)
#include "tst_selectsubject.moc"
