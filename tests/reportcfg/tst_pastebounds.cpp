// The plain text boxes of the station's own texts (the information block's
// fixed text, the diagnosis on the test page, a diagnosis template's content
// and remark) hold what comes in by every road to their bound before they
// lay it out, and tell the operator when they cut: megabytes pasted cost
// what the bound holds.

#include "PasteRoads.h"
#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "audiometry/NAudiometerTest.h"
#include "common/XServerRun.h"
#include "nControls/BoundedLineEdit.h"
#include "nControls/BoundedTextEdit.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NAudiometerReportInfoEdit.h"
#include "reportcfg/NDiagnosticTmplCfg.h"
#include "reportcfg/NEditDiagnosticTmpl.h"
#include "reportcfg/NOAEReportInfoEdit.h"
#include "reportcfg/NONIDReportInfoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QAbstractItemView>
#include <QPainter>
#include <QScrollBar>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// Closes every timed notice the moment it shows, counting them, as an
// operator who dismisses them would; keeps their texts and, when a picture
// is named, saves the notice as shown for a person to look at.
void closeNoticesAsTheyShow(QTimer *closer, int *notices, QStringList *texts = nullptr,
                            const QString &picture = QString())
{
    QObject::connect(closer, &QTimer::timeout, [notices, texts, picture] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                ++*notices;
                if (texts)
                    *texts << notice->findChild<QLabel *>(QStringLiteral("label"))->text();
                if (!picture.isEmpty())
                    notice->grab().save(picture);
                notice->reject();
            }
    });
    closer->start(20);
}

// One of the boxes, in the window an operator sees it in, empty and with
// the keyboard focus.
struct OpenBox {
    std::unique_ptr<QWidget> window;
    BoundedTextEdit *box = nullptr;
};

OpenBox openBox(const QString &name)
{
    OpenBox open;
    const char *boxName = "textEditContent";
    QWidget *content = nullptr;
    if (name == QLatin1String("diagnosis")) {
        auto *page = new NAudiometerTest;
        page->resize(1400, 900);
        open.window.reset(page);
        boxName = "editResult";
    } else {
        auto *dialog = new NDialog(nullptr);
        open.window.reset(dialog);
        if (name == QLatin1String("pure-tone fixed text"))
            content = new NAudiometerReportInfoEdit(dialog);
        else if (name == QLatin1String("noise-deafness fixed text"))
            content = new NONIDReportInfoEdit(dialog);
        else if (name == QLatin1String("OAE fixed text"))
            content = new NOAEReportInfoEdit(dialog);
        else {
            auto *editor = new NEditDiagnosticTmpl(dialog);
            editor->setTemplate(true, QString(), QString(), QString());
            content = editor;
            boxName = name == QLatin1String("template content") ? "editContant" : "editRemark";
        }
        dialog->setContent(content, QStringLiteral("x"));
    }
    open.window->show();
    open.window->activateWindow();
    if (!QTest::qWaitForWindowActive(open.window.get()))
        return {};
    open.box = open.window->findChild<BoundedTextEdit *>(QLatin1String(boxName));
    open.box->setEnabled(true);
    open.box->clear();
    QTest::mouseClick(open.box->viewport(), Qt::LeftButton);
    if (!QTest::qWaitFor([&open] { return open.box->hasFocus(); }))
        return {};
    return open;
}

int linesOf(const QString &text)
{
    return text.count(QLatin1Char('\n')) + 1;
}

// The boxes with the most characters and lines each holds.
const struct {
    const char *name;
    int characters;
    int lines;
} Boxes[] = {
    {"pure-tone fixed text", 4096, 200}, {"noise-deafness fixed text", 4096, 200},
    {"OAE fixed text", 4096, 200},       {"diagnosis", 10000, 200},
    {"template content", 10000, 200},   {"template remark", 10000, 200},
};

} // namespace

class TestPasteBounds : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportStation> station;
    // Built once: each row shares them.
    QString tenMegabytesInOneLine;
    QString twoMillionLines;
    QString fiftyMegabytes;

private slots:
    void initTestCase()
    {
        tenMegabytesInOneLine = QStringLiteral("听力") + QString(10 * 1000 * 1000, QLatin1Char('x'));
        twoMillionLines = QStringLiteral("听力\n").repeated(2 * 1000 * 1000);
        fiftyMegabytes = QString(QString(999, QLatin1Char('x')) + QLatin1Char('\n')).repeated(50 * 1000);
    }
    void init() { station = std::make_unique<ReportStation>(); }
    void cleanup() { station.reset(); }

    // Every road brings at most what the box holds: the start of the text,
    // as far as its characters and lines reach, laid out at once and told.
    void pastesAreHeldToTheBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("keptLines");
        for (const auto &box : Boxes) {
            const bool fixed = box.characters == 4096;
            for (const char *road : PasteRoads::All) {
                QTest::addRow("%s, %s, 10 MB in one line", box.name, road)
                    << box.name << road << tenMegabytesInOneLine << box.characters << 1;
                // "听力" and its line feed: 200 lines.
                QTest::addRow("%s, %s, 2,000,000 lines", box.name, road)
                    << box.name << road << twoMillionLines << 3 * 199 + 2 << 200;
                // Lines of 999 characters and a line feed: 4,096 characters
                // end in the fifth line, 10,000 just after the tenth.
                QTest::addRow("%s, %s, 50 MB", box.name, road)
                    << box.name << road << fiftyMegabytes << (fixed ? 4096 : 10000)
                    << (fixed ? 5 : 11);
                const QString within = fixed ? QStringLiteral("本测试结果仅供参考。")
                                             : QStringLiteral("双耳听力正常。\n建议一年后复查。");
                QTest::addRow("%s, %s, a text within the bound", box.name, road)
                    << box.name << road << within << int(within.size()) << linesOf(within);
            }
        }
    }
    void pastesAreHeldToTheBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, road);
        QFETCH(QString, text);
        QFETCH(int, kept);
        QFETCH(int, keptLines);
        if (PasteRoads::needsSelection(road) && !QApplication::clipboard()->supportsSelection())
            QSKIP(xServerRun("This platform has no X11 selection: the middle-click paste is not "
                             "checked in this run.", "tst_pastebounds_xvfb").constData());
        const OpenBox open = openBox(box);
        QVERIFY(open.box);
        int notices = 0;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices);
        QSignalSpy cut(open.box, &BoundedTextEdit::insertedTextCut);
        // What Qt was given to lay out, told before the box's own handlers:
        // far more than the box holds would take minutes to lay out.
        int mostAdded = 0;
        connect(open.box->document(), &QTextDocument::contentsChange, this,
                [&mostAdded, kept](int, int, int added) {
                    mostAdded = qMax(mostAdded, added);
                    if (added > 2 * kept + 1000)
                        PasteRoads::failNow("TestPasteBounds::pastesAreHeldToTheBox()",
                                            "the paste put %d characters into the box", added);
                });
        PasteRoads::Watchdog watchdog("TestPasteBounds::pastesAreHeldToTheBox()", 60);
        QVERIFY(PasteRoads::bring(open.box, road, text));
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        watchdog.stop();
        const QString held = open.box->toPlainText();
        QCOMPARE(held.size(), kept);
        QCOMPARE(linesOf(held), keptLines);
        QVERIFY(text.startsWith(held));
        // The box laid out what it holds and no more (and its last block's end).
        QVERIFY2(mostAdded <= kept + 1, qPrintable(QString::number(mostAdded)));
        if (kept == text.size()) {
            QCOMPARE(cut.count(), 0);
            return;
        }
        QCOMPARE(cut.count(), 1);
        QTRY_COMPARE(notices, 1);
    }

    // Pastes one after the other fill the room the box has left; a
    // selection gives its room to what replaces it.
    void pastesFillTheRoomLeft_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("characters");
        for (const auto &box : Boxes)
            QTest::newRow(box.name) << box.name << box.characters;
    }
    void pastesFillTheRoomLeft()
    {
        QFETCH(QString, box);
        QFETCH(int, characters);
        const OpenBox open = openBox(box);
        QVERIFY(open.box);
        int notices = 0;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices);
        open.box->setPlainText(QString(characters - 10, QLatin1Char('a')));
        open.box->moveCursor(QTextCursor::End);
        QVERIFY(PasteRoads::bring(open.box, QStringLiteral("Ctrl+V"), QString(100, QLatin1Char('b'))));
        QCOMPARE(open.box->toPlainText(),
                 QString(characters - 10, QLatin1Char('a')) + QString(10, QLatin1Char('b')));
        QTRY_COMPARE(notices, 1);
        // Full: nothing more goes in.
        QVERIFY(PasteRoads::bring(open.box, QStringLiteral("Ctrl+V"), QStringLiteral("c")));
        QCOMPARE(open.box->toPlainText().size(), characters);
        QVERIFY(!open.box->toPlainText().contains(QLatin1Char('c')));
        // The whole text selected: the paste takes its place.
        open.box->selectAll();
        QVERIFY(PasteRoads::bring(open.box, QStringLiteral("Ctrl+V"), QStringLiteral("双耳听力正常。")));
        QCOMPARE(open.box->toPlainText(), QStringLiteral("双耳听力正常。"));
    }

    // A full box takes no more typed characters, nor a line more than it
    // holds; what fits is typed as ever.
    void typingStopsAtTheBound_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("lines");
        for (const auto &box : Boxes)
            QTest::newRow(box.name) << box.name << box.characters << box.lines;
    }
    void typingStopsAtTheBound()
    {
        QFETCH(QString, box);
        QFETCH(int, characters);
        QFETCH(int, lines);
        const OpenBox open = openBox(box);
        QVERIFY(open.box);
        int notices = 0;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices);
        const QString almostFull(characters - 1, QLatin1Char('a'));
        open.box->setPlainText(almostFull);
        open.box->moveCursor(QTextCursor::End);
        QTest::keyClicks(open.box, QStringLiteral("bc"));
        QCOMPARE(open.box->toPlainText(), almostFull + QLatin1Char('b'));
        QTRY_VERIFY(notices >= 1);
        // An input method's text: as much of it as fits.
        open.box->setPlainText(almostFull);
        open.box->moveCursor(QTextCursor::End);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("听力"));
        QApplication::sendEvent(open.box, &composed);
        QCOMPARE(open.box->toPlainText(), almostFull + QStringLiteral("听"));
        // As many lines as the box holds, and a Return after them.
        const QString allLines = QStringLiteral("听\n").repeated(lines - 1) + QStringLiteral("听");
        open.box->setPlainText(allLines);
        open.box->moveCursor(QTextCursor::End);
        QTest::keyClick(open.box, Qt::Key_Return);
        QTest::keyClicks(open.box, QStringLiteral("x"));
        QCOMPARE(open.box->toPlainText(), allLines + QStringLiteral("x"));
        // Room again: Return and typing as ever.
        open.box->setPlainText(QStringLiteral("双耳"));
        open.box->moveCursor(QTextCursor::End);
        QTest::keyClicks(open.box, QStringLiteral("ok"));
        QCOMPARE(open.box->toPlainText(), QStringLiteral("双耳ok"));
        if (lines > 1) {
            QTest::keyClick(open.box, Qt::Key_Return);
            QCOMPARE(open.box->toPlainText(), QStringLiteral("双耳ok\n"));
        }
    }

    // A fixed text stored beyond the bound (a settings file from elsewhere)
    // opens in the editor as the bound holds it, and the operator is told
    // what the box holds.
    void storedFixedTextOpensWithinTheBound_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("zh") << "zh" << QStringLiteral("此处最多可输入4096个字、200行，超出的部分未保留。");
        QTest::newRow("en") << "en"
                            << "This box holds at most 4096 characters in 200 line(s); the rest was not kept.";
    }
    void storedFixedTextOpensWithinTheBound()
    {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        station->setLanguage(language);
        ReportStation::setValue('A', QStringLiteral("Report_Info/TextContent_Text"),
                                QString(QStringLiteral("仅供参考") + QString(10 * 1000 * 1000, QLatin1Char('x'))));
        int notices = 0;
        QStringList texts;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices, &texts,
                               QDir(testOutputDir()).filePath(QStringLiteral("fixed_text_cut_%1.png").arg(language)));
        NDialog dialog(nullptr);
        PasteRoads::Watchdog watchdog("TestPasteBounds::storedFixedTextOpensWithinTheBound()", 60);
        auto *editor = new NAudiometerReportInfoEdit(&dialog);
        watchdog.stop();
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        const QString shown = editor->findChild<QTextEdit *>(QStringLiteral("textEditContent"))->toPlainText();
        QCOMPARE(shown.size(), 4096);
        QVERIFY(shown.startsWith(QStringLiteral("仅供参考xxx")));
        QTRY_COMPARE(notices, 1);
        QCOMPARE(texts, QStringList{notice});
    }

    // A template's title is one line of at most 4,096 characters, whatever
    // road a text takes in: the start of its first line, the rest cut and
    // the operator told with the boxes' own notice.
    void titleIsOneLineOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("第%1行").arg(i, 3, 10, QLatin1Char('0'))
                         + QString(24, QChar(0x542C));
        const QString fourHundredLines = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        const QString full(4096, QChar(0x542C));
        for (const char *road : PasteRoads::All) {
            QTest::addRow("%s, 12,000 characters in 400 lines", road)
                << road << fourHundredLines << lines.first();
            QTest::addRow("%s, 4,097 characters", road) << road << full + QLatin1Char('x') << full;
            QTest::addRow("%s, 4,096 characters", road) << road << full << full;
            QTest::addRow("%s, 10 MB in one line", road)
                << road << tenMegabytesInOneLine << tenMegabytesInOneLine.left(4096);
            QTest::addRow("%s, a title and a carriage return", road)
                << road << QStringLiteral("双耳听力正常\r\n") << QStringLiteral("双耳听力正常");
            QTest::addRow("%s, a title", road)
                << road << QStringLiteral("轻度听力损失") << QStringLiteral("轻度听力损失");
            QTest::addRow("%s, a title after a line break", road)
                << road << QStringLiteral("\n双耳听力正常") << QStringLiteral("双耳听力正常");
            QTest::addRow("%s, a title after blank lines", road)
                << road << QStringLiteral("\r\n  \n\u2029轻度听力损失\n其余")
                << QStringLiteral("轻度听力损失");
        }
    }
    void titleIsOneLineOnEveryRoad()
    {
        QFETCH(QString, road);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        if (PasteRoads::needsSelection(road) && !QApplication::clipboard()->supportsSelection())
            QSKIP(xServerRun("This platform has no X11 selection: the middle-click paste is not "
                             "checked in this run.", "tst_pastebounds_xvfb").constData());
        NDialog dialog(nullptr);
        auto *editor = new NEditDiagnosticTmpl(&dialog);
        editor->setTemplate(true, QString(), QString(), QString());
        dialog.setContent(editor, QStringLiteral("x"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *title = editor->findChild<BoundedLineEdit *>(QStringLiteral("editTitle"));
        QVERIFY(title);
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        int notices = 0;
        QStringList texts;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices, &texts);
        QSignalSpy cut(title, &BoundedLineEdit::insertedTextCut);
        PasteRoads::Watchdog watchdog("TestPasteBounds::titleIsOneLineOnEveryRoad()", 60);
        QVERIFY(PasteRoads::bring(title, road, text));
        QTRY_COMPARE(title->text(), kept);
        watchdog.stop();
        QCOMPARE(editor->title(), kept);
        const bool wasCut = kept.size() < text.trimmed().size() || text.contains(QLatin1Char('\n'));
        QCOMPARE(cut.count(), wasCut ? 1 : 0);
        if (wasCut) {
            QTRY_COMPARE(notices, 1);
            QCOMPARE(texts, QStringList{QStringLiteral("此处最多可输入4096个字、1行，超出的部分未保留。")});
        }
    }

    // An input method's text goes in as its first line that holds text, as
    // far as the box has room: Qt's own length bound alone would take its
    // line breaks in.
    void titleInputMethodTextIsOneLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("two lines") << QString() << QStringLiteral("听力\n正常") << QStringLiteral("听力");
        QTest::newRow("a carriage return") << QStringLiteral("双耳") << QStringLiteral("正常\r\n")
                                           << QStringLiteral("双耳正常");
        QTest::newRow("a leading line break") << QString() << QStringLiteral("\n听力正常")
                                              << QStringLiteral("听力正常");
        QTest::newRow("4,096 characters") << QString() << QString(4096, QChar(0x542C))
                                          << QString(4096, QChar(0x542C));
        QTest::newRow("one line") << QStringLiteral("双耳") << QStringLiteral("正常")
                                  << QStringLiteral("双耳正常");
    }
    void titleInputMethodTextIsOneLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, committed);
        QFETCH(QString, kept);
        NEditDiagnosticTmpl editor;
        editor.show();
        auto *title = editor.findChild<BoundedLineEdit *>(QStringLiteral("editTitle"));
        int notices = 0;
        QStringList texts;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices, &texts);
        QSignalSpy cut(title, &BoundedLineEdit::insertedTextCut);
        title->setText(before);
        title->end(false);
        QInputMethodEvent composed;
        composed.setCommitString(committed);
        QApplication::sendEvent(title, &composed);
        QCOMPARE(title->text(), kept);
        QCOMPARE(editor.title(), kept);
        QCOMPARE(cut.count(), before + committed == kept ? 0 : 1);
    }

    // Typed characters and an input method's text stop at 4,096; the
    // notice is the boxes' own, in both languages.
    void titleTypingStopsAtTheBound_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("zh") << "zh" << QStringLiteral("此处最多可输入4096个字、1行，超出的部分未保留。");
        QTest::newRow("en") << "en"
                            << "This box holds at most 4096 characters in 1 line(s); the rest was not kept.";
    }
    void titleTypingStopsAtTheBound()
    {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        station->setLanguage(language);
        NEditDiagnosticTmpl editor;
        editor.show();
        auto *title = editor.findChild<BoundedLineEdit *>(QStringLiteral("editTitle"));
        int notices = 0;
        QStringList texts;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices, &texts,
                               QDir(testOutputDir()).filePath(QStringLiteral("title_cut_%1.png").arg(language)));
        const QString almostFull(4095, QLatin1Char('a'));
        title->setText(almostFull);
        title->end(false);
        QTest::keyClicks(title, QStringLiteral("bc"));
        QCOMPARE(title->text(), almostFull + QLatin1Char('b'));
        QTRY_COMPARE(notices, 1);
        QCOMPARE(texts, QStringList{notice});
        title->setText(almostFull);
        title->end(false);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("听力"));
        QApplication::sendEvent(title, &composed);
        QCOMPARE(title->text(), almostFull + QStringLiteral("听"));
        // A selection gives its room to what replaces it.
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("x"));
        QCOMPARE(title->text(), QStringLiteral("x"));
    }

    // Titles stored before the box held them to one line (an older file)
    // stand on one line of the template tree and of the test page's list:
    // rows as high as a short title's, neither the tree nor the list box
    // grows wider with them, and the drop-down no wider than the screen.
    void storedTitlesStandOnOneLine_data()
    {
        QTest::addColumn<QString>("title");
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("第%1行").arg(i, 3, 10, QLatin1Char('0'))
                         + QString(24, QChar(0x542C));
        QTest::newRow("12,000 characters in 400 lines") << lines.join(QLatin1Char('\n'));
        QTest::newRow("400 lines ending in CR LF") << lines.join(QStringLiteral("\r\n"));
        QTest::newRow("4,097 characters") << QString(4097, QChar(0x542C));
        QTest::newRow("1 MB in one line") << tenMegabytesInOneLine.left(1000 * 1000);
    }
    void storedTitlesStandOnOneLine()
    {
        QFETCH(QString, title);
        AppGlobals::onidEnabled = false;
        const QStringList shortTitles{QStringLiteral("双耳听力正常"), QStringLiteral("轻度听力损失")};

        // The template page's tree, with short titles only and with the long one.
        struct Tree {
            QSize hint;
            int rowHeight;
            int scrollWidth;
            QString text;
        };
        const auto treeWith = [](const QStringList &titles, const QString &picture) {
            AppGlobals::pureToneTmplTitles = titles;
            NDiagnosticTmplCfg page;
            page.resize(996, 744);
            page.show();
            auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeTemplate"));
            QTreeWidgetItem *last = tree->topLevelItem(0)->child(titles.size() - 1);
            QCoreApplication::processEvents();
            if (!picture.isEmpty())
                page.grab().save(QDir(testOutputDir()).filePath(picture));
            return Tree{tree->sizeHint(), tree->visualItemRect(last).height(),
                        tree->horizontalScrollBar()->maximum(), last->text(0)};
        };
        const Tree plain = treeWith(shortTitles, QString());
        const Tree stored = treeWith(shortTitles + QStringList{title},
                                     QStringLiteral("template_tree_%1.png").arg(title.size()));
        QCOMPARE(stored.rowHeight, plain.rowHeight);
        QCOMPARE(stored.hint, plain.hint);
        QCOMPARE(stored.scrollWidth, plain.scrollWidth);
        QVERIFY(!stored.text.contains(QLatin1Char('\n')) && !stored.text.contains(QLatin1Char('\r')));
        QVERIFY(stored.text.size() <= 4097);
        QVERIFY(stored.text.startsWith(title.left(5)));

        // The test page's list, closed and dropped down.
        const OpenBox open = openBox(QStringLiteral("diagnosis"));
        QVERIFY(open.box);
        auto *page = static_cast<NAudiometerTest *>(open.window.get());
        auto *combo = open.window->findChild<QComboBox *>(QStringLiteral("comboTmpl"));
        AppGlobals::pureToneTmplTitles = shortTitles;
        page->reloadDiagnosticTmpl();
        QCoreApplication::processEvents();
        const QSize plainHint = combo->sizeHint();
        const QRect plainBox = combo->geometry();
        const int plainRow = combo->view()->sizeHintForRow(1);
        AppGlobals::pureToneTmplTitles = shortTitles + QStringList{title};
        page->reloadDiagnosticTmpl();
        QCoreApplication::processEvents();
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->sizeHint(), plainHint);
        QCOMPARE(combo->geometry(), plainBox);
        QVERIFY(!combo->itemText(3).contains(QLatin1Char('\n')));
        QCOMPARE(combo->view()->sizeHintForRow(3), plainRow);
        combo->showPopup();
        QWidget *list = combo->view()->window();
        QTRY_VERIFY(list->isVisible());
        // The list widens to its titles as far as the screen does, no further.
        const QRect screenRoom = combo->screen()->availableGeometry();
        QVERIFY2(screenRoom.contains(list->geometry()),
                 qPrintable(QStringLiteral("%1 %2").arg(list->width()).arg(screenRoom.width())));
        QVERIFY(list->height() < 400);
        QImage shot = open.window->grab().toImage();
        QPainter painter(&shot);
        painter.drawPixmap(open.window->mapFromGlobal(list->pos()), list->grab());
        painter.end();
        shot.save(QDir(testOutputDir()).filePath(QStringLiteral("template_list_%1.png").arg(title.size())));
        combo->hidePopup();
        AppGlobals::pureToneTmplTitles.clear();
    }

    // A template's content taken into the diagnosis is held as a paste is.
    void templateIsHeldToTheDiagnosisBound()
    {
        const OpenBox open = openBox(QStringLiteral("diagnosis"));
        QVERIFY(open.box);
        int notices = 0;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices);
        AppGlobals::pureToneTmplTitles = QStringList{QStringLiteral("很长")};
        AppGlobals::tmplContents.insert(intPairKey(0, 0), twoMillionLines);
        auto *page = static_cast<NAudiometerTest *>(open.window.get());
        page->reloadDiagnosticTmpl();
        open.window->findChild<QComboBox *>(QStringLiteral("comboTmpl"))->setCurrentIndex(1);
        QCOMPARE(linesOf(open.box->toPlainText()), 200);
        QVERIFY(twoMillionLines.startsWith(open.box->toPlainText()));
        QTRY_COMPARE(notices, 1);
        AppGlobals::tmplContents.clear();
        AppGlobals::pureToneTmplTitles.clear();
    }

    // A template stored beyond the bound shows on the template page as far
    // as the bound holds it, without a word: only the editor changes it.
    void storedTemplateShowsWithinTheBound()
    {
        AppGlobals::onidEnabled = false;
        AppGlobals::pureToneTmplTitles = QStringList{QStringLiteral("很长")};
        AppGlobals::tmplContents.insert(intPairKey(0, 0), twoMillionLines);
        AppGlobals::tmplRemarks.insert(intPairKey(0, 0), tenMegabytesInOneLine);
        int notices = 0;
        QTimer closer;
        closeNoticesAsTheyShow(&closer, &notices);
        NDiagnosticTmplCfg page;
        auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeTemplate"));
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        const QString content = page.findChild<QTextEdit *>(QStringLiteral("editContant"))->toPlainText();
        const QString remark = page.findChild<QTextEdit *>(QStringLiteral("editRemark"))->toPlainText();
        QCOMPARE(linesOf(content), 200);
        QVERIFY(twoMillionLines.startsWith(content));
        QCOMPARE(remark.size(), 10000);
        QVERIFY(tenMegabytesInOneLine.startsWith(remark));
        // A notice would have shown here, as it does after a paste.
        QCoreApplication::processEvents();
        QCOMPARE(notices, 0);
        QCOMPARE(AppGlobals::tmplContents.value(intPairKey(0, 0)), twoMillionLines);
        AppGlobals::tmplContents.clear();
        AppGlobals::tmplRemarks.clear();
        AppGlobals::pureToneTmplTitles.clear();
    }

    // The box's own insertion hides none of QTextEdit's: the program's code
    // inserts text as into any text box.
    void codeInsertsAsIntoAnyTextBox()
    {
        BoundedTextEdit box;
        box.setPlainLimit(10, 1);
        box.insertPlainText(QStringLiteral("双耳"));
        box.insertPlainText(QStringLiteral("听力"));
        QCOMPARE(box.toPlainText(), QStringLiteral("双耳听力"));
    }
};

QTEST_MAIN(TestPasteBounds)
#include "tst_pastebounds.moc"
