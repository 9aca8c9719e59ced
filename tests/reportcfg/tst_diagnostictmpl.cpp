// The diagnosis template page and its editor on a real enciphered database
// file: add, edit and delete keep the table, the shared lists and the tree
// in step, Seq stays dense, quotes are stored as typed, a failed delete
// changes nothing and a template longer than its boxes is never cut by them.

#include "ReportCfgTestSupport.h"
#include "storage_schema/DatabaseFixture.h"

#include "audiometry/AudiometerTestGlobals.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "reportcfg/DiagnosticTemplates.h"
#include "reportcfg/NDiagnosticTmplCfg.h"
#include "reportcfg/NEditDiagnosticTmpl.h"
#include "storage/DatabaseSchema.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// QtTest calls init() before and cleanup() after each test function and each data row, so a test
// starts with newly made tables and empty shared lists and may change both. The tests seed first
// and build the page afterwards, as the tree is filled from the lists.
class TestDiagnosticTmpl : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole program. The handler keeps the one before it in a static and passes
    // messages on to it, so a second installation would make it call itself without end.
    void initTestCase() { failOnUnboundSlots(); }
    void init();
    void cleanup();

    void treeMirrorsTheLists();
    void selectingABranchEmptiesTheTexts();
    void addAppendsWithTheNextSeq();
    void quotesAreStoredIntact();
    void editChangesOnlyWhatChanged();
    void deleteSecondOfFourRenumbersInOneTransaction();
    void failedDeleteRollsBackAndKeepsTheOrder();
    void listsMatchWhatTheLoaderReads();
    void editorRefusesEmptyTitleThenEmptyContent();
    void renamingKeepsAStoredTemplateWhole_data();
    void renamingKeepsAStoredTemplateWhole();
    void storedLongTitleIsKeptUnlessChanged();
    void screenshots_data();
    void screenshots();

private:
    void seed(int subType, const QStringList &titles);
    QStringList rows(int subType);
    QTreeWidget *tree(NDiagnosticTmplCfg &page) const
    {
        return page.findChild<QTreeWidget *>(QStringLiteral("treeTemplate"));
    }

    std::unique_ptr<DatabaseFixture> db;
};

void TestDiagnosticTmpl::init()
{
    db = std::make_unique<DatabaseFixture>();
    QVERIFY(db->open());
    QVERIFY(createTables());
    // These are globals of the process, so what one test leaves would reach the next:
    // treeMirrorsTheLists() ends with onidEnabled off, and the seeding tests fill the lists.
    AppGlobals::deviceCategory = 'A';
    AppGlobals::language = QStringLiteral("zh");
    AppGlobals::onidEnabled = true;
    AppGlobals::pureToneTmplTitles.clear();
    AppGlobals::onidTmplTitles.clear();
    AppGlobals::tmplContents.clear();
    AppGlobals::tmplRemarks.clear();
}

void TestDiagnosticTmpl::cleanup()
{
    db.reset();
}

// Puts templates into the table and the shared lists alike, each with a content and a remark made
// from its title: a gives a内容 and a备注. A page already built is not told. A failed QVERIFY leaves
// only this function, so the calling test runs on, marked as failed.
void TestDiagnosticTmpl::seed(int subType, const QStringList &titles)
{
    for (const QString &title : titles) {
        // The next free Seq is the length of the shared list, so the append below has to follow
        // each insert; without it the second title would be given the first one's Seq.
        const int seq = DiagnosticTemplates::titles(subType)->size();
        const SqlStatement s = DiagnosticTemplates::insertStatement(
            'A', subType, seq, title, title + QStringLiteral("内容"), title + QStringLiteral("备注"));
        QVERIFY(db->run(s.text, s.values));
        DiagnosticTemplates::cacheAppend(subType, title, title + QStringLiteral("内容"),
                                         title + QStringLiteral("备注"));
    }
}

// "Seq:title:content" of a kind, in Seq order.
QStringList TestDiagnosticTmpl::rows(int subType)
{
    QStringList out;
    const auto all = db->rows(QStringLiteral("select Seq,TmplTitle,TmplContant from TDiagnosticTmpl "
                                             "where TestDevCategroy='A' and SubType=%1 order by Seq")
                                  .arg(subType));
    for (const QStringList &r : all)
        out << r.join(QLatin1Char(':'));
    return out;
}

void TestDiagnosticTmpl::treeMirrorsTheLists()
{
    seed(0, {"正常", "轻度"});
    seed(1, {"噪声聋"});
    {
        NDiagnosticTmplCfg page;
        QCOMPARE(tree(page)->topLevelItemCount(), 2);
        QCOMPARE(tree(page)->topLevelItem(0)->childCount(), 2);
        QCOMPARE(tree(page)->topLevelItem(1)->child(0)->text(0), QStringLiteral("噪声聋"));
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("btnEdit"))->isEnabled());
    }
    // A new page is built after the switch: the second branch is gone although its template is
    // still in the lists.
    AppGlobals::onidEnabled = false;
    NDiagnosticTmplCfg page;
    QCOMPARE(tree(page)->topLevelItemCount(), 1);
}

void TestDiagnosticTmpl::selectingABranchEmptiesTheTexts()
{
    seed(0, {"正常"});
    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(0));
    auto *content = page.findChild<QTextEdit *>(QStringLiteral("editContant"));
    auto *remark = page.findChild<QTextEdit *>(QStringLiteral("editRemark"));
    QCOMPARE(content->toPlainText(), QStringLiteral("正常内容"));
    QCOMPARE(remark->toPlainText(), QStringLiteral("正常备注"));
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("btnDel"))->isEnabled());
    // The branch itself is no template: going to it must clear what the child showed and turn the
    // delete button off.
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0));
    QVERIFY(content->toPlainText().isEmpty());
    QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("btnDel"))->isEnabled());
}

void TestDiagnosticTmpl::addAppendsWithTheNextSeq()
{
    NDiagnosticTmplCfg page;
    QVERIFY(page.addTemplate("第一", "内容一", ""));
    QCOMPARE(rows(0), QStringList({"0:第一:内容一"}));
    // The table holds Seq 0, so b and c get 1 and 2 and the next is 3. The seeding goes past the
    // first page, whose tree is not told of them, hence a second page.
    seed(0, {"b", "c"});
    NDiagnosticTmplCfg again;
    QVERIFY(again.addTemplate("第四", "内容四", "r"));
    QCOMPARE(rows(0).last(), QStringLiteral("3:第四:内容四"));
    QCOMPARE(AppGlobals::tmplContents.value(intPairKey(0, 3)), QStringLiteral("内容四"));
    QCOMPARE(AppGlobals::pureToneTmplTitles.last(), QStringLiteral("第四"));
    // Added under the branch of the current item.
    tree(again)->setCurrentItem(tree(again)->topLevelItem(1));
    // Seq counts for each kind by itself, so the first template of kind 1 gets 0.
    QVERIFY(again.addTemplate("噪声", "噪声内容", ""));
    QCOMPARE(rows(1), QStringList({"0:噪声:噪声内容"}));
    QCOMPARE(tree(again)->topLevelItem(1)->childCount(), 1);
}

void TestDiagnosticTmpl::quotesAreStoredIntact()
{
    NDiagnosticTmplCfg page;
    // Put into the SQL text itself, this title would end its literal at the first quote and the
    // rest would run as SQL. It has to reach the table as a bound value.
    const QString title = QStringLiteral("O'Brien \"x\"'); drop table TDiagnosticTmpl; --");
    QVERIFY(page.addTemplate(title, "it's", "a'b"));
    QCOMPARE(db->value("select TmplTitle from TDiagnosticTmpl"), title);
    QCOMPARE(db->value("select Remark from TDiagnosticTmpl"), QStringLiteral("a'b"));
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(0));
    QVERIFY(page.editTemplate(title + "'", "it's 2", "a'b"));
    QCOMPARE(db->value("select TmplTitle from TDiagnosticTmpl"), title + "'");
    // One row left shows that the table is still there and that the edit updated the row instead
    // of adding one.
    QCOMPARE(db->value("select count(*) from TDiagnosticTmpl"), QStringLiteral("1"));
}

void TestDiagnosticTmpl::editChangesOnlyWhatChanged()
{
    seed(0, {"a", "b"});
    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(1));
    QVERIFY(!page.editTemplate("b", "b内容", "b备注")); // nothing changed, nothing run
    // One changed field is enough. The second template of kind 0 has the key (0, 1), and the
    // page's own box has to follow the list.
    QVERIFY(page.editTemplate("b", "b内容", "新备注"));
    QCOMPARE(AppGlobals::tmplRemarks.value(intPairKey(0, 1)), QStringLiteral("新备注"));
    QCOMPARE(page.findChild<QTextEdit *>(QStringLiteral("editRemark"))->toPlainText(),
             QStringLiteral("新备注"));
    QVERIFY(page.editTemplate("B2", "新内容", "新备注"));
    QCOMPARE(rows(0), QStringList({"0:a:a内容", "1:B2:新内容"}));
    QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList({"a", "B2"}));
    QCOMPARE(tree(page)->topLevelItem(0)->child(1)->text(0), QStringLiteral("B2"));
}

void TestDiagnosticTmpl::deleteSecondOfFourRenumbersInOneTransaction()
{
    seed(0, {"a", "b", "c", "d"});
    // Deleting Seq 1 of 4 takes one delete and a renumbering for each template behind it, 4 - 1 =
    // 3 statements. They run upwards, so each row moves to a number just freed; the first bound
    // value is the new Seq.
    const QList<SqlStatement> batch = DiagnosticTemplates::deleteStatements('A', 0, 1, 4);
    QCOMPARE(batch.size(), 3);
    QVERIFY(batch.at(0).text.startsWith(QLatin1String("delete")));
    QCOMPARE(batch.at(1).values.first().toInt(), 1); // 2 -> 1
    QCOMPARE(batch.at(2).values.first().toInt(), 2); // 3 -> 2

    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(1));
    QVERIFY(page.deleteCurrentTemplate());
    QCOMPARE(rows(0), QStringList({"0:a:a内容", "1:c:c内容", "2:d:d内容"}));
    QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList({"a", "c", "d"}));
    // Contents are keyed by kind and Seq, so they have to move with the titles: key (0, 1) now
    // holds c内容. The old last key must not stay behind, which the check after the loop covers.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(AppGlobals::tmplContents.value(intPairKey(0, i)),
                 AppGlobals::pureToneTmplTitles.at(i) + QStringLiteral("内容"));
    QVERIFY(!AppGlobals::tmplContents.contains(intPairKey(0, 3)));
    QCOMPARE(tree(page)->topLevelItem(0)->childCount(), 3);
}

void TestDiagnosticTmpl::failedDeleteRollsBackAndKeepsTheOrder()
{
    seed(0, {"a", "b", "c", "d"});
    // The trigger lets the delete and the step from 2 to 1 through and stops the step from 3 to 2.
    // The failure thus comes after two statements have taken effect, and only a rollback brings b
    // and the old numbers back.
    QVERIFY(db->run("CREATE TRIGGER blockRenumber BEFORE UPDATE OF Seq ON TDiagnosticTmpl "
                    "WHEN NEW.Seq = 2 BEGIN SELECT RAISE(ABORT, 'blocked'); END"));
    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(1));
    QVERIFY(!page.deleteCurrentTemplate());
    QCOMPARE(rows(0), QStringList({"0:a:a内容", "1:b:b内容", "2:c:c内容", "3:d:d内容"}));
    QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList({"a", "b", "c", "d"}));
    QCOMPARE(tree(page)->topLevelItem(0)->childCount(), 4);
    QCOMPARE(db->shownTitles.size(), 1);
}

// After any change the shared lists are what a fresh load of the table
// gives, remarks included.
void TestDiagnosticTmpl::listsMatchWhatTheLoaderReads()
{
    seed(0, {"a", "b", "c"});
    NDiagnosticTmplCfg page;
    QVERIFY(page.addTemplate("d", "d内容", "d备注"));
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(0));
    QVERIFY(page.deleteCurrentTemplate());
    // After the add and the delete the order is b, c, d, so child 1 is c.
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(1));
    QVERIFY(page.editTemplate("C", "C内容", "C备注"));
    // Copies, taken before the loader fills the same globals anew; references would compare the
    // lists with themselves.
    const QStringList titles = AppGlobals::pureToneTmplTitles;
    const auto contents = AppGlobals::tmplContents;
    const auto remarks = AppGlobals::tmplRemarks;
    QVERIFY(loadDiagnosticTemplates('A'));
    QCOMPARE(AppGlobals::pureToneTmplTitles, titles);
    QCOMPARE(AppGlobals::tmplContents, contents);
    QCOMPARE(AppGlobals::tmplRemarks, remarks);
    // Two equal lists could be wrong in the same way, so the titles are also held against the
    // expected order.
    QCOMPARE(titles, QStringList({"b", "C", "d"}));
}

void TestDiagnosticTmpl::editorRefusesEmptyTitleThenEmptyContent()
{
    NDialog dialog(nullptr);
    auto *editor = new NEditDiagnosticTmpl(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    auto *err = editor->findChild<QLabel *>(QStringLiteral("labelErr"));
    auto *title = editor->findChild<QLineEdit *>(QStringLiteral("editTitle"));
    QVERIFY(err->text().isEmpty());
    // -1 is neither Accepted (1) nor Rejected (0), so a result still at -1 further down shows that
    // neither refused save ended the dialog.
    dialog.setResult(-1);
    click(editor, "btnSave");
    QCOMPARE(err->text(), QStringLiteral("模板标题不能为空"));
    QVERIFY(title->styleSheet().contains(QLatin1String("red")));
    // Typing clears the red mark. A single space counts as a title, and the last check shows that
    // it is handed back untrimmed.
    QTest::keyClicks(title, QStringLiteral(" "));
    QVERIFY(title->styleSheet().isEmpty());
    click(editor, "btnSave");
    QCOMPARE(err->text(), QStringLiteral("模板内容不能为空"));
    QCOMPARE(dialog.result(), -1);
    editor->findChild<QTextEdit *>(QStringLiteral("editContant"))->setPlainText("x");
    click(editor, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(editor->title(), QStringLiteral(" "));
}

// A template stored longer than its boxes hold (10,000 characters, 200
// lines; an older file): the page and the editor show its start, and a
// rename through the editor stores its content and remark whole. Only an
// operator who changes a box saves what that box shows, and is told so.
void TestDiagnosticTmpl::renamingKeepsAStoredTemplateWhole_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("changeContent");
    QTest::addColumn<int>("notices");
    const auto characters = [](int n) -> QString { return QStringLiteral("双耳") + QString(n - 2, QLatin1Char('x')); };
    // Joined without a break at the end, so n lines hold n - 1 line breaks.
    const auto lines = [](int n, const QString &word) -> QString {
        QStringList all;
        for (int i = 1; i <= n; ++i)
            all << word + QString::number(i);
        return all.join(QLatin1Char('\n'));
    };
    QTest::newRow("12,000 characters") << characters(12000) << characters(12000) << false << 2;
    QTest::newRow("250 lines") << lines(250, "第") << lines(250, "备注") << false << 2;
    QTest::newRow("10,001 characters, a short remark") << characters(10001) << "复查" << false << 1;
    QTest::newRow("201 lines, an empty remark") << lines(201, "第") << QStringLiteral("") << false << 1;
    // Exactly at both bounds: 200 numbered lines come to 891 characters with their 199 line
    // breaks, and 9,109 times x on the last line fills up to 10,000. No notice is expected.
    QTest::newRow("10,000 characters in 200 lines, as the boxes hold them")
        << lines(200, "第") + QString(10000 - lines(200, "第").size(), QLatin1Char('x'))
        << characters(10000) << false << 0;
    QTest::newRow("12,000 characters, the content changed")
        << characters(12000) << characters(12000) << true << 2;
}

void TestDiagnosticTmpl::renamingKeepsAStoredTemplateWhole()
{
    QFETCH(QString, content);
    QFETCH(QString, remark);
    QFETCH(bool, changeContent);
    QFETCH(int, notices);
    // Only the table is written here; the loader then brings the long texts into the shared lists.
    const SqlStatement s = DiagnosticTemplates::insertStatement('A', 0, 0, "旧名", content, remark);
    QVERIFY(db->run(s.text, s.values));
    QVERIFY(loadDiagnosticTemplates('A'));
    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(0));
    const QString viewed = page.findChild<QTextEdit *>(QStringLiteral("editContant"))->toPlainText();
    QVERIFY(content.startsWith(viewed));
    QVERIFY(viewed.size() <= 10000 && viewed.count(QLatin1Char('\n')) < 200);

    // The operator in the editor: reads any notice, renames, changes the
    // content when the row says so (the first character deleted), saves.
    QStringList told;
    QTimer noticeWatch;
    readNotices(noticeWatch, told);
    QString editorContent;
    QString editorRemark;
    QTimer operatorAtTheEditor;
    // The click on btnEdit returns only once the editor has closed, so the operator's steps run
    // from a timer inside that modal loop. While the top modal window holds no editor, because it
    // is not open yet or a notice covers it, the tick does nothing and the next one tries again.
    connect(&operatorAtTheEditor, &QTimer::timeout, this, [&] {
        // The editor's dialog on top: a notice, while it shows, is.
        QWidget *top = QApplication::activeModalWidget();
        auto *editor = top ? top->findChild<NEditDiagnosticTmpl *>() : nullptr;
        if (!editor)
            return;
        // Stopped before the steps, so a further tick cannot edit and save twice.
        operatorAtTheEditor.stop();
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("editContant"));
        editorContent = box->toPlainText();
        editorRemark = editor->findChild<QTextEdit *>(QStringLiteral("editRemark"))->toPlainText();
        editor->findChild<QLineEdit *>(QStringLiteral("editTitle"))->setText(QStringLiteral("新名"));
        if (changeContent) {
            box->setFocus();
            box->moveCursor(QTextCursor::Start);
            // A simulated key press rather than setPlainText(), so the change arrives the way an
            // operator's typing does.
            QTest::keyClick(box, Qt::Key_Delete);
        }
        click(editor, "btnSave");
    });
    operatorAtTheEditor.start(20);
    click(&page, "btnEdit");
    // The timer stops only when it has found the editor. Without this check an editor that did not
    // open would pass the next two, as every text starts with the empty string.
    QVERIFY(!operatorAtTheEditor.isActive());
    QVERIFY(content.startsWith(editorContent));
    QVERIFY(remark.startsWith(editorRemark));
    QCOMPARE(editorContent, viewed);

    // A changed box saves what it showed less the first character, so the rest of the 12,000 is
    // given up; an unchanged one saves the stored text. The remark is left alone in each row and
    // must stay whole.
    const QString saved = changeContent ? editorContent.mid(1) : content;
    QCOMPARE(AppGlobals::tmplContents.value(intPairKey(0, 0)), saved);
    QCOMPARE(AppGlobals::tmplRemarks.value(intPairKey(0, 0)), remark);
    QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList{QStringLiteral("新名")});
    // Read back from the file by a connection of its own.
    QVERIFY(db->open());
    const QList<QStringList> stored =
        db->rows(QStringLiteral("select TmplTitle,TmplContant,Remark from TDiagnosticTmpl"));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().at(0), QStringLiteral("新名"));
    // Lengths first: a cut text then fails with two numbers instead of two long texts.
    QCOMPARE(stored.first().at(1).size(), saved.size());
    QCOMPARE(stored.first().at(1), saved);
    QCOMPARE(stored.first().at(2), remark);
    QVERIFY(db->shownTitles.isEmpty());
    const QString notice = QStringLiteral("此处最多显示10000个字、200行，只显示了开头部分。不改动此处，"
                                          "保存时原文完整保留；改动后只保存此处显示的文字。");
    told.removeAll(QString()); // the notice's picture beside its text
    // One equal text for each box that shows only a part; a count of 0 makes an empty list.
    QCOMPARE(told, QStringList(QVector<QString>(notices, notice).toList()));
}

// A title stored before the box held it to one line (12,000 characters in
// 400 lines) opens in the editor as its first line, with the notice; saved
// without a change to the title, the stored title stays whole in the table
// and the lists; a title the operator changes is saved as the box holds it.
void TestDiagnosticTmpl::storedLongTitleIsKeptUnlessChanged()
{
    QStringList lines;
    // Five characters of numbering and 24 times U+542C make 29 a line; 400 lines with 399 line
    // breaks make 11,999, far over the 4,096 that the notice names.
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("第%1行").arg(i, 3, 10, QLatin1Char('0')) + QString(24, QChar(0x542C));
    const QString title = lines.join(QLatin1Char('\n'));
    const SqlStatement s = DiagnosticTemplates::insertStatement('A', 0, 0, title, "内容", "备注");
    QVERIFY(db->run(s.text, s.values));
    QVERIFY(loadDiagnosticTemplates('A'));
    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(0));
    QCOMPARE(tree(page)->currentItem()->text(0).size(), 4096 + 1);

    QStringList told;
    QTimer noticeWatch;
    readNotices(noticeWatch, told);
    QString shown;
    // The timer's steps read this by reference, so they serve two passes: first the content
    // changes and the title is left alone, then the title changes.
    bool rename = false;
    QTimer operatorAtTheEditor;
    connect(&operatorAtTheEditor, &QTimer::timeout, this, [&] {
        QWidget *top = QApplication::activeModalWidget();
        auto *editor = top ? top->findChild<NEditDiagnosticTmpl *>() : nullptr;
        if (!editor)
            return;
        operatorAtTheEditor.stop();
        auto *box = editor->findChild<QLineEdit *>(QStringLiteral("editTitle"));
        shown = box->text();
        if (rename)
            box->setText(QStringLiteral("新名"));
        else
            editor->findChild<QTextEdit *>(QStringLiteral("editContant"))->setPlainText("新内容");
        click(editor, "btnSave");
    });
    operatorAtTheEditor.start(20);
    click(&page, "btnEdit");
    QCOMPARE(shown, lines.first());
    QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList{title});
    const QList<QStringList> saved =
        db->rows(QStringLiteral("select TmplTitle,TmplContant from TDiagnosticTmpl"));
    QCOMPARE(saved.size(), 1);
    // The new content proves that a save took place, so the whole title was kept through it and
    // not merely left unsaved.
    QCOMPARE(saved.first(), (QStringList{title, QStringLiteral("新内容")}));
    told.removeAll(QString());
    QCOMPARE(told, QStringList{QStringLiteral("此处最多显示4096个字、1行，只显示了开头部分。不改动此处，"
                                              "保存时原文完整保留；改动后只保存此处显示的文字。")});

    rename = true;
    // The item is still current after the first save, so the button opens the same template again.
    operatorAtTheEditor.start(20);
    click(&page, "btnEdit");
    QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList{QStringLiteral("新名")});
    QCOMPARE(tree(page)->currentItem()->text(0), QStringLiteral("新名"));
    const QList<QStringList> renamed = db->rows(QStringLiteral("select TmplTitle from TDiagnosticTmpl"));
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(renamed.first(), QStringList{QStringLiteral("新名")});
}

void TestDiagnosticTmpl::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestDiagnosticTmpl::screenshots()
{
    QFETCH(QString, language);
    // Set before the page and the editor are built, so that their texts come out in this language;
    // its destructor goes back to zh however the function ends.
    StationLanguage lang(language);
    seed(0, {"双耳听力正常", "轻度听力损失"});
    seed(1, {"职业性噪声聋"});
    NDiagnosticTmplCfg page;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0)->child(1));
    // An empty path stands for a failed picture, an empty string from lookProblems() for no
    // problem found.
    QVERIFY(!screenshot(&page, "reportcfg_templates", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&page), QString());
    NEditDiagnosticTmpl editor;
    editor.setTemplate(false, "轻度听力损失", "双耳轻度听力损失。", "复查");
    QVERIFY(!screenshot(&editor, "reportcfg_template_editor", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&editor), QString());
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestDiagnosticTmpl)
#include "tst_diagnostictmpl.moc"
