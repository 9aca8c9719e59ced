/*
 * Tests two dialogs that cover a page or the main window while the user waits. NTimedDialog runs
 * its own event loop inside the constructor when given a positive number of seconds, so whatever
 * must happen meanwhile is handed to whenRunning beforehand; with 0 seconds it is only prepared
 * and the caller shows it. NLoadingDialog is run by the caller and is ended by the reports its
 * slots receive, in some tests from a worker in another thread. Results are collected in local
 * variables while a dialog runs and compared after it has closed.
 */
#include "NControlsTestSupport.h"

#include "nControls/NLoadingDialog.h"
#include "nControls/NTimedDialog.h"

#include <QElapsedTimer>
#include <QMovie>
#include <QProgressBar>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

// Stands for a worker in another thread: reports progress, then finishes.
class ImportWorker : public QObject {
    Q_OBJECT
public:
    // Written in the worker's thread. The test reads it only after wait() has returned, so the
    // write is complete by then.
    QThread *reportedFrom = nullptr;
signals:
    void progress(int seq, int total, const QString &text);
    void connectFinished(bool ok);
public slots:
    void importAll(int total)
    {
        reportedFrom = QThread::currentThread();
        // Counts from 1, so the last report has seq equal to total, which is what ends the dialog.
        // A total of 0 emits nothing at all.
        for (int i = 1; i <= total; ++i)
            emit progress(i, total, QStringLiteral("受试者%1").arg(i));
    }
    void testConnection(bool ok) { emit connectFinished(ok); }
};

QFrame *panelOf(QWidget &dialog)
{
    return dialog.findChild<QFrame *>(QStringLiteral("frame"));
}

// A failing QVERIFY returns only from this helper: the failure is recorded, but the calling test
// goes on.
void verifyCentred(QWidget &dialog)
{
    const QRect panel = panelOf(dialog)->geometry();
    // One pixel of tolerance absorbs integer rounding. A 101-pixel panel in a 200-pixel dialog
    // starts at 49 or 50, so its centre is 99 or 100 against the dialog's 99.
    QVERIFY(qAbs(panel.center().x() - dialog.rect().center().x()) <= 1);
    QVERIFY(qAbs(panel.center().y() - dialog.rect().center().y()) <= 1);
}

} // namespace

class TestWaitDialogs : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so a row that switches to English does not affect
    // the next one.
    void init() { useStationLanguage(QStringLiteral("zh")); }
    // Clears the registered main window after every test; the test without a main window depends
    // on starting with none.
    void cleanup() { setMainWindowWidget(nullptr); }

    void timedNoticeClosesAfterItsTime();
    void escapeEndsNoticeEarly();
    void noticeCoversGivenParent();
    void zeroSecondsPreparesWaitingNotice();
    void longTextWidensPanel();
    void longReasonShowsWholeOverNarrowPage_data();
    void longReasonShowsWholeOverNarrowPage();
    void noticeWithoutMainWindowShowsOnlyPanel();

    void loadingPanelWidth_data();
    void loadingPanelWidth();
    void connectTestResult_data();
    void connectTestResult();
    void progressFromWorkerThread();
    void progressLineAndRange();
    void emptyImportEndsAtOnce();
    void fileCopy();
    void loadingCoversParentAtConstruction();

    void pictures_data();
    void pictures();
};

void TestWaitDialogs::timedNoticeClosesAfterItsTime()
{
    StandInMainWindow window;
    window.show();
    bool covered = false;
    whenRunning([&] {
        // Looked up through the window because the constructor below has not returned yet, so the
        // variable notice cannot be used. Finding it here also shows that a null parent is
        // replaced by the main window.
        auto *notice = window.findChild<NTimedDialog *>();
        covered = notice && notice->isVisible() && notice->geometry() == window.rect();
    });
    QElapsedTimer clock;
    clock.start();
    NTimedDialog notice(QStringLiteral("保存成功"), 1, nullptr);
    // A little under the full second, to allow for a timer that fires slightly early. There is no
    // upper limit, so a slow machine does not fail the test.
    QVERIFY(clock.elapsed() >= 900);
    QVERIFY(covered);
    QVERIFY(!notice.isVisible());
    QCOMPARE(notice.result(), int(QDialog::Accepted));
}

// Escape gives Rejected where running out of time gives Accepted, so a caller can tell the two
// apart. The limit of 50 seconds only has to be clearly below the 60 requested.
void TestWaitDialogs::escapeEndsNoticeEarly()
{
    StandInMainWindow window;
    window.show();
    whenRunning([&] { QTest::keyClick(window.findChild<NTimedDialog *>(), Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    NTimedDialog notice(QStringLiteral("保存成功"), 60, nullptr);
    QVERIFY(clock.elapsed() < 50000);
    QCOMPARE(notice.result(), int(QDialog::Rejected));
}

void TestWaitDialogs::noticeCoversGivenParent()
{
    StandInMainWindow window;
    window.show();
    QWidget page(&window);
    page.setGeometry(50, 60, 500, 300);
    page.show();
    QRect covered;
    bool centred = false;
    whenRunning([&] {
        // The notice is a child of the page and not of the window, so its geometry is in page
        // coordinates: it starts at (0, 0) although the page itself lies at (50, 60).
        auto *notice = page.findChild<NTimedDialog *>();
        covered = notice->geometry();
        const QRect panel = panelOf(*notice)->geometry();
        centred = qAbs(panel.center().x() - notice->rect().center().x()) <= 1 &&
                  qAbs(panel.center().y() - notice->rect().center().y()) <= 1;
        // Ends the 30-second notice at once; without it the test would wait out the full time.
        notice->accept();
    });
    NTimedDialog notice(QStringLiteral("删除成功"), 30, &page);
    QCOMPARE(covered, QRect(0, 0, 500, 300));
    QVERIFY(centred);
}

void TestWaitDialogs::zeroSecondsPreparesWaitingNotice()
{
    StandInMainWindow window;
    // Prepared, not run: no event loop turns inside the constructor, however
    // long it takes.
    bool loopTurned = false;
    // Fires on the first pass of any event loop, so the flag would turn true if the constructor
    // ran one.
    QTimer::singleShot(0, &window, [&] { loopTurned = true; });
    NTimedDialog notice(QStringLiteral("正在同步时间"), 0, nullptr);
    QVERIFY(!loopTurned);
    QVERIFY(!notice.isVisible());
    auto *waiting = notice.findChild<QLabel *>(QStringLiteral("labelWaiting"));
    // The notice itself is hidden, so isVisible() would be false for every child. isVisibleTo()
    // asks whether the label would appear once the notice is shown.
    QVERIFY(waiting->isVisibleTo(&notice));
    QVERIFY(waiting->movie());
    QCOMPARE(waiting->movie()->state(), QMovie::Running);
    QCOMPARE(waiting->size(), QSize(32, 32));

    notice.setText(QStringLiteral("时间同步完成"));
    QCOMPARE(notice.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("时间同步完成"));
    notice.execFor(0); // does nothing
    QVERIFY(!notice.isVisible());
    // A prepared notice can still be run later. This call blocks for its second and ends with
    // Accepted, like a notice timed from the start.
    notice.execFor(1);
    QCOMPARE(notice.result(), int(QDialog::Accepted));
}

void TestWaitDialogs::longTextWidensPanel()
{
    StandInMainWindow window;
    NTimedDialog shortNotice(QStringLiteral("成功"), 0, nullptr);
    NTimedDialog longNotice(QStringLiteral("同步超时，请检查设备连接后重试").repeated(2), 0,
                            nullptr);
    shortNotice.show();
    longNotice.show();
    QVERIFY(panelOf(longNotice)->width() > panelOf(shortNotice)->width());
    verifyCentred(longNotice);
    verifyCentred(shortNotice);
}

// A failure reason wider than the page the notice covers breaks into lines
// inside the covered area; nothing of it is cut off.
void TestWaitDialogs::longReasonShowsWholeOverNarrowPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("zh") << QStringLiteral("zh")
                        << QStringLiteral("连接失败：连接被拒绝：该地址的端口上没有服务在监听") << 4;
    QTest::newRow("en") << QStringLiteral("en")
                        << QStringLiteral("Connection failed: Connection refused: no service is "
                                          "listening on the port at this address")
                        << 4;
    QTest::newRow("zh waiting") << QStringLiteral("zh")
                                << QStringLiteral("数据库连接失败：无法连接到服务器，请检查地址与端口设置")
                                << 0;
}

void TestWaitDialogs::longReasonShowsWholeOverNarrowPage()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, seconds);
    // Overrides the language chosen by init() and must come before the notice is built.
    useStationLanguage(language);
    StandInMainWindow window;
    window.show();
    QWidget page(&window);
    page.setGeometry(300, 150, 420, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString problems;
    QString shown;
    QRect panel;
    // Shared by both branches. It has to be called while the notice is visible and stores plain
    // values, because the timed notice is gone when the checks run.
    const auto look = [&](NTimedDialog *notice) {
        problems = PictureChecks::lookProblems(notice);
        shown = notice->findChild<QLabel *>(QStringLiteral("label"))->text();
        panel = panelOf(*notice)->geometry();
        saveTestPicture(&window, QStringLiteral("NTimedDialog_long_%1_%2").arg(language).arg(seconds));
    };
    if (seconds > 0) {
        whenRunning([&] {
            auto *notice = page.findChild<NTimedDialog *>();
            look(notice);
            notice->accept();
        });
        NTimedDialog notice(text, seconds, &page);
    } else {
        // Built empty and filled afterwards, so the panel must adapt to a text longer than the one
        // it was constructed with.
        NTimedDialog notice(QString(), 0, &page);
        notice.setText(text);
        notice.show();
        look(&notice);
    }
    QCOMPARE(problems, QString());
    // Line breaks may have been inserted into the label's text, so white space is removed from
    // both sides. What remains must match exactly, which proves that no character was dropped.
    QCOMPARE(shown.remove(QRegularExpression(QStringLiteral("\\s"))),
             QString(text).remove(QRegularExpression(QStringLiteral("\\s"))));
    QVERIFY2(QRect(0, 0, 420, 300).contains(panel), qPrintable(PictureChecks::describe(&page)));
}

void TestWaitDialogs::noticeWithoutMainWindowShowsOnlyPanel()
{
    NTimedDialog notice(QStringLiteral("连接成功"), 0, nullptr);
    // With neither a parent nor a main window to cover, the notice becomes a window of its own.
    QVERIFY(notice.isWindow());
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    const QImage picture = notice.grab().toImage();
    saveTestPicture(picture, QStringLiteral("NTimedDialog_window"));
    // The corner lies outside the panel and must be fully transparent, or the notice would appear
    // as a filled rectangle around the panel.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
}

void TestWaitDialogs::loadingPanelWidth_data()
{
    QTest::addColumn<bool>("showProgress");
    QTest::newRow("without progress") << false;
    QTest::newRow("with progress") << true;
}

void TestWaitDialogs::loadingPanelWidth()
{
    QFETCH(bool, showProgress);
    StandInMainWindow window;
    window.show();
    NLoadingDialog dialog(QStringLiteral("正在测试连接，请稍候……"), showProgress, nullptr);
    // Shown before the checks because isVisible() on the progress frame is false while the dialog
    // is hidden.
    dialog.show();
    auto *progress = dialog.findChild<QFrame *>(QStringLiteral("frameProgress"));
    QCOMPARE(progress->isVisible(), showProgress);
    if (showProgress)
        QVERIFY(panelOf(dialog)->width() >= 500);
    else
        QVERIFY(panelOf(dialog)->width() < 500);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("labelWaiting"))->movie());
    verifyCentred(dialog);
}

// The dialog's result carries the outcome of the connection test: 1 for success and 0 for failure.
void TestWaitDialogs::connectTestResult_data()
{
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("result");
    QTest::newRow("connected") << true << 1;
    QTest::newRow("failed") << false << 0;
}

void TestWaitDialogs::connectTestResult()
{
    QFETCH(bool, succeeded);
    StandInMainWindow window;
    QThread thread;
    ImportWorker worker;
    worker.moveToThread(&thread);
    thread.start();
    NLoadingDialog dialog(QStringLiteral("正在测试连接，请稍候……"), false, nullptr);
    // The worker emits in its own thread, and the queued connection makes the slot run in the
    // dialog's thread, where widgets may be touched.
    connect(&worker, &ImportWorker::connectFinished, &dialog, &NLoadingDialog::onConnectTestFinish,
            Qt::QueuedConnection);
    whenRunning([&] {
        // The slot is found by its name at run time, so renaming it or changing its argument type
        // breaks this call without a compile error.
        QMetaObject::invokeMethod(&worker, "testConnection", Qt::QueuedConnection,
                                  Q_ARG(bool, succeeded));
    });
    QTEST(dialog.exec(), "result");
    // A QThread must not be destroyed while it is running, so the thread is stopped and waited for
    // before the locals go out of scope.
    thread.quit();
    QVERIFY(thread.wait(30000));
}

void TestWaitDialogs::progressFromWorkerThread()
{
    StandInMainWindow window;
    QThread thread;
    ImportWorker worker;
    worker.moveToThread(&thread);
    thread.start();
    NLoadingDialog dialog(QStringLiteral("正在导入受试者信息，请稍候……"), true, nullptr);
    connect(&worker, &ImportWorker::progress, &dialog, &NLoadingDialog::onAddSubjectProcess,
            Qt::QueuedConnection);
    whenRunning([&] {
        QMetaObject::invokeMethod(&worker, "importAll", Qt::QueuedConnection, Q_ARG(int, 25));
    });
    // Returns only when the report 25 of 25 arrives; the 24 before it just move the bar. Because
    // that report is the last, the bar and the line checked below are final.
    QCOMPARE(dialog.exec(), 1);
    thread.quit();
    QVERIFY(thread.wait(30000));
    QCOMPARE(worker.reportedFrom, &thread);
    auto *bar = dialog.findChild<QProgressBar *>();
    QCOMPARE(bar->maximum(), 25);
    QCOMPARE(bar->value(), 25);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelState"))->text(),
             QStringLiteral("[ 25 / 25 ]受试者25"));
}

void TestWaitDialogs::progressLineAndRange()
{
    StandInMainWindow window;
    NLoadingDialog dialog(QStringLiteral("正在导入受试者信息，请稍候……"), true, nullptr);
    auto *bar = dialog.findChild<QProgressBar *>();
    QCOMPARE(bar->maximum(), 100);
    // The text contains a place marker on purpose. It must come out unchanged, which fails if the
    // line is built so that a later arg() call fills in markers from the text.
    dialog.onAddSubjectProcess(3, 10, QStringLiteral("张三 %1"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelState"))->text(),
             QStringLiteral("[ 3 / 10 ]张三 %1"));
    // 3 of 10 is not the end, so no result has been set yet.
    QCOMPARE(dialog.result(), 0);
}

// With nothing to import no later report will come, so 0 of 0 must already count as finished;
// otherwise exec() would wait for ever.
void TestWaitDialogs::emptyImportEndsAtOnce()
{
    StandInMainWindow window;
    NLoadingDialog dialog(QStringLiteral("正在导入受试者信息，请稍候……"), true, nullptr);
    whenRunning([&] { dialog.onAddSubjectProcess(0, 0, QString()); });
    QCOMPARE(dialog.exec(), 1);
}

void TestWaitDialogs::fileCopy()
{
    StandInMainWindow window;
    window.show();
    NLoadingDialog dialog(QStringLiteral("正在复制"), true, nullptr);
    bool stillShown = false;
    QString line;
    whenRunning([&] {
        // 2 of 2 would end an import, but here the dialog has to stay open until the finish slot
        // delivers the list of files. The target path does not appear in the line.
        dialog.onUpdateFileCopyProcess(2, 2, QStringLiteral("a.pdf"), QStringLiteral("/dst/a.pdf"));
        stillShown = dialog.isVisible(); // a copy report never ends the dialog
        line = dialog.findChild<QLabel *>(QStringLiteral("labelState"))->text();
        dialog.onFileCopyFinish({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    });
    QCOMPARE(dialog.exec(), 1);
    QVERIFY(stillShown);
    QCOMPARE(line, QStringLiteral("[ 2 / 2 ]开始复制文件：a.pdf"));
    QCOMPARE(dialog.copiedFileList(),
             QStringList({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
}

// The covered area is taken once, in the constructor. Enlarging the page to 800 x 600 afterwards
// leaves the dialog at 640 x 480, so a page needs its final size before the dialog is created.
void TestWaitDialogs::loadingCoversParentAtConstruction()
{
    StandInMainWindow window;
    QWidget page(&window);
    page.resize(640, 480);
    NLoadingDialog dialog(QStringLiteral("正在统计测试数据，请稍候……"), false, &page);
    page.resize(800, 600);
    QCOMPARE(dialog.geometry(), QRect(0, 0, 640, 480));
    QCOMPARE(dialog.parentWidget(), &page);
}

void TestWaitDialogs::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << QStringLiteral("zh");
    QTest::newRow("en") << QStringLiteral("en");
}

// Saves one picture per dialog state and language and runs the look checks on each. The timed
// notice is inspected from inside its constructor's event loop; the others are simply shown, since
// they do not block.
void TestWaitDialogs::pictures()
{
    QFETCH(QString, language);
    useStationLanguage(language);
    const bool en = language == QLatin1String("en");
    StandInMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString noticeProblems;
    whenRunning([&] {
        saveTestPicture(&window, QStringLiteral("NTimedDialog_") + language);
        auto *shown = window.findChild<NTimedDialog *>();
        noticeProblems = PictureChecks::lookProblems(shown);
        shown->accept();
    });
    NTimedDialog notice(en ? QStringLiteral("Saved successfully") : QStringLiteral("保存成功"), 30,
                        nullptr);
    QCOMPARE(noticeProblems, QString());

    NTimedDialog waiting(
        en ? QStringLiteral("Synchronising the time") : QStringLiteral("正在同步时间"), 0, nullptr);
    waiting.show();
    // An empty return value fails the test.
    QVERIFY(!saveTestPicture(&window, QStringLiteral("NTimedDialog_waiting_") + language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&waiting), QString());
    // Hidden before the next dialog is shown, so that each picture contains only one of them.
    waiting.hide();

    NLoadingDialog plain(en ? QStringLiteral("Testing the connection, please wait...")
                            : QStringLiteral("正在测试连接，请稍候……"),
                         false, nullptr);
    plain.show();
    QVERIFY(!saveTestPicture(&window, QStringLiteral("NLoadingDialog_") + language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&plain), QString());
    plain.hide();

    NLoadingDialog progress(en ? QStringLiteral("Importing subjects, please wait...")
                               : QStringLiteral("正在导入受试者信息，请稍候……"),
                            true, nullptr);
    // Reported before the dialog is shown, so that the picture has a bar at 3 of 10 and a filled
    // state line.
    progress.onAddSubjectProcess(3, 10, en ? QStringLiteral("Zhang San") : QStringLiteral("张三"));
    progress.show();
    QVERIFY(!saveTestPicture(&window, QStringLiteral("NLoadingDialog_progress_") + language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&progress), QString());
}

QTEST_MAIN(TestWaitDialogs)
#include "tst_waitdialogs.moc"
