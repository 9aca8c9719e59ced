/*
 * Clicks the main window's statistics button on a prepared station and looks at the page from
 * inside the dialog that opens. The station, the login and the stored column choice are set up
 * before the window is made. The checks after the click rest on what a timer callback has gathered
 * by then, so the dialog must run an event loop while the click is under way.
 */
#include "NMainDialog.h"
#include "audiometry/ChartTestSupport.h"
#include "nControls/NDialog.h"
#include "reports/NReportStatisticsPage.h"
#include "users/TestStation.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The main window's statistics button opens the page framed in a dialog over
// the window, and closing the dialog ends the page and stores its settings.
class TestStatisticsDialog : public QObject {
    Q_OBJECT

private slots:
    void statisticsButtonOpensThePage();
};

void TestStatisticsDialog::statisticsButtonOpensThePage()
{
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::categoryNames = {{'A', QStringLiteral("纯音听力计")}};
    AppGlobals::deviceCategory = 'A';
    AppGlobals::loginName = QStringLiteral("doc");
    TestStation station;
    QVERIFY(station.addUser(QStringLiteral("doc"), QString(), QStringLiteral("张医师")));
    station.setSystem(QStringLiteral("Statistics/DispCol"), QStringLiteral("-1_3_0"));
    NMainDialog window;
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A QPointer turns null when the page is destroyed, which lets the last checks tell a closed
    // page from a hidden one.
    QPointer<NReportStatisticsPage> shown;
    QString title;
    bool pictureSaved = false;
    // Armed before the click, because the click returns only after this callback has closed the
    // dialog.
    QTimer::singleShot(200, [&] {
        shown = window.findChild<NReportStatisticsPage *>();
        if (shown) {
            const auto labels = shown->window()->findChildren<QLabel *>();
            for (QLabel *label : labels)
                if (label->text() == QStringLiteral("批量操作与统计"))
                    title = label->text();
            pictureSaved = window.grab().save(
                QDir(testOutputDir()).filePath(QStringLiteral("statistics-dialog-zh.png")));
            shown->findChild<QPushButton *>(QStringLiteral("btnStatistic"))->click();
        }
        // Done even when no page was found; an open dialog would otherwise hold the click.
        if (auto *dialog = window.findChild<NDialog *>())
            dialog->reject();
    });
    window.findChild<QPushButton *>(QStringLiteral("btnStatistics"))->click();
    QVERIFY(!shown.isNull() || title.size());
    QCOMPARE(title, QStringLiteral("批量操作与统计"));
    QVERIFY2(pictureSaved, "statistics-dialog-zh.png not saved");
    QVERIFY(shown.isNull()); // destroyed with its dialog
    QCOMPARE(station.system(QStringLiteral("Statistics/DispCol")), QStringLiteral("-1_3_0"));
    QVERIFY(station.dbErrors.isEmpty());
}

QTEST_MAIN(TestStatisticsDialog)
#include "tst_statisticsdialog.moc"
