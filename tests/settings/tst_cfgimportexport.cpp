// The list of setting groups for a configuration import or export, opened
// from the configuration page's tool menu handler: what each mode shows, and
// that nothing on the station changes whatever the operator clicks.
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "settings/NCfgImportExport.h"
#include "settings/NConfigMsg.h"
#include "users/TestStation.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Every file under the station's home with a digest of its bytes.
QMap<QString, QByteArray> snapshot(const QString &home)
{
    // Keyed by path, so comparing two snapshots shows added and removed files as well as changed
    // contents. Hidden files are included, and a file that cannot be opened is left out.
    QMap<QString, QByteArray> files;
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// Searches all existing widgets, since the page sits inside a dialog and is not a window itself.
// Null means that no page exists any more, not just that it is hidden, which the end of the test
// relies on.
NCfgImportExport *openPage()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *page = qobject_cast<NCfgImportExport *>(w))
            return page;
    return nullptr;
}

} // namespace

// One test runs over two languages and two modes. It takes a digest of the station's home, opens
// the dialog through the menu handler, inspects and clicks it from inside while it is open, closes
// it and compares the digests.
class TestCfgImportExport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

private slots:
    void initTestCase() { captureWarnings(); }
    void init()
    {
        capturedWarnings().clear();
        station = std::make_unique<TestStation>();
        AppGlobals::deviceCategory = 'A';
        AppGlobals::categoryNames = {{'A', QStringLiteral("纯音听力计")}};
    }
    void cleanup()
    {
        // The station goes first, so the warnings checked below include those printed while it is
        // taken down.
        station.reset();
        QVERIFY2(capturedWarnings().filter(QStringLiteral("No matching signal")).isEmpty(),
                 qPrintable(capturedWarnings().join(QLatin1Char('\n'))));
    }

    void listOpensFromTheMenuHandlerAndChangesNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("import");
        QTest::newRow("import zh") << "zh" << true;
        QTest::newRow("export zh") << "zh" << false;
        QTest::newRow("import en") << "en" << true;
        QTest::newRow("export en") << "en" << false;
    }
    void listOpensFromTheMenuHandlerAndChangesNothing()
    {
        QFETCH(QString, language);
        QFETCH(bool, import);
        useStationLanguage(language);
        // Parent of the configuration page and the window that the pictures show; declared first,
        // so it is destroyed after the page.
        StandInMainWindow mainWindow;
        mainWindow.show();
        NConfigMsg configPage(&mainWindow);

        // The operator is not offered the page: the tool button is hidden,
        // its menu is empty and both actions are disabled.
        auto *tool = configPage.findChild<QToolButton *>(QStringLiteral("btnTool"));
        QVERIFY(tool->isHidden());
        QVERIFY(tool->menu()->actions().isEmpty());
        const QString actionText = import ? QStringLiteral("配置导入") : QStringLiteral("配置导出");
        const QString englishText =
            import ? QStringLiteral("Import Configuration") : QStringLiteral("Export Configuration");
        QAction *action = nullptr;
        // The actions are children of the menu but were not added to it, so they are looked up as
        // objects and told apart by their translated text.
        for (QAction *a : tool->menu()->findChildren<QAction *>())
            if (a->text() == (language == QLatin1String("en") ? englishText : actionText))
                action = a;
        QVERIFY(action);
        QVERIFY(!action->isEnabled());

        // Taken after both windows are built, so files they may write while starting do not count
        // as a change.
        const auto before = snapshot(station->home.path());
        // A failed check inside the lambda leaves only the lambda, and the test would go on. The
        // flag is set at its very end and so shows that every step was reached.
        bool checked = false;
        auto inspect = [&](NCfgImportExport *page) {
            QVERIFY(page);
            auto *list = page->findChild<QListWidget *>(QStringLiteral("listGroup"));
            QStringList entries;
            for (int i = 0; i < list->count(); ++i) {
                entries << list->item(i)->text();
                // All groups start checked although the select-all box below starts unchecked, so
                // the box does not mirror the list.
                QCOMPARE(list->item(i)->checkState(), Qt::Checked);
            }
            // The group names are the same in both languages.
            QCOMPARE(entries, (QStringList{"打印配置", "报告表头", "报告受试者信息", "报告信息",
                                           "数据传输"}));
            auto *all = page->findChild<QCheckBox *>(QStringLiteral("checkBox"));
            QVERIFY(!all->isChecked());
            QCOMPARE(all->text(), QStringLiteral("全选"));
            // Visibility depends on the parents too, so this works only while the dialog is on the
            // screen.
            QCOMPARE(page->findChild<QWidget *>(QStringLiteral("frameImport"))->isVisible(), import);
            auto *start = page->findChild<QPushButton *>(QStringLiteral("btnImport"));
            auto *saveAs = page->findChild<QPushButton *>(QStringLiteral("btnExportSaveAs"));
            // Each mode shows exactly one of the two buttons: import shows the start button,
            // export the one for saving.
            QCOMPARE(start->isVisible(), import);
            QCOMPARE(saveAs->isVisible(), !import);
            QCOMPARE(start->text(), QStringLiteral("开始导入"));
            QCOMPARE(saveAs->text(), language == QLatin1String("en") ? QStringLiteral("Save as")
                                                                     : QStringLiteral("另存为"));
            QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("pushButton"))->text(),
                     language == QLatin1String("en") ? QStringLiteral("Browse")
                                                     : QStringLiteral("浏览"));
            saveTestPicture(&mainWindow, QStringLiteral("settings-cfg-%1-%2")
                                             .arg(import ? "import" : "export", language));

            // Clicks lead nowhere.
            list->item(2)->setCheckState(Qt::Unchecked);
            all->click();
            // Only the visible buttons are pressed, as an operator could; those of the other mode
            // are left alone.
            for (auto *button : page->findChildren<QPushButton *>())
                if (button->isVisible())
                    button->click();
            checked = true;
        };
        // Has to be arranged before the handler is called, because the work is done while the
        // dialog is open and the handler returns only afterwards.
        whenRunning([&] {
            NCfgImportExport *page = openPage();
            inspect(page);
            // The dialog's close button ends it, whatever the checks found.
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *dialog = qobject_cast<NDialog *>(w)) {
                    // Without the button the dialog is rejected instead, so the handler can return
                    // and the test does not hang.
                    if (auto *close = dialog->findChild<QPushButton *>(QStringLiteral("btnColse")))
                        close->click();
                    else
                        dialog->reject();
                }
            }
        });
        // Called by name with the action as its argument, because the empty menu offers nothing to
        // click. The result is false if there is no such slot.
        QVERIFY(QMetaObject::invokeMethod(&configPage, "onMenuTriggered",
                                          Q_ARG(QAction *, action)));
        QVERIFY(checked);
        // The dialog must have destroyed the page, not only closed it.
        QVERIFY(!openPage());
        // Same paths and same digests: neither the clicks nor opening and closing the dialog wrote
        // anything under the station's home.
        QCOMPARE(snapshot(station->home.path()), before);
    }
};

QTEST_MAIN(TestCfgImportExport)
#include "tst_cfgimportexport.moc"
