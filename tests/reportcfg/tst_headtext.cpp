// A report head's text judged by what Qt builds of it: a head within its
// bound is never rewritten, by the head editor or by a save; what the
// editor shows after a paste or a cut is what is saved and what reports
// draw; table spans, long words and every line-break character are counted
// as Qt's parser and layout build them; and generated texts of every such
// kind cost no more than their bound allows.

#include "HeadTextGenerator.h"
#include "PreviewWait.h"
#include "ReportCfgTestSupport.h"
#include "TestPaths.h"
#include "reports/ReportStation.h"

#include "common/LineBreaks.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadTextBound.h"
#include "reports/HeadTextFormatting.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/WrittenHtml.h"
#include "settings/CfgSummaries.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// What a head's text made Qt build, as reports lay it out.
struct Built {
    QString plain;
    int blocks = 0;
    int lines = 0; // laid-out lines
    int tables = 0;
    qint64 cells = 0;
    int boldRuns = 0;
};

Built builtOf(QTextDocument *document, bool layOut = true)
{
    Built built;
    built.plain = document->toPlainText();
    built.blocks = document->blockCount();
    if (layOut)
        document->size(); // lays it out
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.layout())
            built.lines += block.layout()->lineCount();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            built.boldRuns += it.fragment().charFormat().fontWeight() > QFont::Normal;
    }
    QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            ++built.tables;
            built.cells += qint64(table->rows()) * table->columns();
        }
    }
    return built;
}

// A table of rows of cells, each cell's text bold.
QString boldTable(int rows, int columns)
{
    QString html = QStringLiteral("<p>听力中心</p><table>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td><b>%1</b></td>").arg(r);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// Closes every timed notice the moment it shows, keeping its text.
void closeNoticesAsTheyShow(QTimer *closer, QStringList *notices)
{
    QObject::connect(closer, &QTimer::timeout, [notices] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                for (QLabel *label : notice->findChildren<QLabel *>())
                    *notices << label->text();
                notice->reject();
            }
    });
    closer->start(20);
}

const QString CutNotice = QStringLiteral("表头文字过长，只保留了前2000个字");
const QString FormattingCutNotice = QStringLiteral("表头文字过长，只保留了前2000个字，其格式和图片已去掉");
const QString EnglishFormattingCutNotice = QStringLiteral(
    "The header text is too long; only its first 2000 characters were kept, as plain text: its "
    "formatting and pictures were dropped");

QString thai(int length)
{
    return QStringLiteral("สวัสดีครับ").repeated(length / 10);
}

// Large type in a cell whose table leaves it a few pixels a line: 60,000
// "听", or 10,000 Latin words.
QString narrowCell(const QString &table, const QString &cell = QString(), bool latin = false)
{
    return QStringLiteral("<p>听力中心</p><table %1><tr><td %2><span style=\"font-size:100px\">")
               .arg(table, cell)
           + (latin ? QStringLiteral("xx ").repeated(10000) : QStringLiteral("听").repeated(60000));
}

// Lines Qt laid out of a document, and the characters it holds.
int laidOutLines(QTextDocument *document)
{
    document->size();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 0;
    return lines;
}

// Lines of a clinic's form: each a bold label and its value.
QString boldLabelledLines(int lines)
{
    QString html;
    for (int i = 0; i < lines; ++i)
        html += QStringLiteral("<p><b>项目%1：</b>正常</p>").arg(i);
    return html;
}

// A document read for its structure: nothing it names is fetched.
class UnfetchedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

} // namespace

class TestHeadText : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;

    static void storeHead(const QString &html)
    {
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), html);
    }
    static QString storedHead()
    {
        return iniValue(iniGroup(categoryIniPath('A'), QStringLiteral("Report_Head")),
                        QStringLiteral("Text"));
    }

    // The editor in its dialog, shown, with notices closed and counted.
    struct OpenEditor {
        NDialog dialog{nullptr};
        NReportHeadEdit *editor = nullptr;
        QTextEdit *box = nullptr;
        QTimer closer;
        QStringList notices;
        OpenEditor()
        {
            editor = new NReportHeadEdit(0, &dialog);
            dialog.setContent(editor, QStringLiteral("x"));
            dialog.show();
            box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
            closeNoticesAsTheyShow(&closer, &notices);
            rebuildPreviewAfterNotices(editor);
        }
        // True once every notice of the changes so far has shown: the
        // miniature is rebuilt after them.
        bool noticesShown() const { return previewSettles(editor); }
    };

private slots:
    void init() { station = std::make_unique<ReportStation>(); }
    void cleanup() { station.reset(); }

    // A rich head within its bound, opened in the head editor and saved
    // with nothing touched, is stored as it was and every report draws it
    // as before: its tables and bold kept, every line, and no notice says
    // that text was cut.
    void openAndSaveKeepsTheHead_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("tags");
        QTest::newRow("400 bold cells") << boldTable(100, 4) << 1804;
        QTest::newRow("499 bold paragraphs")
            << QStringLiteral("<p><b>听力中心</b></p>")
                   + QStringLiteral("<p><b>x</b></p>").repeated(498)
            << 1996;
        QTest::newRow("1,000 paragraphs")
            << QStringLiteral("<p>听力中心</p>") + QStringLiteral("<p>x</p>").repeated(999) << 2000;
    }
    void openAndSaveKeepsTheHead()
    {
        QFETCH(QString, html);
        QFETCH(int, tags);
        QCOMPARE(int(html.count(QLatin1Char('<'))), tags);
        storeHead(html);
        QImage before;
        Built reported;
        {
            NReport report('A', true, 0);
            reported = builtOf(report.head()->textEdit()->document());
            before = report.head()->grab().toImage();
        }
        {
            OpenEditor open;
            QCOMPARE(open.box->toPlainText(), reported.plain);
            QVERIFY(open.noticesShown());
            QVERIFY2(!open.notices.contains(CutNotice), qPrintable(open.notices.join('|')));
            click(open.editor, "btnSave");
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
            QVERIFY2(!open.notices.contains(CutNotice), qPrintable(open.notices.join('|')));
        }
        QCOMPARE(storedHead(), html);
        NReport report('A', true, 0);
        const Built after = builtOf(report.head()->textEdit()->document());
        QCOMPARE(after.plain, reported.plain);
        QCOMPARE(after.blocks, reported.blocks);
        QCOMPARE(after.cells, reported.cells);
        QCOMPARE(after.boldRuns, reported.boldRuns);
        QCOMPARE(report.head()->grab().toImage(), before);
    }

    // What a text cut to its words loses beyond characters: Qt's HTML of
    // plain lines (its paragraphs, margins, body font and white-space rule)
    // loses nothing; a picture, a table, a list, bold, a colour, a font or
    // an alignment is formatting that goes.
    void formattingIsToldFromPlainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("formatted");
        const auto qtWritten = [](const QString &html) {
            QTextEdit box;
            box.setHtml(html);
            return box.toHtml();
        };
        QTest::newRow("plain lines") << QStringLiteral("<p>听力中心</p><p>x<br>y</p>") << false;
        QTest::newRow("plain lines as Qt writes them") << qtWritten(QStringLiteral("听力中心\n\nx")) << false;
        QTest::newRow("a plain text as Qt writes it")
            << [] {
                   QTextEdit box;
                   box.setPlainText(QStringLiteral("听力中心\nx"));
                   return box.toHtml();
               }()
            << false;
        QTest::newRow("a comment and a blank span") << QStringLiteral("<!-- <b> --><span>x</span>") << false;
        QTest::newRow("bold") << QStringLiteral("<p>听力<b>中心</b></p>") << true;
        QTest::newRow("bold as Qt writes it") << qtWritten(QStringLiteral("<p>听力<b>中心</b></p>")) << true;
        QTest::newRow("a picture") << QStringLiteral("<p>x<img src=\"logo.png\"></p>") << true;
        QTest::newRow("a table") << QStringLiteral("<table><tr><td>x</td></tr></table>") << true;
        QTest::newRow("a list") << QStringLiteral("<ul><li>x</li></ul>") << true;
        QTest::newRow("a colour") << QStringLiteral("<p style=\"margin-top:0px; color:#ff0000\">x</p>") << true;
        QTest::newRow("an alignment") << QStringLiteral("<p align=center>x</p>") << true;
        QTest::newRow("a font") << QStringLiteral("<span style=\"font-size:20pt\">x</span>") << true;
        QTest::newRow("a style sheet's colour") << QStringLiteral("<style>p { color: red }</style><p>x</p>") << true;
    }
    void formattingIsToldFromPlainText()
    {
        QFETCH(QString, html);
        QFETCH(bool, formatted);
        QCOMPARE(HeadTextFormatting::holdsFormattingOrPictures(html), formatted);
    }

    // Heads that stopped the station, or cost it seconds, though within
    // every earlier bound: text in a table that leaves it a character a
    // line (its own width, paddings, spacing, a cell's indent), a
    // descendant selector over deep nesting, a long Thai paragraph, in
    // nested tables, and Chinese in a 20 px table. Each is kept as its words
    // at login (the settings page's report preview), in a report, in the
    // head editor and on a paste; the cost is judged by what Qt laid out
    // (lines and characters), and the notice says the formatting went
    // when there was some.
    void costlyHeadsAreKeptAsWordsOnEveryRoad_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("read"); // given to Qt's parser at all
        QTest::addColumn<QString>("notice");
        // 60,000 "听" as found; 10,000 Latin words are within the layout's
        // volume, and only their lines, a character each, keep them from
        // Qt's layout.
        const struct {
            const char *name;
            QString table, cell;
        } narrow[] = {
            {"a table 1 px wide", QStringLiteral("width=1"), QString()},
            {"cell padding of 700", QStringLiteral("cellpadding=700"), QString()},
            {"cell spacing of 900", QStringLiteral("cellspacing=900"), QString()},
            {"a cell's padding-left of 910", QString(), QStringLiteral("style=\"padding-left:910px\"")},
            {"a table 100 px wide", QStringLiteral("width=100"), QString()},
        };
        for (const auto &n : narrow) {
            QTest::addRow("%s", n.name) << narrowCell(n.table, n.cell) << true << FormattingCutNotice;
            QTest::addRow("%s, Latin words", n.name)
                << narrowCell(n.table, n.cell, true) << true << FormattingCutNotice;
        }
        QTest::newRow("120,000 Chinese in a table 20 px wide")
            << QStringLiteral("<table width=20><tr><td>") + QStringLiteral("听").repeated(120000) << true
            << FormattingCutNotice;
        QTest::newRow("a descendant selector over 1,000 nested <b>")
            << QStringLiteral("<style>q b{color:red}</style>") + QStringLiteral("<b>").repeated(1000)
                   + QStringLiteral("听力中心")
            << false << FormattingCutNotice;
        QTest::newRow("126,000 Thai in a paragraph") << QStringLiteral("<p>") + thai(126000) << true << CutNotice;
        QTest::newRow("126,000 Thai in three nested tables")
            << QStringLiteral("<table><tr><td>").repeated(3) + thai(126000) << true << FormattingCutNotice;
    }
    void costlyHeadsAreKeptAsWordsOnEveryRoad()
    {
        QFETCH(QString, html);
        QFETCH(bool, read);
        QFETCH(QString, notice);
        QCOMPARE(!HeadTextBound::tooLargeToRead(html), read);
        const QString kept = NReportHead::boundedText(html);
        QVERIFY(kept != html);
        const QString words = QTextDocumentFragment::fromHtml(kept).toPlainText();
        QVERIFY(words.size() <= 2000);
        QVERIFY(!words.isEmpty());
        storeHead(html);
        // At login the settings page draws a report of the stored head.
        QVERIFY(!CfgSummaries::reportPreview('A', 0, QSize(105, 148)).isNull());
        {
            NReport report('A', true, 0);
            QTextDocument *shown = report.head()->textEdit()->document();
            QCOMPARE(shown->toPlainText(), words);
            QVERIFY(shown->rootFrame()->childFrames().isEmpty());
            QVERIFY(laidOutLines(shown) <= 100);
        }
        OpenEditor open;
        QCOMPARE(open.box->toPlainText(), words);
        open.box->clear();
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        open.box->setFocus();
        QTest::keyClick(open.box, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QVERIFY(open.box->toPlainText().size() <= 2000);
        QVERIFY(open.box->document()->rootFrame()->childFrames().isEmpty());
        QVERIFY(laidOutLines(open.box->document()) <= 100);
        QVERIFY(open.noticesShown());
        QCOMPARE(open.notices.count(notice), 1);
        const QString other = notice == CutNotice ? FormattingCutNotice : CutNotice;
        QVERIFY2(!open.notices.contains(other), qPrintable(open.notices.join('|')));
    }

    // The notice of a rich paste cut to its words, in English.
    void formattingCutNoticeIsTranslated()
    {
        StationLanguage english(QStringLiteral("en"));
        OpenEditor open;
        auto *mime = new QMimeData;
        mime->setHtml(narrowCell(QStringLiteral("width=1")));
        QApplication::clipboard()->setMimeData(mime);
        open.box->setFocus();
        QTest::keyClick(open.box, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(open.noticesShown());
        // The notice wraps its lines.
        const QString shown = open.notices.join(QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QVERIFY2(shown.contains(EnglishFormattingCutNotice), qPrintable(shown));
    }

    // The notice as the operator sees it, in both languages, for a person
    // to look at.
    void formattingCutNoticeIsDrawnWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << QStringLiteral("zh");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void formattingCutNoticeIsDrawnWhole()
    {
        QFETCH(QString, language);
        StationLanguage shown(language);
        const QString text = QCoreApplication::translate("NReportHeadEdit", "表头文字过长，只保留了前%1个字，其格式和图片已去掉")
                                 .arg(2000);
        QCOMPARE(text, language == QLatin1String("en") ? EnglishFormattingCutNotice : FormattingCutNotice);
        const QString path = QDir(testOutputDir()).filePath(QStringLiteral("head_cut_notice_%1.png").arg(language));
        bool saved = false;
        // The notice runs its own loop: it is drawn and closed from inside.
        QTimer grabber;
        connect(&grabber, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                    saved = notice->grab().save(path);
                    notice->reject();
                }
        });
        grabber.start(200);
        NTimedDialog(text, 2, nullptr);
        QVERIFY(saved);
    }

    // Ordinary letterheads stay rich: a table of a logo, the clinic's name
    // in large type and its address; the same with cell paddings and
    // spacing; a heading of fonts and spacing over lines of Thai.
    void ordinaryLetterheadsStayRich_data()
    {
        QTest::addColumn<QString>("html");
        const QString address = QStringLiteral("北京市海淀区中关村南大街5号 听力中心 电话 010-12345678 ");
        QTest::newRow("a letterhead table")
            << QStringLiteral("<table width=100% border=0><tr><td width=120><img src=\"logo.png\" width=100 height=100></td>"
                              "<td><p style=\"font-size:28pt; font-weight:700\">听力中心</p><p>%1</p></td></tr></table>")
                   .arg(address.repeated(4));
        QTest::newRow("with paddings and spacing")
            << QStringLiteral("<table cellpadding=12 cellspacing=4 border=1><tr><td style=\"padding-left:40px\">"
                              "<span style=\"font-size:24pt; letter-spacing:4px\">听力中心</span></td><td>%1</td></tr>"
                              "<tr><td colspan=2 align=center>%1</td></tr></table>")
                   .arg(address.repeated(8));
        QTest::newRow("a Thai clinic's head")
            << QStringLiteral("<h1 style=\"font-family:serif; line-height:150%\">คลินิกการได้ยิน</h1>")
                   + QStringLiteral("<p>%1</p>").arg(thai(400)).repeated(10);
        QTest::newRow("two tables nested")
            << QStringLiteral("<table><tr><td><table border=1><tr><td><b>听力中心</b></td><td>%1</td></tr></table></td></tr></table>")
                   .arg(address.repeated(6));
    }
    void ordinaryLetterheadsStayRich()
    {
        QFETCH(QString, html);
        QCOMPARE(NReportHead::boundedText(html), html);
    }

    // The layout's work on characters: a Chinese (Thai, Devanagari...)
    // character counts 16, a Latin one 1, a block's end 1: 8,191 "听" and
    // 15 "x" are 131,072, kept; a character more is not.
    void layoutVolumeIsCountedByCharacterKind_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("kept");
        const QString chinese = QStringLiteral("<p>") + QStringLiteral("听").repeated(8191);
        QTest::newRow("131,072") << chinese + QString(15, QLatin1Char('x')) << true;
        QTest::newRow("131,073") << chinese + QString(16, QLatin1Char('x')) << false;
        const QString thaiText = QStringLiteral("<p>") + thai(8190);
        QTest::newRow("131,072 with Thai") << thaiText + QString(31, QLatin1Char('x')) << true;
        QTest::newRow("131,073 with Thai") << thaiText + QString(32, QLatin1Char('x')) << false;
        // In a table a character counts twice: 4,095 "听" and 14 "x" are
        // 2 x 65,535, and the empty blocks before and after the table 2.
        const QString cell = QStringLiteral("<table><tr><td>") + QStringLiteral("听").repeated(4095);
        QTest::newRow("131,072 in a table") << cell + QString(14, QLatin1Char('x')) << true;
        QTest::newRow("131,074 in a table") << cell + QString(15, QLatin1Char('x')) << false;
        QTest::newRow("131,072 of Latin words")
            << QStringLiteral("<p>") + QStringLiteral("xxxxxxx ").repeated(16383) + QStringLiteral("xxxxxxx") << true;
    }
    void layoutVolumeIsCountedByCharacterKind()
    {
        QFETCH(QString, html);
        QFETCH(bool, kept);
        QCOMPARE(NReportHead::boundedText(html) == html, kept);
    }

    // A block in a table counts a character a line, whatever room the
    // table seems to leave: Qt may squeeze its column to one character.
    void blockInATableCountsACharacterALine_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("lines");
        QTest::newRow("a wide table") << QStringLiteral("<table width=100%><tr><td>xx xx xx") << 9;
        QTest::newRow("a table 1 px wide") << QStringLiteral("<table width=1><tr><td>xx xx xx") << 9;
        QTest::newRow("a line break") << QStringLiteral("<table><tr><td>xx<br>xx") << 7;
        QTest::newRow("outside a table") << QStringLiteral("<p>xx xx xx") << 1;
    }
    void blockInATableCountsACharacterALine()
    {
        QFETCH(QString, html);
        QFETCH(int, lines);
        UnfetchedDocument document;
        document.setHtml(html);
        QTextBlock block = document.begin();
        while (block.isValid() && !block.text().startsWith(QLatin1String("xx")))
            block = block.next();
        QVERIFY(block.isValid());
        QCOMPARE(HeadTextBound::blockLines(document, block, 1010), qint64(lines));
    }

    // The same heads, saved by the head as Qt writes them back (an edit
    // in the editor saves Qt's HTML of its box), read back the same.
    void headWrittenBackReadsTheSame_data() { openAndSaveKeepsTheHead_data(); }
    void headWrittenBackReadsTheSame()
    {
        QFETCH(QString, html);
        NReportHead head('A', 0);
        head.setHeadMode(2);
        QTextDocument qtDocument;
        qtDocument.setHtml(html);
        const QString written = qtDocument.toHtml();
        QVERIFY(written.count(QLatin1Char('<')) > 2000 || html.size() < written.size());
        head.setText(written);
        QVERIFY(head.save());
        NReportHead reread('A', 0);
        QCOMPARE(reread.text(), written);
        QCOMPARE(builtOf(reread.textEdit()->document()).plain, qtDocument.toPlainText());
    }

    // What Qt writes of a head is counted, not written, part by part as
    // Qt's writer goes: never less than Qt writes, and a head of a clinic's
    // forms no more than a small part over it.
    void writtenSizeFollowsWhatQtWrites_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<double>("most"); // times what Qt writes
        QTest::newRow("1,000 bold-labelled lines") << boldLabelledLines(1000) << 1.15;
        QTest::newRow("1,000 bold-labelled lines as Qt wrote them")
            << [] {
                   QTextDocument document;
                   document.setHtml(boldLabelledLines(1000));
                   return document.toHtml();
               }()
            << 1.25;
        QTest::newRow("1,000 bold-labelled lines in one paragraph")
            << QStringLiteral("<p>") + boldLabelledLines(1000).remove(QStringLiteral("<p>")).replace(QStringLiteral("</p>"), QStringLiteral("<br>"))
            << 1.25;
        QTest::newRow("1,000 paragraphs") << QStringLiteral("<p>x</p>").repeated(1000) << 1.1;
        QTest::newRow("400 bold cells") << boldTable(100, 4) << 1.4;
        QTest::newRow("bold and plain by turns") << QStringLiteral("<p>") + QStringLiteral("<b>x</b>y").repeated(5000) << 1.3;
        QTest::newRow("quotes and brackets") << QStringLiteral("<p>\"&lt;&gt;&amp;\"</p>").repeated(500) << 1.1;
        QTest::newRow("right to left") << QStringLiteral("<p>שלום עולם</p><p dir=rtl>مرحبا</p>").repeated(200) << 1.1;
        QTest::newRow("large margins") << QStringLiteral("<p style='margin-top:123456789px; margin-left:-0.000123px'>x</p>").repeated(300) << 1.1;
        QTest::newRow("every character style")
            << QStringLiteral("<p><span style=\"font-family:'Noto Sans CJK SC'; font-size:20pt; font-weight:700; "
                              "font-style:italic; text-decoration:underline overline line-through; color:rgba(1,2,3,0.5); "
                              "background-color:#ff0000; vertical-align:super; font-variant:small-caps; letter-spacing:3px; "
                              "word-spacing:4px\">x</span>y</p>").repeated(300)
            << 1.5;
        QTest::newRow("fonts named with quotes")
            << QStringLiteral("<span style=\"font-family:'A''B'\">x</span><span style=\"font-family:'C D',serif\">y</span>").repeated(300)
            << 1.5;
        QTest::newRow("lists") << QStringLiteral("<ol><li>a</li><li><b>b</b></li></ol><ul type=square><li>c</li></ul>").repeated(100) << 1.5;
        QTest::newRow("bold list items") << QStringLiteral("<ul><li style='font-weight:700'>a<span style='font-weight:400'>b</span></li></ul>").repeated(100) << 1.6;
        QTest::newRow("headings, pre, rules, line heights")
            << QStringLiteral("<h1>a</h1><pre>b\nc</pre><hr><p align=center style='line-height:150%; margin-top:12px; text-indent:20px'>d</p>").repeated(100)
            << 1.8;
        QTest::newRow("links") << QStringLiteral("<p><a name=\"n1\" href=\"http://example.com/a?b=1&amp;c=2\">x</a></p>").repeated(200) << 1.4;
        QTest::newRow("pictures")
            << QStringLiteral("<p><img src=\"no-such-picture.png\" width=10 height=12 alt=\"alt text\" title=\"a title\">x</p>").repeated(200)
            << 1.7;
        // Table cells with what Qt writes of each: 50,710 was counted for
        // 84,489 written before every cell was counted.
        QTest::newRow("400 cells of a pasted table")
            << QStringLiteral("<table border=1 cellpadding=2>") + QStringLiteral("<tr>%1</tr>").arg(QStringLiteral("<td style=\"padding:1px; border-top:1px; vertical-align:top\" bgcolor=#eeeeee>听</td>").repeated(4)).repeated(100)
                   + QStringLiteral("</table>")
            << 1.7;
        QTest::newRow("styled cells")
            << QStringLiteral("<table border=1 cellspacing=2 cellpadding=3 width=100% bgcolor=#ff0000><tr>"
                              "<td style=\"padding-left:1px; padding-right:2px; padding-top:3px; padding-bottom:4px; "
                              "border-top:1px; vertical-align:middle\" bgcolor=#00ff00 colspan=2 width=50%>x</td></tr>"
                              "<tr><td>a</td><td>b</td></tr></table>").repeated(30)
            << 2.2;
    }
    void writtenSizeFollowsWhatQtWrites()
    {
        QFETCH(QString, html);
        QFETCH(double, most);
        UnfetchedDocument document;
        document.setHtml(html);
        const qint64 written = document.toHtml().size();
        const qint64 counted = WrittenHtml::sizeOf(document, std::numeric_limits<qint64>::max());
        const QByteArray figures = QByteArray::number(counted) + " counted, " + QByteArray::number(written) + " written";
        QVERIFY2(counted >= written, figures.constData());
        QVERIFY2(counted <= most * written, figures.constData());
        // The count stops once it is past what it was asked about.
        QVERIFY(WrittenHtml::sizeOf(document, 1000) < counted);
    }

    // The generated head texts that Qt's parser is given: the count is never
    // below what Qt writes of them.
    void writtenSizeIsNeverBelowWhatQtWrites_data() { generatedTextsBuildNoMoreThanTheirBound_data(); }
    void writtenSizeIsNeverBelowWhatQtWrites()
    {
        QFETCH(QByteArray, bytes);
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        const QString html = data[0] & 1 ? HeadTextGenerator(data + 1, size_t(bytes.size() - 1)).html()
                                         : QString::fromUtf8(bytes.mid(1));
        if (HeadTextBound::tooLargeToRead(html))
            return;
        UnfetchedDocument document;
        document.setHtml(html);
        const qint64 written = document.toHtml().size();
        const qint64 counted = WrittenHtml::sizeOf(document, std::numeric_limits<qint64>::max());
        QVERIFY2(counted >= written, QByteArray(QByteArray::number(counted) + " counted, "
                                                + QByteArray::number(written) + " written").constData());
    }

    // A large rich head (1,000 bold-labelled lines) opened in the editor, a
    // character typed and deleted (the box's text is then Qt's HTML of it)
    // and saved: saved and drawn by every report whole and rich, as the
    // editor and its miniature showed it, and no notice says it was cut.
    void typedAndDeletedHeadIsSavedWhole()
    {
        storeHead(boldLabelledLines(1000));
        Built reported;
        {
            NReport report('A', true, 0);
            reported = builtOf(report.head()->textEdit()->document());
        }
        QCOMPARE(reported.blocks, 1000);
        QCOMPARE(reported.boldRuns, 1000);
        QString edited;
        {
            OpenEditor open;
            QCOMPARE(open.box->toPlainText(), reported.plain);
            open.box->setFocus();
            open.box->moveCursor(QTextCursor::End);
            QTest::keyClick(open.box, Qt::Key_X);
            QTest::keyClick(open.box, Qt::Key_Backspace);
            QVERIFY(open.noticesShown());
            QVERIFY2(!open.notices.contains(CutNotice), qPrintable(open.notices.join('|')));
            QCOMPARE(open.box->toPlainText(), reported.plain);
            QCOMPARE(open.editor->headPart()->textEdit()->toPlainText(), reported.plain);
            edited = open.box->toHtml();
            click(open.editor, "btnSave");
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        }
        // Saved as Qt wrote the box's text, some 170 KB.
        QVERIFY(edited.size() > 100 * 1000);
        QCOMPARE(NReportHead('A', 0).text(), edited);
        NReport report('A', true, 0);
        const Built drawn = builtOf(report.head()->textEdit()->document());
        QCOMPARE(drawn.plain, reported.plain);
        QCOMPARE(drawn.blocks, 1000);
        QCOMPARE(drawn.boldRuns, 1000);
    }

    // A head of the editor's own form: a few lines, rendered as a report's
    // head, for a person to look at after an open and save.
    void headAfterOpenAndSaveLooksAsBefore()
    {
        storeHead(boldTable(10, 4));
        {
            OpenEditor open;
            click(open.editor, "btnSave");
        }
        NReport report('A', true, 0);
        const QString path = QDir(testOutputDir()).filePath(QStringLiteral("head_after_save.png"));
        QVERIFY(report.head()->grab().save(path));
        QVERIFY(builtOf(report.head()->textEdit()->document()).cells == 40);
    }

    // Lines pasted into the head editor, into an empty box or after lines
    // it holds: what the box shows is what is saved and what the report
    // draws, and the notice comes once, only when something was cut.
    void pastedLinesAreWhatReportsDraw_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("cut");
        const auto lines = [](int count, const QString &separator) {
            QStringList text;
            for (int i = 0; i < count; ++i)
                text << QString::number(i % 1000);
            return text.join(separator);
        };
        const QString lf = QStringLiteral("\n");
        QTest::newRow("800 lines") << QString() << lines(800, lf) << false;
        QTest::newRow("999 lines") << QString() << lines(999, lf) << false;
        QTest::newRow("1,000 lines") << QString() << lines(1000, lf) << false;
        QTest::newRow("1,001 lines") << QString() << lines(1001, lf) << true;
        QTest::newRow("1,001 lines by U+2028") << QString() << lines(1001, QStringLiteral("\u2028")) << true;
        for (const char16_t c : {u'\r', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
            QTest::addRow("1,000 lines by U+%04X", unsigned(c)) << QString() << lines(1000, QChar(ushort(c))) << false;
            QTest::addRow("1,001 lines by U+%04X", unsigned(c)) << QString() << lines(1001, QChar(ushort(c))) << true;
        }
        QTest::newRow("1,000 lines by CR LF") << QString() << lines(1000, QStringLiteral("\r\n")) << false;
        QTest::newRow("1,001 lines by CR LF") << QString() << lines(1001, QStringLiteral("\r\n")) << true;
        QTest::newRow("40,000 lines by U+FDD0") << QString() << lines(40000, QStringLiteral("\uFDD0")) << true;
        QTest::newRow("2,000,000 lines") << QString() << lines(2000000, lf) << true;
        QTest::newRow("2,000,000 lines after 999") << lines(999, lf) << lines(2000000, lf) << true;
        QTest::newRow("a line after 1,000 empty ones") << QString(999, QLatin1Char('\n')) << lf << true;
    }
    void pastedLinesAreWhatReportsDraw()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(bool, cut);
        OpenEditor open;
        open.box->setPlainText(before);
        open.box->moveCursor(QTextCursor::End);
        auto *mime = new QMimeData;
        mime->setText(pasted);
        QApplication::clipboard()->setMimeData(mime);
        open.box->setFocus();
        const QString whole = before + pasted;
        // What the paste made the box lay out: no more than the head keeps.
        int mostAdded = 0;
        connect(open.box->document(), &QTextDocument::contentsChange, this,
                [&mostAdded](int, int, int added) { mostAdded = qMax(mostAdded, added); });
        QTest::keyClick(open.box, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(open.box->toPlainText() != before || before.isEmpty());
        const QString shown = open.box->toPlainText();
        QCOMPARE(open.editor->headPart()->textEdit()->toPlainText(), shown);
        if (cut) {
            QTRY_COMPARE(open.notices.count(CutNotice), 1);
            QVERIFY(shown.size() <= 2000);
            QVERIFY2(mostAdded <= 2001, qPrintable(QString::number(mostAdded)));
        } else {
            QCOMPARE(shown, QString(whole).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                .replace(QRegularExpression(QStringLiteral("[\r\u2029\uFDD0\uFDD1]")),
                                         QStringLiteral("\n")));
        }
        const int shownLines = open.box->document()->blockCount()
                               + int(shown.count(QChar::LineSeparator));
        QVERIFY(shownLines <= 1000);
        QVERIFY(open.noticesShown());
        QCOMPARE(open.notices.count(CutNotice), cut ? 1 : 0);
        click(open.editor, "btnSave");
        QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        NReport report('A', true, 0);
        QCOMPARE(report.head()->textEdit()->toPlainText(), shown);
    }

    // Table cells counted as Qt's table builds them, spans and all, before
    // Qt's parser is given the text: up to 400 the table is kept, beyond
    // the text is refused before the parser builds a cell, however the
    // span is spelt.
    void tableCellsAreCountedWithTheirSpans_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("cells"); // what Qt builds; 0: refused unread
        QTest::newRow("one cell spanning 400") << QStringLiteral("<table><tr><td colspan=400>x") << 400;
        QTest::newRow("one cell spanning 401") << QStringLiteral("<table><tr><td colspan=401>x") << 0;
        QTest::newRow("50 rows spanning 20,480")
            << QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=20480>x").repeated(50) << 0;
        QTest::newRow("200 rows spanning 20,480")
            << QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=20480>x").repeated(200) << 0;
        QTest::newRow("span of 2^31-1") << QStringLiteral("<table><tr><td colspan=2147483647>x") << 0;
        QTest::newRow("20 rows under a span of 20")
            << QStringLiteral("<table><tr><td colspan=20>x") + QStringLiteral("<tr><td>y").repeated(19) << 400;
        QTest::newRow("21 rows under a span of 20")
            << QStringLiteral("<table><tr><td colspan=20>x") + QStringLiteral("<tr><td>y").repeated(20) << 0;
        QTest::newRow("a row span pushing the next row's cells")
            << QStringLiteral("<table><tr><td rowspan=2>x<td colspan=199>b<tr><td colspan=200>c") << 0;
        QTest::newRow("the same rows without the row span")
            << QStringLiteral("<table><tr><td>x<td colspan=199>b<tr><td colspan=200>c") << 400;
        for (const char *spelling : {"colspan='401'", "colspan=\"401\"", "colspan = 401", "COLSPAN=401",
                                     "colspan=\"&#52;&#48;&#49;\"", "colspan=&#x34;01", "colspan=\" 401\"",
                                     "colspan=+401"})
            QTest::addRow("spelt %s", spelling)
                << QStringLiteral("<table><tr><td %1>x").arg(QLatin1String(spelling)) << 0;
        QTest::newRow("cells without a table")
            << QStringLiteral("<td colspan=401>x") << 0;
        QTest::newRow("rows without a table")
            << QStringLiteral("<tr><td colspan=200>x<tr><td>y<tr><td>z") << 0;
        QTest::newRow("rows of a body")
            << QStringLiteral("<table><tbody><tr><td colspan=200>x</tbody><tbody><tr><td>y") << 400;
        QTest::newRow("spelt <&#116;d>") << QStringLiteral("<table><tr><&#116;d colspan=401>x") << 0;
        QTest::newRow("spelt < td>") << QStringLiteral("<table><tr>< td colspan=401>x") << 0;
        QTest::newRow("spelt <\"td\">") << QStringLiteral("<table><tr><\"td\" colspan=401>x") << 0;
        QTest::newRow("two tables of 200") << QStringLiteral("<table><tr><td colspan=200>x</table>").repeated(2)
                                           << 400;
        QTest::newRow("three tables of 200")
            << QStringLiteral("<table><tr><td colspan=200>x</table>").repeated(3) << 0;
    }
    void tableCellsAreCountedWithTheirSpans()
    {
        QFETCH(QString, html);
        QFETCH(int, cells);
        QCOMPARE(HeadTextBound::tooLargeToRead(html), cells == 0);
        if (cells > 0) {
            QTextDocument document;
            document.setHtml(html);
            QCOMPARE(builtOf(&document).cells, qint64(cells));
            QCOMPARE(NReportHead::boundedText(html), html);
            return;
        }
        const QString bounded = NReportHead::boundedText(html);
        QVERIFY(!bounded.contains(QStringLiteral("<table")));
        QVERIFY(QTextDocumentFragment::fromHtml(bounded).toPlainText().contains(QLatin1Char('x')));
    }

    // Every character that begins a line in Qt's document is counted
    // before Qt's parser is given the text, spelt or as a reference: up to
    // the parser's bound the text is read, beyond it is refused unread (2 MB
    // of "x" and U+FDD0 would make a million paragraphs).
    void lineBreaksAreCountedBeforeTheParserReads_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("read");
        // <pre> and 16,383 breaks: 16,384 a text may begin.
        for (const char *line : {"x\n", "x\r", "x\r\n", "x\u2028", "x\u2029", "x\uFDD0", "x\uFDD1", "x&#xFDD0;",
                                 "x&#64977;"}) {
            const QString text = QString::fromUtf8(line);
            QString name;
            for (const QChar c : text)
                name += c.unicode() < 0x80 && c.isPrint() ? QString(c)
                                                          : QStringLiteral(" U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            QTest::addRow("16,383 of %s", qPrintable(name)) << QStringLiteral("<pre>") + text.repeated(16383) << true;
            QTest::addRow("16,384 of %s", qPrintable(name)) << QStringLiteral("<pre>") + text.repeated(16384) << false;
        }
        QTest::newRow("2 MB of x and U+FDD0") << QStringLiteral("听力中心") + QStringLiteral("x\uFDD0").repeated(1000000) << false;
    }
    void lineBreaksAreCountedBeforeTheParserReads()
    {
        QFETCH(QString, html);
        QFETCH(bool, read);
        QCOMPARE(HeadTextBound::tooLargeToRead(html), !read);
        if (read)
            return;
        // Stored so, every report draws its start as plain text.
        storeHead(html);
        NReportHead head('A', 0);
        QTextDocument *shown = head.textEdit()->document();
        QVERIFY(shown->blockCount() <= 1000);
        QVERIFY(shown->characterCount() <= 2001);
    }

    // The colspan text by every road: stored, opened in the editor, and
    // pasted; no table is built anywhere.
    void spannedTableIsRefusedOnEveryRoad()
    {
        const QString html = QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=20480>x").repeated(50);
        storeHead(html);
        QElapsedTimer timer;
        timer.start();
        {
            NReport report('A', true, 0);
            QVERIFY(report.head()->textEdit()->document()->rootFrame()->childFrames().isEmpty());
        }
        OpenEditor open;
        QVERIFY(open.box->document()->rootFrame()->childFrames().isEmpty());
        open.box->clear();
        bool sawTable = false;
        connect(open.box->document(), &QTextDocument::contentsChange, this, [&open, &sawTable] {
            sawTable = sawTable || !open.box->document()->rootFrame()->childFrames().isEmpty();
        });
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        open.box->setFocus();
        QTest::keyClick(open.box, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(open.box->toPlainText().contains(QLatin1Char('x')));
        QVERIFY(!sawTable);
        // Each road is a few milliseconds; built, the cells take seconds
        // each. Far beyond what a slow machine needs.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    }

    // What else makes Qt's parser work before a document is there to judge:
    // the pictures of a block, each going over the block's text before it
    // again, and a style sheet's selectors, each matched against every
    // element.
    // Up to their bound the text is read; beyond, it is refused unread.
    void parserWorkIsCountedBeforeItIsDone_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("read");
        const QString picture = QStringLiteral("<img src=\"m.png\" width=100 height=1>ab ");
        QTest::newRow("256 pictures in a paragraph") << QStringLiteral("<p>听力中心") + picture.repeated(256) << true;
        QTest::newRow("257 pictures in a paragraph") << QStringLiteral("<p>听力中心") + picture.repeated(257) << false;
        QTest::newRow("10,000 pictures in a paragraph")
            << QStringLiteral("<p>听力中心") + picture.repeated(10000) << false;
        // 128 pictures after 4,032 characters of their block: 128 x 4,032
        // + 127 x 128 / 2 = 524,224 characters gone over again.
        const QString text = QStringLiteral("听力中心") + QStringLiteral(" xxxxxxx").repeated(503) + QStringLiteral("xxxx");
        const QString pictures = QStringLiteral("<img src=\"m.png\" width=10 height=1>").repeated(128);
        QTest::newRow("524,224 characters before pictures") << QStringLiteral("<p>") + text + pictures << true;
        QTest::newRow("524,352 characters before pictures")
            << QStringLiteral("<p>") + text + QLatin1Char('x') + pictures << false;
        QTest::newRow("the same pictures in a block of their own")
            << QStringLiteral("<p>") + text + QLatin1Char('x') + QStringLiteral("</p><p>") + pictures << true;
        // 64 rules and 2 + 2 x 255 tags: 32,768 matches.
        const QString rules = QStringLiteral("<style>") + QStringLiteral("p { color: red } ").repeated(64)
                              + QStringLiteral("</style>");
        QTest::newRow("32,768 selector matches")
            << rules + QStringLiteral("<p>听力中心</p>") + QStringLiteral("<p>x</p>").repeated(254) << true;
        QTest::newRow("32,896 selector matches")
            << rules + QStringLiteral("<p>听力中心</p>") + QStringLiteral("<p>x</p>").repeated(255) << false;
        // A selector naming an ancestor walks up from every element it is
        // tried on, and it is tried on each element and all it is nested
        // in: 57 nested elements walk 57 x 58 x 59 / 6 = 32,509, the sheet's
        // tags and the 57 end tags 59 more, 100 elements after them 200:
        // 32,768.
        const QString walked = QStringLiteral("<style>q b{color:red}</style>") + QStringLiteral("<b>").repeated(57)
                               + QStringLiteral("听力中心") + QStringLiteral("</b>").repeated(57)
                               + QStringLiteral("<i></i>").repeated(100);
        QTest::newRow("32,768 ancestor walks") << walked << true;
        QTest::newRow("32,769 ancestor walks") << walked + QStringLiteral("<br>") << false;
        QTest::newRow("a selector over 1,000 nested elements")
            << QStringLiteral("<style>b{color:red}</style>") + QStringLiteral("<b>").repeated(1000)
                   + QStringLiteral("听力中心")
            << false;
        QTest::newRow("selectors listed with commas")
            << QStringLiteral("<style>") + QStringLiteral("p, ").repeated(1000) + QStringLiteral("b { color: red }</style><p>听力中心</p>")
                   + QStringLiteral("<p>x</p>").repeated(20)
            << false;
    }
    void parserWorkIsCountedBeforeItIsDone()
    {
        QFETCH(QString, html);
        QFETCH(bool, read);
        QCOMPARE(HeadTextBound::tooLargeToRead(html), !read);
        const QString bounded = NReportHead::boundedText(html);
        QCOMPARE(bounded == html, read);
        QVERIFY(QTextDocumentFragment::fromHtml(bounded).toPlainText().contains(QStringLiteral("听力中心")));
    }

    // Unbroken words and lines counted as the layout builds them: by every
    // line-break character and every spelling of one, in a rich text and a
    // plain one.
    void wordsAndLinesAreCountedAsLaidOut_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("kept");
        const QString name = QStringLiteral("<p>听力中心</p>");
        QTest::newRow("a word of 2,000") << name + QString(2000, QLatin1Char('x')) << true;
        QTest::newRow("a word of 2,001") << name + QString(2001, QLatin1Char('x')) << false;
        QTest::newRow("a word of 131,000") << name + QString(131000, QLatin1Char('x')) << false;
        QTest::newRow("a word of 2,001 across tags")
            << name + QString(1000, QLatin1Char('x')) + QStringLiteral("<b>")
                   + QString(1001, QLatin1Char('y')) + QStringLiteral("</b>")
            << false;
        QTest::newRow("a word of 2,001 joined by no-break spaces")
            << name + QString(QStringLiteral("xxxxxxxxx&nbsp;")).repeated(200) + QStringLiteral("x") << false;
        QTest::newRow("words of 2,000") << name + QString(QString(2000, QLatin1Char('x')) + QLatin1Char(' ')).repeated(30) << true;
        const struct {
            const char *name;
            QString open, line, close;
        } breaks[] = {
            {"<br>", QStringLiteral("<p>"), QStringLiteral("x<br>"), QStringLiteral("</p>")},
            {"<pre> line feeds", QStringLiteral("<pre>"), QStringLiteral("x\n"), QStringLiteral("</pre>")},
            // In <pre> Qt drops a carriage return alone; kept as written, it ends a line.
            {"carriage returns kept as written", QStringLiteral("<p style='white-space:pre-wrap'>"),
             QStringLiteral("x\r"), QStringLiteral("</p>")},
            {"<pre> CR LF", QStringLiteral("<pre>"), QStringLiteral("x\r\n"), QStringLiteral("</pre>")},
            {"U+2028 in <pre>", QStringLiteral("<pre>"), QStringLiteral("x\u2028"), QStringLiteral("</pre>")},
            {"U+2029 in <pre>", QStringLiteral("<pre>"), QStringLiteral("x\u2029"), QStringLiteral("</pre>")},
            {"&#x2028; kept as written", QStringLiteral("<p style='white-space:pre-wrap'>"),
             QStringLiteral("x&#x2028;"), QStringLiteral("</p>")},
            {"&#10; kept as written", QStringLiteral("<p style='white-space:pre-wrap'>"),
             QStringLiteral("x&#10;"), QStringLiteral("</p>")},
            {"paragraphs", QStringLiteral("<p>"), QStringLiteral("</p><p>x"), QStringLiteral("</p>")},
            {"list items", QStringLiteral("<ul>"), QStringLiteral("<li>x"), QStringLiteral("</ul>")},
            {"U+FDD0", QStringLiteral("<p>"), QStringLiteral("x\uFDD0"), QStringLiteral("</p>")},
            {"U+FDD1", QStringLiteral("<p>"), QStringLiteral("x\uFDD1"), QStringLiteral("</p>")},
            {"&#xFDD0;", QStringLiteral("<p>"), QStringLiteral("x&#xFDD0;"), QStringLiteral("</p>")},
            {"U+FDD0 in <pre>", QStringLiteral("<pre>"), QStringLiteral("x\uFDD0"), QStringLiteral("</pre>")},
        };
        for (const auto &b : breaks) {
            QTest::addRow("1,000 lines by %s", b.name) << b.open + QStringLiteral("听力中心") + b.line.repeated(999) + QStringLiteral("x") + b.close << true;
            QTest::addRow("1,001 lines by %s", b.name) << b.open + QStringLiteral("听力中心") + b.line.repeated(1000) + QStringLiteral("x") + b.close << false;
        }
        QTest::newRow("130,000 line feeds in <pre>")
            << QStringLiteral("<pre>听力中心") + QStringLiteral("\n").repeated(130000) << false;
        QTest::newRow("60,000 U+2028 in <pre>")
            << QStringLiteral("<pre>听力中心") + QStringLiteral("\u2028").repeated(60000) << false;
    }
    void wordsAndLinesAreCountedAsLaidOut()
    {
        QFETCH(QString, html);
        QFETCH(bool, kept);
        const QString bounded = NReportHead::boundedText(html);
        QCOMPARE(bounded == html, kept);
        QTextDocument document;
        document.setHtml(bounded);
        const Built built = builtOf(&document);
        QVERIFY(built.plain.contains(QStringLiteral("听力中心")));
        if (kept)
            return;
        QVERIFY(built.plain.size() <= 2000);
        int lines = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lines += 1 + int(block.text().count(QChar::LineSeparator));
        QVERIFY(lines <= 1000);
        QVERIFY(HeadTextBound::longestWord(built.plain) <= 2000);
        // What is kept is within the bound: read again, it stays.
        QCOMPARE(NReportHead::boundedText(bounded), bounded);
    }

    // A plain text pasted: its lines by every line-break character, its
    // words, its size.
    void plainTextIsBoundedAsLaidOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const QString name = QStringLiteral("听力中心");
        for (const char *separator : {"\n", "\r", "\r\n", "\u2028", "\u2029", "\uFDD0", "\uFDD1"}) {
            const QString s = QString::fromUtf8(separator);
            const QString shown = QString(s).replace('\n', "LF").replace('\r', "CR").replace(QChar(0x2028), "U+2028").replace(QChar(0x2029), "U+2029").replace(QChar(0xFDD0), "U+FDD0").replace(QChar(0xFDD1), "U+FDD1");
            QTest::addRow("1,000 lines by %s", qPrintable(shown)) << name + QString(s + QLatin1Char('x')).repeated(999) << true;
            QTest::addRow("1,001 lines by %s", qPrintable(shown)) << name + QString(s + QLatin1Char('x')).repeated(1000) << false;
        }
        QTest::newRow("60,000 U+2028") << name + QStringLiteral("\u2028x").repeated(60000) << false;
        QTest::newRow("20,000 short lines by U+FDD0") << name + QStringLiteral("\uFDD0听 力").repeated(20000) << false;
        QTest::newRow("a word of 2,000") << name + QLatin1Char(' ') + QString(2000, QLatin1Char('x')) << true;
        QTest::newRow("a word of 2,001") << name + QLatin1Char(' ') + QString(2001, QLatin1Char('x')) << false;
        // 4 + 16,383 x 8 + 4 characters: 128 KiB.
        const QString words = name + QStringLiteral(" xxxxxxx").repeated(16383) + QStringLiteral("xxxx");
        QTest::newRow("128 KiB of words") << words << true;
        QTest::newRow("128 KiB and one character of words") << words + QLatin1Char('x') << false;
    }
    void plainTextIsBoundedAsLaidOut()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        const QString bounded = NReportHead::boundedPlainText(text);
        QCOMPARE(bounded == text, kept);
        if (kept)
            return;
        QVERIFY(bounded.size() <= 2000);
        QVERIFY(text.startsWith(bounded));
        QVERIFY(LineBreaks::linesOf(bounded) <= 1000);
        // What the box makes of it: no more lines than counted.
        QTextDocument document;
        QTextCursor(&document).insertText(bounded);
        QVERIFY(document.blockCount() <= 1000);
        QCOMPARE(NReportHead::boundedPlainText(bounded), bounded);
    }

private:
    // A document that fetches nothing a text names.
    class NothingFetched : public QTextDocument {
    protected:
        QVariant loadResource(int, const QUrl &) override { return QVariant(); }
    };

    // The longest length a built document sets, found without the bound's
    // own judge: block margins, indents and fixed line heights, font sizes
    // and spacings, frame margins, paddings, borders and sizes, table cell
    // paddings and spacing; a picture's given sides count a fourth of theirs.
    static qreal longestLength(const QTextDocument &document)
    {
        qreal longest = 0;
        const auto take = [&longest](qreal length) {
            longest = qMax(longest, std::isnan(length) ? qInf() : qAbs(length));
        };
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat f = block.blockFormat();
            for (const qreal length : {f.topMargin(), f.bottomMargin(), f.leftMargin(), f.rightMargin(),
                                       f.textIndent(), f.indent() * document.indentWidth()})
                take(length);
            if (f.lineHeightType() != QTextBlockFormat::ProportionalHeight)
                take(f.lineHeight());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat c = it.fragment().charFormat();
                const QFont font = c.font().resolve(document.defaultFont());
                take(font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72);
                if (font.letterSpacingType() == QFont::AbsoluteSpacing)
                    take(font.letterSpacing());
                take(font.wordSpacing());
                take(c.toImageFormat().width() * 1485 / 4096);
                take(c.toImageFormat().height() * 1485 / 4096);
            }
        }
        QList<QTextFrame *> frames = document.rootFrame()->childFrames();
        while (!frames.isEmpty()) {
            QTextFrame *frame = frames.takeFirst();
            frames += frame->childFrames();
            const QTextFrameFormat f = frame->frameFormat();
            for (const qreal length : {f.topMargin(), f.bottomMargin(), f.leftMargin(), f.rightMargin(),
                                       f.padding(), f.border()})
                take(length);
            for (const QTextLength &length : {f.width(), f.height()})
                take(length.type() == QTextLength::FixedLength ? length.rawValue() : 0);
            if (auto *table = qobject_cast<QTextTable *>(frame)) {
                take(table->format().cellPadding());
                take(table->format().cellSpacing());
            }
        }
        return longest;
    }

private slots:
    // Generated head texts of every kind that makes Qt build more, up to
    // beyond the size a head text may have, judged by what Qt built, never
    // by the time it took: a text the count before the parser lets through
    // builds at most 400 cells; what the bound keeps holds at most 128 KiB,
    // 1,000 lines, 400 cells, no word over 2,000 characters, no length over
    // a page (1,485 px) and no picture side over 4,096 px, and only then is
    // it laid out: at most 8,000
    // lines, stacked at most 2^20 px high, and Qt's HTML of it at most
    // 2 MiB, read back the same, as is the text the head saves; the
    // editor's load of it shows what the head holds.
    // The fuzz target's seeds, what it found among them, come first: the
    // first byte odd, the rest is the generator's; else the text itself.
    // Then texts that each only one bound keeps from costing more.
    void generatedTextsBuildNoMoreThanTheirBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // HEADTEXT_GENERATED_PART runs the seed files and the rows below
        // ("files") or the random seeds ("random") alone; unset, both.
        const QByteArray part = qgetenv("HEADTEXT_GENERATED_PART");
        const QDir seeds(testSourceFile(QStringLiteral("tests/device/fuzz/seeds/headtext")));
        const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            if (part == "random")
                break;
            QFile seed(seeds.filePath(name));
            QVERIFY(seed.open(QIODevice::ReadOnly));
            QTest::addRow("fuzz seed %s", qPrintable(name)) << seed.readAll();
        }
        // HEADTEXT_GENERATED_FIRST and _RUNS choose the random seeds (1 to
        // 32 unset).
        const int first = qMax(1, qEnvironmentVariableIntValue("HEADTEXT_GENERATED_FIRST"));
        const int runs = part == "files" ? 0 : qEnvironmentVariableIntValue("HEADTEXT_GENERATED_RUNS") > 0
                                                   ? qEnvironmentVariableIntValue("HEADTEXT_GENERATED_RUNS")
                                                   : 32;
        for (int seed = first; seed < first + runs; ++seed) {
            QRandomGenerator random{quint32(seed)};
            QByteArray bytes(64 + int(random.bounded(448)), Qt::Uninitialized);
            for (char &b : bytes)
                b = char(random.bounded(256));
            QTest::addRow("seed %d", seed) << (QByteArray(1, '\x01') + bytes);
        }
        if (part == "random")
            return;
        const auto text = [](const QString &html) -> QByteArray { return QByteArray(1, '\0') + html.toUtf8(); };
        QTest::newRow("cells: 50 rows spanning 20,480")
            << text(QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=20480>x").repeated(50));
        QTest::newRow("characters: 200,000 in 1 px type")
            << text(QStringLiteral("<p style=\"font-size:1px\">") + QStringLiteral("xxxxxxx ").repeated(25000));
        QTest::newRow("laid-out lines: 9,000 words in a block 10 px wide")
            << text(QStringLiteral("<p style=\"margin-left:1000px; font-size:10px\">")
                    + QStringLiteral("x ").repeated(9000));
        QTest::newRow("written size: a long font name on 3,000 words")
            << text(QStringLiteral("<style>b { font-family: '%1' }</style>").arg(QString(1000, QLatin1Char('h')))
                    + QStringLiteral("<b>x</b>y ").repeated(3000));
        QTest::newRow("lengths: a margin of 9,000,000 px")
            << text(QStringLiteral("x<p style=\"margin-top:9000000px\">y</p>"));
        QTest::newRow("lengths: 900 paragraphs of 1,485 px margins")
            << text(QStringLiteral("<p style=\"margin-top:1485px\">x</p>").repeated(900));
    }
    void generatedTextsBuildNoMoreThanTheirBound()
    {
        QFETCH(QByteArray, bytes);
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        const QString html = data[0] & 1 ? HeadTextGenerator(data + 1, size_t(bytes.size() - 1)).html()
                                         : QString::fromUtf8(bytes.mid(1));
        const QByteArray which = QByteArray::number(html.size()) + " characters";
        if (!HeadTextBound::tooLargeToRead(html)) {
            NothingFetched read;
            read.setHtml(html);
            QVERIFY2(builtOf(&read, false).cells <= 400, which.constData());
        }
        {
            NothingFetched kept;
            kept.setHtml(NReportHead::boundedText(html));
            const Built built = builtOf(&kept, false);
            int lines = 0;
            for (QTextBlock block = kept.begin(); block.isValid(); block = block.next())
                lines += 1 + int(block.text().count(QChar::LineSeparator));
            QVERIFY2(lines <= 1000, which.constData());
            QVERIFY2(built.cells <= 400, which.constData());
            QVERIFY2(built.plain.size() <= 128 * 1024, which.constData());
            QVERIFY2(HeadTextBound::longestWord(built.plain) <= 2000, which.constData());
            QVERIFY2(longestLength(kept) <= 1485, which.constData());
        }
        storeHead(html);
        NReportHead head('A', 0);
        QTextDocument *shown = head.textEdit()->document();
        const Built built = builtOf(shown);
        QVERIFY2(built.lines <= 8000, which.constData());
        QVERIFY2(shown->size().height() <= 1 << 20, which.constData());
        // Saved as it was read, and as Qt writes it after an edit.
        const QString saved = head.text();
        QVERIFY2(NReportHead::boundedText(saved) == saved, which.constData());
        const QString written = shown->toHtml();
        QVERIFY2(written.size() <= 2 * 1024 * 1024, which.constData());
        QVERIFY2(NReportHead::boundedText(written) == written, which.constData());
        if (html.size() % 4 == 0) {
            OpenEditor open;
            QCOMPARE(open.box->toPlainText(), built.plain);
            QVERIFY2(!open.notices.contains(CutNotice), which.constData());
        }
    }
};

QTEST_MAIN(TestHeadText)
#include "tst_headtext.moc"
