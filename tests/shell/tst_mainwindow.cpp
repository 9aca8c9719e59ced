/*
 * Drives the main window NMainDialog through Qt Test, covering page switching, upload and print
 * counters, link icons, keyboard handling, typed codes and button widths. Each test builds a
 * TestStation first and the window second, so the window is destroyed before the station it works
 * on. State is shared through AppGlobals, which init() sets back before a test changes it for its
 * own needs. Widgets are reached by object name through the small finders at the top, and two
 * longer helpers click their way to a deep button. Anything that opens a dialog or popup is closed
 * from a timer or callback, so the test is not left waiting.
 */
#include "NMainDialog.h"
#include "common/SettingsFile.h"
#include "common/StationTranslations.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/NItemTestInfo.h"
#include "subjects/NSubjectMsg.h"
#include "users/TestStation.h"

#include <QFrame>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

namespace {

// The search is recursive and yields null when no descendant has both this name and type T.
// Callers mostly use the result at once, so a renamed widget must be renamed here as well.
template <class T = QWidget> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// Reads the dynamic property "Icon", which names the picture, so that a test can compare names
// instead of pixels. An unset property gives an empty string.
QString icon(QWidget *w, const char *name)
{
    return child(w, name)->property("Icon").toString();
}

// The visible widget of the class under the window (pages keep hidden
// layers with the same buttons).
template <class T> T *shown(QWidget *w, const char *name = nullptr)
{
    // Without a name the null string matches children of any name. isVisible() is also false when
    // an ancestor is hidden, which is what rules out the buttons of pages not in front.
    for (T *c : w->findChildren<T *>(name ? QLatin1String(name) : QString()))
        if (c->isVisible())
            return c;
    return nullptr;
}

// Closes every framed dialog that shows while it lives and notes its title:
// a key that opens one by mistake is seen, and the test runs on.
class FramedDialogWatch {
public:
    FramedDialogWatch()
    {
        // The timer also fires inside the nested event loop of a modal dialog, so a dialog that
        // blocks the test in exec() is still found and closed.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::allWidgets()) {
                auto *dialog = qobject_cast<NDialog *>(w);
                // allWidgets() also lists hidden dialogs, which must not count. A dialog is noted
                // once per tick for as long as it stays visible.
                if (!dialog || !dialog->isVisible())
                    continue;
                auto *title = dialog->findChild<QLabel *>(QStringLiteral("labelTitle"));
                // A dialog without a title label still adds an entry, so an empty list really
                // means that no framed dialog was seen.
                opened << (title ? title->text() : QStringLiteral("?"));
                dialog->reject();
            }
        });
        timer.start(20);
    }
    QStringList opened;

private:
    // Declared after the list, so it is destroyed first and no tick can write to a list that is
    // gone.
    QTimer timer;
};

// One key ties the three rows below together; it is bound as a parameter in each statement.
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");

// A failing QVERIFY here marks the test as failed but returns only from this helper, so the
// calling test carries on.
void addSubjectWithTest()
{
    QVERIFY(execSql(QStringLiteral("sqlite3"),
                    QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,"
                                   "Sex,Birthday) values (?,'N0001','张','三',1,'19700304')"),
                    {SubjectId}));
    QVERIFY(execSql(QStringLiteral("sqlite3"),
                    QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                                   "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                                   "TestData,DataDesc) values (?,'AB4C261201093000',"
                                   "'2026-12-01 09:30:00','doc','张医师','AB4C1234','A',0,"
                                   "'0,2,40,1|0,4,45,1}{0,2,30,1|0,4,35,1','')"),
                    {SubjectId}));
    // Brings the subject's summary into line with the single test inserted above: a count of 1 and
    // the same date and time. This is an update, so the summary row has to exist once the subject
    // has been added.
    QVERIFY(execSql(QStringLiteral("sqlite3"),
                    QStringLiteral("update TSubjectTestInfo set TestCount=1,"
                                   "LastTestDT='2026-12-01 09:30:00' where SubjectId=?"),
                    {SubjectId}));
}

// 受试者管理 → 档案 of the subject → the 删除 of its test, as the operator
// reaches it with the mouse.
QAbstractButton *recordTestDelete(NMainDialog &window)
{
    QTest::mouseClick(child<QPushButton>(&window, "btnSubject"), Qt::LeftButton);
    QWidget *page = window.page(NMainDialog::SubjectPage);
    QAbstractButton *record = nullptr;
    // Polls for up to 100 rounds of 50 ms, about 5 seconds, because the list may fill only while
    // events are processed; qWait() runs the event loop between looks. The row is picked by
    // subject number, so other rows do not matter.
    for (int i = 0; i < 100 && !record; ++i, QTest::qWait(50))
        for (NItemSubjectInfo *row : page->findChildren<NItemSubjectInfo *>())
            if (row->isVisible() && row->subjectInfo().subjectNum == QLatin1String("N0001"))
                record = shown<QAbstractButton>(row, "btnDetail");
    // Null tells the caller that a step was not reached; the test checks it with QVERIFY before
    // clicking.
    if (!record)
        return nullptr;
    QTest::mouseClick(record, Qt::LeftButton);
    NItemTestInfo *test = nullptr;
    // Opening the record also takes time, so the first visible test item is awaited in the same
    // way. Only one test was inserted, so the first is the right one.
    for (int i = 0; i < 100 && !test; ++i, QTest::qWait(50))
        test = shown<NItemTestInfo>(page);
    return test ? shown<QAbstractButton>(test, "btnDelete") : nullptr;
}

// 配置管理 → 报告打印配置 → the pencil of 表头区域.
QAbstractButton *reportHeadPencil(NMainDialog &window)
{
    QTest::mouseClick(child<QPushButton>(&window, "btnMsg"), Qt::LeftButton);
    QWidget *page = window.page(NMainDialog::ConfigPage);
    // The report button is expected as soon as the settings page is in front, so it is looked up
    // once; only the pencil behind it is polled for.
    auto *report = shown<QAbstractButton>(page, "btnModifyReport");
    if (!report)
        return nullptr;
    QTest::mouseClick(report, Qt::LeftButton);
    QAbstractButton *pencil = nullptr;
    for (int i = 0; i < 100 && !pencil; ++i, QTest::qWait(50))
        pencil = shown<QAbstractButton>(page, "btnHeadEdit");
    return pencil;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row that
    // failed halfway cannot pass its language or subject source on to the next. The login name
    // matches the user that some tests add.
    void init()
    {
        AppGlobals::language = QStringLiteral("zh");
        AppGlobals::categoryNames = {{'A', QStringLiteral("纯音听力计")}};
        AppGlobals::deviceCategory = 'A';
        AppGlobals::loginName = QStringLiteral("doc");
        AppGlobals::subjectSource = 0;
    }

    void titleUserAndFirstPage()
    {
        TestStation station;
        // The user is added before the window is built, because the button text and the name table
        // are checked without any later refresh.
        QVERIFY(station.addUser(QStringLiteral("doc"), QString(), QStringLiteral("张医师")));
        NMainDialog window;
        QCOMPARE(AppGlobals::mainWindow, &window);
        // The title is the product name, " - " and the name that categoryNames holds for the
        // current device category, here 'A' as set in init().
        QCOMPARE(window.windowTitle(), QStringLiteral("通维乐医疗设备管理系统 - 纯音听力计"));
        QCOMPARE(child<QLabel>(&window, "labelTitle")->text(), window.windowTitle());
        QCOMPARE(child<QToolButton>(&window, "btnUser")->text(), QStringLiteral("张医师"));
        QCOMPARE(AppGlobals::users.value(QStringLiteral("doc")), QStringLiteral("张医师"));
        window.show();
        QVERIFY(window.page(NMainDialog::TestPage)->isVisible());
        QVERIFY(child<QPushButton>(&window, "btnTest")->isChecked());
        QVERIFY(!child<QPushButton>(&window, "btnSubject")->isChecked());
        QVERIFY(!child(&window, "framePrintProgress")->isVisible());
        QCOMPARE(child<QLabel>(&window, "labelConnectState")->text(), QStringLiteral("未连接设备"));
    }

    void pageSwitching_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("subjects") << "btnSubject" << int(NMainDialog::SubjectPage);
        QTest::newRow("settings") << "btnMsg" << int(NMainDialog::ConfigPage);
        QTest::newRow("test") << "btnTest" << int(NMainDialog::TestPage);
    }
    void pageSwitching()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        TestStation station;
        NMainDialog window;
        window.show();
        // Starts each row from the settings page. Without this the "test" row would pass with no
        // switch at all, since that page is in front from the start. The "settings" row clicks the
        // same button twice, which must leave it checked.
        child<QPushButton>(&window, "btnMsg")->click();
        child<QPushButton>(&window, qPrintable(button))->click();
        const QList<QPair<const char *, NMainDialog::Page>> pages = {
            {"btnTest", NMainDialog::TestPage},
            {"btnSubject", NMainDialog::SubjectPage},
            {"btnMsg", NMainDialog::ConfigPage}};
        for (const auto &p : pages) {
            // Checks all three pages and buttons, so the row fails if the old page stays visible
            // or a second button stays checked.
            const bool current = p.second == page;
            QCOMPARE(window.page(p.second)->isVisible(), current);
            QCOMPARE(child<QPushButton>(&window, p.first)->isChecked(), current);
        }
        // The page leaves 10 pixels at the left and right and starts 130 pixels down, reaching the
        // bottom edge: a 1366 x 768 window gives a page of 1346 x 638. This holds even in the rows
        // where the test page is hidden.
        QCOMPARE(window.page(NMainDialog::TestPage)->geometry(),
                 QRect(10, 130, window.width() - 20, window.height() - 130));
    }

    void pagePutInPlace()
    {
        TestStation station;
        NMainDialog window;
        window.show();
        // QPointer turns null when its object is deleted. No events run before the check, so
        // setPage() has to delete the old page at once and not through deleteLater().
        QPointer<QWidget> placeholder = window.page(NMainDialog::TestPage);
        auto *page = new QLabel(QStringLiteral("test page"));
        window.setPage(NMainDialog::TestPage, page);
        QVERIFY(placeholder.isNull());
        QCOMPARE(page->parentWidget(), &window);
        // A child added to a window that is already visible stays hidden until it is shown, so
        // setPage() must show the page that replaces the current one.
        QVERIFY(page->isVisible());
        QCOMPARE(page->geometry(), QRect(10, 130, window.width() - 20, window.height() - 130));
        auto *device = new QLabel(QStringLiteral("device page"));
        window.setPage(NMainDialog::DevicePage, device);
        // The device page is treated differently from the test page: after setPage() it has no
        // parent and is not shown.
        QVERIFY(!device->parentWidget());
        QVERIFY(!device->isVisible());
    }

    void uploadCounter_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("finished");
        QTest::addColumn<QString>("text");
        // The second number is the sum of both arguments: 3 tasks and 2 finished read as 2 of 5,
        // so the first argument counts tasks not yet finished.
        QTest::newRow("3 and 2") << 3 << 2 << "已上传(2/5)";
        QTest::newRow("3 and 1") << 3 << 1 << "已上传(1/4)";
        QTest::newRow("none") << 0 << 0 << "已上传(0/0)";
    }
    void uploadCounter()
    {
        QFETCH(int, tasks);
        QFETCH(int, finished);
        QFETCH(QString, text);
        TestStation station;
        NMainDialog window;
        QCOMPARE(child<QPushButton>(&window, "btnTaskList")->text(), QStringLiteral("已上传(0/0)"));
        window.onTotalTaskChanged(tasks, finished);
        QCOMPARE(child<QPushButton>(&window, "btnTaskList")->text(), text);
    }

    void taskListFollowsTheChannels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no channel") << QString() << QString() << false;
        QTest::newRow("pure-tone reports over HL7")
            << "audiometer.ini" << "Report_Upload/HL7Upload" << true;
        // init() sets category 'A' for this row too, so a channel switched on in either settings
        // file is enough to bring up the button.
        QTest::newRow("OAE reports into the remote database")
            << "oae.ini" << "Report_Upload/DBUpload" << true;
    }
    void taskListFollowsTheChannels()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(bool, shown);
        TestStation station;
        if (!file.isEmpty()) {
            // The setting is written before the window is built, because the button is checked
            // straight after construction.
            SettingsFile ini(AppGlobals::configDir + file);
            ini.setValue(key, 1);
        }
        NMainDialog window;
        // The window is never shown here, so isVisible() would be false in each row; isHidden()
        // looks at the button's own state. The local bool hides the helper template of the same
        // name.
        QCOMPARE(!child(&window, "btnTaskList")->isHidden(), shown);
    }

    void linkStates_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iconName");
        // The first flag wins: a device not in use reads as not connected even though its link is
        // up. With the device in use the name stays, and only the icon tells whether the link is
        // up.
        QTest::newRow("in use decides") << false << true << "未连接设备"
                                        << "notConnect";
        QTest::newRow("connected") << true << true << "ZR774 12345678"
                                   << "connectSucceed";
        QTest::newRow("link down") << true << false << "ZR774 12345678"
                                   << "connectError";
    }
    void linkStates()
    {
        QFETCH(bool, inUse);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        QFETCH(QString, iconName);
        TestStation station;
        NMainDialog window;
        window.setDeviceConnectState(inUse, connected, QStringLiteral("ZR774 12345678"));
        QCOMPARE(child<QLabel>(&window, "labelConnectState")->text(), text);
        QCOMPARE(icon(&window, "labelConnectIcon"), iconName);
        window.setHL7ConnectState(connected);
        // FTP gets the opposite of its two neighbours, so a setter that changes the wrong icon is
        // noticed in either row.
        window.setFTPConnectState(!connected);
        window.setDBConnectState(connected);
        const QString up = QStringLiteral("connectSucceedGreen");
        const QString down = QStringLiteral("connectError");
        QCOMPARE(icon(&window, "labelHL7Connect"), connected ? up : down);
        QCOMPARE(icon(&window, "labelFTPConnect"), connected ? down : up);
        QCOMPARE(icon(&window, "labelDBConnect"), connected ? up : down);
        // The address is the settings file's text: shown as written.
        const QString address = QStringLiteral("ftp://127.0.0.1/<b>x</b>");
        window.setFTPInfoToolTip(address);
        const QString tip = child(&window, "labelFTPInfo")->toolTip();
        // The tip must be rich text with the address escaped inside it. Turned back to plain text
        // it gives the full address; an unescaped one would lose its tags and end in "x".
        QVERIFY(Qt::mightBeRichText(tip));
        QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), address);
    }

    void printProgress()
    {
        TestStation station;
        NMainDialog window;
        window.show();
        QWidget *frame = child(&window, "framePrintProgress");
        auto *label = child<QLabel>(&window, "labelPrintProgress");
        // A new range shows the frame and starts the count at zero, giving "0/5"; the later value
        // changes only the first number.
        window.onPrintRangeChanged(5);
        QVERIFY(frame->isVisible());
        QCOMPARE(label->text(), QStringLiteral("0/5"));
        window.onPrintValueChanged(2);
        QCOMPARE(label->text(), QStringLiteral("2/5"));
        QCOMPARE(child<QProgressBar>(&window, "progressBar")->value(), 2);
        auto *pause = child<QPushButton>(&window, "btnPrintStop");
        pause->click();
        QVERIFY(pause->isChecked());
        // A range of 0 ends the job. The frame is still there right after the call and goes away
        // later by itself; the 30 seconds are an upper limit, not the expected delay.
        window.onPrintRangeChanged(0);
        QVERIFY(frame->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), 30000);
        // The pause button was checked above, so this shows that the end of a job releases it and
        // the next job does not start out paused.
        QVERIFY(!pause->isChecked());
        QCOMPARE(child<QProgressBar>(&window, "progressBar")->maximum(), 0);
    }

    void escapeAndHeldKeysNeverClose()
    {
        TestStation station;
        NMainDialog window;
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        // The last argument marks the event as an auto-repeat, as from a key held down.
        // QTest::keyClick() cannot send one, so the event is built by hand.
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&window, &repeated);
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        // QDialog::Rejected is 0 as well, so this line rules out an accepted dialog, while the
        // visibility check above rules out a closed one.
        QCOMPARE(window.result(), 0);
    }

    // Return typed into a search field (no scanner burst before it) presses
    // no button: not 远程查询, which Qt would otherwise make the window's
    // default, nor any other.
    void returnInASearchFieldPressesNoButton_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("subject list") << int(NMainDialog::SubjectPage);
        QTest::newRow("test page's subject choice") << int(NMainDialog::TestPage);
    }
    void returnInASearchFieldPressesNoButton()
    {
        QFETCH(int, page);
        TestStation station;
        // Set before the window is built and applied to the subject pages afterwards; the remote
        // search button has to be visible for the test to mean anything, which is checked below.
        AppGlobals::subjectSource = 1;
        NMainDialog window;
        AppGlobals::subjectMsg->applySubjectSource();
        window.show();
        window.activateWindow();
        // Without an active window QApplication::focusWidget() is null and the focus check further
        // down could not succeed.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const char *opener = page == NMainDialog::SubjectPage ? "btnSubject" : "btnTest";
        auto *open = child<QPushButton>(&window, opener);
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(window.page(NMainDialog::Page(page))->isVisible());
        QLineEdit *search = nullptr;
        for (QLineEdit *edit : window.findChildren<QLineEdit *>(QStringLiteral("editSearch")))
            if (edit->isVisible())
                search = edit;
        QVERIFY(search);
        // Looked up from the field's own parent, because the window holds more than one search
        // field and the button must be the one beside the visible field.
        auto *remote = search->parentWidget()->findChild<QPushButton *>(
            QStringLiteral("btnSearchFromCode"));
        QVERIFY(remote && remote->isVisible());
        search->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), search, 30000);
        QStringList pressed;
        // Listens to push buttons on hidden pages too, and collects their names so that a failure
        // says which one was pressed.
        for (QPushButton *button : window.findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this,
                    [&pressed, button] { pressed << button->objectName(); });
        QTest::keyClick(search, Qt::Key_Return);
        // Return and the keypad's Enter are different key codes, and a dialog's default button
        // answers to both.
        QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.join(QLatin1Char(',')), QString());
        AppGlobals::subjectSource = 0;
    }

    // A framed dialog opened with the mouse and closed with Escape gives the
    // keys back to its button; after a click on another page's tab, Return
    // reaches the page now shown and opens nothing of the page left.
    void returnActsOnThePageShown_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("page");
        QTest::newRow("test deletion kept, then 设备使用")
            << true << "btnTest" << int(NMainDialog::TestPage);
        QTest::newRow("report head editor closed, then 受试者管理")
            << false << "btnSubject" << int(NMainDialog::SubjectPage);
    }
    void returnActsOnThePageShown()
    {
        QFETCH(bool, deletion);
        QFETCH(QString, tab);
        QFETCH(int, page);
        TestStation station;
        addSubjectWithTest();
        NMainDialog window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QAbstractButton *opener = deletion ? recordTestDelete(window) : reportHeadPencil(window);
        QVERIFY(opener);
        // Prepared before the click, because a modal dialog may keep the click from returning
        // until it is closed.
        const PageVisit framed = onPage("NDialog", [](QWidget *dialog) {
            QWidget *keys = QApplication::focusWidget();
            // Escape goes to the widget that holds the focus inside the dialog, as a real key
            // would, or to the dialog itself when the focus lies elsewhere.
            QTest::keyClick(keys && dialog->isAncestorOf(keys) ? keys : dialog, Qt::Key_Escape);
        });
        QTest::mouseClick(opener, Qt::LeftButton);
        QVERIFY(framed.happened());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(opener),
                                  30000);

        QTest::mouseClick(child<QPushButton>(&window, qPrintable(tab)), Qt::LeftButton);
        QWidget *now = window.page(NMainDialog::Page(page));
        QVERIFY(now->isVisible());
        // The button that had the focus is now hidden with its page; the next checks demand that
        // the focus moved into the page in front.
        QVERIFY(!opener->isVisible());
        QWidget *keys = QApplication::focusWidget();
        QVERIFY(keys);
        QVERIFY2(keys == now || now->isAncestorOf(keys), qPrintable(keys->objectName()));

        // Created only now, so the dialog opened on purpose above is not in its list.
        FramedDialogWatch watch;
        QTest::keyClick(keys, Qt::Key_Return);
        // The focus is asked for again, since the first key may have moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        // Gives the watch about ten of its 20 ms ticks to catch a dialog that opens late.
        QTest::qWait(200);
        QCOMPARE(watch.opened, QStringList());
        // The one inserted test must still be stored, which also rules out a deletion made without
        // any dialog.
        QCOMPARE(station.value(QStringLiteral("select count(*) from TTestDataInfo")),
                 QStringLiteral("1"));
    }

    // A name with "&" shows on the user button as typed: no letter turns
    // into an Alt shortcut that opens the user menu.
    void userButtonShowsTheNameAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("altKey");
        // The key is the letter that a single "&" would turn into a shortcut: in "A&B" that is B.
        QTest::newRow("A&B") << "A&B" << int(Qt::Key_B);
        QTest::newRow("ampersand alone") << "&" << int(Qt::Key_Ampersand);
        QTest::newRow("doubled as typed") << "Li && Wang" << int(Qt::Key_W);
        QTest::newRow("trailing") << "Dr. Smith&" << int(Qt::Key_S);
    }
    void userButtonShowsTheNameAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(int, altKey);
        TestStation station;
        QVERIFY(station.addUser(QStringLiteral("doc"), QString(), name));
        NMainDialog window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *user = child<QToolButton>(&window, "btnUser");
        // What the button draws: "&&" is one "&", a single "&" marks a key.
        QString drawn = user->text();
        // The control character holds the place of a real ampersand while the marking ones are
        // removed. "A&B" set as "A&&B" comes back as "A&B"; "Li && Wang" needs four in the button
        // text to be drawn with two.
        drawn.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        drawn.remove(QLatin1Char('&'));
        drawn.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        QCOMPARE(drawn, name);
        QVERIFY(QKeySequence::mnemonic(user->text()).isEmpty());

        bool menuOpened = false;
        QTimer closer;
        // An open menu may run its own event loop and hold the key click, so a timer notes it and
        // closes it from within.
        connect(&closer, &QTimer::timeout, [&menuOpened] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                menuOpened = true;
                popup->close();
            }
        });
        closer.start(20);
        QTest::keyClick(&window, Qt::Key(altKey), Qt::AltModifier);
        QTest::qWait(300);
        QVERIFY(!menuOpened);
    }

    void clockDateFollowsMidnight()
    {
        TestStation station;
        NMainDialog window;
        // Yesterday's date stands for a window left open over midnight. The invalid time serves as
        // a marker: once it is valid again, the clock has ticked.
        AppGlobals::currentDate = QDate::currentDate().addDays(-1);
        AppGlobals::currentTime = QTime();
        // The next tick, whatever its second, brings the date up to today.
        QTRY_VERIFY_WITH_TIMEOUT(AppGlobals::currentTime.isValid(), 10000);
        QCOMPARE(AppGlobals::currentDate, QDate::currentDate());
    }

    void typedCode()
    {
        TestStation station;
        NMainDialog window;
        // Calls the collector directly, without going through event delivery, so the result of
        // each key can be checked on its own.
        auto press = [&](Qt::Key key, const QString &text) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
            return window.collectCodeKey(&e);
        };
        QVERIFY(press(Qt::Key_1, QStringLiteral("1")));
        QVERIFY(press(Qt::Key_2, QStringLiteral("2")));
        // Return straight after the digits ends the burst: the call gives false and the digits
        // become the last code, "12".
        QVERIFY(!press(Qt::Key_Return, QStringLiteral("\r")));
        QCOMPARE(window.lastCode, QStringLiteral("12"));
        QVERIFY(press(Qt::Key_3, QStringLiteral("3")));
        // A pause this long breaks the burst. The late Return gives true, the "3" does not become
        // a code, and the earlier "12" is cleared too.
        QTest::qWait(400);
        QVERIFY(press(Qt::Key_Return, QStringLiteral("\r")));
        QVERIFY(window.lastCode.isEmpty());
    }

    // Every button of the bars is as wide as its text needs (the page buttons
    // in the bold face of the checked one), with room on both sides.
    void buttonsTakeTheWidthTheirTextNeeds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void buttonsTakeTheWidthTheirTextNeeds()
    {
        QFETCH(QString, language);
        TestStation station;
        AppGlobals::language = language;
        // Language and translations must be in place before the window is built, so that its texts
        // are made in the language under test.
        QVERIFY(installStationTranslations(language));
        QFile sheet(QStringLiteral(":/stylesheet.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        // Fonts and padding from the style sheet decide the widths, so the program's own sheet is
        // loaded from the resources.
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        NMainDialog window;
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives the counter three digits on both sides, 345 of 357, so the button is measured with
        // a long text.
        window.onTotalTaskChanged(12, 345);
        // No upload channel is set up in this test, so the button is shown by hand to get a place
        // in the layout.
        child(&window, "btnTaskList")->show();
        QVERIFY(PictureChecks::shownAndLaidOut(&window));
        for (const char *name : {"btnTest", "btnSubject", "btnMsg", "btnSelectDev", "btnTaskList"}) {
            auto *button = child<QPushButton>(&window, name);
            QFont font = button->font();
            // The checkable buttons turn bold when checked, so they are measured in bold even
            // while unchecked. Adding 8 pixels on each side, a text 60 pixels wide needs a button
            // of at least 76.
            font.setBold(button->isCheckable());
            const int needed = QFontMetrics(font).horizontalAdvance(button->text()) + 2 * 8;
            QVERIFY2(button->width() >= needed,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 < %4")
                                    .arg(QLatin1String(name), button->text())
                                    .arg(button->width())
                                    .arg(needed)));
        }
        // Style sheet and translations belong to the application and outlive the window. init()
        // resets the language name but neither of these, so they are put back here for later
        // tests.
        qApp->setStyleSheet(QString());
        installStationTranslations(QStringLiteral("zh"));
        AppGlobals::language = QStringLiteral("zh");
    }
};

// Supplies main() with a QApplication and runs the slots. The class is declared in a source file,
// so the generated moc code has to be included below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
