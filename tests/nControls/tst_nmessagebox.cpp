#include "common/TextLayout.h"
#include "NControlsTestSupport.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTemporaryDir>

namespace {

// The result alone can't tell leaving from saving: on TestBack both buttons end the dialog with 1,
// and only saveChosen differs.
struct RunResult {
    int result;
    bool saveChosen;
};

// Shows a box of the type in a dialog over the main window, clicks the named
// button (or the dialog's close button) once the dialog runs, and returns
// what the dialog and the box answer.
RunResult runBox(int type, const QString &button)
{
    // The dialog is declared before the box, so the box is destroyed first and detaches itself. In
    // the opposite order the dialog would delete a child that lives on the stack.
    NDialog dialog;
    NMessageBox box(&dialog, type, QStringLiteral("提示内容"));
    dialog.setContent(&box, QStringLiteral("标题"), false, false);
    // Has to be queued before exec(), which returns only after the click made in here has closed
    // the dialog.
    whenRunning([&] {
        // Searches from the dialog and not from the box, so that the dialog's own close button,
        // btnColse, is found by the same call as the buttons on the pages.
        auto *target = dialog.findChild<QPushButton *>(button);
        QVERIFY2(target, qPrintable(button));
        QTest::mouseClick(target, Qt::LeftButton);
    });
    const int result = dialog.exec();
    return {result, box.isSaveChosen()};
}

// Searches all descendants, and both the type and the object name must match, otherwise the result
// is null. The names passed in are therefore tied to the object names set in the box.
template <class T> T *child(QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

// Answers the directory chooser the box opens: a folder, or cancel when
// folder is empty.
void answerDirectoryChooser(const QString &folder)
{
    // Polls because the click that opens the chooser does not return until the chooser is closed.
    // Call this before that click; the timer then fires inside the chooser's own event loop. It
    // has no parent and frees itself once it has answered.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, folder] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        // Stopped before answering, so no further tick can act on the same chooser. Deletion is
        // deferred because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (folder.isEmpty()) {
            chooser->reject();
        } else {
            chooser->setDirectory(folder);
            // QFileDialog declares accept() as protected, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        }
    });
    poll->start(20);
}

} // namespace

class TestNMessageBox : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order they are declared. initTestCase runs once at the start,
    // init before every test and every data row.
    void initTestCase();
    void init();
    void answers_data();
    void answers();
    void keysOfEachType_data();
    void keysOfEachType();
    void filledLookIsTheDefault_data();
    void filledLookIsTheDefault();
    void filledLookFollowsTheKeys_data();
    void filledLookFollowsTheKeys();
    void pageOfEachType_data();
    void pageOfEachType();
    void unknownTypeHasNoSize();
    void questionButtonTexts_data();
    void questionButtonTexts();
    void saveTestDevices();
    void syncTimeStartsAtSystemTime();
    void aboutShowsModuleVersion_data();
    void aboutShowsModuleVersion();
    void batchExportPage();
    void batchExportChooser();
    void subjectNamesShowAsTyped();
    void longTextIsElidedWithToolTip();
    void messageFitsSmallWindowOrLeavesIt_data();
    void messageFitsSmallWindowOrLeavesIt();
    void messageWithoutWindowGrowsInsideScreen_data();
    void messageWithoutWindowGrowsInsideScreen();
    void pictures_data();
    void pictures();

private:
    // Created once and shown for the whole run. Tests that open a box over another host, or over
    // none, hand it back through setMainWindowWidget before their final checks.
    StandInMainWindow *window = nullptr;
    // The folder and everything below it, settings and export folders included, is removed
    // together with the test object.
    QTemporaryDir home;
};

void TestNMessageBox::initTestCase()
{
    // Checked first because the paths below are built on this folder.
    QVERIFY(home.isValid());
    // Ends with a slash because configDir is formed by plain appending: "<home>/" and "config/"
    // give "<home>/config/".
    AppGlobals::appDir = home.path() + QLatin1Char('/');
    AppGlobals::configDir = AppGlobals::appDir + QStringLiteral("config/");
    QDir().mkpath(AppGlobals::configDir);
    // The export tests read the stored settings back through categoryIniPath('C'), so this
    // category has to be in force while they run.
    AppGlobals::deviceCategory = 'C';
    window = new StandInMainWindow;
    window->show();
}

void TestNMessageBox::init()
{
    // Each row starts in Chinese, whatever language the row before it used, since many expected
    // texts are Chinese. Tests that need English switch after this.
    useStationLanguage(QStringLiteral("zh"));
}

void TestNMessageBox::answers_data()
{
    // Column names and types have to match the QFETCH and QTEST calls in answers(). The types are
    // written as the plain numbers 0 to 9, as in pageOfEachType_data, while other tests use the
    // enumerators.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("saveChosen");
    // Leaving and saving both give 1. Of all the rows only "TestBack save" expects saveChosen to
    // be true, so the save button of TestSave must not set it.
    QTest::newRow("TestBack leave") << 0 << "btnTestBack_back" << 1 << false;
    QTest::newRow("TestBack save") << 0 << "btnTestBack_save" << 1 << true;
    QTest::newRow("TestBack cancel") << 0 << "btnTestBack_cancel" << 0 << false;
    QTest::newRow("TestSave save") << 1 << "btnTestSave_save" << 1 << false;
    QTest::newRow("TestSave cancel") << 1 << "btnTestSave_cancel" << 0 << false;
    // The single button on About counts as a cancel and answers 0, unlike the single ok button of
    // the warning and error types, which answers 1.
    QTest::newRow("About close") << 2 << "btnAbout_cancel" << 0 << false;
    QTest::newRow("WarningPlain ok") << 3 << "btnWarning_ok" << 1 << false;
    QTest::newRow("Question confirm") << 4 << "btnQuestion_confirm" << 1 << false;
    QTest::newRow("Question cancel") << 4 << "btnQuestion_cancel" << 0 << false;
    QTest::newRow("Warning ok") << 5 << "btnWarning_ok" << 1 << false;
    QTest::newRow("ErrMsg ok") << 6 << "btnErrMsg_Ok" << 1 << false;
    QTest::newRow("BatchExport ok") << 7 << "btnBatchExport_ok" << 1 << false;
    QTest::newRow("BatchExport cancel") << 7 << "btnBatchExport_cancel" << 0 << false;
    QTest::newRow("SyncTime modify") << 8 << "btnSyncTime_modify" << 1 << false;
    QTest::newRow("SyncTime cancel") << 8 << "btnSyncTime_cancel" << 0 << false;
    QTest::newRow("SaveTest save") << 9 << "btnSaveTest_save" << 1 << false;
    QTest::newRow("SaveTest cancel") << 9 << "btnSaveTest_back" << 0 << false;
    // The dialog's own close button answers 0, even on ErrMsg, whose only page button would answer
    // 1.
    QTest::newRow("Question closed") << 4 << "btnColse" << 0 << false;
    QTest::newRow("ErrMsg closed") << 6 << "btnColse" << 0 << false;
}

void TestNMessageBox::answers()
{
    QFETCH(int, type);
    QFETCH(QString, button);
    // QTEST compares with the named column of the current row, so result and saveChosen need no
    // QFETCH of their own.
    const RunResult run = runBox(type, button);
    QTEST(run.result, "result");
    QTEST(run.saveChosen, "saveChosen");
}

// Opened from a button clicked with the mouse over the station's main
// window (a QDialog), every box has its first field or its default button
// under the keys: Return and Space answer as that button, Escape rejects. A
// question discards data when confirmed, so Return keeps it.
void TestNMessageBox::keysOfEachType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // returnResult is what the default button answers. TestBack and Question start on their cancel
    // button and expect 0, as does About; the three types that start on a field still expect
    // Return to answer 1.
    const struct {
        const char *name;
        int type;
        const char *focused;
        int returnResult;
    } boxes[] = {
        {"TestBack", NMessageBox::TestBack, "btnTestBack_cancel", 0},
        {"TestSave", NMessageBox::TestSave, "btnTestSave_save", 1},
        {"About", NMessageBox::About, "btnAbout_cancel", 0},
        {"WarningPlain", NMessageBox::WarningPlain, "btnWarning_ok", 1},
        {"Question", NMessageBox::Question, "btnQuestion_cancel", 0},
        {"Warning", NMessageBox::Warning, "btnWarning_ok", 1},
        {"ErrMsg", NMessageBox::ErrMsg, "btnErrMsg_Ok", 1},
        {"BatchExport", NMessageBox::BatchExport, "comboBatchExportType", 1},
        {"SyncTime", NMessageBox::SyncTime, "editSyncTime", 1},
        {"SaveTest", NMessageBox::SaveTest, "comboBoxSaveTest", 1},
    };
    // Gives every box a Return and an Escape row, and a Space row to the seven that start on a
    // button: 10 x 2 + 7 = 27 rows.
    for (const auto &box : boxes) {
        QTest::addRow("%s Return", box.name)
            << box.type << box.focused << int(Qt::Key_Return) << box.returnResult;
        QTest::addRow("%s Escape", box.name) << box.type << box.focused << int(Qt::Key_Escape) << 0;
        // Space presses a focused button but is ordinary input to a combo box or a date field, so
        // types whose focused name does not begin with "btn" get no Space row.
        if (QByteArray(box.focused).startsWith("btn"))
            QTest::addRow("%s Space", box.name)
                << box.type << box.focused << int(Qt::Key_Space) << box.returnResult;
    }
}

void TestNMessageBox::keysOfEachType()
{
    QFETCH(int, type);
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, result);
    // The filters are process-wide and fill the type box of BatchExport, so the test sets its own
    // list and does not depend on what ran before it.
    AppGlobals::exportFilters = QStringList{QStringLiteral("PDF(*.pdf)")};
    // No row expects -1, so a dialog that never ran cannot pass by accident.
    int answer = -1;
    QString focusedName;
    {
        // The host lives in a block of its own, so it is gone before the usual main window is put
        // back below.
        StandInMainDialog host;
        QVERIFY(host.showActive());
        host.openWithMouse([&] {
            NDialog dialog;
            NMessageBox box(&dialog, type, QStringLiteral("提示内容"));
            dialog.setContent(&box, QStringLiteral("标题"), false, false);
            whenRunning([&] {
                // Closes the dialog on every way out of this callback if the key has not done so.
                // Without it exec() would go on waiting; -2 matches no expected result, so the row
                // fails instead.
                const auto end = qScopeGuard([&] {
                    if (dialog.isVisible())
                        dialog.done(-2);
                });
                // The name is copied before the key is sent, because the key is expected to end
                // the dialog and the focus moves with it.
                QWidget *keys = QApplication::focusWidget();
                focusedName = keys ? keys->objectName() : QString();
                // The key is sent only when the focus is inside the box. If it is elsewhere,
                // nothing is pressed, the guard ends the dialog with -2 and both comparisons can
                // report it.
                if (keys && box.isAncestorOf(keys))
                    QTest::keyClick(keys, Qt::Key(key));
            });
            answer = dialog.exec();
        });
    }
    // Put back before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the tests after this one without their window.
    setMainWindowWidget(window);
    QCOMPARE(focusedName, focused);
    QCOMPARE(answer, result);
}

// The filled blue button is the one Return presses: a question's 删除 is
// outlined, its 取消 filled.
void TestNMessageBox::filledLookIsTheDefault_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("filled");
    QTest::newRow("Question") << int(NMessageBox::Question) << "btnQuestion_cancel";
    QTest::newRow("TestSave") << int(NMessageBox::TestSave) << "btnTestSave_save";
    QTest::newRow("Warning") << int(NMessageBox::Warning) << "btnWarning_ok";
    QTest::newRow("ErrMsg") << int(NMessageBox::ErrMsg) << "btnErrMsg_Ok";
    QTest::newRow("BatchExport") << int(NMessageBox::BatchExport) << "btnBatchExport_ok";
    QTest::newRow("SyncTime") << int(NMessageBox::SyncTime) << "btnSyncTime_modify";
    QTest::newRow("SaveTest") << int(NMessageBox::SaveTest) << "btnSaveTest_save";
}

void TestNMessageBox::filledLookIsTheDefault()
{
    QFETCH(int, type);
    QFETCH(QString, filled);
    NDialog dialog;
    NMessageBox box(&dialog, type, QStringLiteral("提示内容"));
    // Collects every filled button instead of looking up the expected one, so a second filled
    // button on the page fails the comparison too.
    QStringList filledButtons;
    // The box is never shown here, so isVisible() would be false for every button.
    // isVisibleTo(&box) tells whether a button would appear once the box does, which leaves out
    // buttons on hidden pages.
    for (QPushButton *button : box.findChildren<QPushButton *>())
        if (button->isVisibleTo(&box) && button->property("Btn").toString() == QLatin1String("blue"))
            filledButtons << button->objectName();
    QCOMPARE(filledButtons, QStringList{filled});
    // The look and the behaviour are separate: the property only says how the button is drawn,
    // while isDefault() decides what Return presses.
    QVERIFY(box.findChild<QPushButton *>(filled)->isDefault());
}

// Tab makes the button under the keys the one Return presses: the filled
// look goes with it, and back to the page's default from a field. Opened
// with a mouse click over the main window, as the station asks.
void TestNMessageBox::filledLookFollowsTheKeys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<int>("result");
    // tabs is the number of Tab presses before Return. Question starts on cancel, one Tab reaches
    // confirm and a second wraps round to cancel, so the results run 0, 1, 0.
    QTest::newRow("Question") << int(NMessageBox::Question) << 0 << "btnQuestion_cancel" << 0;
    QTest::newRow("Question, Tab to 删除")
        << int(NMessageBox::Question) << 1 << "btnQuestion_confirm" << 1;
    QTest::newRow("Question, Tab and Tab back to 取消")
        << int(NMessageBox::Question) << 2 << "btnQuestion_cancel" << 0;
    // With no Tab the focus stays in the type box, so the page's default, ok, is filled and Return
    // answers 1. The first Tab reaches ok itself and the look must not change; the second reaches
    // cancel and moves the filled look there.
    QTest::newRow("BatchExport, field") << int(NMessageBox::BatchExport) << 0 << "btnBatchExport_ok"
                                        << 1;
    QTest::newRow("BatchExport, Tab to 确定") << int(NMessageBox::BatchExport) << 1
                                            << "btnBatchExport_ok" << 1;
    QTest::newRow("BatchExport, Tab to 取消") << int(NMessageBox::BatchExport) << 2
                                            << "btnBatchExport_cancel" << 0;
}

void TestNMessageBox::filledLookFollowsTheKeys()
{
    QFETCH(int, type);
    QFETCH(int, tabs);
    QFETCH(QString, filled);
    QFETCH(int, result);
    AppGlobals::exportFilters = QStringList{QStringLiteral("PDF(*.pdf)")};
    int answer = -1;
    QStringList filledButtons;
    {
        StandInMainDialog host;
        QVERIFY(host.showActive());
        host.openWithMouse([&] {
            NDialog dialog;
            NMessageBox box(&dialog, type, QStringLiteral("确定删除该受试者吗？"));
            dialog.setContent(&box, QStringLiteral("提示"), false, false);
            whenRunning([&] {
                // Ends the dialog with -2 if Return did not close it, so exec() returns and the
                // comparison of the answer fails.
                const auto end = qScopeGuard([&] {
                    if (dialog.isVisible())
                        dialog.done(-2);
                });
                // The focus widget is asked for again on each pass because the Tab before has
                // moved it.
                for (int i = 0; i < tabs; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // The filled buttons and the picture are taken after the Tabs but before Return,
                // as Return ends the dialog.
                for (QPushButton *button : box.findChildren<QPushButton *>())
                    if (button->isVisibleTo(&box) &&
                        button->property("Btn").toString() == QLatin1String("blue"))
                        filledButtons << button->objectName();
                saveTestPicture(host.grab().toImage(),
                                QStringLiteral("NMessageBox_keys_%1_%2").arg(type).arg(tabs));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            answer = dialog.exec();
        });
    }
    // Comes after the host's block and before the comparisons, which may return early.
    setMainWindowWidget(window);
    QCOMPARE(filledButtons, QStringList{filled});
    QCOMPARE(answer, result);
}

void TestNMessageBox::pageOfEachType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("textLabel");
    // Sizes are those of a box with a short message. WarningPlain and Warning share frameWarning,
    // so types 3 and 5 expect the same page. An empty textLabel marks a page that does not show
    // the message: About and BatchExport.
    QTest::newRow("TestBack") << 0 << "frameTestBack" << QSize(500, 280) << "labelTestBack";
    QTest::newRow("TestSave") << 1 << "frameTestSave" << QSize(500, 280) << "labelTestSave";
    QTest::newRow("About") << 2 << "frameAbout" << QSize(380, 360) << "";
    QTest::newRow("WarningPlain") << 3 << "frameWarning" << QSize(500, 280) << "labelWarning";
    QTest::newRow("Question") << 4 << "frameQuestion" << QSize(500, 200) << "labelQuestion";
    QTest::newRow("Warning") << 5 << "frameWarning" << QSize(500, 280) << "labelWarning";
    QTest::newRow("ErrMsg") << 6 << "frameErrMsg" << QSize(500, 280) << "labelErrMsg";
    QTest::newRow("BatchExport") << 7 << "frameBatchExport" << QSize(450, 220) << "";
    QTest::newRow("SyncTime") << 8 << "frameSyncTime" << QSize(450, 230) << "labelSyncTime_OAE";
    QTest::newRow("SaveTest") << 9 << "frameSaveTest" << QSize(500, 260) << "labelSaveTest";
}

void TestNMessageBox::pageOfEachType()
{
    QFETCH(int, type);
    QFETCH(QString, page);
    QFETCH(QSize, size);
    QFETCH(QString, textLabel);
    NDialog dialog;
    // Two characters fit every page without wrapping, so the box keeps the size listed for its
    // type.
    NMessageBox box(&dialog, type, QStringLiteral("消息"));
    dialog.setContent(&box, QStringLiteral("标题"));
    // Showing is enough, no exec() is needed, but it can't be left out: isVisible() below is false
    // for every frame until the dialog is shown.
    dialog.show();
    QCOMPARE(box.size(), size);
    // The search goes through all levels, so it may also return frames nested inside a page. Only
    // direct children of the box count as pages, and exactly the expected one may be visible.
    const QList<QFrame *> pages = box.findChildren<QFrame *>(QRegularExpression("^frame"));
    for (QFrame *frame : pages) {
        if (frame->parentWidget() == &box)
            QCOMPARE(frame->isVisible(), frame->objectName() == page);
    }
    auto *shown = box.findChild<QFrame *>(page);
    // The page must start at the box's origin and fill it, so a page with the right size but left
    // at an offset fails here.
    QCOMPARE(shown->geometry(), QRect(QPoint(0, 0), size));
    if (!textLabel.isEmpty())
        QCOMPARE(box.findChild<QLabel *>(textLabel)->text(), QStringLiteral("消息"));
}

void TestNMessageBox::unknownTypeHasNoSize()
{
    NDialog dialog;
    // 10 is one past the last type, SaveTest, which is 9.
    NMessageBox box(&dialog, 10, QStringLiteral("消息"));
    QCOMPARE(box.size(), QSize(0, 0));
    dialog.setContent(&box, QStringLiteral("标题"));
    // Closed by code and not by a click. Running it shows that a box without a size does not keep
    // the dialog from starting or from ending with 0.
    whenRunning([&] { dialog.reject(); });
    QCOMPARE(dialog.exec(), 0);
}

void TestNMessageBox::questionButtonTexts_data()
{
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("confirmShown");
    QTest::addColumn<QString>("cancelShown");
    // An empty text is treated differently by the two buttons: an empty cancel text leaves the
    // default in place, while an empty confirm text is taken literally and blanks the button.
    QTest::newRow("both") << "继续返回"
                          << "不返回"
                          << "继续返回"
                          << "不返回";
    QTest::newRow("empty cancel keeps 取消") << "确认"
                                             << ""
                                             << "确认"
                                             << "取消";
    QTest::newRow("empty confirm blanks it") << ""
                                             << ""
                                             << ""
                                             << "取消";
}

void TestNMessageBox::questionButtonTexts()
{
    QFETCH(QString, confirm);
    QFETCH(QString, cancel);
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::Question, QStringLiteral("确定删除？"));
    // Checks the default first, so the comparisons after the call show a change and not a text
    // that was there from the start.
    QCOMPARE(child<QPushButton>(box, "btnQuestion_confirm")->text(), QStringLiteral("删除"));
    box.setQuestionButtonTexts(confirm, cancel);
    QTEST(child<QPushButton>(box, "btnQuestion_confirm")->text(), "confirmShown");
    QTEST(child<QPushButton>(box, "btnQuestion_cancel")->text(), "cancelShown");
}

void TestNMessageBox::saveTestDevices()
{
    // Maps a serial number to the name shown for it. Cleared so that only the first of the two
    // devices below has a name.
    AppGlobals::devices.clear();
    AppGlobals::devices.insert(QStringLiteral("A1234567"), QStringLiteral("诊室一"));
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::SaveTest, QStringLiteral("选择保存到的设备"));
    // The two lists run in parallel: the second holds the last-used time of the device at the same
    // index. An empty string there means no time is shown.
    box.setSaveTestDevices({QStringLiteral("A1234567"), QStringLiteral("A7654321")},
                           {QStringLiteral("2026-02-01 08:00:00"), QString()});
    auto *combo = child<QComboBox>(box, "comboBoxSaveTest");
    QCOMPARE(combo->count(), 2);
    // Name and time are joined by two spaces. The item text is for display only;
    // saveTestDeviceSN() must give the bare serial, as checked below.
    QCOMPARE(combo->itemText(0), QStringLiteral("诊室一  2026-02-01 08:00:00"));
    // No alias: the serial; never used: no time.
    QCOMPARE(combo->itemText(1), QStringLiteral("A7654321"));
    QCOMPARE(box.saveTestDeviceSN(), QStringLiteral("A1234567"));
    combo->setCurrentIndex(1);
    QCOMPARE(box.saveTestDeviceSN(), QStringLiteral("A7654321"));
    // A second call replaces the earlier entries instead of adding to them. With no device left to
    // select, the serial is empty.
    box.setSaveTestDevices({});
    QCOMPARE(box.saveTestDeviceSN(), QString());
}

void TestNMessageBox::syncTimeStartsAtSystemTime()
{
    NDialog dialog;
    // Taken on both sides of the constructor, because the box reads the clock somewhere in between
    // and the exact moment can't be known.
    const QDateTime before = QDateTime::currentDateTime();
    // For this type the message is the device's time as ready text. It goes to its label unchanged
    // and does not set the editor, which starts from the system clock.
    NMessageBox box(&dialog, NMessageBox::SyncTime, QStringLiteral("2020-01-02 03:04"));
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(child<QLabel>(box, "labelSyncTime_OAE")->text(), QStringLiteral("2020-01-02 03:04"));
    const QDateTime shown = box.syncDateTime();
    // The second of slack allows for a value cut to whole seconds: built at 10:00:00.700 and kept
    // as 10:00:00.000, it lies 0.7 s before the first reading.
    QVERIFY(shown >= before.addSecs(-1) && shown <= after);
    // The label is compared with the editor's value and not with a new clock reading, which could
    // already be in the next minute.
    QCOMPARE(child<QLabel>(box, "labelSyncTime_system")->text(),
             shown.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // Month and day have no leading zero, hours and minutes do: 6 May 2021, 7:08 reads "2021-5-6
    // 07:08".
    QCOMPARE(child<QDateTimeEdit>(box, "editSyncTime")->displayFormat(),
             QStringLiteral("yyyy-M-d HH:mm"));
    // Differs from the system time and from the message, so the last check passes only if
    // syncDateTime() follows the editor.
    const QDateTime changed(QDate(2021, 5, 6), QTime(7, 8));
    child<QDateTimeEdit>(box, "editSyncTime")->setDateTime(changed);
    QCOMPARE(box.syncDateTime(), changed);
}

void TestNMessageBox::aboutShowsModuleVersion_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<char>("category");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("version");
    // 'A' expects the audiometer caption and version, 'C' the OAE ones. The category char(0)
    // expects a caption of its own with the fixed text V1.0.
    QTest::newRow("audiometer zh")
        << "zh" << 'A' << "听力计模块版本号：" << AppGlobals::audiometerModuleVersion;
    QTest::newRow("OAE zh") << "zh" << 'C' << "OAE模块版本号：" << AppGlobals::oaeModuleVersion;
    QTest::newRow("none zh") << "zh" << char(0) << "OAE版本号："
                             << "V1.0";
    QTest::newRow("audiometer en")
        << "en" << 'A' << "Audiometer Ver:" << AppGlobals::audiometerModuleVersion;
    QTest::newRow("OAE en") << "en" << 'C' << "OAE Ver:" << AppGlobals::oaeModuleVersion;
}

void TestNMessageBox::aboutShowsModuleVersion()
{
    QFETCH(QString, language);
    QFETCH(char, category);
    // Set before the box is built, since its captions are checked without any later language
    // change.
    useStationLanguage(language);
    const char saved = AppGlobals::deviceCategory;
    // The category only needs to hold while the box is constructed, which must fill the labels by
    // then. It is restored straight after, ahead of the first check that could return early, so
    // later tests still see 'C'.
    AppGlobals::deviceCategory = category;
    NDialog dialog;
    // About has no place for a message. The word is passed so that the loop at the end can prove
    // it turns up in no label.
    NMessageBox box(&dialog, NMessageBox::About, QStringLiteral("ignored"));
    AppGlobals::deviceCategory = saved;
    QTEST(child<QLabel>(box, "labelDevCategroy")->text(), "caption");
    QTEST(child<QLabel>(box, "labelCurDevVersion")->text(), "version");
    QCOMPARE(child<QLabel>(box, "labelSystemVersion")->text(), AppGlobals::softwareVersion);
    // Placeholders that can belong to nobody: numbers of zeros, reserved
    // example domains, an example address; English gets the international
    // number for both lines.
    const bool en = language == QLatin1String("en");
    QCOMPARE(child<QLabel>(box, "labelSalesCall")->text(),
             en ? QStringLiteral("+00 000 0000 0000") : QStringLiteral("000-0000-0000"));
    QCOMPARE(child<QLabel>(box, "labelAfterSalesCall")->text(),
             en ? QStringLiteral("+00 000 0000 0000") : QStringLiteral("000-0000-0001"));
    // The label holds markup, so the test looks for the href and the visible word inside it
    // instead of comparing the whole text.
    const QString link = child<QLabel>(box, "labelLink")->text();
    QVERIFY2(link.contains(en ? QStringLiteral("href=\"https://www.example.org/\"")
                              : QStringLiteral("href=\"https://www.example.com/\"")),
             qPrintable(link));
    const QString address = child<QLabel>(box, "labelLink_2")->text();
    QCOMPARE(address, en ? QStringLiteral("No. 0 Example Road, Example City (an example address)")
                         : QStringLiteral("示例省示例市示例路 0 号（示例地址）"));
    QVERIFY(link.contains(language == QLatin1String("en") ? QStringLiteral(">Visiting<")
                                                          : QStringLiteral(">前往<")));
    QVERIFY(child<QLabel>(box, "labelLink")->openExternalLinks());
    // Guards the loop below, which would pass without checking anything if no label were found.
    QVERIFY(!box.findChildren<QLabel *>().isEmpty());
    for (QLabel *label : box.findChildren<QLabel *>())
        QVERIFY(!label->text().contains(QStringLiteral("ignored")));
}

void TestNMessageBox::batchExportPage()
{
    AppGlobals::exportFilters = QStringList{
        QStringLiteral("PDF(*.pdf)"), QStringLiteral("XML(*.xml)"), QStringLiteral("JPEG(*.jpg)")};
    const QString folder = home.path() + QStringLiteral("/exports");
    QDir().mkpath(folder);
    // Folder and type are the remembered choices the page has to start with. The type is the
    // second of the three filters, so a combo box left at its first entry would be noticed.
    AppGlobals::lastExportDir = folder;
    AppGlobals::lastExportType = QStringLiteral("XML(*.xml)");
    {
        NDialog dialog;
        NMessageBox box(&dialog, NMessageBox::BatchExport, QStringLiteral("ignored"));
        auto *combo = child<QComboBox>(box, "comboBatchExportType");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentText(), QStringLiteral("XML(*.xml)"));
        QCOMPARE(child<QLineEdit>(box, "editBatchExportPath")->text(), folder);
        QVERIFY(child<QLineEdit>(box, "editBatchExportPath")->isReadOnly());
        dialog.setContent(&box, QStringLiteral("导出选项"));
        // Moves to JPEG, away from the remembered XML, so the checks after ok can only pass if the
        // new choice was written.
        combo->setCurrentIndex(2);
        whenRunning([&] {
            QTest::mouseClick(child<QPushButton>(box, "btnBatchExport_ok"), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(AppGlobals::lastExportType, QStringLiteral("JPEG(*.jpg)"));
        // Compared as QDir, so a different spelling of the same folder, such as a trailing slash,
        // does not count as a difference.
        QCOMPARE(QDir(AppGlobals::lastExportDir), QDir(folder));
        // Reads the settings file through an object of its own, which shows that the choice
        // reached the file and not just AppGlobals.
        const SettingsFile stored(categoryIniPath('C'));
        QCOMPARE(stored.value(QStringLiteral("DataExchange/LastExportType")).toString(),
                 QStringLiteral("JPEG(*.jpg)"));
    }
    // A remembered type that is not offered leaves the first selected.
    AppGlobals::lastExportType = QStringLiteral("Excel(*.xls)");
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::BatchExport, QString());
    QCOMPARE(child<QComboBox>(box, "comboBatchExportType")->currentIndex(), 0);
}

void TestNMessageBox::batchExportChooser()
{
    // Two different folders, so that a cancelled chooser, which must leave the first, can be told
    // from an accepted one, which must give the second.
    const QString first = home.path() + QStringLiteral("/first");
    const QString second = home.path() + QStringLiteral("/second");
    QDir().mkpath(first);
    QDir().mkpath(second);
    AppGlobals::exportFilters = QStringList{QStringLiteral("PDF(*.pdf)")};
    AppGlobals::lastExportDir = first;
    AppGlobals::lastExportType = QStringLiteral("PDF(*.pdf)");
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::BatchExport, QString());
    auto *path = child<QLineEdit>(box, "editBatchExportPath");
    auto *browse = child<QPushButton>(box, "btnBatchExport_browse");

    // Armed before the click, because the click returns only once the chooser has been answered.
    // The empty string means cancel, and then neither the field nor the remembered folder may
    // change.
    answerDirectoryChooser(QString());
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(path->text(), first);
    QCOMPARE(AppGlobals::lastExportDir, first);

    // A chosen folder is remembered at once, before 确定.
    answerDirectoryChooser(second);
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(QDir(AppGlobals::lastExportDir), QDir(second));
    // The field must show the very string that was remembered, so here a plain text comparison is
    // right.
    QCOMPARE(path->text(), AppGlobals::lastExportDir);
    const SettingsFile stored(categoryIniPath('C'));
    QCOMPARE(QDir(stored.value(QStringLiteral("DataExchange/LastExportDir")).toString()),
             QDir(second));
}

// Messages name subjects as typed: a name that looks like markup is shown
// as it was written.
void TestNMessageBox::subjectNamesShowAsTyped()
{
    // The tags would vanish and the name turn bold if the label treated the message as rich text.
    const QString text = QStringLiteral("是否删除受试者 <b>张</b>三，（其中包含 2 条测试信息）?");
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::Question, text);
    dialog.setContent(&box, QStringLiteral("删除受试者"));
    dialog.show();
    auto *label = child<QLabel>(box, "labelQuestion");
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The box may put line breaks into the text to wrap it, so they are removed before comparing.
    // text() returns a copy, so the label itself is not changed.
    QCOMPARE(label->text().remove(QLatin1Char('\n')), text);
}

void TestNMessageBox::longTextIsElidedWithToolTip()
{
    // Fifty times 40 characters and 6 more make 2006, far more than the page can hold. The %1 and
    // %2 are plain characters here, as no arg() follows.
    const QString longText =
        QStringLiteral("insert into TTestInfo values('%1','%2');").repeated(50) +
        QStringLiteral("数据库已锁定");
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::ErrMsg, longText);
    dialog.setContent(&box, QStringLiteral("数据库执行失败"));
    dialog.show();
    auto *label = child<QLabel>(box, "labelErrMsg");
    QVERIFY(label->text().endsWith(QStringLiteral("…")));
    // The tool tip shows the text as written, as far as a tool tip shows it.
    const QString tip = label->toolTip();
    // The tip may be rich or plain text. Rich text is turned back into plain first, so both forms
    // are compared with the same expected start of the message.
    QCOMPARE(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip,
             shownStart(longText));
    const QFontMetrics metrics(label->font());
    // Lays the shortened text out again with the label's own font and width, to show that it was
    // cut far enough to fit in height.
    const QRect text = metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
    QVERIFY(text.height() <= label->contentsRect().height());
    QVERIFY(child<QPushButton>(box, "btnErrMsg_Ok")->isVisible());
    saveTestPicture(window, QStringLiteral("NMessageBox_longText"));

    // A message that fits whole gets no tool tip; it is set only when something was cut.
    NMessageBox shortBox(&dialog, NMessageBox::ErrMsg,
                         QStringLiteral("软件运行中，再次打开前请先关闭。"));
    QCOMPARE(child<QLabel>(shortBox, "labelErrMsg")->toolTip(), QString());
}

namespace {

// Used by the data of two tests, which read it with fromLatin1, so keep it to plain Latin
// characters.
const char *administratorNotice =
    "The system settings dialog is supplied by the settings module and is not connected yet. "
    "Click Confirm to restart the software.";

// The whole message is shown: no ellipsis, every laid-out line inside the label,
// the label inside the box and the box inside the screen.
void verifyWholeMessage(NMessageBox &box, const char *labelName, const QString &text)
{
    // The box must already be shown and laid out when this is called, because visibility, sizes
    // and screen positions are read directly.
    auto *label = child<QLabel>(box, labelName);
    QVERIFY(label->isVisible());
    QString shown = label->text();
    QVERIFY2(!shown.contains(QStringLiteral("…")), qPrintable(shown));
    // Wrapping may turn a space into a line break, or put one between Chinese characters that had
    // no space. Both sides are therefore compared without white space.
    QCOMPARE(shown.remove(QRegularExpression(QStringLiteral("\\s"))),
             QString(text).remove(QRegularExpression(QStringLiteral("\\s"))));
    QVERIFY(label->toolTip().isEmpty());
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const QRect laidOut = metrics.boundingRect(room, Qt::TextWordWrap, label->text());
    // Height catches too many lines. Width catches a single piece that can't be broken, such as a
    // long file path, which word wrap would let run out of the label.
    QVERIFY2(laidOut.height() <= room.height() && laidOut.width() <= room.width(),
             qPrintable(QStringLiteral("text %1x%2 in %3x%4")
                            .arg(laidOut.width())
                            .arg(laidOut.height())
                            .arg(room.width())
                            .arg(room.height())));
    const QRect labelInBox(label->mapTo(&box, QPoint(0, 0)), label->size());
    QVERIFY(box.rect().contains(labelInBox));
    const QRect boxOnScreen(box.mapToGlobal(QPoint(0, 0)), box.size());
    QVERIFY(box.screen()->availableGeometry().contains(boxOnScreen));
    // Buttons on the hidden pages are skipped; those in view must not have been pushed out of the
    // box by the text.
    const QList<QPushButton *> buttons = box.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->isVisible())
            QVERIFY(box.rect().contains(QRect(button->mapTo(&box, QPoint(0, 0)), button->size())));
}

} // namespace

// A message over a window narrower than the box (the login window): the box
// fits inside it with its text wrapped, or leaves it when the text is too long.
void TestNMessageBox::messageFitsSmallWindowOrLeavesIt_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inside");
    // inside tells which way the row must go: true for a message that still fits in the small
    // window once wrapped, false for one so long that the dialog has to become a window of its
    // own.
    QTest::newRow("en notice") << "en" << int(NMessageBox::Question)
                               << QString::fromLatin1(administratorNotice) << true;
    QTest::newRow("zh add user") << "zh" << int(NMessageBox::WarningPlain)
                                 << QStringLiteral("添加用户页面由用户与电子签名模块提供，尚未接入。")
                                 << true;
    QTest::newRow("en error with path")
        << "en" << int(NMessageBox::ErrMsg)
        << QStringLiteral("The database file /home/clinic/tonvela-data/database.db cannot be "
                          "read: unable to open database file")
        << true;
    QTest::newRow("zh long error leaves the window")
        << "zh" << int(NMessageBox::ErrMsg)
        << QStringLiteral("无法读取数据库文件：文件已损坏、不是本软件的数据库，或数据库密码不正确。")
               .repeated(6)
        << false;
}

void TestNMessageBox::messageFitsSmallWindowOrLeavesIt()
{
    QFETCH(QString, language);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, inside);
    useStationLanguage(language);
    QWidget login;
    // 480 is less than the normal width of 500 of the three types used here, so the box has to
    // become narrower to stay inside.
    login.resize(480, 420);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // Unlike in the other tests the dialog gets a parent, so it belongs to this window and not to
    // the shared main window.
    NDialog dialog(&login);
    NMessageBox box(&dialog, type, text);
    dialog.setContent(&box, QStringLiteral("Title"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.isTopLevelMode(), !inside);
    if (inside) {
        // mapTo() needs the login window to be an ancestor the box is drawn in, so this is only
        // done when the dialog stayed inside. The tolerance of 1 below covers rounding: 480 pixels
        // have their centre at 239, and a box 451 wide placed at 15 has it at 240.
        const QRect boxInLogin(box.mapTo(&login, QPoint(0, 0)), box.size());
        QVERIFY(login.rect().contains(boxInLogin));
        // Centred across the window.
        QVERIFY(qAbs(boxInLogin.center().x() - login.rect().center().x()) <= 1);
    }
    // The rows use only Question, ErrMsg and WarningPlain, so the last branch stands for the
    // warning page.
    const char *label = type == NMessageBox::Question ? "labelQuestion"
                        : type == NMessageBox::ErrMsg ? "labelErrMsg"
                                                      : "labelWarning";
    verifyWholeMessage(box, label, text);
    // A dialog inside the login window is pictured together with it, one that left it is grabbed
    // alone. Spaces in the row name become underscores: "en notice" is saved as
    // NMessageBox_fit_en_notice.
    saveTestPicture(inside ? login.grab().toImage() : dialog.grab().toImage(),
                    QStringLiteral("NMessageBox_fit_%1").arg(QTest::currentDataTag())
                        .replace(QLatin1Char(' '), QLatin1Char('_')));
}

// A message before any window exists (the administrator's notice) is a window
// of its own that grows with its text, inside the screen.
void TestNMessageBox::messageWithoutWindowGrowsInsideScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("en notice") << "en" << QString::fromLatin1(administratorNotice);
    // Three times the notice forces the box to grow well beyond what the single one needs.
    QTest::newRow("en notice three times")
        << "en" << QString::fromLatin1(administratorNotice).repeated(3);
    QTest::newRow("zh") << "zh"
                        << QStringLiteral("系统设置对话框由设置模块提供，尚未接入。点击确认后软件将"
                                          "重新启动。");
}

void TestNMessageBox::messageWithoutWindowGrowsInsideScreen()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    useStationLanguage(language);
    // The dialog has to be constructed while no main window is set. The window is put back right
    // after, before the first check that could return and leave it unset for later tests.
    setMainWindowWidget(nullptr);
    NDialog dialog;
    setMainWindowWidget(window);
    QVERIFY(dialog.isTopLevelMode());
    NMessageBox box(&dialog, NMessageBox::Question, text);
    dialog.setContent(&box, QStringLiteral("Title"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.screen()->availableGeometry().contains(dialog.geometry()));
    verifyWholeMessage(box, "labelQuestion", text);
}

void TestNMessageBox::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("type");
    // Indexed by the type number, so the order must stay that of the types 0 to 9. Two languages
    // by ten types give 20 rows; "en Question" carries type 4.
    const char *names[] = {"TestBack", "TestSave", "About",       "WarningPlain", "Question",
                           "Warning",  "ErrMsg",   "BatchExport", "SyncTime",     "SaveTest"};
    for (const char *language : {"zh", "en"}) {
        for (int type = 0; type < 10; ++type)
            QTest::addRow("%s %s", language, names[type]) << QString(language) << type;
    }
}

void TestNMessageBox::pictures()
{
    QFETCH(QString, language);
    QFETCH(int, type);
    useStationLanguage(language);
    const bool en = language == QLatin1String("en");
    // These globals feed the export page and the device list. Fixed values keep the pictures the
    // same whichever tests ran before.
    AppGlobals::exportFilters =
        QStringList{QStringLiteral("PDF(*.pdf)"), QStringLiteral("XML(*.xml)")};
    AppGlobals::lastExportDir = QStringLiteral("/home/clinic/Documents/exports");
    AppGlobals::devices.insert(QStringLiteral("A1234567"),
                               en ? QStringLiteral("Room 1") : QStringLiteral("诊室一"));
    // Indexed by type, like the names in pictures_data, so every type needs its entry in order.
    // About (2) and BatchExport (7) show no message and get an empty one; SyncTime (8) takes the
    // device's time, the same in both languages.
    const QString texts[] = {
        en ? QStringLiteral("The test is not saved.") : QStringLiteral("测试未保存。"),
        en ? QStringLiteral("Save the test data?") : QStringLiteral("是否保存测试数据？"),
        QString(),
        en ? QStringLiteral("The device is not connected.") : QStringLiteral("设备未连接。"),
        en ? QStringLiteral("Delete the 3 selected subjects and their tests?")
           : QStringLiteral("确定删除选中的 3 位受试者及其测试记录吗？"),
        en ? QStringLiteral("Please choose a subject first.") : QStringLiteral("请先选择受试者。"),
        en ? QStringLiteral("The software is running. Please close it before opening it again.")
           : QStringLiteral("软件运行中，再次打开前请先关闭。"),
        QString(),
        QStringLiteral("2026-12-14 08:15"),
        en ? QStringLiteral("The test can be saved to more than one device. Choose one:")
           : QStringLiteral("测试数据可保存到多台设备，请选择："),
    };
    // Follows the same order as texts; a new type needs an entry in both.
    const QString titles[] = {
        QStringLiteral("TestBack"),
        QStringLiteral("TestSave"),
        en ? QStringLiteral("About") : QStringLiteral("关于"),
        en ? QStringLiteral("Warning") : QStringLiteral("警告"),
        en ? QStringLiteral("Delete Subject") : QStringLiteral("删除受试者"),
        en ? QStringLiteral("Warning") : QStringLiteral("警告"),
        en ? QStringLiteral("Software Open Error") : QStringLiteral("软件打开错误"),
        en ? QStringLiteral("Export Options") : QStringLiteral("导出选项"),
        en ? QStringLiteral("Modify Device Time") : QStringLiteral("修改设备时间"),
        en ? QStringLiteral("Save Test Data") : QStringLiteral("保存测试数据"),
    };
    NDialog dialog;
    NMessageBox box(&dialog, type, texts[type]);
    // Given before the box goes into the dialog, so its list is filled by the time it is shown.
    if (type == NMessageBox::SaveTest)
        box.setSaveTestDevices({QStringLiteral("A1234567"), QStringLiteral("A7654321")});
    dialog.setContent(&box, titles[type]);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Grabs the main window and not the dialog, so the picture shows the box in its place over the
    // window.
    const QImage picture = window->grab().toImage();
    saveTestPicture(picture, QStringLiteral("NMessageBox_%1_%2").arg(type).arg(language));
    if (en) {
        // No Chinese left on an English box, except the data shown in it.
        for (QLabel *label : box.findChildren<QLabel *>()) {
            // Labels on hidden pages are skipped. The pattern covers the code points 4E00 to 9FFF,
            // the common Chinese characters. Combo box entries are not looked at, since they are
            // data.
            if (label->isVisible())
                QVERIFY2(!label->text().contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")),
                         qPrintable(label->objectName() + ": " + label->text()));
        }
        for (QPushButton *button : box.findChildren<QPushButton *>()) {
            if (button->isVisible())
                QVERIFY2(!button->text().contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")),
                         qPrintable(button->objectName()));
        }
    }
}

// Creates the QApplication the widgets need and runs the test class. The include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestNMessageBox)
#include "tst_nmessagebox.moc"
