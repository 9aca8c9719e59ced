#include "NMainDialog.h"
#include "common/SettingsFile.h"
#include "common/StationTranslations.h"
#include "subjects/NSubjectMsg.h"
#include "users/TestStation.h"

#include <QFrame>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

template <class T = QWidget> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

QString icon(QWidget *w, const char *name)
{
    return child(w, name)->property("Icon").toString();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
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
        QVERIFY(station.addUser(QStringLiteral("doc"), QString(), QStringLiteral("张医师")));
        NMainDialog window;
        QCOMPARE(AppGlobals::mainWindow, &window);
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
        child<QPushButton>(&window, "btnMsg")->click();
        child<QPushButton>(&window, qPrintable(button))->click();
        const QList<QPair<const char *, NMainDialog::Page>> pages = {
            {"btnTest", NMainDialog::TestPage},
            {"btnSubject", NMainDialog::SubjectPage},
            {"btnMsg", NMainDialog::ConfigPage}};
        for (const auto &p : pages) {
            const bool current = p.second == page;
            QCOMPARE(window.page(p.second)->isVisible(), current);
            QCOMPARE(child<QPushButton>(&window, p.first)->isChecked(), current);
        }
        QCOMPARE(window.page(NMainDialog::TestPage)->geometry(),
                 QRect(10, 130, window.width() - 20, window.height() - 130));
    }

    void pagePutInPlace()
    {
        TestStation station;
        NMainDialog window;
        window.show();
        QPointer<QWidget> placeholder = window.page(NMainDialog::TestPage);
        auto *page = new QLabel(QStringLiteral("test page"));
        window.setPage(NMainDialog::TestPage, page);
        QVERIFY(placeholder.isNull());
        QCOMPARE(page->parentWidget(), &window);
        QVERIFY(page->isVisible());
        QCOMPARE(page->geometry(), QRect(10, 130, window.width() - 20, window.height() - 130));
        auto *device = new QLabel(QStringLiteral("device page"));
        window.setPage(NMainDialog::DevicePage, device);
        QVERIFY(!device->parentWidget());
        QVERIFY(!device->isVisible());
    }

    void uploadCounter_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("finished");
        QTest::addColumn<QString>("text");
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
            SettingsFile ini(AppGlobals::configDir + file);
            ini.setValue(key, 1);
        }
        NMainDialog window;
        QCOMPARE(!child(&window, "btnTaskList")->isHidden(), shown);
    }

    void linkStates_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iconName");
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
        window.setFTPConnectState(!connected);
        window.setDBConnectState(connected);
        const QString up = QStringLiteral("connectSucceedGreen");
        const QString down = QStringLiteral("connectError");
        QCOMPARE(icon(&window, "labelHL7Connect"), connected ? up : down);
        QCOMPARE(icon(&window, "labelFTPConnect"), connected ? down : up);
        QCOMPARE(icon(&window, "labelDBConnect"), connected ? up : down);
        window.setFTPInfoToolTip(QStringLiteral("ftp://127.0.0.1"));
        QCOMPARE(child(&window, "labelFTPInfo")->toolTip(), QStringLiteral("ftp://127.0.0.1"));
    }

    void printProgress()
    {
        TestStation station;
        NMainDialog window;
        window.show();
        QWidget *frame = child(&window, "framePrintProgress");
        auto *label = child<QLabel>(&window, "labelPrintProgress");
        window.onPrintRangeChanged(5);
        QVERIFY(frame->isVisible());
        QCOMPARE(label->text(), QStringLiteral("0/5"));
        window.onPrintValueChanged(2);
        QCOMPARE(label->text(), QStringLiteral("2/5"));
        QCOMPARE(child<QProgressBar>(&window, "progressBar")->value(), 2);
        auto *pause = child<QPushButton>(&window, "btnPrintStop");
        pause->click();
        QVERIFY(pause->isChecked());
        window.onPrintRangeChanged(0);
        QVERIFY(frame->isVisible());
        QTRY_VERIFY(!frame->isVisible());
        QVERIFY(!pause->isChecked());
        QCOMPARE(child<QProgressBar>(&window, "progressBar")->maximum(), 0);
    }

    void escapeAndHeldKeysNeverClose()
    {
        TestStation station;
        NMainDialog window;
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&window, &repeated);
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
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
        AppGlobals::subjectSource = 1;
        NMainDialog window;
        AppGlobals::subjectMsg->applySubjectSource();
        window.show();
        window.activateWindow();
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
        auto *remote = search->parentWidget()->findChild<QPushButton *>(
            QStringLiteral("btnSearchFromCode"));
        QVERIFY(remote && remote->isVisible());
        search->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), search);
        QStringList pressed;
        for (QPushButton *button : window.findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this,
                    [&pressed, button] { pressed << button->objectName(); });
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.join(QLatin1Char(',')), QString());
        AppGlobals::subjectSource = 0;
    }

    void clockDateFollowsMidnight()
    {
        TestStation station;
        NMainDialog window;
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
        auto press = [&](Qt::Key key, const QString &text) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
            return window.collectCodeKey(&e);
        };
        QVERIFY(press(Qt::Key_1, QStringLiteral("1")));
        QVERIFY(press(Qt::Key_2, QStringLiteral("2")));
        QVERIFY(!press(Qt::Key_Return, QStringLiteral("\r")));
        QCOMPARE(window.lastCode, QStringLiteral("12"));
        QVERIFY(press(Qt::Key_3, QStringLiteral("3")));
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
        QVERIFY(installStationTranslations(language));
        QFile sheet(QStringLiteral(":/stylesheet.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        NMainDialog window;
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.onTotalTaskChanged(12, 345);
        child(&window, "btnTaskList")->show();
        QTest::qWait(50);
        for (const char *name : {"btnTest", "btnSubject", "btnMsg", "btnSelectDev", "btnTaskList"}) {
            auto *button = child<QPushButton>(&window, name);
            QFont font = button->font();
            font.setBold(button->isCheckable());
            const int needed = QFontMetrics(font).horizontalAdvance(button->text()) + 2 * 8;
            QVERIFY2(button->width() >= needed,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 < %4")
                                    .arg(QLatin1String(name), button->text())
                                    .arg(button->width())
                                    .arg(needed)));
        }
        qApp->setStyleSheet(QString());
        installStationTranslations(QStringLiteral("zh"));
        AppGlobals::language = QStringLiteral("zh");
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
