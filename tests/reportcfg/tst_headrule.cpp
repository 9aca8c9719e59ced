// Text that shares a block with a rule in the head editor's box (typed after
// a letterhead's closing rule, pasted there, a line a pasted rule fell on)
// and text beside an object character that is no picture: what the box
// shows at Save is stored, drawn by the miniature and the report, and shown
// again, in the same order, when the editor opens next. A head saved
// untouched stays byte for byte.

#include "RenewedHeadKeys.h"
#include "ReportCfgTestSupport.h"
#include "StationStyleSheet.h"
#include "reports/ReportStation.h"

#include "common/SettingsFile.h"
#include "common/ShownHtml.h"
#include "nControls/NDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadCheck.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QChar Object = QChar::ObjectReplacementCharacter;

bool drawsRule(const QTextBlock &block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// The lines a text shows, in order: its blocks' words without the object
// characters that show nothing, empty blocks left out.
QStringList shownLines(const QTextDocument *document)
{
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text().remove(Object);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// The text's lines with its rules ("—") in their order.
QStringList linesAndRules(const QTextDocument *document)
{
    QStringList shown;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text().remove(Object);
        if (!line.isEmpty())
            shown << line;
        if (drawsRule(block))
            shown << QStringLiteral("—");
    }
    return shown;
}

bool isBold(const QTextDocument *document, const QString &words)
{
    const int at = document->toPlainText().indexOf(words);
    if (at < 0)
        return false;
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(at + 1);
    return cursor.charFormat().fontWeight() > QFont::Normal;
}

void storeHead(const QString &html)
{
    // The group as a save writes it (a fresh file names no pictures; a save
    // names the ones it uses), then the text.
    NReportHead('A', 0).save();
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), html);
    // The height the head lays the text out at, so that a save that keeps
    // the text has nothing else to write.
    const NReportHead head('A', 0);
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadHeightToPrint"),
                            head.headHeight());
}

QString storedHead()
{
    const SettingsFile ini(categoryIniPath('A'));
    return ini.value(QStringLiteral("Report_Head/Text")).toString();
}

// The head editor in the dialog the print page gives it, its box focused.
struct OpenEditor : ShownHeadEditor {
    OpenEditor() { box->setFocus(); }
    // One step of the operator: "end" (Ctrl+End), "at:N" (the cursor to
    // place N), "bold" (the bold button), "type:…", "html:…" or "plain:…"
    // (Ctrl+V of a copied rich or plain text).
    bool act(const QString &step)
    {
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        const QString text = step.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("end")) {
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        } else if (what == QLatin1String("at")) {
            QTextCursor cursor = box->textCursor();
            cursor.setPosition(text.toInt());
            box->setTextCursor(cursor);
        } else if (what == QLatin1String("bold")) {
            editor->findChild<QAbstractButton *>(QStringLiteral("btnBold"))->click();
        } else if (what == QLatin1String("type")) {
            // A key beyond ASCII comes as an input method gives it: text only.
            for (const QChar c : text) {
                if (c.unicode() < 128)
                    QTest::keyClick(box, c.toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
        } else if (what == QLatin1String("html") || what == QLatin1String("plain")) {
            auto *mime = new QMimeData;
            if (what == QLatin1String("html"))
                mime->setHtml(text);
            else
                mime->setText(text);
            QApplication::clipboard()->setMimeData(mime);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            return false;
        }
        return true;
    }
    bool save()
    {
        click(editor, "btnSave");
        return dialog.result() == QDialog::Accepted;
    }
};

} // namespace

class TestHeadRule : public QObject {
    Q_OBJECT

private slots:
    // Every editor here is polished with the station's own style sheet.
    void initTestCase() { QVERIFY(applyStationStyleSheet()); }
    void init()
    {
        station = std::make_unique<ReportStation>();
        HeadCheck::setProgram(QString());
    }
    void cleanup() { station.reset(); }

    void textTheBoxShowsIsSaved_data();
    void textTheBoxShowsIsSaved();
    void untouchedHeadIsSavedByteForByte_data();
    void untouchedHeadIsSavedByteForByte();
    void textAfterARuleIsOnTheReport();
    void placesFollowTheTextIntoItsHtml_data();
    void placesFollowTheTextIntoItsHtml();

private:
    std::unique_ptr<ReportStation> station;
};

void TestHeadRule::textTheBoxShowsIsSaved_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("saved"); // its lines and rules
    QTest::addColumn<QString>("bold");
    const QString letterhead = QStringLiteral("<p align=\"center\">北京和平听力中心</p><hr>");
    const QString name = QStringLiteral("北京和平听力中心");
    const QString rule = QStringLiteral("—");
    QTest::newRow("typed at the end after a rule") << letterhead << QStringList{"end", "type:Zq"}
                                                   << QStringList{name, rule, "Zq"} << QString();
    QTest::newRow("typed in bold after a rule")
        << letterhead << QStringList{"end", "bold", "type:Zq"} << QStringList{name, rule, "Zq"}
        << QStringLiteral("Zq");
    QTest::newRow("rich text pasted after a rule")
        << letterhead << QStringList{"end", "html:<b>Xy</b>Wv"} << QStringList{name, rule, "XyWv"}
        << QStringLiteral("Xy");
    QTest::newRow("typed, then plain text pasted after a rule")
        << letterhead << QStringList{"end", "type:Zq", "plain:电话 010-12345678"}
        << QStringList{name, rule, "Zq电话 010-12345678"} << QString();
    QTest::newRow("typed between two rules")
        << QStringLiteral("<p>甲</p><hr><hr><p>乙</p>") << QStringList{"at:2", "type:Mid"}
        << QStringList{"甲", rule, "Mid", rule, "乙"} << QString();
    QTest::newRow("a rule pasted into a line")
        << QStringLiteral("<p>HelloWorld</p>") << QStringList{"at:5", "html:<hr>"}
        << QStringList{"Hello", rule, "World"} << QString();
    QTest::newRow("an object character typed into a line")
        << QStringLiteral("<p>头</p>")
        << QStringList{"end", QStringLiteral("type:ab") + Object + "cd"} << QStringList{"头abcd"}
        << QString();
    QTest::newRow("an object character typed after a rule")
        << letterhead << QStringList{"end", QStringLiteral("type:") + Object + "Zq"}
        << QStringList{name, rule, "Zq"} << QString();
}

void TestHeadRule::textTheBoxShowsIsSaved()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, saved);
    QFETCH(QString, bold);
    QStringList lines = saved;
    lines.removeAll(QStringLiteral("—"));
    storeHead(stored);
    const QByteArray before = fileBytes(categoryIniPath('A'));
    QStringList shown;
    {
        OpenEditor open;
        for (const QString &step : qAsConst(steps))
            QVERIFY2(open.act(step), qPrintable(step));
        shown = shownLines(open.box->document());
        QCOMPARE(shown, lines);
        // The case is played: Qt's own HTML of the box loses text.
        QTextDocument qtHtml;
        qtHtml.setHtml(open.box->toHtml());
        QVERIFY(shownLines(&qtHtml) != shown);
        // The miniature draws the head as the box shows it.
        QCOMPARE(shownLines(open.editor->headPart()->textEdit()->document()), lines);
        QVERIFY(open.save());
    }
    QVERIFY(fileBytes(categoryIniPath('A')) != before);
    QTextDocument savedText;
    savedText.setHtml(storedHead());
    QCOMPARE(linesAndRules(&savedText), saved);

    OpenEditor again;
    QCOMPARE(shownLines(again.box->document()), shown);
    QCOMPARE(linesAndRules(again.box->document()), saved);
    if (!bold.isEmpty())
        QVERIFY(isBold(again.box->document(), bold));
}

void TestHeadRule::untouchedHeadIsSavedByteForByte_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("steps");
    const QString letterhead =
        QStringLiteral("<p align=center><span style='font-size:32pt'>XXX医院</span></p><hr>");
    QTest::newRow("the station's default") << QString() << QStringList();
    QTest::newRow("the station's default, typed and undone")
        << QString() << QStringList{"end", "type:Zq", "undo"};
    QTest::newRow("ends with a rule") << letterhead << QStringList();
    QTest::newRow("ends with a rule, typed and undone")
        << letterhead << QStringList{"end", "type:Zq", "undo"};
    QTest::newRow("text between rules")
        << QStringLiteral("<p>甲</p><hr/><p>Zq</p><HR width=50%>") << QStringList();
    // A head a changed Save wrote: Qt's HTML of the box, written against the
    // font the station's style sheet gives the box.
    const QString saved = QStringLiteral("saved with:") + letterhead;
    QTest::newRow("saved by the editor") << saved << QStringList();
    QTest::newRow("saved by the editor, typed and undone")
        << saved << QStringList{"end", "type:Zq", "undo"};
    const QString object = QStringLiteral("<p>ab") + Object + "cd</p><hr>";
    QTest::newRow("an object character") << object << QStringList();
    QTest::newRow("an object character, typed and undone")
        << object << QStringList{"end", "type:Zq", "undo"};
}

void TestHeadRule::untouchedHeadIsSavedByteForByte()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, steps);
    const QString savedWith = QStringLiteral("saved with:");
    if (stored.isEmpty()) {
        stored = storedHead(); // as the station writes its defaults
    } else if (stored.startsWith(savedWith)) {
        storeHead(stored.mid(savedWith.size()));
        OpenEditor open;
        QVERIFY(open.act(QStringLiteral("end")) && open.act(QStringLiteral("type:电话")));
        QVERIFY(open.save());
        stored = storedHead();
        QVERIFY2(stored.contains(QStringLiteral("<body style=\" font-family:'Noto Sans CJK SC'")),
                 qPrintable(stored));
    } else {
        storeHead(stored);
    }
    // The first Save measures the head as the station lays it out and names
    // the pictures it uses; from then on a Save writes what is there.
    for (int save = 1; save <= 2; ++save) {
        const QByteArray before = fileBytes(categoryIniPath('A'));
        {
            OpenEditor open;
            for (const QString &step : qAsConst(steps)) {
                if (step == QLatin1String("undo"))
                    open.box->undo();
                else
                    QVERIFY2(open.act(step), qPrintable(step));
            }
            QVERIFY(open.save());
        }
        QCOMPARE(storedHead(), stored);
        const QByteArray after = fileBytes(categoryIniPath('A'));
        if (save == 1)
            QCOMPARE(RenewedHeadKeys::linesWithoutThem(after), RenewedHeadKeys::linesWithoutThem(before));
        else
            QCOMPARE(after, before);
    }
}

// Text typed after a letterhead's closing rule is drawn below the rule on
// the report page; the page and the editor are kept for a person to look at.
void TestHeadRule::textAfterARuleIsOnTheReport()
{
    const QString typed = QStringLiteral("电话 010-12345678");
    storeHead(QStringLiteral(
        "<p align=\"center\"><span style=\"font-size:28pt\">北京和平听力中心</span></p><hr>"));
    {
        OpenEditor open;
        QVERIFY(open.act(QStringLiteral("end")));
        QVERIFY(open.act(QStringLiteral("type:") + typed));
        QVERIFY(!screenshot(&open.dialog, QStringLiteral("head_rule_editor"), QStringLiteral("zh"))
                     .isEmpty());
        QVERIFY(open.save());
    }
    NReport report('A', true, 0);
    const QString page = QDir(testOutputDir()).filePath(QStringLiteral("head_rule_report.png"));
    QVERIFY(report.grab().save(page));
    NReportHead *head = report.head();
    const QTextDocument *document = head->textEdit()->document();
    QTextBlock line = document->begin();
    while (line.isValid() && line.text() != typed)
        line = line.next();
    QVERIFY2(line.isValid(), qPrintable(document->toPlainText()));
    QVERIFY(drawsRule(line.previous()));
    const QRectF ruleBlock = document->documentLayout()->blockBoundingRect(line.previous());
    const QRectF lineBlock = document->documentLayout()->blockBoundingRect(line);
    QVERIFY(lineBlock.top() >= ruleBlock.bottom());
    // The line's box on the head holds its ink: drawn, not cut by the page.
    const QImage drawn = head->grab().toImage();
    const QPoint origin = head->textEdit()->viewport()->mapTo(head, QPoint(0, 0));
    const QRect area = lineBlock.toAlignedRect().translated(origin);
    QVERIFY2(drawn.rect().contains(area),
             qPrintable(QStringLiteral("%1 %2").arg(area.bottom()).arg(drawn.height())));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(drawn.pixel(x, y)) < 128;
    QVERIFY2(ink >= 100, qPrintable(QString::number(ink)));
}

// The head editor judges a paste with the box's HTML: each place of the box
// names the same character in the text that HTML reads back as.
void TestHeadRule::placesFollowTheTextIntoItsHtml_data()
{
    QTest::addColumn<QString>("html");
    // "place:text", each into the box as it is then; the place "r" is the
    // first rule whose block is empty.
    QTest::addColumn<QStringList>("inserts");
    QTest::newRow("no rule's block with text")
        << QStringLiteral("<p>甲乙</p><hr><p>丙</p>") << QStringList{"1:x"};
    QTest::newRow("text in a rule's block")
        << QStringLiteral("<p>甲</p><hr><p>乙</p>") << QStringList{"r:Zq"};
    QTest::newRow("text in two rules' blocks")
        << QStringLiteral("<p>甲</p><hr><hr><p>乙</p>") << QStringList{"r:Zq", "r:Wv"};
    QTest::newRow("object characters in a rule's block and a line")
        << QStringLiteral("<p>甲乙</p><hr>")
        << QStringList{QStringLiteral("r:") + Object + "Z" + Object + "q",
                       QStringLiteral("1:") + Object};
    QTest::newRow("a rule's block in a table cell")
        << QStringLiteral("<table><tr><td>甲<hr></td><td>乙</td></tr></table><p>丙</p>")
        << QStringList{"r:Zq"};
}

void TestHeadRule::placesFollowTheTextIntoItsHtml()
{
    QFETCH(QString, html);
    QFETCH(QStringList, inserts);
    QTextDocument box;
    box.setHtml(html);
    QTextCursor cursor(&box);
    for (const QString &insert : qAsConst(inserts)) {
        const QString place = insert.section(QLatin1Char(':'), 0, 0);
        QTextBlock rule = box.begin();
        while (rule.isValid() && !(drawsRule(rule) && rule.text().isEmpty()))
            rule = rule.next();
        QVERIFY(place != QLatin1String("r") || rule.isValid());
        cursor.setPosition(place == QLatin1String("r") ? rule.position() : place.toInt());
        cursor.insertText(insert.section(QLatin1Char(':'), 1));
    }
    const QString shownHtml = ShownHtml::of(box);
    if (QTest::currentDataTag() == QLatin1String("no rule's block with text"))
        QCOMPARE(shownHtml, box.toHtml());
    QTextDocument read;
    read.setHtml(shownHtml);
    QCOMPARE(shownLines(&read), shownLines(&box));
    int checked = 0;
    for (int place = 0; place < box.characterCount() - 1; ++place) {
        const QChar shown = box.characterAt(place);
        if (shown == Object || shown == QChar::ParagraphSeparator)
            continue;
        QCOMPARE(read.characterAt(ShownHtml::placeOf(box, place)), shown);
        ++checked;
    }
    QVERIFY(checked >= 2);
    QCOMPARE(ShownHtml::placeOf(box, box.characterCount() - 1), read.characterCount() - 1);
}

QTEST_MAIN(TestHeadRule)
#include "tst_headrule.moc"
