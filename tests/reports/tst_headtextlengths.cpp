// A report head's lengths judged on the document Qt built, before anything
// lays it out: every length a text can set, by every spelling, up to a
// page and beyond, the room its blocks stack to, and the declarations of
// its style attributes and sheets as Qt's style parser walks them. A text
// over them is kept as its words, on every road: the report, the head
// editor's opening and a paste into it. Only a text the bound kept is ever
// laid out here.

#include "ReportStation.h"

#include "nControls/NDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadTextBound.h"
#include "reports/HeadTextLengths.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString Name = QStringLiteral("听力中心");

// A text whose blocks stand in a paragraph of the given style.
QString paragraph(const QString &style)
{
    return QStringLiteral("<p>%1</p><p style=\"%2\">x</p>").arg(Name, style);
}

// Declarations parted by ";".
QString joined(int count, const QString &declaration)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << declaration;
    return all.join(QLatin1Char(';'));
}

// A text with a style attribute of the given number of declarations.
QString declarations(int count, const QString &declaration = QStringLiteral("color:red"))
{
    return QStringLiteral("<p>%1</p><p style=\"%2\">x</p>").arg(Name, joined(count, declaration));
}

// What a kept text is read as, judged on its built document only.
HeadTextLengths lengthsOf(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return HeadTextLengths(document, NReportHead::textRoom());
}

} // namespace

class TestHeadTextLengths : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;
    QTemporaryDir pictures; // made before the rows that name them
    QString tallPicture; // 10 x 4,097 px
    QString sidePicture; // 10 x 4,096 px
    QString stripPicture; // 1 x 5,000 px

    static void storeHead(const QString &html)
    {
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), html);
    }

    QString picture(int width, int height)
    {
        const QString path = QDir(pictures.path())
                                 .filePath(QStringLiteral("p%1x%2.png").arg(width).arg(height));
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        if (!image.save(path))
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        tallPicture = picture(10, 4097);
        sidePicture = picture(10, 4096);
        stripPicture = picture(1, 5000);
        QVERIFY(!tallPicture.isEmpty() && !sidePicture.isEmpty() && !stripPicture.isEmpty());
    }
    void init() { station = std::make_unique<ReportStation>(); }
    void cleanup() { station.reset(); }

    // Each length at a page's height (1,485 px) is kept, a picture's side
    // at 4,096 px; a pixel more, or a negative length as long, and the text
    // is kept as its words, however the length is spelt.
    void lengthsBeyondAPageAreRefused_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("kept");
        const struct {
            const char *name;
            const char *style; // %1: the length
            int page, beyond;
        } lengths[] = {
            {"margin-top", "margin-top:%1px", 1485, 1486},
            {"margin-bottom", "margin-bottom:%1px", 1485, 1486},
            {"negative text-indent", "text-indent:-%1px", 1485, 1486},
            {"margin-left", "margin-left:%1px", 1485, 1486},
            {"margin shorthand", "margin:%1px", 1485, 1486},
            {"text-indent", "text-indent:%1px", 1485, 1486},
            {"block indent of 40 px steps", "-qt-block-indent:%1", 37, 38},
            {"line-height in px", "line-height:%1px", 1485, 1486},
            {"line-height in percent", "line-height:%1%", 1000, 1001},
            {"font-size in px", "font-size:%1px", 1485, 1486},
            {"font-size in pt", "font-size:%1pt", 1113, 1115},
            {"letter-spacing", "letter-spacing:%1px", 1485, 1486},
            {"word-spacing", "word-spacing:%1px", 1485, 1486},
        };
        for (const auto &l : lengths) {
            const QString style = QString::fromLatin1(l.style);
            QTest::addRow("%s at a page", l.name) << paragraph(style.arg(l.page)) << true;
            QTest::addRow("%s beyond", l.name) << paragraph(style.arg(l.beyond)) << false;
        }
        QTest::newRow("the 38 bytes that stopped the station")
            << QStringLiteral("x<p style=\"margin-top:9000000px\">y</p>") << false;
        QTest::newRow("a margin of 1e9px") << paragraph(QStringLiteral("margin-top:1e9px")) << false;
        QTest::newRow("a margin in em") << paragraph(QStringLiteral("margin-top:100em")) << false;
        QTest::newRow("a style sheet's margin")
            << QStringLiteral("<style>p { margin-top: 1486px }</style><p>%1</p>").arg(Name) << false;
        QTest::newRow("a style sheet's margin at a page")
            << QStringLiteral("<style>p { margin-top: 1485px }</style><p>%1</p>").arg(Name) << true;
        QTest::newRow("the body's font size")
            << QStringLiteral("<body style=\"font-size:2000pt\">%1</body>").arg(Name) << false;
        QTest::newRow("a list indent")
            << QStringLiteral("<p>%1</p><ul style=\"-qt-list-indent:100\"><li>x</li></ul>").arg(Name)
            << false;
        // Pictures, missing or real, with their sides given or their own: a
        // side up to 4,096 px (a letterhead taller than the page shows its
        // top).
        const QString img = QStringLiteral("<p>%1</p><img src=\"%2\" %3>");
        QTest::newRow("a missing picture of 4,096 px")
            << img.arg(Name, QStringLiteral("missing.png"), QStringLiteral("width=4096 height=4096")) << true;
        QTest::newRow("a missing picture taller")
            << img.arg(Name, QStringLiteral("missing.png"), QStringLiteral("width=10 height=4097")) << false;
        QTest::newRow("a missing picture wider")
            << img.arg(Name, QStringLiteral("missing.png"), QStringLiteral("width=4097 height=10")) << false;
        QTest::newRow("a missing picture with its width alone")
            << img.arg(Name, QStringLiteral("missing.png"), QStringLiteral("width=4097")) << false;
        QTest::newRow("210 missing pictures of 40,000 px")
            << QStringLiteral("<p>%1</p>").arg(Name)
                   + QStringLiteral("<img src=\"missing.png\" width=40000 height=40000>").repeated(210)
            << false;
        QTest::newRow("a picture of its own 4,096 px high")
            << img.arg(Name, sidePicture, QString()) << true;
        QTest::newRow("a picture of its own taller") << img.arg(Name, tallPicture, QString()) << false;
        QTest::newRow("a real picture drawn 5,000,000 px high")
            << img.arg(Name, sidePicture, QStringLiteral("height=5000000")) << false;
        QTest::newRow("a strip drawn at its width")
            << img.arg(Name, stripPicture, QStringLiteral("width=1")) << false;
        QTest::newRow("a strip drawn 4,096 px high")
            << img.arg(Name, stripPicture, QStringLiteral("height=4096")) << true;
        // Tables and frames.
        const QString table = QStringLiteral("<p>%1</p><table %2><tr><td %3>x</td></tr></table>");
        QTest::newRow("cell padding of a page") << table.arg(Name, QStringLiteral("cellpadding=1485"), QString()) << true;
        QTest::newRow("cell padding beyond") << table.arg(Name, QStringLiteral("cellpadding=1486"), QString()) << false;
        QTest::newRow("cell spacing beyond") << table.arg(Name, QStringLiteral("cellspacing=1486"), QString()) << false;
        QTest::newRow("a border beyond") << table.arg(Name, QStringLiteral("border=1486"), QString()) << false;
        QTest::newRow("a table's height beyond")
            << table.arg(Name, QStringLiteral("height=1486"), QString()) << false;
        QTest::newRow("a table's width beyond")
            << table.arg(Name, QStringLiteral("width=1486"), QString()) << false;
        QTest::newRow("a cell's padding beyond")
            << table.arg(Name, QString(), QStringLiteral("style=\"padding:1486px\"")) << false;
        QTest::newRow("a cell's width beyond")
            << table.arg(Name, QString(), QStringLiteral("width=1486")) << false;
        QTest::newRow("a frame's margin beyond")
            << table.arg(Name, QStringLiteral("style=\"-qt-table-type: frame; margin-top:1486px\""), QString())
            << false;
        // Each within a page, together far beyond.
        QTest::newRow("300 paragraphs of margin-top:40000px")
            << QStringLiteral("<p>%1</p>").arg(Name)
                   + QStringLiteral("<p style=\"margin-top:40000px\">x</p>").repeated(300)
            << false;
        QTest::newRow("900 paragraphs of margin-top:1485px")
            << QStringLiteral("<p>%1</p>").arg(Name)
                   + QStringLiteral("<p style=\"margin-top:1485px\">x</p>").repeated(900)
            << false;
        QTest::newRow("300 paragraphs of margin-top:1485px")
            << QStringLiteral("<p>%1</p>").arg(Name)
                   + QStringLiteral("<p style=\"margin-top:1485px\">x</p>").repeated(300)
            << true;
        QTest::newRow("1,000 lines of 1,000 px type")
            << QStringLiteral("<p style=\"font-size:1000px\">%1</p>").arg(Name)
                   + QStringLiteral("<p style=\"font-size:1000px\">x</p>").repeated(999)
            << false;
        QTest::newRow("a long text in 72 pt type")
            << QStringLiteral("<p style=\"font-size:72pt\">%1").arg(Name)
                   + QStringLiteral(" xxxxxxx").repeated(6000) + QStringLiteral("</p>")
            << true;
    }
    void lengthsBeyondAPageAreRefused()
    {
        QFETCH(QString, html);
        QFETCH(bool, kept);
        const QString bounded = NReportHead::boundedText(html);
        QCOMPARE(bounded == html, kept);
        QVERIFY(QTextDocumentFragment::fromHtml(bounded).toPlainText().contains(
            html.contains(Name) ? Name : QStringLiteral("y")));
        if (!kept) {
            // What is kept is within every length and reads back the same.
            QVERIFY(lengthsOf(bounded).withinPage());
            QCOMPARE(NReportHead::boundedText(bounded), bounded);
            return;
        }
        // Kept, it is laid out: a head no taller than a page.
        storeHead(html);
        NReportHead head('A', 0);
        QVERIFY(head.headHeight() <= 1485 + 40 + 1);
    }

    // The room the blocks stack to, at its edge: a document font of 10 px
    // gives each line 15 px; 351 paragraphs of margins of 1,485 px above and
    // below, and the document's 4 px margins, stack to 1,047,743 px, one
    // more paragraph to 1,050,728: beyond 2^20 px.
    void blocksStackedBeyondTheRoomAreRefused_data()
    {
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<double>("room");
        QTest::newRow("351 paragraphs") << 351 << 1047743.0;
        QTest::newRow("352 paragraphs") << 352 << 1050728.0;
    }
    void blocksStackedBeyondTheRoomAreRefused()
    {
        QFETCH(int, paragraphs);
        QFETCH(double, room);
        QTextDocument document;
        QFont font = document.defaultFont();
        font.setPixelSize(10);
        document.setDefaultFont(font);
        document.setHtml(
            QStringLiteral("<p style=\"margin-top:1485px; margin-bottom:1485px\">x</p>").repeated(paragraphs));
        const HeadTextLengths lengths(document, NReportHead::textRoom());
        QCOMPARE(lengths.verticalRoom(), room);
        QCOMPARE(lengths.longest(), 1485.0);
        QCOMPARE(lengths.withinPage(), room <= 1048576);
        QCOMPARE(NReportHead::holdsTooMuch(document), room > 1048576);
    }

    // A style attribute's declarations counted as Qt's style parser walks
    // them: parted by ";" however it is spelt, but not inside a quoted
    // string, a comment or parentheses; 64 kept, 65 refused unread.
    void styleDeclarationsAreCountedAsParsed_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("read");
        QTest::newRow("64 declarations") << declarations(64) << true;
        QTest::newRow("65 declarations") << declarations(65) << false;
        QTest::newRow("65 empty declarations") << declarations(65, QString()) << false;
        QTest::newRow("91,000 declarations")
            << declarations(91000, QStringLiteral("margin-top:1px")) << false;
        QString spelt = declarations(64);
        spelt.replace(spelt.indexOf(QLatin1Char(';')), 1, QStringLiteral(";&#59;"));
        QTest::newRow("65 with a ; spelt &#59;") << spelt << false;
        QTest::newRow("64 with ; in a quoted font name")
            << declarations(63).replace(QStringLiteral("style=\""), QStringLiteral("style=\"font-family:'a;b;c';"))
            << true;
        QTest::newRow("64 with ; in a picture's data URL")
            << declarations(63).replace(QStringLiteral("style=\""),
                                        QStringLiteral("style=\"background-image:url(data:image/png;base64,AA);"))
            << true;
        QTest::newRow("65 after a quote in a comment")
            << declarations(65).replace(QStringLiteral("style=\""), QStringLiteral("style=\"/*'*/"))
            << false;
        QTest::newRow("65 after an escaped quote")
            << declarations(65).replace(QStringLiteral("style=\""), QStringLiteral("style=\"font-family:'\\'';"))
            << false;
        QTest::newRow("65 in single quotes")
            << declarations(65).replace(QLatin1Char('"'), QLatin1Char('\'')) << false;
        // In all: 4,096 attributes of 64 are 262,144 declarations.
        const QString sixtyFour = QStringLiteral("<span style=\"%1\">x </span>")
                                      .arg(joined(64, QStringLiteral("a:b")));
        QTest::newRow("262,144 declarations in all") << Name + sixtyFour.repeated(4096) << true;
        QTest::newRow("262,145 declarations in all")
            << Name + sixtyFour.repeated(4096) + QStringLiteral("<span style=\"a:b\">x </span>") << false;
        // A style sheet's declarations, each applied to every element: 1,024
        // of them and 256 tags (the sheet's two and 127 paragraphs).
        const QString sheet = QStringLiteral("<style>p { %1 }</style>")
                                  .arg(joined(1024, QStringLiteral("color:red")));
        QTest::newRow("262,144 sheet declarations applied")
            << sheet + QStringLiteral("<p>%1</p>").arg(Name) + QStringLiteral("<p>x</p>").repeated(126) << true;
        QTest::newRow("264,192 sheet declarations applied")
            << sheet + QStringLiteral("<p>%1</p>").arg(Name) + QStringLiteral("<p>x</p>").repeated(127) << false;
    }
    void styleDeclarationsAreCountedAsParsed()
    {
        QFETCH(QString, html);
        QFETCH(bool, read);
        QCOMPARE(HeadTextBound::tooLargeToRead(html), !read);
        const QString bounded = NReportHead::boundedText(html);
        QCOMPARE(bounded == html, read);
        QVERIFY(QTextDocumentFragment::fromHtml(bounded).toPlainText().contains(Name));
    }

    // The 38 bytes by every road: stored, a report and its head are built,
    // the head editor opens it to mend it, and pasted; each keeps its words
    // only, and nothing lays the far block out.
    void farBlockIsRefusedOnEveryRoad()
    {
        const QString html = QStringLiteral("x<p style=\"margin-top:9000000px\">y</p>");
        storeHead(html);
        {
            NReport report('A', true, 0);
            QTextDocument *shown = report.head()->textEdit()->document();
            QCOMPARE(shown->toPlainText(), QStringLiteral("x\ny"));
            QVERIFY(HeadTextLengths(*shown, NReportHead::textRoom()).withinPage());
        }
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        QVERIFY(box);
        QCOMPARE(box->toPlainText(), QStringLiteral("x\ny"));
        QVERIFY(HeadTextLengths(*box->document(), NReportHead::textRoom()).withinPage());
        box->clear();
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        box->setFocus();
        box->paste();
        QCOMPARE(box->toPlainText(), QStringLiteral("x\ny"));
        QVERIFY(HeadTextLengths(*box->document(), NReportHead::textRoom()).withinPage());
    }
};

QTEST_MAIN(TestHeadTextLengths)
#include "tst_headtextlengths.moc"
