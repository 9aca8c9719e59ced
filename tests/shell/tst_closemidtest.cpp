// The main window closed in the middle of a test, in the real main window of
// an audiometer login with thresholds entered from the device link: the exit
// button and a close of the window ask first, in the words of closing the
// station and naming the subject and the test whose data would be lost, and
// end the station only when the operator goes on; Return and Escape on the
// question keep the test. With nothing unsaved the station ends at once.

#include "../audiometry/AudiometerStatus.h"
#include "NMainDialog.h"
#include "audiometry/NAudiometerTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/QuitQuestion.h"
#include "common/GlobalHelpers.h"
#include "device/NDeviceMsg.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "subjects/NSelectSubject.h"
#include "subjects/NSubjectMsg.h"
#include "users/TestStation.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef TONVELA_XVFB_RUN
#include "../subjects_edit/XTestKeyboard.h"
#include <X11/Xlib.h>
#endif

namespace {

// What the event loop ended with when the station did not quit.
const int StayedCode = 77;

enum class Route { ExitButton, WindowClose };
enum class Answer { NotAsked, GoOn, Cancel, ReturnKey, EscapeKey };

// The real main window; it notes each close it has handled, so a test knows
// when a close sent through the X server is over.
class MainWindow : public NMainDialog {
public:
    int closesHandled = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        NMainDialog::closeEvent(event);
        ++closesHandled;
    }
};

bool onXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

NDialog *shownDialog()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<NDialog *>(w))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

QString shownTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts.join(QStringLiteral(" | "));
}

// Closes the window the way a window manager does: on an X server its
// WM_DELETE_WINDOW message, elsewhere the platform's close of the window.
// False when the X server could not be reached.
bool closeAsWindowManager(QWidget *window)
{
#ifdef TONVELA_XVFB_RUN
    if (onXServer()) {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = Window(window->winId());
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, Window(window->winId()), False, NoEventMask, &event);
            XFlush(display);
            XCloseDisplay(display);
            return true;
        }
    }
#endif
    window->windowHandle()->close();
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Answer)

class TestCloseMidTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppGlobals::deviceCategory = 'A';
        useStationLanguage(QStringLiteral("zh"));
    }
    void init()
    {
        station = std::make_unique<TestStation>();
        window = std::make_unique<MainWindow>();
        window->resize(1366, 768);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
#ifdef TONVELA_XVFB_RUN
        keyboard.reset();
#endif
        window.reset();
        station.reset();
    }

    void closeWithThresholdsEnteredAsks_data();
    void closeWithThresholdsEnteredAsks();
    void nothingUnsavedQuitsAtOnce_data();
    void nothingUnsavedQuitsAtOnce();
    void longNameStaysBoundedInTheQuestion();
    void editedDiagnosisOfAStoredTestAsks_data();
    void editedDiagnosisOfAStoredTestAsks();

private:
    NAudiometerTest *liveTestPage() const
    {
        auto *use = qobject_cast<NUseDevice *>(window->page(NMainDialog::TestPage));
        return use ? use->findChild<NAudiometerTest *>() : nullptr;
    }
    void startTest();
    void enterThresholds();
    void answerWhenAsked(Answer answer);
    bool runAndClose(Route route, Answer answer);

    std::unique_ptr<TestStation> station;
    std::unique_ptr<MainWindow> window;
#ifdef TONVELA_XVFB_RUN
    std::unique_ptr<XTestKeyboard> keyboard;
#endif
    QStringList asked;
    // The confirm button's text of each question.
    QStringList confirmTexts;
    // When set, the first question is kept as a picture of this name.
    QString questionPicture;
    QPointer<QTimer> answering;
    // On an X server: the keys or the close message could not be sent.
    bool realInputMissing = false;
};

void TestCloseMidTest::startTest()
{
    auto *use = qobject_cast<NUseDevice *>(window->page(NMainDialog::TestPage));
    QVERIFY(use);
    auto *select = use->findChild<NSelectSubject *>();
    QVERIFY(select);
    SubjectInfo subject;
    subject.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    subject.lastName = QStringLiteral("张");
    subject.name = QStringLiteral("三");
    subject.birthday = QStringLiteral("19800101");
    emit select->signal_startNewTest(subject);
    QVERIFY(liveTestPage() && !liveTestPage()->isHidden());
}

// Three thresholds as a live audiometer stores them.
void TestCloseMidTest::enterThresholds()
{
    auto *deviceMsg = qobject_cast<NDeviceMsg *>(window->page(NMainDialog::DevicePage));
    QVERIFY(deviceMsg);
    window->setDeviceConnectState(true, true, QStringLiteral("ZR774"));
    const struct {
        bool left;
        int freqHz;
        int level;
    } points[] = {{false, 1000, 30}, {true, 1000, 35}, {false, 2000, 40}};
    for (const auto &p : points)
        emit deviceMsg->serialPort()->signal_audiometerReturnInfo(
            audiometerStatus(1, 0, p.left, p.freqHz, p.level));
    QVERIFY(!liveTestPage()->pureTonePage()->isEmpty());
}

// Answers the question once it shows: a click on one of its buttons, or a
// key pressed where the dialog put the keys (a real key on an X server).
// Every further question, and one where none is wanted, is answered by
// keeping. The questions' texts go into asked.
void TestCloseMidTest::answerWhenAsked(Answer answer)
{
    auto *poll = new QTimer(window.get());
    auto *answered = new QPointer<NDialog>;
    connect(poll, &QTimer::destroyed, [answered] { delete answered; });
    connect(poll, &QTimer::timeout, this, [this, answered, answer] {
        NDialog *dialog = shownDialog();
        if (!dialog || dialog == *answered)
            return;
        const Answer given = answered->isNull() ? answer : Answer::Cancel;
        *answered = dialog;
        // The box breaks its text into lines.
        asked << shownTexts(dialog).remove(QLatin1Char('\n'));
        auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("btnQuestion_confirm"));
        confirmTexts << (confirm ? confirm->text() : QString());
        if (!questionPicture.isEmpty()) {
            saveTestPicture(dialog, questionPicture);
            questionPicture.clear();
        }
        if (given == Answer::GoOn || given == Answer::Cancel || given == Answer::NotAsked) {
            const char *button =
                given == Answer::GoOn ? "btnQuestion_confirm" : "btnQuestion_cancel";
            auto *b = dialog->findChild<QPushButton *>(QLatin1String(button));
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return;
        }
        const QString key = given == Answer::ReturnKey ? "Return" : "Escape";
#ifdef TONVELA_XVFB_RUN
        if (onXServer()) {
            keyboard = std::make_unique<XTestKeyboard>();
            realInputMissing |= !keyboard->isOpen();
            keyboard->press(key, 0);
            keyboard->release(key, 20);
            keyboard->play();
            return;
        }
#endif
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        QTest::keyClick(keys, given == Answer::ReturnKey ? Qt::Key_Return : Qt::Key_Escape);
    });
    poll->start(10);
    answering = poll;
}

// Runs the event loop as the station's main does, closes the window by the
// route in it and answers the question; true when the station quit. Once the
// close was handled a mark is posted behind whatever the station posted. When
// the mark runs, a quit the station asked for has been handled, and a loop
// started then ends at once (Qt keeps the quit until the application loop
// returns): the mark ends the loop only when the station stayed.
bool TestCloseMidTest::runAndClose(Route route, Answer answer)
{
    QObject markContext;
    const auto mark = [&markContext] {
        QMetaObject::invokeMethod(
            &markContext,
            [] {
                QEventLoop probe;
                QMetaObject::invokeMethod(
                    &probe, [&probe] { probe.exit(0); }, Qt::QueuedConnection);
                if (probe.exec() != -1)
                    QCoreApplication::exit(StayedCode);
            },
            Qt::QueuedConnection);
    };
    QTimer closed;
    QTimer::singleShot(0, this, [&, route, answer] {
        answerWhenAsked(answer);
        if (route == Route::ExitButton) {
            QPushButton *exit = window->findChild<QPushButton *>(QStringLiteral("btnExitApp"));
            QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
            mark();
            return;
        }
        // The window manager's close comes back through the X server.
        const int before = window->closesHandled;
        connect(&closed, &QTimer::timeout, [&, before] {
            if (window->closesHandled == before)
                return;
            closed.stop();
            mark();
        });
        closed.start(10);
        realInputMissing |= !closeAsWindowManager(window.get());
    });
    const int code = QApplication::exec();
    closed.stop();
    delete answering;
    if (realInputMissing)
        QTest::qFail("the X server took no key or close message", __FILE__, __LINE__);
    return code != StayedCode;
}

void TestCloseMidTest::closeWithThresholdsEnteredAsks_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("quits");
    const struct {
        const char *name;
        Route route;
    } routes[] = {{"exit button", Route::ExitButton}, {"window closed", Route::WindowClose}};
    const struct {
        const char *name;
        Answer answer;
        bool quits;
    } answers[] = {{"goes on", Answer::GoOn, true},
                   {"cancels", Answer::Cancel, false},
                   {"Return keeps", Answer::ReturnKey, false},
                   {"Escape keeps", Answer::EscapeKey, false}};
    for (const auto &r : routes)
        for (const auto &a : answers)
            QTest::addRow("%s, %s", r.name, a.name) << r.route << a.answer << a.quits;
}

void TestCloseMidTest::closeWithThresholdsEnteredAsks()
{
    QFETCH(Route, route);
    QFETCH(Answer, answer);
    QFETCH(bool, quits);
    startTest();
    enterThresholds();
    // The operator may be on another page: the test page still holds the test.
    window->showSubjectPage();
    asked.clear();
    confirmTexts.clear();
    if (route == Route::ExitButton && answer == Answer::Cancel)
        questionPicture = QStringLiteral("closequestion_livetest_zh");
    QCOMPARE(runAndClose(route, answer), quits);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral(
                 "受试者“张三”的纯音听力测试尚未保存，关闭软件将导致测试数据丢失，是否继续关闭？")),
             qPrintable(asked.first()));
    QCOMPARE(confirmTexts, QStringList{QStringLiteral("继续关闭")});
    QCOMPARE(window->isVisible(), !quits || route == Route::ExitButton);
    // What was entered is still there to be stored.
    QVERIFY(!liveTestPage()->isHidden());
    QVERIFY(!liveTestPage()->pureTonePage()->isEmpty());
}

void TestCloseMidTest::nothingUnsavedQuitsAtOnce_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("state");
    const char *states[] = {"subject chooser", "test started, nothing entered",
                            "test left by its back button"};
    for (int s = 0; s < 3; ++s) {
        QTest::addRow("exit button, %s", states[s]) << Route::ExitButton << s;
        QTest::addRow("window closed, %s", states[s]) << Route::WindowClose << s;
    }
}

void TestCloseMidTest::nothingUnsavedQuitsAtOnce()
{
    QFETCH(Route, route);
    QFETCH(int, state);
    if (state >= 1)
        startTest();
    if (state == 2) {
        enterThresholds();
        answerWhenAsked(Answer::GoOn);
        liveTestPage()->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
        delete answering;
        QVERIFY(liveTestPage()->isHidden());
    }
    asked.clear();
    QVERIFY(runAndClose(route, Answer::NotAsked));
    QCOMPARE(asked, QStringList());
}

// A name from an import, stored whole, is named by its start.
void TestCloseMidTest::longNameStaysBoundedInTheQuestion()
{
    SubjectInfo subject;
    subject.lastName = QString(1 << 20, QChar(0x738B));
    TestInfo test;
    const QString text = QuitQuestion::text(subject, test, true);
    QVERIFY(text.startsWith(QStringLiteral("受试者“") + QString(64, QChar(0x738B)) + QChar(0x2026) + QStringLiteral("”")));
    QVERIFY2(text.size() < 150, qPrintable(QString::number(text.size())));
}

void TestCloseMidTest::editedDiagnosisOfAStoredTestAsks_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("confirm");
    QTest::newRow("zh") << "zh"
                        << QStringLiteral("受试者“李四”的纯音听力测试（2024-06-01 "
                                          "09:30:00）的诊断信息尚未保存，关闭软件将导致修改丢"
                                          "失，是否继续关闭？")
                        << QStringLiteral("继续关闭");
    QTest::newRow("en") << "en"
                        << QStringLiteral("The diagnosis of the PT Test (2024-06-01 09:30:00) of "
                                          "subject \"Si Li\" is not saved. Closing the software "
                                          "will lose the change. Continue closing?")
                        << QStringLiteral("Close Anyway");
}

// The subject page's test viewer with a stored test's diagnosis changed
// and not stored, while the operator is on the test page: the question
// names the subject and the test, and the station stays on Return.
void TestCloseMidTest::editedDiagnosisOfAStoredTestAsks()
{
    QFETCH(QString, language);
    QFETCH(QString, question);
    QFETCH(QString, confirm);
    useStationLanguage(language);
    NSubjectMsg *subjects = qobject_cast<NSubjectMsg *>(window->page(NMainDialog::SubjectPage));
    QVERIFY(subjects);
    SubjectInfo subject;
    subject.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    subject.birthday = QStringLiteral("19800101");
    if (language == QLatin1String("en")) {
        subject.lastName = QStringLiteral("Li");
        subject.name = QStringLiteral("Si");
    } else {
        subject.lastName = QStringLiteral("李");
        subject.name = QStringLiteral("四");
    }
    TestInfo test;
    test.testNumber = QStringLiteral("AB4C240601093000");
    test.testDateTime = QStringLiteral("2024-06-01 09:30:00");
    test.testDevCategroy = 'A';
    test.subType = 0;
    test.testData = QStringLiteral("0,2,40,1|0,4,45,1}{0,2,30,1|0,4,35,1");
    test.diagnosis = QStringLiteral("正常");
    window->showSubjectPage();
    subjects->viewStoredTest(subject, test);
    auto *viewer = subjects->findChild<NAudiometerTest *>();
    QVERIFY(viewer && !viewer->isHidden());
    viewer->findChild<QTextEdit *>(QStringLiteral("editResult"))
        ->setPlainText(QStringLiteral("正常，复查"));
    window->showTestPage();
    asked.clear();
    confirmTexts.clear();
    questionPicture = QStringLiteral("closequestion_diagnosis_") + language;
    const bool quitOnReturn = runAndClose(Route::ExitButton, Answer::ReturnKey);
    const bool quitOnGoOn = runAndClose(Route::ExitButton, Answer::GoOn);
    useStationLanguage(QStringLiteral("zh"));
    QVERIFY(!quitOnReturn);
    QVERIFY(quitOnGoOn);
    QCOMPARE(asked.size(), 2);
    // The box breaks English lines at spaces.
    QVERIFY2(QString(asked.first()).remove(QLatin1Char(' ')).contains(
                 QString(question).remove(QLatin1Char(' '))),
             qPrintable(asked.first()));
    QCOMPARE(confirmTexts.first(), confirm);
}

QTEST_MAIN(TestCloseMidTest)
#include "tst_closemidtest.moc"
