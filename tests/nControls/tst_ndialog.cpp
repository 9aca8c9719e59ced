/*
 * Drives the framed dialog in both its forms: a child widget covering the main window, and a
 * window of its own when there is no main window. Geometry and labels are mostly compared without
 * showing it. The keyboard tests run it in exec(), which blocks until the dialog ends, so their
 * steps are handed to whenRunning beforehand. A failed check inside such a callback leaves just
 * the callback: scope guards then end the dialog, and flags tell the outer test whether the checks
 * were completed. The last tests drag the title and look at pixels.
 */
#include "NControlsTestSupport.h"
#include "common/XServerRun.h"

#include "common/GlobalHelpers.h"
#include "nControls/DialogGeometry.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Looks the label up by its object name. findChild gives null when no child carries it, so the
// name here and the one in the dialog must stay the same.
QLabel *titleOf(NDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("labelTitle"));
}

// Takes the position in screen coordinates and maps it to the target at the time of the call. A
// drag moves the target under the pointer, so a local position worked out beforehand would be
// wrong after the first move.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &global)
{
    // Qt reports the buttons still held after the event, so the release of the left button carries
    // none, while a press or a move carries the left one.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, held,
                      Qt::NoModifier);
    // sendEvent handles the event before it returns, so a test can read the new positions on its
    // next line.
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestNDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }
    // Runs before each test and each data row, so one that switched to English does not pass its
    // language on to the next.
    void init() { useStationLanguage(QStringLiteral("zh")); }

    void coversMainWindowWithoutParent();
    void coversGivenParent();
    void coverKeepsSizeAtConstruction();
    void overlayPlacesPage_data();
    void overlayPlacesPage();
    void windowModeWithoutMainWindow_data();
    void windowModeWithoutMainWindow();
    void englishNameUsesSmallerClass();
    void execResult_data();
    void execResult();
    void keyboard_data();
    void keyboard();
    void keysHoweverOpened_data();
    void keysHoweverOpened();
    void escapeInDialogPageClosesFrame();
    void keysStayInside_data();
    void keysStayInside();
    void keysComeBackAfterChooserAndOptions();
    void hiddenButtonHandsKeysToDefault_data();
    void hiddenButtonHandsKeysToDefault();
    void dragTitleInOverlay();
    void dragTitleInWindowMode();
    void pictures_data();
    void pictures();
    void noBlackCornersOnPlainX11();
};

void TestNDialog::coversMainWindowWithoutParent()
{
    StandInMainWindow window;
    // The window has to exist first, because the dialog picks its parent while it is constructed.
    // Declared later, the dialog is also destroyed first, so the window does not try to delete a
    // child that lives on the stack.
    NDialog dialog;
    QVERIFY(!dialog.isTopLevelMode());
    QCOMPARE(dialog.parentWidget(), static_cast<QWidget *>(&window));
    QVERIFY(!dialog.isWindow());
    QCOMPARE(dialog.geometry(), QRect(0, 0, 1000, 700));
    QCOMPARE(dialog.objectName(), QStringLiteral("NDialog"));
}

void TestNDialog::coversGivenParent()
{
    StandInMainWindow window;
    QWidget page(&window);
    page.setGeometry(100, 100, 600, 400);
    NDialog dialog(&page);
    QCOMPARE(dialog.parentWidget(), &page);
    // The cover is placed in its parent's coordinates: the page sits at (100, 100) in the window,
    // yet the cover starts at (0, 0) and takes the page's 600 x 400.
    QCOMPARE(dialog.geometry(), QRect(0, 0, 600, 400));
}

void TestNDialog::coverKeepsSizeAtConstruction()
{
    StandInMainWindow window;
    NDialog dialog;
    // The cover took its size when it was constructed, and a later change of the window must not
    // reach it.
    window.resize(1200, 800);
    QCOMPARE(dialog.size(), QSize(1000, 700));
}

void TestNDialog::overlayPlacesPage_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<bool>("fullWidth");
    QTest::addColumn<bool>("fullHeight");
    QTest::addColumn<QString>("title");
    QTest::newRow("message size") << QSize(500, 200) << false << false
                                  << QStringLiteral("删除受试者");
    QTest::newRow("too large") << QSize(1400, 900) << false << false << QStringLiteral("统计");
    QTest::newRow("fill both") << QSize(300, 200) << true << true << QStringLiteral("批量导入");
    QTest::newRow("fill height") << QSize(300, 200) << false << true << QStringLiteral("帮助");
    QTest::newRow("empty title") << QSize(400, 300) << false << false << QString();
}

void TestNDialog::overlayPlacesPage()
{
    QFETCH(QSize, page);
    QFETCH(bool, fullWidth);
    QFETCH(bool, fullHeight);
    QFETCH(QString, title);
    StandInMainWindow window;
    NDialog dialog;
    auto *content = new QWidget(&dialog);
    // The size has to be set before setContent, which places the page by it.
    content->resize(page);
    dialog.setContent(content, title, fullWidth, fullHeight);

    // The geometry tests check this function against written-out numbers. Here the dialog must
    // follow it, for a cover of 1000 x 700 and a title bar of 80.
    const OverlayPlacement expected =
        overlayPlacement(QSize(1000, 700), page, 80, fullWidth, fullHeight);
    QLabel *titleLabel = titleOf(dialog);
    QCOMPARE(titleLabel->geometry(), expected.title);
    QCOMPARE(titleLabel->text(), title);
    QCOMPARE(content->size(), expected.page);
    // The page's top row lies on the title bar's last row.
    QCOMPARE(content->pos(), QPoint(expected.title.left(), expected.title.bottom()));
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("btnColse"));
    // QRect::right() is left + width - 1. For the 500 x 200 page the bar is (250, 210, 500, 80),
    // so right() is 749 and the button sits at (719, 220).
    QCOMPARE(close->pos(), QPoint(expected.title.right() - 30, expected.title.top() + 10));
    // The dialog is not shown in this test, so isVisible() would be false for all its children.
    // isHidden() tells those that were hidden themselves.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("labelLogo"))->isHidden());
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("labelName"))->isHidden());
    QVERIFY(dialog.findChild<QFrame *>(QStringLiteral("frameTransparent"))->isHidden());
}

void TestNDialog::windowModeWithoutMainWindow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("nameShown");
    QTest::newRow("titled") << QStringLiteral("软件打开错误") << false;
    QTest::newRow("untitled shows the system name") << QString() << true;
}

void TestNDialog::windowModeWithoutMainWindow()
{
    QFETCH(QString, title);
    QFETCH(bool, nameShown);
    // The dialog decides between its two forms while it is constructed, so the main window has to
    // be taken away before that.
    setMainWindowWidget(nullptr);
    NDialog dialog;
    QVERIFY(dialog.isTopLevelMode());
    QVERIFY(dialog.isWindow());
    auto *content = new QWidget(&dialog);
    content->resize(500, 280);
    dialog.setContent(content, title, true, true); // fill flags are ignored here

    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(dialog.geometry(), windowModeGeometry(available, QSize(500, 280), 80));
    QCOMPARE(content->size(), QSize(500, 280));
    // The margin is 10 on each side. The bar's 80 rows and the page's 280 share one, so the panel
    // is 80 + 280 - 1 = 359 high and the page starts at 10 + 80 - 1 = 89.
    QCOMPARE(dialog.findChild<QFrame *>(QStringLiteral("frameTransparent"))->geometry(),
             QRect(10, 10, 500, 359));
    QCOMPARE(titleOf(dialog)->geometry(), QRect(10, 10, 500, 80));
    QCOMPARE(content->pos(), QPoint(10, 89));
    auto *name = dialog.findChild<QLabel *>(QStringLiteral("labelName"));
    auto *logo = dialog.findChild<QLabel *>(QStringLiteral("labelLogo"));
    QCOMPARE(!name->isHidden(), nameShown);
    QCOMPARE(!logo->isHidden(), nameShown);
    // An empty title brings out the logo and the system name in the bar, and the system name as
    // the window's title too. A given title goes to the bar's label alone and leaves the window's
    // title at "Dialog".
    if (nameShown) {
        QCOMPARE(logo->pos(), QPoint(25, 36));
        QCOMPARE(name->pos(), QPoint(169, 40));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("通维乐医疗设备管理系统"));
    } else {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    }
}

void TestNDialog::englishNameUsesSmallerClass()
{
    // The name label follows the language in force when its dialog is built, so each language is
    // set before the dialog that is to show it.
    useStationLanguage(QStringLiteral("en"));
    NDialog english;
    QCOMPARE(english.findChild<QLabel *>(QStringLiteral("labelName"))->property("Text").toString(),
             QStringLiteral("whiteBold16"));
    QCOMPARE(english.findChild<QLabel *>(QStringLiteral("labelName"))->text(),
             QStringLiteral("Equipment Management System"));
    useStationLanguage(QStringLiteral("zh"));
    NDialog chinese;
    QCOMPARE(chinese.findChild<QLabel *>(QStringLiteral("labelName"))->property("Text").toString(),
             QStringLiteral("whiteBold18"));
}

void TestNDialog::execResult_data()
{
    QTest::addColumn<QString>("how");
    // 1 and 0 are QDialog::Accepted and QDialog::Rejected. The close button and Escape give the
    // same 0 as a page that rejects, so a caller cannot tell them apart by the result.
    QTest::addColumn<int>("result");
    QTest::newRow("page accepts") << QStringLiteral("accept") << 1;
    QTest::newRow("page rejects") << QStringLiteral("reject") << 0;
    QTest::newRow("close button") << QStringLiteral("close") << 0;
    QTest::newRow("escape") << QStringLiteral("escape") << 0;
}

void TestNDialog::execResult()
{
    QFETCH(QString, how);
    StandInMainWindow window;
    window.show();
    NDialog dialog;
    auto *content = new QWidget(&dialog);
    content->resize(300, 200);
    content->setFocusPolicy(Qt::StrongFocus);
    dialog.setContent(content, QStringLiteral("测试"));
    // Escape is sent to the page and not to the dialog: a plain QWidget ignores the key, and Qt
    // then offers it to the parent, which has to close.
    whenRunning([&] {
        if (how == QLatin1String("accept"))
            dialog.accept();
        else if (how == QLatin1String("reject"))
            dialog.reject();
        else if (how == QLatin1String("close"))
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnColse")),
                              Qt::LeftButton);
        else
            QTest::keyClick(content, Qt::Key_Escape);
    });
    QTEST(dialog.exec(), "result");
}

namespace {

// A page as the add and password pages are: two fields, the second chosen
// by the page for the first key, and an OK and a cancel button.
class FormPage : public QWidget {
public:
    // The controls are created in the order first, second, ok, cancel, which is also their Tab
    // order. The focus sequences expected by the tests below rest on it, so a control added
    // between these changes those lists.
    explicit FormPage(bool choosesField, QWidget *parent = nullptr) : QWidget(parent)
    {
        resize(320, 200);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        second->move(0, 40);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->move(0, 80);
        // A page built without a parent has no dialog around it yet, so this mark has to outlast
        // the later move into the frame.
        ok->setDefault(true);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->move(100, 80);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        // The page is not on the screen yet, so Qt just remembers the field as the one to focus.
        // The dialog has to honour that choice when it opens.
        if (choosesField)
            second->setFocus();
    }
    QLineEdit *first;
    QLineEdit *second;
    QPushButton *ok;
    QPushButton *cancel;
    // OK counts its clicks and closes nothing, so a test can press Return and go on using the open
    // dialog.
    int okClicks = 0;
};

} // namespace

// The operator types at once into the field the page chose; Return is the
// page's default button, Escape closes, and the frame's close button never
// holds the focus (its Space or Return would close the dialog), in both
// modes.
void TestNDialog::keyboard_data()
{
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<bool>("choosesField");
    QTest::newRow("over the main window, page chooses") << true << true;
    QTest::newRow("window of its own, page chooses") << false << true;
    QTest::newRow("over the main window, page chooses none") << true << false;
}

void TestNDialog::keyboard()
{
    QFETCH(bool, overlay);
    QFETCH(bool, choosesField);
    // Stays null in the row where the dialog must be a window of its own. It is declared before
    // the dialog so that the window outlives its child.
    std::unique_ptr<StandInMainWindow> window;
    if (overlay) {
        window = std::make_unique<StandInMainWindow>();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    NDialog dialog;
    auto *page = new FormPage(choosesField);
    dialog.setContent(page, QStringLiteral("测试"));
    int result = -1;
    whenRunning([&] {
        // A failed check below returns at once: the dialog still ends.
        const auto end = qScopeGuard([&] { dialog.reject(); });
        // A dialog with a window of its own has to be activated before it can hold the focus. Over
        // the main window that window is already active.
        if (!overlay) {
            QApplication::setActiveWindow(&dialog);
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
        }
        QWidget *focused = QApplication::focusWidget();
        if (choosesField) {
            QCOMPARE(focused, page->second);
            QTest::keyClicks(focused, QStringLiteral("abc"));
            QCOMPARE(page->second->text(), QStringLiteral("abc"));
        } else {
            // When the page chooses no field, it is enough that something inside the dialog has
            // the focus.
            QVERIFY(focused && dialog.isAncestorOf(focused));
        }
        // A line edit leaves Return to the dialog around it, which presses its default button.
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(page->okClicks, 1);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    result = dialog.exec();
    QCOMPARE(result, 0);
    // Still one click: Escape closed the dialog without pressing OK on the way.
    QCOMPARE(page->okClicks, 1);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnColse"))->focusPolicy(),
             Qt::NoFocus);
}

// Over the station's main window (a QDialog) the page's OK stays the
// default whatever the opening button and the page's own buttons did with
// the focus: Return presses it, Escape closes.
void TestNDialog::keysHoweverOpened_data()
{
    QTest::addColumn<bool>("openerTakesFocus");
    QTest::addColumn<bool>("choosesField");
    QTest::addColumn<bool>("visitsButtons");
    QTest::addColumn<bool>("madeInDialog");
    QTest::newRow("opener takes the focus") << true << true << false << false;
    QTest::newRow("opener takes no focus") << false << true << false << false;
    QTest::newRow("page chooses no field") << true << false << false << false;
    QTest::newRow("Tab through the buttons and back") << true << true << true << false;
    // The page's own choice of field moves the focus before setContent.
    QTest::newRow("page made in the dialog") << true << true << false << true;
}

void TestNDialog::keysHoweverOpened()
{
    QFETCH(bool, openerTakesFocus);
    QFETCH(bool, choosesField);
    QFETCH(bool, visitsButtons);
    QFETCH(bool, madeInDialog);
    StandInMainDialog window;
    // With a strong focus policy the click moves the focus to the opener before the dialog is
    // built. With none the focus stays where it was, and the dialog has to cope with both.
    window.opener->setFocusPolicy(openerTakesFocus ? Qt::StrongFocus : Qt::NoFocus);
    QVERIFY(window.showActive());
    // Declared out here for the inner callback. In the row that makes the page inside the dialog
    // it is deleted with that dialog, so nothing after openWithMouse may read it.
    FormPage *page = nullptr;
    int result = -1;
    // Set by the last step of the callback. Without it a callback that did not run to its end
    // could pass unnoticed, as the result of a rejected dialog is 0 either way.
    bool keysChecked = false;
    window.openWithMouse([&] {
        QCOMPARE(window.opener->hasFocus(), openerTakesFocus);
        NDialog dialog;
        page = new FormPage(choosesField, madeInDialog ? &dialog : nullptr);
        dialog.setContent(page, QStringLiteral("测试"));
        whenRunning([&] {
            // Escape has already closed the dialog when all checks pass. The guard acts when one
            // of them returned early, since exec() would otherwise not come back.
            const auto end = qScopeGuard([&] {
                if (dialog.isVisible())
                    dialog.reject();
            });
            QWidget *focused = QApplication::focusWidget();
            // Without a choice by the page, the focus goes to the first control in its Tab order.
            QCOMPARE(focused, choosesField ? page->second : page->first);
            // In a QDialog a push button with the focus can become the default for as long as it
            // holds it. The trip goes from second to ok and cancel, then back through ok to
            // second, after which Return must press ok again.
            if (visitsButtons) {
                QTest::keyClick(focused, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), page->ok);
                QTest::keyClick(page->ok, Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                QCOMPARE(QApplication::focusWidget(), focused);
            }
            QTest::keyClick(focused, Qt::Key_Return);
            QCOMPARE(page->okClicks, 1);
            QVERIFY(dialog.isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            keysChecked = true;
        });
        result = dialog.exec();
    });
    QVERIFY(keysChecked);
    QCOMPARE(result, 0);
    // The keys go back where they were.
    QCOMPARE(window.opener->hasFocus(), openerTakesFocus);
}

// A page that is a dialog of its own (the administrator's settings) ends
// its frame with it: Escape leaves no empty frame behind.
void TestNDialog::escapeInDialogPageClosesFrame()
{
    StandInMainDialog window;
    QVERIFY(window.showActive());
    bool closed = false;
    int result = -1;
    window.openWithMouse([&] {
        NDialog frame;
        // A QDialog handles Escape itself by rejecting, so the key does not travel on to the
        // frame. The frame has to close because its page has ended.
        auto *page = new QDialog;
        page->resize(300, 200);
        auto *field = new QLineEdit(page);
        field->setFocus();
        frame.setContent(page, QStringLiteral("系统设置"));
        whenRunning([&] {
            const auto end = qScopeGuard([&] { frame.reject(); });
            QCOMPARE(QApplication::focusWidget(), field);
            QTest::keyClick(field, Qt::Key_Escape);
            // Read before the guard runs, whose reject() would make a frame that stayed open look
            // closed.
            closed = !frame.isVisible();
        });
        result = frame.exec();
    });
    QVERIFY(closed);
    QCOMPARE(result, 0);
}

namespace {

// The station's main window with a page behind the dialogs: a diagnosis box
// and a template combo that must never see the keys meant for a dialog.
struct WindowWithPage {
    // Both controls are children of the window and are deleted with it, so the struct needs no
    // destructor. The names of the two fields matter to the tests: one must stay empty, the other
    // tries to take the focus.
    WindowWithPage()
    {
        behind = new QLineEdit(&window);
        behind->setObjectName(QStringLiteral("diagnosis behind"));
        behind->move(20, 80);
        combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("模板一"), QStringLiteral("模板二")});
        combo->move(20, 120);
    }
    StandInMainDialog window;
    QLineEdit *behind;
    QComboBox *combo;
};

} // namespace

// Over the main window a framed dialog is a child widget: it holds the keys
// as a modal window would. Tab and Backtab go round its own controls in
// order (Tab from the last reaches the first, Backtab from the first the
// last), and a control of the window behind that is handed the focus gives
// it back.
void TestNDialog::keysStayInside_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("handedBehind");
    QTest::addColumn<QStringList>("visited");
    // The round starts on second, the field the page chose. Six presses on a ring of four pass the
    // wrap between last and first and go beyond the starting field, so a focus that stops or
    // leaves at either end shows up.
    const QStringList tabs{"ok", "cancel", "first", "second", "ok", "cancel"};
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false << tabs;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << false
                             << QStringList{"first", "cancel", "ok", "second", "first", "cancel"};
    QTest::newRow("focus handed to the page behind") << int(Qt::Key_Tab) << true << tabs;
}

void TestNDialog::keysStayInside()
{
    QFETCH(int, key);
    QFETCH(bool, handedBehind);
    QFETCH(QStringList, visited);
    WindowWithPage w;
    QVERIFY(w.window.showActive());
    bool checked = false;
    w.window.openWithMouse([&] {
        NDialog dialog;
        auto *page = new FormPage(true);
        dialog.setContent(page, QStringLiteral("统计"));
        // Lets a failed comparison print readable names. Any other widget appears under its object
        // name, such as "diagnosis behind".
        const QHash<QWidget *, QString> names{{page->first, "first"},
                                              {page->second, "second"},
                                              {page->ok, "ok"},
                                              {page->cancel, "cancel"}};
        whenRunning([&] {
            const auto end = qScopeGuard([&] {
                if (dialog.isVisible())
                    dialog.reject();
            });
            if (handedBehind) {
                // setFocus takes effect before it returns, so the dialog has to take the focus
                // back within this call. The next check therefore does not wait.
                w.combo->setFocus(Qt::OtherFocusReason);
                QCOMPARE(QApplication::focusWidget(), page->second);
            }
            QStringList seen;
            for (int i = 0; i < visited.size(); ++i) {
                // Each press goes to whatever has the focus by then, as on a real keyboard. One
                // wrong step misleads those after it, and the list shows where it began.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
                QWidget *focused = QApplication::focusWidget();
                seen << names.value(focused, focused ? focused->objectName() : QStringLiteral("none"));
            }
            QCOMPARE(seen, visited);
            // The expected rounds all end on cancel, a button with no use for letters, which it
            // passes on to its parents. None of them may land in the field behind.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zzz"));
            QCOMPARE(w.behind->text(), QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            checked = true;
        });
        dialog.exec();
    });
    QVERIFY(checked);
    // With the dialog gone, the focus is back on the button whose click opened it.
    QCOMPARE(QApplication::focusWidget(), w.window.opener);
}

// A folder chooser (a window of its own) answered with Return, then an
// options dialog over the first one answered with Return: the keys are back
// on the button that opened them, typing reaches nothing behind, Escape
// closes the dialog and the keys go back to the window's opener.
void TestNDialog::keysComeBackAfterChooserAndOptions()
{
    AppGlobals::exportFilters = QStringList{QStringLiteral("PDF(*.pdf)")};
    WindowWithPage w;
    QVERIFY(w.window.showActive());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString chosen;
    // -1 stands for an options dialog that did not run, which neither accepting nor rejecting
    // gives.
    int options = -1;
    bool checked = false;
    w.window.openWithMouse([&] {
        NDialog dialog;
        auto *page = new FormPage(true);
        auto *batch = new QPushButton(QStringLiteral("批量导出"), page);
        batch->move(0, 120);
        QObject::connect(batch, &QPushButton::clicked, page, [&] {
            // Handed over before getExistingDirectory, which blocks in its own event loop until
            // the chooser is answered. The second callback further down does the same for the
            // options dialog.
            whenRunning([&] {
                auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                const auto end = qScopeGuard([chooser] {
                    if (chooser->isVisible())
                        chooser->reject();
                });
                chooser->activateWindow();
                // The chooser is a window of its own and gets the focus some time after it shows,
                // so the key has to wait until the focus is inside it.
                QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() &&
                                             QApplication::focusWidget()->window() == chooser,
                                         10000);
                // Accepts the folder the chooser was opened on, which is why chosen must equal it
                // at the end.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            // The static call hands out no pointer to its dialog. DontUseNativeDialog makes it a
            // Qt widget of this process, so the callback can find it as the active modal widget
            // and send it keys.
            chosen = QFileDialog::getExistingDirectory(page, QStringLiteral("选择目录"),
                                                       folder.path(),
                                                       QFileDialog::DontUseNativeDialog);
            NDialog optionsDialog;
            // Declared after its frame, so it is destroyed first and the frame does not delete an
            // object on the stack.
            NMessageBox box(&optionsDialog, NMessageBox::BatchExport, QString());
            optionsDialog.setContent(&box, QStringLiteral("导出选项"));
            whenRunning([&] {
                // -2 differs from accepting, rejecting and the initial -1, so a failed check in
                // here also fails the comparison of options.
                const auto end = qScopeGuard([&] {
                    if (optionsDialog.isVisible())
                        optionsDialog.done(-2);
                });
                // The window manager gives the activation back to the main
                // window once the chooser has gone.
                w.window.activateWindow();
                // The options dialog is a child of the main window, so this is the window that has
                // to be active for it to receive keys.
                QVERIFY(QTest::qWaitForWindowActive(&w.window));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            options = optionsDialog.exec();
        });
        dialog.setContent(page, QStringLiteral("统计"));
        whenRunning([&] {
            const auto end = qScopeGuard([&] {
                if (dialog.isVisible())
                    dialog.reject();
            });
            // mouseClick returns when the button's handler has finished, which is after both the
            // chooser and the options dialog have closed. So options can be read on the next line.
            QTest::mouseClick(batch, Qt::LeftButton);
            QCOMPARE(options, 1);
            // The focus may return a moment later, along with the window's activation, so this
            // waits for it instead of looking once.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(batch),
                                      10000);
            // The batch button was created last, so Tab goes round from it to the page's first
            // field and the letters land there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zzz"));
            QCOMPARE(w.behind->text(), QString());
            QVERIFY(dialog.isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            checked = true;
        });
        dialog.exec();
    });
    QVERIFY(checked);
    // QDir compares the directories, so two spellings of the same path count as equal.
    QCOMPARE(QDir(chosen), QDir(folder.path()));
    QCOMPARE(QApplication::focusWidget(), w.window.opener);
}

// A button that gives way to another once its dialog has done its work (a
// signature designed: 设计签名 hidden, the pencil shown) hands the keys to
// the page's default button, never to its neighbour: Return presses OK.
// Over the main window, and at the login window where both dialogs are
// windows of their own.
void TestNDialog::hiddenButtonHandsKeysToDefault_data()
{
    QTest::addColumn<bool>("mainWindow");
    QTest::newRow("over the main window") << true;
    QTest::newRow("windows of their own") << false;
}

void TestNDialog::hiddenButtonHandsKeysToDefault()
{
    QFETCH(bool, mainWindow);
    // Kept outside the callback so that the window and its opener outlive the dialog opened over
    // them.
    std::unique_ptr<WindowWithPage> w;
    if (mainWindow) {
        w = std::make_unique<WindowWithPage>();
        QVERIFY(w->window.showActive());
    } else {
        setMainWindowWidget(nullptr);
    }
    bool checked = false;
    // The same steps serve both rows: called by the opener's click over the main window, or
    // directly when there is no main window to click in.
    const auto open = [&] {
        NDialog dialog;
        QCOMPARE(dialog.isTopLevelMode(), !mainWindow);
        auto *page = new FormPage(true);
        auto *design = new QPushButton(QStringLiteral("设计签名"), page);
        design->move(0, 120);
        auto *pencil = new QPushButton(QStringLiteral("编辑"), page);
        pencil->move(0, 160);
        // Hidden from the start, so it is not in the Tab round until the design button gives way
        // to it.
        pencil->hide();
        int designs = 0;
        QObject::connect(design, &QPushButton::clicked, page, [&] {
            NDialog designer;
            auto *drawing = new FormPage(false);
            designer.setContent(drawing, QStringLiteral("设计签名"));
            whenRunning([&] {
                const auto end = qScopeGuard([&] {
                    if (designer.isVisible())
                        designer.reject();
                });
                // window() is the main window when the designer covers it and the designer itself
                // otherwise, so one wait serves both rows.
                QVERIFY(QTest::qWaitForWindowActive(designer.window()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            designer.exec();
            // Counted once the designer has closed, so a count of 1 also says that its exec() came
            // back.
            ++designs;
            // The window manager gives the page's window the keys back.
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog.window()));
            // Left to itself, Qt passes the focus of a hidden widget to the next one in the Tab
            // order. After this last visible button that would be the page's first field, while
            // the test expects ok.
            design->hide();
            pencil->show();
        });
        dialog.setContent(page, QStringLiteral("添加账号"));
        whenRunning([&] {
            const auto end = qScopeGuard([&] {
                if (dialog.isVisible())
                    dialog.reject();
            });
            QVERIFY(QTest::qWaitForWindowActive(dialog.window()));
            QTest::mouseClick(design, Qt::LeftButton);
            QCOMPARE(designs, 1);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->ok));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(page->okClicks, 1);
            // Return pressed ok and did not open the designer a second time.
            QCOMPARE(designs, 1);
            checked = true;
        });
        dialog.exec();
    };
    if (mainWindow)
        w->window.openWithMouse(open);
    else
        open();
    QVERIFY(checked);
}

void TestNDialog::dragTitleInOverlay()
{
    StandInMainWindow window;
    window.show();
    NDialog dialog;
    auto *content = new QWidget(&dialog);
    content->resize(400, 200);
    dialog.setContent(content, QStringLiteral("拖动"));
    dialog.show();
    QLabel *title = titleOf(dialog);
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("btnColse"));
    const QPoint titleBefore = title->pos();
    const QPoint pageBefore = content->pos();
    const QPoint closeBefore = close->pos();

    // Taken before the drag, because the title itself moves and mapToGlobal would give another
    // point afterwards.
    const QPoint start = title->mapToGlobal(QPoint(50, 40));
    const QPoint delta(-120, 75);
    sendMouse(title, QEvent::MouseButtonPress, start);
    // A stop on the way shows whether the distance is counted once. Adding the full distance from
    // the press at every move would end at (-120 + 10, 75 + 10) = (-110, 85) instead of delta.
    sendMouse(title, QEvent::MouseMove, start + QPoint(10, 10));
    sendMouse(title, QEvent::MouseMove, start + delta);
    sendMouse(title, QEvent::MouseButtonRelease, start + delta);

    QCOMPARE(title->pos(), titleBefore + delta);
    QCOMPARE(content->pos(), pageBefore + delta);
    QCOMPARE(close->pos(), closeBefore + delta);
    QCOMPARE(dialog.pos(), QPoint(0, 0)); // the dark layer stays
}

void TestNDialog::dragTitleInWindowMode()
{
    setMainWindowWidget(nullptr);
    NDialog dialog;
    auto *content = new QWidget(&dialog);
    content->resize(300, 200);
    dialog.setContent(content, QString());
    dialog.show();
    // The position is read after the window is exposed, as a window manager may still place it
    // until then.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint before = dialog.pos();
    // With an empty title this label lies on the title bar, so pressing on it has to drag as the
    // bar does.
    auto *name = dialog.findChild<QLabel *>(QStringLiteral("labelName"));
    const QPoint start = name->mapToGlobal(QPoint(5, 5));
    sendMouse(name, QEvent::MouseButtonPress, start);
    sendMouse(name, QEvent::MouseMove, start + QPoint(40, -30));
    // In this form the whole window moves, while over the main window the cover stays and its
    // parts move.
    QCOMPARE(dialog.pos(), before + QPoint(40, -30));
}

void TestNDialog::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << QStringLiteral("zh");
    QTest::newRow("en") << QStringLiteral("en");
}

void TestNDialog::pictures()
{
    QFETCH(QString, language);
    // Set before any dialog is built, since the texts follow the language at construction.
    useStationLanguage(language);
    {
        StandInMainWindow window;
        window.show();
        NDialog dialog;
        auto *page = new QFrame(&dialog);
        setStyleProperty(page, "BG", "whiteSub");
        page->resize(600, 320);
        dialog.setContent(page, language == QLatin1String("en") ? QStringLiteral("Page title")
                                                                : QStringLiteral("页面标题"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveTestPicture(&window, QStringLiteral("NDialog_overlay_") + language);
    }
    // The block above has ended, so its dialog and window are gone before the second dialog is
    // built as a window of its own.
    setMainWindowWidget(nullptr);
    NDialog dialog;
    auto *page = new QFrame(&dialog);
    page->resize(420, 240);
    dialog.setContent(page, QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Grabs the widget itself, without what lies behind it on the screen, so the alpha of the
    // margin can be read.
    const QImage picture = dialog.grab().toImage();
    saveTestPicture(picture, QStringLiteral("NDialog_window_") + language);
    // The shadow margin is transparent, not black.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
}

// Under an X server without compositing manager (Xvfb), what reaches the
// screen around the rounded panel must be what lies behind the window. The
// background is a green the panel never paints, so a panel that never
// reaches the screen, or one drawn over black, is told from a good one.
void TestNDialog::noBlackCornersOnPlainX11()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP(xServerRun("Needs an X server: the corners on a plain X server are not checked in "
                         "this run.", "tst_ndialog_xvfb").constData());
    const QColor background(0x20, 0xA0, 0x40);
    setMainWindowWidget(nullptr);
    QWidget desktop;
    desktop.setAttribute(Qt::WA_DontShowOnScreen, false);
    desktop.setStyleSheet(QStringLiteral("background: %1;").arg(background.name()));
    desktop.setWindowFlags(Qt::FramelessWindowHint);
    // Fills the whole screen, so wherever the dialog is placed there is green around it.
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desktop));

    NDialog dialog;
    auto *content = new QFrame(&dialog);
    content->resize(400, 200);
    dialog.setContent(content, QStringLiteral("软件打开错误"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The panel on the screen: from the title's top left to the page's
    // bottom right.
    const QRect panel(titleOf(dialog)->mapToGlobal(QPoint(0, 0)),
                      content->mapToGlobal(QPoint(content->width() - 1, content->height() - 1)));
    // Pixels only the panel paints: just inside each rounded corner, and in
    // the title and the page.
    const QVector<QPoint> inside{panel.topLeft() + QPoint(3, 3), panel.topRight() + QPoint(-3, 3),
                                 panel.bottomLeft() + QPoint(3, -3),
                                 panel.bottomRight() + QPoint(-3, -3), panel.center(),
                                 panel.topLeft() + QPoint(200, 20)};
    // The X server shows the panel a moment after the window is exposed:
    // until then its place is the background.
    QImage screen;
    // Each try keeps its picture in screen, so the checks after the wait look at the very picture
    // in which all the inside points had changed, or at the last one taken.
    const bool panelShown = QTest::qWaitFor(
        [&] {
            // Window 0 stands for the whole screen. Global positions then serve as pixel
            // positions, which holds with the screen's corner at (0, 0) and one image pixel per
            // unit.
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return std::all_of(inside.begin(), inside.end(), [&](const QPoint &p) {
                return screen.pixelColor(p) != background;
            });
        },
        30000);
    // Saved before the check, so there is a picture to look at when the panel did not appear.
    saveTestPicture(screen, QStringLiteral("NDialog_window_xvfb"));
    QVERIFY2(panelShown, "the panel never reached the screen");
    // Outside the rounded corners and in the window's shadow margin the
    // background shows, never black.
    const QRect window = dialog.frameGeometry();
    // The panel's corner pixels lie outside its rounding, while the inside points are 3 px further
    // in. The last point is 2 px above the title, within the margin of 10.
    for (const QPoint &outside : {panel.topLeft(), panel.topRight(), panel.bottomLeft(),
                                  panel.bottomRight(), window.topLeft(), window.bottomRight(),
                                  panel.topLeft() + QPoint(200, -2)}) {
        const QColor seen = screen.pixelColor(outside);
        QVERIFY2(seen == background, qPrintable(QStringLiteral("(%1, %2) %3")
                                                     .arg(outside.x())
                                                     .arg(outside.y())
                                                     .arg(seen.name())));
    }
    // The title's blue and the page's white.
    QVERIFY(screen.pixelColor(panel.topLeft() + QPoint(200, 20)).blue() > 150);
    // The green has a lightness of (160 + 32) / 2 = 96, so the background cannot pass for the page
    // here.
    QVERIFY(screen.pixelColor(panel.center()).lightness() > 200);
}

QTEST_MAIN(TestNDialog)
#include "tst_ndialog.moc"
