/*
 * Builds HTML texts for report heads out of small string functions and hands them out as two lists
 * of labelled samples, ordinary ones and costly ones. The builders are nested in one another: a
 * letterhead takes a logo, address lines and a coloured rule, a cell table starts with a style
 * block. No state is kept, so each call builds its strings anew. Texts go into the HTML unescaped,
 * so a caller passing markup gets markup.
 */
#pragma once

// Report heads as a practice's office makes them (letterheads in tables
// with a logo, address and phone lines, coloured rules, style blocks with
// class and descendant rules and font lists, a word processor's pasted
// letterhead, headings in several scripts, nested tables), and the costly
// heads of earlier rounds (narrow tables, far margins, sibling and
// descendant rules over wide and deep trees, long attributes under many
// class rules, Thai and CJK volumes).

#include <QPair>
#include <QString>
#include <QVector>

namespace HeadTextSamples {

using Sample = QPair<const char *, QString>;

// The greeting is ten UTF-16 units long, vowel signs included, so a multiple of ten gives exactly
// that length: 400 makes 40 copies. Any remainder is dropped, and a length below ten gives an
// empty string.
inline QString thai(int length)
{
    return QStringLiteral("สวัสดีครับ").repeated(length / 10);
}

// One arg() call fills both places of %1, so the picture is square: 90 gives width=90 height=90.
inline QString logo(int side = 90)
{
    return QStringLiteral("<img src=\"logo.png\" width=%1 height=%1>").arg(side);
}

// Each copy is two paragraphs, so three copies make six; zero copies give an empty string.
inline QString addressLines(int copies = 1)
{
    return QStringLiteral("<p>北京市海淀区中关村南大街5号 邮编 100081</p><p>电话 010-12345678 传真 010-87654321</p>")
        .repeated(copies);
}

// A rule drawn as a one-cell table: the cell's background, 3 high, is the line. The colour is read
// as Latin-1 and put into the style as it is.
inline QString colouredRule(const char *colour = "#1f4e79")
{
    return QStringLiteral("<table width=100% cellspacing=0 cellpadding=0><tr><td style=\"background-color:%1\" "
                          "height=3></td></tr></table>")
        .arg(QLatin1String(colour));
}

// A style block of class rules, each with a font list, and descendant rules.
inline QString styleBlock(int classRules, bool fontLists = true, bool descendants = true)
{
    QString rules;
    // Chained arg() calls fill the lowest marker left, so their order follows %1 to %4. Rule 0 is
    // 10pt in #102030, rule 1 is 11pt in #204060. The product is taken before the remainder and
    // fits an int up to 2,032 rules; padding to six hex digits keeps a small remainder a valid
    // colour, as rule 15 gives #020301.
    for (int i = 0; i < classRules; ++i)
        rules += QStringLiteral(".c%1 { %2font-size: %3pt; color: #%4 }\n")
                     .arg(i)
                     .arg(fontLists ? QStringLiteral("font-family: SimSun, 'Times New Roman', serif; ") : QString())
                     .arg(10 + i)
                     .arg(0x102030 * (i + 1) % 0xffffff, 6, 16, QLatin1Char('0'));
    // These match by nesting: cellTable() has a p, a span and a b in each cell, so td p and td b
    // reach all its cells, the middle rule those of class c1.
    if (descendants)
        rules += QStringLiteral("td p { margin: 0 } table .c1 span { font-weight: bold } td b { color: #333 }\n");
    return QStringLiteral("<style type=\"text/css\">%1</style>").arg(rules);
}

// Only columns above 2 is tested: 2 or less gives the logo and the name, 3 or more adds a third
// cell. The style block goes in front of the table.
inline QString letterhead(int columns, const QString &name, const QString &style = QString())
{
    QString cells = QStringLiteral("<td width=110>%1</td>").arg(logo());
    // The paragraph is of class c0, so the first rule of a styleBlock() gives it colour and font
    // list, while the 26pt of the style attribute wins over the rule's 10pt. One arg() call for
    // both texts keeps a marker inside the name from being filled by the address lines.
    cells += QStringLiteral("<td align=center><p class=\"c0\" style=\"font-size:26pt; font-weight:700\">%1</p>%2</td>")
                 .arg(name, addressLines());
    if (columns > 2)
        cells += QStringLiteral("<td width=180><p>门诊时间 8:00-17:00</p><p>www.example-clinic.cn</p></td>");
    return style + QStringLiteral("<table width=100% border=0><tr>%1</tr></table>").arg(cells) + colouredRule();
}

// A table of rows x columns cells, each <td><p><span><b>, under a style
// block of the given class rules.
inline QString cellTable(int rows, int columns, int classRules, bool fontLists = true)
{
    QString html = styleBlock(classRules, fontLists) + QStringLiteral("<table border=1 cellspacing=0>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        // Classes run along the diagonals. With 10 rows, 4 columns and 12 rules the last cell, 9 +
        // 3 = 12, comes round to c0; with 4 by 4 cells and 10 rules the sum stops at 6, so c7 to
        // c9 match nothing. qMax() keeps the division valid for a table without class rules.
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td><p class=\"c%1\"><span><b>项目%2-%3</b></span></p></td>")
                        .arg((r + c) % qMax(1, classRules))
                        .arg(r)
                        .arg(c);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// What a word processor puts on the clipboard for a letterhead table: its
// own style block with four font lists and a "td p" rule, the table's
// cells each a paragraph of spans.
inline QString wordProcessorLetterhead(int rows, int columns)
{
    // This one returns a whole document with html, head and body. The class names used further
    // down have to match these selectors, or the font lists style nothing.
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><style>\n"
        "p.MsoNormal, li.MsoNormal { margin:0cm; font-size:10.5pt; font-family: DengXian, 'Times New Roman', serif }\n"
        "h1 { font-family: SimHei, 'Microsoft YaHei', sans-serif; font-size:22pt }\n"
        "span.Title { font-family: SimSun, 'Times New Roman', serif; color:#1F3864 }\n"
        "table.MsoTableGrid { border-collapse:collapse; font-family: 'Calibri', Arial, sans-serif }\n"
        "td p { margin:0cm }\n"
        "</style></head><body><h1 align=center><span class=Title>和平听力康复中心</span></h1>"
        "<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=4>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        // The cells share 600 in whole numbers: 150 each for 4 columns, 100 for 6. With no columns
        // the division is not reached. The column is written ahead of the row, the reverse of
        // cellTable().
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td width=%1 valign=top><p class=MsoNormal><span lang=ZH-CN "
                                   "style='font-size:9pt'>栏目%2 内容%3</span></p></td>")
                        .arg(600 / columns)
                        .arg(c)
                        .arg(r);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

inline QString nestedTables(int depth, const QString &inner)
{
    QString html = inner;
    // Wraps from the inside out: the first turn puts inner beside label 0, the last makes the
    // outermost table with label depth - 1. Depth 0 returns inner unchanged. One arg() call for
    // both texts keeps markers inside inner from being filled by the label.
    for (int i = 0; i < depth; ++i)
        html = QStringLiteral("<table border=1 cellpadding=2><tr><td>%1</td><td>%2</td></tr></table>")
                   .arg(html, QStringLiteral("第%1层").arg(i));
    return html;
}

// extra lands in the tag of both paragraphs as it is written, for attributes such as dir=rtl; name
// and title are taken as HTML.
inline QString heading(const QString &name, const QString &title, const char *extra = "")
{
    return QStringLiteral("<p align=center %3><span style=\"font-size:30pt; font-weight:600\">%1</span></p>"
                          "<p align=center %3><span style=\"font-size:24pt\">%2</span></p>")
        .arg(name, title, QLatin1String(extra));
}

inline QVector<Sample> ordinaryHeads()
{
    const QString name = QStringLiteral("北京和平听力中心");
    QVector<Sample> heads;
    heads << Sample{"the station's default", heading(QStringLiteral("XXX医院"), QStringLiteral("听力测试报告"))}
          << Sample{"two-column letterhead", letterhead(2, name)}
          << Sample{"three-column letterhead", letterhead(3, name)}
          << Sample{"two-column letterhead, red rule",
                    letterhead(2, name) + colouredRule("#c00000")}
          << Sample{"letterhead, 12 class and descendant rules",
                    letterhead(3, name, styleBlock(12))}
          << Sample{"letterhead, 12 rules without font lists",
                    letterhead(3, name, styleBlock(12, false))}
          << Sample{"ten rules with font lists over 4x4 <td><p><span><b>", cellTable(4, 4, 10)}
          << Sample{"eight rules over 4x4", cellTable(4, 4, 8)}
          << Sample{"twelve rules over 6x4", cellTable(6, 4, 12)}
          << Sample{"twelve rules over 10x4", cellTable(10, 4, 12)}
          << Sample{"word processor letterhead 4x4", wordProcessorLetterhead(4, 4)}
          << Sample{"word processor letterhead 10x4", wordProcessorLetterhead(10, 4)}
          << Sample{"word processor letterhead 16x6", wordProcessorLetterhead(16, 6)}
          << Sample{"Chinese heading", heading(name, QStringLiteral("纯音听阈测试报告"))}
          << Sample{"Thai heading", heading(QStringLiteral("คลินิกการได้ยินกรุงเทพ"),
                                            QStringLiteral("รายงานผลการตรวจการได้ยิน"))}
          << Sample{"Arabic heading", heading(QStringLiteral("مركز السمع الطبي"),
                                              QStringLiteral("تقرير فحص السمع"), "dir=rtl")}
          << Sample{"Hindi heading", heading(QStringLiteral("श्रवण चिकित्सा केंद्र"),
                                             QStringLiteral("श्रवण परीक्षण रिपोर्ट"))}
          << Sample{"mixed scripts", heading(QStringLiteral("和平听力中心 Peace Hearing Centre"),
                                             QStringLiteral("听力报告 · รายงาน · تقرير · रिपोर्ट"))}
          << Sample{"Thai clinic's paragraphs",
                    QStringLiteral("<h1 style=\"font-family:serif; line-height:150%\">คลินิกการได้ยิน</h1>")
                        + QStringLiteral("<p>%1</p>").arg(thai(400)).repeated(10)}
          << Sample{"two tables nested", nestedTables(2, QStringLiteral("<b>%1</b>").arg(name))}
          << Sample{"three tables nested", nestedTables(3, QStringLiteral("<b>%1</b>").arg(name))}
          << Sample{"nested letterhead", nestedTables(2, letterhead(2, name))}
          << Sample{"logo and address, paddings",
                    QStringLiteral("<table cellpadding=12 cellspacing=4 border=1><tr><td style=\"padding-left:40px\">"
                                   "%1</td><td><span style=\"font-size:24pt; letter-spacing:4px\">%2</span>%3</td></tr>"
                                   "<tr><td colspan=2 align=center>%3</td></tr></table>")
                        .arg(logo(), name, addressLines(2))}
          << Sample{"address lines only", addressLines(3)}
          << Sample{"heading over a rule and lines",
                    heading(name, QStringLiteral("听力检查报告单")) + colouredRule() + addressLines()}
          << Sample{"bold labelled lines",
                    QStringLiteral("<p><b>科室：</b>耳鼻喉科 <b>电话：</b>010-12345678</p>").repeated(12)}
          << Sample{"a list of services",
                    QStringLiteral("<ul><li>纯音测听</li><li>声导抗</li><li>耳声发射</li><li>言语测听</li></ul>")}
          << Sample{"font tags", QStringLiteral("<font face=\"SimSun\" size=6 color=#003366>%1</font><br>"
                                               "<font face=\"Arial\" size=3>Audiology Department</font>")
                                     .arg(name)}
          << Sample{"centred div with spans",
                    QStringLiteral("<div align=center><span style=\"font-family:'Microsoft YaHei', SimHei, "
                                   "sans-serif; font-size:28pt; color:#0b5394\">%1</span><br><span "
                                   "style=\"font-size:14pt\">Hearing Test Report</span></div>")
                        .arg(name)}
          << Sample{"style block, descendant and child rules",
                    QStringLiteral("<style>body p { margin:2px } div > p { color:#444 } .head span { "
                                   "font-family: SimSun, serif } td.logo img { border:0 }</style>")
                        + QStringLiteral("<div class=head><p><span>%1</span></p></div>").arg(name)
                        + letterhead(2, name)}
          << Sample{"Qt's own HTML of a two-line head",
                    QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                                   "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta "
                                   "name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\np, li { "
                                   "white-space: pre-wrap; }\n</style></head><body style=\" "
                                   "font-family:'Noto Sans CJK SC'; font-size:14px; font-weight:400; "
                                   "font-style:normal;\">\n<p align=\"center\" style=\" margin-top:0px; "
                                   "margin-bottom:0px;\"><span style=\" font-size:32pt;\">%1</span></p>\n<p "
                                   "align=\"center\" style=\" margin-top:0px; margin-bottom:0px;\"><span "
                                   "style=\" font-size:28pt;\">听力测试报告</span></p></body></html>")
                        .arg(name)}
          << Sample{"twenty short lines", QStringLiteral("<p>第%1行 说明文字</p>").repeated(20).arg(1)};
    return heads;
}

// table and cell are attributes for the two tags and may be empty. The tags are left open, so the
// 60,000 characters at 100 px belong to the one cell and run to the end of the string.
inline QString narrowCell(const QString &table, const QString &cell = QString())
{
    return QStringLiteral("<p>听力中心</p><table %1><tr><td %2><span style=\"font-size:100px\">").arg(table, cell)
           + QStringLiteral("听").repeated(60000);
}

inline QVector<Sample> costlyHeads()
{
    QVector<Sample> heads;
    // Each head also holds the short line 听力中心. No q or x element occurs, so the descendant and
    // sibling rules match nothing, however far a matcher looks: the 1,000 nested b elements have
    // 499,500 b ancestors between them, the 5,000 siblings 12,497,500 earlier siblings. The long
    // class attribute is 900,000 times z and a space, 1,800,000 characters, set against 8,000
    // rules.
    heads << Sample{"a table 1 px wide", narrowCell(QStringLiteral("width=1"))}
          << Sample{"cell padding of 700", narrowCell(QStringLiteral("cellpadding=700"))}
          << Sample{"a cell's padding-left of 910",
                    narrowCell(QString(), QStringLiteral("style=\"padding-left:910px\""))}
          << Sample{"120,000 Chinese in a table 20 px wide",
                    QStringLiteral("<p>听力中心</p><table width=20><tr><td>") + QStringLiteral("听").repeated(120000)}
          << Sample{"margins of 9,000,000 px",
                    QStringLiteral("<p>听力中心</p>")
                        + QStringLiteral("<p style=\"margin-top:9000000px\">x</p>").repeated(4)}
          << Sample{"a descendant rule over 1,000 nested <b>",
                    QStringLiteral("<style>q b{color:red}</style><p>听力中心</p>") + QStringLiteral("<b>").repeated(1000)
                        + QStringLiteral("x")}
          << Sample{"a sibling rule over 5,000 siblings",
                    QStringLiteral("<style>x~b{color:red}</style><p>听力中心</p><p>")
                        + QStringLiteral("<b></b>").repeated(5000)}
          << Sample{"8,000 class rules over a 1.8 MB class",
                    QStringLiteral("<style>") + QStringLiteral(".z{color:red}").repeated(8000)
                        + QStringLiteral("</style><p>听力中心</p><p class=\"")
                        + QStringLiteral("z ").repeated(900000) + QStringLiteral("\">x</p>")}
          << Sample{"126,000 Thai in a paragraph", QStringLiteral("<p>听力中心</p><p>") + thai(126000)}
          << Sample{"126,000 Thai in three nested tables",
                    QStringLiteral("<p>听力中心</p>") + QStringLiteral("<table><tr><td>").repeated(3) + thai(126000)}
          << Sample{"32 nested tables", nestedTables(32, QStringLiteral("听力中心"))};
    return heads;
}

} // namespace HeadTextSamples
