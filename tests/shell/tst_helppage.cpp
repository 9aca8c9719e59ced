/*
 * Drives the help page inside the test process: the cases set the global device category and
 * language, build a page through a small fixture and check its index tree, the scrolled manual,
 * the reference texts and the exported PDF. The globals outlive a case, so they are set before the
 * page is built, and a case that switches to English puts Chinese back at its end. Exports through
 * the dialog run in nested event loops, so a timer started before the click finds the active modal
 * window, notes what it shows and answers it. The checks on those notes follow once the click has
 * returned.
 */
#include "NUsingHelpPage.h"
#include "common/AppGlobals.h"
#include "common/StationTranslations.h"
#include "common/WholeFile.h"

#include "common/FileSizeLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The texts keep the order of the tree, so a comparison with an expected list checks the order of
// the entries as well as their names.
QStringList topLevelTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// A null item gives an empty list. The category C row relies on this: its tree has no reference
// heading, find() returns null, and the result still equals the empty list of references.
QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// A shown page with its tree looked up. It is shown in the constructor because isVisible() is true
// for a child only while its window is shown too, and several cases judge the page by which
// children are visible.
struct HelpPage {
    HelpPage()
    {
        // A fixed size keeps the scroll range, and so the clamped positions in
        // bookmarkScrollsToItsPage, independent of the page's default size.
        page.resize(1000, 640);
        page.show();
        tree = page.findChild<QTreeWidget *>(QStringLiteral("treeIndex"));
    }
    // Looks a widget up by object name at any depth and gives null when the name or the type does
    // not match. The default type is enough for visibility checks.
    template <class T = QWidget> T *child(const char *name)
    {
        return page.findChild<T *>(QLatin1String(name));
    }
    // Matches the whole text of an entry at any level, so chapters and references are found
    // without knowing their parents. The first match wins, and null means there is none.
    QTreeWidgetItem *find(const QString &text)
    {
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // Owns the tree that the next member points to, so that pointer is valid as long as this
    // struct lives.
    NUsingHelpPage page;
    QTreeWidget *tree;
};

} // namespace

// The cases share the process: AppGlobals, the installed translations and the environment carry
// over from one to the next. bookmarkScrollsToItsPage, for one, looks up a Chinese chapter title
// without setting the language itself.
class TestHelpPage : public QObject {
    Q_OBJECT

    // Qt's file dialog saves its state in the user's QtProject.conf, at a path
    // fixed when the first dialog closes: it goes to a folder of the test's
    // own, never into one case's temporary home, which a later dialog would
    // bring back after the case removed it.
    QTemporaryDir qtConfig;

private slots:
    // Qt Test runs this ahead of the cases, so the variable is set before any dialog has been
    // opened.
    void initTestCase()
    {
        QVERIFY(qtConfig.isValid());
        qputenv("XDG_CONFIG_HOME", qtConfig.path().toLocal8Bit());
    }

    // Category and language together decide the references: A with zh expects three, A with en the
    // same without the occupational deafness entry, and C none.
    void indexSections_data()
    {
        QTest::addColumn<char>("category");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("OAE has only the manual") << 'C' << "zh" << QStringList();
        QTest::newRow("audiometer zh")
            << 'A' << "zh" << QStringList({"PTA计算及评级", "掩蔽提醒", "职业性噪声聋诊断"});
        QTest::newRow("audiometer en") << 'A' << "en" << QStringList({"PTA计算及评级", "掩蔽提醒"});
    }
    void indexSections()
    {
        QFETCH(char, category);
        QFETCH(QString, language);
        QFETCH(QStringList, references);
        AppGlobals::deviceCategory = category;
        AppGlobals::language = language;
        HelpPage help;
        // The resource name is put together from both globals: 'A' and "zh" give
        // ":/UserManual_A_zh.pdf".
        QCOMPARE(help.page.manualResource(),
                 QStringLiteral(":/UserManual_%1_%2.pdf").arg(QLatin1Char(category)).arg(language));
        // The reference heading is expected only when it has entries below it, so the C row must
        // show the manual as its single top-level entry.
        QStringList top{QStringLiteral("使用手册")};
        if (!references.isEmpty())
            top << QStringLiteral("参考标准");
        QCOMPARE(topLevelTexts(help.tree), top);
        QCOMPARE(childTexts(help.find(QStringLiteral("参考标准"))), references);
        // Only a lower bound, so a manual may gain chapters without a change here.
        QVERIFY(help.tree->topLevelItem(0)->childCount() >= 5);
        // Shown again, as a window restored from being minimised is.
        help.page.hide();
        // An index built on show without being cleared first would now hold its entries twice, and
        // both comparisons below would fail.
        help.page.show();
        QCOMPARE(topLevelTexts(help.tree), top);
        QCOMPARE(childTexts(help.find(QStringLiteral("参考标准"))), references);
        AppGlobals::language = QStringLiteral("zh");
    }

    void bookmarkScrollsToItsPage()
    {
        AppGlobals::deviceCategory = 'A';
        HelpPage help;
        auto *scroll = help.child<QScrollArea>("scrollArea");
        // The item's type() carries the index of the chapter's page: it is used below to pick the
        // label that shows this page.
        QTreeWidgetItem *chapter = help.find(QStringLiteral("4 纯音测试"));
        QVERIFY(chapter);
        help.tree->setCurrentItem(chapter);
        QVERIFY(scroll->isVisible());
        QVERIFY(help.child("btnExport")->isVisible());
        const auto labels = help.child("widgetPDF")->findChildren<QLabel *>();
        // QList::value() gives a null pointer past the end, and the next step calls y() on it, so
        // the index is checked first.
        QVERIFY(labels.size() > chapter->type());
        // A scroll bar stops at its maximum. With a maximum of 4200, a page that starts at 5000
        // can only be scrolled to 4200, while one that starts at 3000 is reached exactly.
        const int expected =
            qMin(scroll->verticalScrollBar()->maximum(), labels.value(chapter->type())->y());
        // With an expected position of 0 the comparison would also pass on a page that never
        // scrolled.
        QVERIFY(expected > 0);
        QCOMPARE(scroll->verticalScrollBar()->value(), expected);
        // Selecting the manual itself shows it without scrolling.
        help.tree->setCurrentItem(help.tree->topLevelItem(0));
        QCOMPARE(scroll->verticalScrollBar()->value(), expected);
    }

    void referenceTextsAreShownAndCached()
    {
        AppGlobals::deviceCategory = 'A';
        AppGlobals::language = QStringLiteral("zh");
        HelpPage help;
        // A manual chapter comes first, so that the hidden button and scroll area below are the
        // result of changing over to a reference and not just the state the page opened in.
        help.tree->setCurrentItem(help.find(QStringLiteral("1 概述")));
        QTreeWidgetItem *masking = help.find(QStringLiteral("掩蔽提醒"));
        help.tree->setCurrentItem(masking);
        QVERIFY(!help.child("btnExport")->isVisible());
        QVERIFY(!help.child("scrollArea")->isVisible());
        QVERIFY(help.child("frameRef")->isVisible());
        QCOMPARE(help.child<QLabel>("labelRefTitle")->text(), QStringLiteral("掩蔽提醒"));
        QVERIFY(help.child<QTextEdit>("editRefContant")
                    ->toPlainText()
                    .contains(QLatin1String("40 dB")));
        // A second selection is served from the item's cache.
        masking->setData(0, Qt::UserRole + 1, QStringLiteral("<p>cached</p>"));
        // Another entry has to be selected in between: setting the item that is already current
        // emits no change, and the page would not load anything.
        help.tree->setCurrentItem(help.find(QStringLiteral("PTA计算及评级")));
        QVERIFY(
            help.child<QTextEdit>("editRefContant")->toPlainText().contains(QLatin1String("WHO")));
        help.tree->setCurrentItem(masking);
        // The word was put into the item's data just above and is not the reference's own text, so
        // it can only have come from there. toPlainText() drops the paragraph tags.
        QCOMPARE(help.child<QTextEdit>("editRefContant")->toPlainText(), QStringLiteral("cached"));
    }

    void exportCopiesTheManual()
    {
        AppGlobals::deviceCategory = 'C';
        AppGlobals::language = QStringLiteral("en");
        HelpPage help;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("manual.pdf"));
        // The direct call shows no dialog and reports success by its return value.
        QVERIFY(help.page.exportManualTo(target));
        QFile exported(target);
        QFile resource(QStringLiteral(":/UserManual_C_en.pdf"));
        QVERIFY(exported.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), resource.readAll());
        // An existing file is left as it was.
        const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        // Closed so that the bytes are on the disk before the export looks at the path. The same
        // QFile is opened again below to read them back.
        f.close();
        // Called directly, the export refuses a path that exists. Replacing a file is tested
        // through the dialog, in exportOnAFullDiskKeepsTheOldFile.
        QVERIFY(!help.page.exportManualTo(existing));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep"));
        AppGlobals::language = QStringLiteral("zh");
    }

    // Export through the file dialog: it opens in the last export folder (or
    // the documents folder), speaks the station's language, writes a file the
    // user can change, and says so when done.
    void exportThroughTheDialog_data()
    {
        // The save text is the label of the dialog's default button, which shows whether Qt's own
        // texts are translated. The last column is only the beginning of the confirmation, as the
        // path after it differs from run to run.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("lastFolder");
        QTest::addColumn<QString>("saveText");
        QTest::addColumn<QString>("saidDone");
        QTest::newRow("zh, last export folder") << "zh" << true << "保存(&S)" << "使用手册已导出到";
        QTest::newRow("en, documents folder")
            << "en" << false << "&Save" << "The manual was exported to";
    }
    void exportThroughTheDialog()
    {
        QFETCH(QString, language);
        QFETCH(bool, lastFolder);
        QFETCH(QString, saveText);
        QFETCH(QString, saidDone);
        AppGlobals::deviceCategory = 'A';
        AppGlobals::language = language;
        QVERIFY(installStationTranslations(language));
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // The documents folder is expected at HOME/Documents. A user-dirs.dirs file could name
        // another one, but it is looked for under XDG_CONFIG_HOME, which initTestCase() points to
        // the test's own folder.
        qputenv("HOME", home.path().toLocal8Bit());
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
        QDir(home.path()).mkpath(QStringLiteral("exports"));
        // An empty last folder is what makes the start folder fall back to the documents.
        AppGlobals::lastExportDir =
            lastFolder ? QDir(home.path()).filePath(QStringLiteral("exports")) : QString();
        const QString expectedFolder = QDir(home.path()).filePath(
            lastFolder ? QStringLiteral("exports") : QStringLiteral("Documents"));
        QCOMPARE(QDir(NUsingHelpPage::exportStartFolder()), QDir(expectedFolder));

        HelpPage help;
        QString shownFolder, shownSave, confirmation;
        // Nothing types a file name in this case, so the name expected here is the one the page
        // itself suggests.
        const QString target =
            QDir(expectedFolder).filePath(QStringLiteral("Tonvela_UserManual.pdf"));
        QTimer poll;
        // The handler runs inside the modal loops that the click below starts. It captures by
        // reference, which holds because the timer is a local that does not outlive the captured
        // variables.
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                shownFolder = chooser->directory().absolutePath();
                // The visible default button is the one Enter would press, here Save.
                for (QPushButton *b : chooser->findChildren<QPushButton *>())
                    if (b->isVisible() && b->isDefault())
                        shownSave = b->text();
                // accept() is protected in QFileDialog, so it is called by name. Queued, it runs
                // after this handler has returned and not from within it.
                QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
            } else if (modal) {
                for (QLabel *label : modal->findChildren<QLabel *>(QStringLiteral("labelWarning")))
                    confirmation = label->text();
                if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnWarning_ok")))
                    QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
            }
        });
        poll.start(50);
        // Returns only when the dialog and the confirmation are closed, so the timer must already
        // be running.
        QTest::mouseClick(help.child<QPushButton>("btnExport"), Qt::LeftButton);
        poll.stop();
        // The environment and the language are put back ahead of the checks on the result, because
        // a failed check leaves the function at once.
        qputenv("HOME", oldHome);
        installStationTranslations(QStringLiteral("zh"));
        AppGlobals::language = QStringLiteral("zh");

        QCOMPARE(QDir(shownFolder), QDir(expectedFolder));
        QCOMPARE(shownSave, saveText);
        QFile exported(target);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QFile resource(help.page.manualResource());
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), resource.readAll());
        // Files in Qt resources are read-only and QFile::copy() passes the permissions on, so a
        // plain copy would give the user a file that cannot be changed.
        QVERIFY(exported.permissions() & QFileDevice::WriteOwner);
        QVERIFY(exported.permissions() & QFileDevice::ReadOwner);
        // The box may break the path over lines, and the search for the target below needs it in
        // one piece.
        confirmation.remove(QLatin1Char('\n'));
        QVERIFY2(confirmation.startsWith(saidDone), qPrintable(confirmation));
        QVERIFY2(confirmation.contains(target), qPrintable(confirmation));
    }

    // A link where the manual is to go is refused, whether it points to a
    // file or nowhere yet.
    void exportRefusesLinks()
    {
        AppGlobals::deviceCategory = 'A';
        HelpPage help;
        QTemporaryDir dir, elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        const QString dangling = dir.filePath(QStringLiteral("dangling.pdf"));
        QVERIFY(QFile::link(victim, dangling));
        QVERIFY(!help.page.exportManualTo(dangling));
        // An export that followed the dangling link would have created this file.
        QVERIFY(!QFileInfo::exists(victim));
        QFile precious(victim);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("precious");
        precious.close();
        const QString linked = dir.filePath(QStringLiteral("linked.pdf"));
        QVERIFY(QFile::link(victim, linked));
        // The second link goes through the dialog, so that the text the operator reads is checked
        // along with the refusal.
        QString told = exportThroughDialog(help, linked);
        QVERIFY2(told.contains(withoutSpaces(WholeFile::linkRefusal(linked))), qPrintable(told));
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("precious"));
    }

    // Replacing an earlier export on a nearly full disk: the earlier file
    // stays whole and the operator reads why the export failed.
    void exportOnAFullDiskKeepsTheOldFile()
    {
        AppGlobals::deviceCategory = 'A';
        HelpPage help;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("manual.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 900 bytes fit under the limit of 1024 set below, while the manual does not. The old
        // content therefore differs from the new one in both size and bytes.
        old.write(QByteArray(900, 'o'));
        old.close();
        QString told;
        {
            // The limit lasts as long as this object, so the block ends it before the checks.
            FileSizeLimit limit(1024);
            told = exportThroughDialog(help, target);
        }
        QVERIFY2(told.startsWith(QStringLiteral("无法导出使用手册到")), qPrintable(told));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray(900, 'o'));
        // Hidden files are listed too, so a temporary file left beside the target would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"manual.pdf"});
        // A new file that does not fit is not left behind half written.
        {
            FileSizeLimit limit(1024);
            QVERIFY(!help.page.exportManualTo(dir.filePath(QStringLiteral("cut.pdf"))));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"manual.pdf"});
    }

private:
    // The box breaks its text into lines where it had spaces.
    static QString withoutSpaces(QString text)
    {
        // Removes line breaks and spaces alike, so an expected text that contains spaces must be
        // passed through here as well before it is searched for.
        return text.remove(QRegularExpression(QStringLiteral("\\s")));
    }

    // Exports through the page's dialog to the path, confirming the
    // replacement of a file there; returns the text of the box that follows.
    static QString exportThroughDialog(HelpPage &help, const QString &path)
    {
        QString shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The question about replacing a file opens on top of the file dialog and is then the
            // active modal window. Once it is answered, the file dialog or the box that follows is
            // found on a later tick.
            if (auto *question = qobject_cast<QMessageBox *>(modal)) {
                QMetaObject::invokeMethod(question->button(QMessageBox::Yes), "click",
                                          Qt::QueuedConnection);
            } else if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                // Typed as the operator would, in the folder of the path.
                chooser->setDirectory(QFileInfo(path).absolutePath());
                // "fileNameEdit" is the object name of the name field in Qt's own file dialog.
                if (auto *edit = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->setText(QFileInfo(path).fileName());
                QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
            } else if (modal) {
                // Success and failure use different labels and buttons, so both names are tried
                // and the visible one counts.
                for (const char *name : {"labelWarning", "labelErrMsg"})
                    if (auto *label = modal->findChild<QLabel *>(QLatin1String(name));
                        label && label->isVisible())
                        shown = label->text();
                for (const char *name : {"btnWarning_ok", "btnErrMsg_Ok"})
                    if (auto *ok = modal->findChild<QPushButton *>(QLatin1String(name));
                        ok && ok->isVisible())
                        QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
            }
        });
        poll.start(50);
        QTest::mouseClick(help.child<QPushButton>("btnExport"), Qt::LeftButton);
        poll.stop();
        return withoutSpaces(shown);
    }
};

QTEST_MAIN(TestHelpPage)
#include "tst_helppage.moc"
