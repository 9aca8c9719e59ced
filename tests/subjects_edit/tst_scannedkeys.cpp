#include "EditorTestSupport.h"
#include "XTestKeyboard.h"

#include "common/XServerRun.h"
#include "nControls/NDialog.h"
#include "nControls/NItemSubjectInfo.h"
#include "storage/LocalDatabase.h"
#include "subjects/NEditSubjectPage.h"
#include "subjects/NSelectSubject.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/SubjectStore.h"
#include "users/TestStation.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Counts the presses of characters and Return that reach a field, those Qt
// flagged as auto-repeated, and the largest gap between their time stamps;
// installed after the page's own filter, it sees them first.
class PressCount : public QObject {
public:
    explicit PressCount(QWidget *field) { field->installEventFilter(this); }
    int presses = 0;
    int flagged = 0;
    quint32 largestGapMs = 0;

    // The X server plays the keys with the gaps asked for, but a server
    // starved of processor time stamps them late: then they are no scan.
    bool atScannerPace() const
    {
        if (largestGapMs >= 50)
            qInfo("The X server stamped two keys %u ms apart: they are a person's.", largestGapMs);
        return largestGapMs < 50;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty())
            return false;
        const quint32 at = quint32(key->timestamp());
        if (presses++ > 0)
            largestGapMs = qMax(largestGapMs, at - lastAt);
        lastAt = at;
        if (key->isAutoRepeat())
            ++flagged;
        return false;
    }

private:
    quint32 lastAt = 0;
};

// A scanner typing code and Return: a key every paceMs, each released
// releaseToPressMs before the next is pressed. Capitals come with Shift.
void queueScan(XTestKeyboard &keys, const QString &code, int paceMs, int releaseToPressMs)
{
    int after = 0;
    for (const QChar c : code) {
        const bool shifted = c.isUpper();
        if (shifted) {
            QVERIFY(keys.press(QStringLiteral("Shift_L"), after));
            after = 0;
        }
        QVERIFY(keys.press(QString(c), after));
        QVERIFY(keys.release(QString(c), paceMs - releaseToPressMs));
        if (shifted)
            QVERIFY(keys.release(QStringLiteral("Shift_L"), 0));
        after = releaseToPressMs;
    }
    QVERIFY(keys.press(QStringLiteral("Return"), after));
    QVERIFY(keys.release(QStringLiteral("Return"), paceMs - releaseToPressMs));
}

// A person's keys, gapMs apart.
void queueTyping(XTestKeyboard &keys, const QString &text, int gapMs)
{
    for (const QChar c : text) {
        const bool shifted = c.isUpper();
        if (shifted)
            QVERIFY(keys.press(QStringLiteral("Shift_L"), gapMs));
        QVERIFY(keys.press(QString(c), shifted ? 30 : gapMs));
        QVERIFY(keys.release(QString(c), 80));
        if (shifted)
            QVERIFY(keys.release(QStringLiteral("Shift_L"), 20));
    }
}

} // namespace

// Real key events sent through the X server into the subject pages' fields,
// with the gaps of a scanner and a person, and Qt's own auto-repeat flag: Qt
// flags a press when the release of the same key reached it together with
// the press at the same time stamp, as a held key's repeats do and a
// scanner's doubled character can when the station is busy. The test blocks
// the GUI thread while the server plays the keys, so Qt finds them all
// queued; a release 1 ms or more before the next press is not flagged.
class TestScannedKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editorKeepsEveryScannedKey_data();
    void editorKeepsEveryScannedKey();
    void editorSwallowsAHeldKeysRepeats();
    void chooserOpensTheScannedSubject_data();
    void chooserOpensTheScannedSubject();
    void listSearchKeepsEveryScannedKey();

private:
    bool activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    // The name and birthday, as an input method gives them.
    void fillAllButNumber(NEditSubjectPage *page)
    {
        for (const auto &field : {std::make_pair("editLastName", QStringLiteral("孙")),
                                  std::make_pair("editName", QStringLiteral("八"))}) {
            QLineEdit *edit = part<QLineEdit>(page, field.first);
            edit->setFocus();
            edit->insert(field.second);
            emit edit->editingFinished();
        }
        part<QDateEdit>(page, "editBirthday")->setDate(QDate(2001, 7, 1));
    }
    void storeSubject(const QString &number, const QString &name)
    {
        SubjectInfo s = sampleSubject(number);
        s.name = name;
        QVERIFY(insertSubject(mainConnectionName(), s, QStringLiteral("2021-01-02 00:00:00")));
    }

    std::unique_ptr<TestStation> station;
    std::unique_ptr<XTestKeyboard> keys;
};

void TestScannedKeys::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP(xServerRun("Needs an X server: real key events are not checked in this run.",
                         "tst_scannedkeys_xvfb")
                  .constData());
}

void TestScannedKeys::init()
{
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'A');
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::subjectSource = 0;
    keys.reset(new XTestKeyboard);
    QVERIFY2(keys->isOpen(), "the X server takes no XTest key events");
    // The shortest repeat delay keyboards are set to and a fast rate: a held
    // key's later repeats come as fast as a scanner's keys.
    QVERIFY(keys->setRepeat(250, 25));
}

void TestScannedKeys::cleanup()
{
    keys.reset();
    AppGlobals::subjectMsg = nullptr;
    AppGlobals::subjectSource = 0;
}

// The number a scanner types into the editor's number field is the number
// shown, the one asked of the remote source and, after the operator's own
// Return, the one saved.
void TestScannedKeys::editorKeepsEveryScannedKey_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("paceMs");
    QTest::addColumn<int>("releaseToPressMs");
    QTest::addColumn<bool>("qtFlags");
    QTest::newRow("S10000001 at 25 ms, doubles back to back") << "S10000001" << 25 << 0 << true;
    QTest::newRow("S1000000 at 25 ms, doubles back to back") << "S1000000" << 25 << 0 << true;
    QTest::newRow("16 keys at 25 ms, doubles back to back")
        << "L202612010930001" << 25 << 0 << false;
    QTest::newRow("16 keys at 25 ms, released 1 ms before the next")
        << "L202612010930001" << 25 << 1 << false;
    QTest::newRow("S10000001 at 25 ms, released 5 ms before the next")
        << "S10000001" << 25 << 5 << false;
}

void TestScannedKeys::editorKeepsEveryScannedKey()
{
    QFETCH(QString, number);
    QFETCH(int, paceMs);
    QFETCH(int, releaseToPressMs);
    QFETCH(bool, qtFlags);
    AppGlobals::subjectSource = 1;
    NSubjectMsg subjects;
    AppGlobals::subjectMsg = &subjects;
    QSignalSpy asks(&subjects, &NSubjectMsg::signal_getAClientSubject);
    NDialog dialog;
    auto *page = new NEditSubjectPage(&dialog, false);
    page->setAddMode(QString());
    dialog.setContent(page, QStringLiteral("添加受试者"));
    QVERIFY(activate(dialog.window()));
    fillAllButNumber(page);
    QLineEdit *field = part<QLineEdit>(page, "editNumber");
    field->setFocus();
    PressCount count(field);

    queueScan(*keys, number, paceMs, releaseToPressMs);
    keys->sendAll();
    QTRY_COMPARE(count.presses, number.size() + 1);
    QCOMPARE(field->text(), number);
    if (qtFlags)
        QVERIFY2(count.flagged > 0, "Qt flagged no press as auto-repeated: the run shows nothing");
    if (count.atScannerPace()) {
        QCOMPARE(asks.count(), 1);
        QCOMPARE(asks.first().first().toString(), number);
        QVERIFY(dialog.isVisible());
        // The operator's Return, well after the scan, saves the subject.
        QVERIFY(keys->press(QStringLiteral("Return"), 400));
        QVERIFY(keys->release(QStringLiteral("Return"), 60));
        keys->sendAll();
    } else {
        QCOMPARE(asks.count(), 0);
    }
    QTRY_VERIFY2(!dialog.isVisible(), qPrintable(part<QLabel>(page, "labelErrorText")->text()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(station->value(QStringLiteral("select group_concat(SubjectNum) from TSubjectInfo")),
             number);
}

// A person holding a key down past the repeat delay gets the key once; its
// repeats, flagged by Qt and as fast as a scanner's keys, are swallowed.
void TestScannedKeys::editorSwallowsAHeldKeysRepeats()
{
    NDialog dialog;
    auto *page = new NEditSubjectPage(&dialog, false);
    page->setAddMode(QString());
    dialog.setContent(page, QStringLiteral("添加受试者"));
    QVERIFY(activate(dialog.window()));
    fillAllButNumber(page);
    QLineEdit *field = part<QLineEdit>(page, "editNumber");
    field->setFocus();
    PressCount count(field);

    queueTyping(*keys, QStringLiteral("S12"), 200);
    QVERIFY(keys->press(QStringLiteral("3"), 200));
    QVERIFY(keys->release(QStringLiteral("3"), 800));
    queueTyping(*keys, QStringLiteral("4"), 200);
    QVERIFY(keys->press(QStringLiteral("Return"), 400));
    QVERIFY(keys->release(QStringLiteral("Return"), 60));
    keys->sendAll();
    QTRY_COMPARE(count.presses, 6 + count.flagged);
    QCOMPARE(field->text(), QStringLiteral("S1234"));
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY2(count.flagged >= 10, qPrintable(QStringLiteral("%1 repeats").arg(count.flagged)));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(station->value(QStringLiteral("select group_concat(SubjectNum) from TSubjectInfo")),
             QStringLiteral("S1234"));
}

// With S10000001 (甲) and S1000001 (乙) on file, scanning S10000001 into the
// chooser's search opens 甲's confirmation and starts 甲's test.
void TestScannedKeys::chooserOpensTheScannedSubject_data()
{
    QTest::addColumn<int>("releaseToPressMs");
    QTest::addColumn<bool>("qtFlags");
    QTest::newRow("doubles back to back") << 0 << true;
    QTest::newRow("released 3 ms before the next") << 3 << false;
}

void TestScannedKeys::chooserOpensTheScannedSubject()
{
    QFETCH(int, releaseToPressMs);
    QFETCH(bool, qtFlags);
    storeSubject(QStringLiteral("S10000001"), QStringLiteral("甲"));
    storeSubject(QStringLiteral("S1000001"), QStringLiteral("乙"));
    NSelectSubject page;
    page.resize(1000, 600);
    QVERIFY(activate(&page));
    QSignalSpy starts(&page, &NSelectSubject::signal_startNewTest);
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    PressCount count(search);
    QString confirmed;
    QTimer confirm;
    confirm.setInterval(10);
    QObject::connect(&confirm, &QTimer::timeout, [&confirm, &confirmed] {
        for (QWidget *w : QApplication::allWidgets()) {
            auto *editor = qobject_cast<NEditSubjectPage *>(w);
            if (!editor || !editor->isVisible())
                continue;
            confirm.stop();
            confirmed = part<QLineEdit>(editor, "editNumber")->text();
            click(editor, "btnOk");
            return;
        }
    });
    confirm.start();

    queueScan(*keys, QStringLiteral("S10000001"), 25, releaseToPressMs);
    keys->sendAll();
    QTRY_COMPARE(count.presses, 10);
    if (qtFlags)
        QVERIFY2(count.flagged > 0, "Qt flagged no press as auto-repeated: the run shows nothing");
    if (count.atScannerPace()) {
        QTRY_COMPARE(starts.count(), 1);
        QCOMPARE(confirmed, QStringLiteral("S10000001"));
        const SubjectInfo started = starts.first().first().value<SubjectInfo>();
        QCOMPARE(started.subjectNum, QStringLiteral("S10000001"));
        QCOMPARE(started.name, QStringLiteral("甲"));
    } else {
        QCOMPARE(starts.count(), 0);
    }
    QCOMPARE(search->text(), QStringLiteral("S10000001"));
}

// The subject list's search shows the scanned subject alone.
void TestScannedKeys::listSearchKeepsEveryScannedKey()
{
    storeSubject(QStringLiteral("S10000001"), QStringLiteral("甲"));
    storeSubject(QStringLiteral("S1000001"), QStringLiteral("乙"));
    NSubjectMsg page;
    page.resize(1280, 720);
    QVERIFY(activate(&page));
    QLineEdit *search = part<QLineEdit>(&page, "editSearch");
    search->setFocus();
    PressCount count(search);

    queueScan(*keys, QStringLiteral("S10000001"), 25, 0);
    keys->sendAll();
    QTRY_COMPARE(count.presses, 10);
    QVERIFY2(count.flagged > 0, "Qt flagged no press as auto-repeated: the run shows nothing");
    QCOMPARE(search->text(), QStringLiteral("S10000001"));
    // A scan searches at once; a person's keys once the typing pauses.
    QTRY_COMPARE(page.rows().size(), 1);
    QCOMPARE(page.rows().first()->subjectInfo().subjectNum, QStringLiteral("S10000001"));
}

QTEST_MAIN(TestScannedKeys)
#include "tst_scannedkeys.moc"
