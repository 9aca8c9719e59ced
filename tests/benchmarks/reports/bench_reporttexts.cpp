// Reports of subjects and settings with texts of any length: a subject
// imported with 1,000,000-character fields, a 1,000,000-character diagnosis,
// free text, captions, doctor, test number and device of that length, and
// the same at the smallest and largest fonts and line spacings a hand-edited
// file can hold; and with pictures within the limit and small head texts
// that are costly to lay out: a 4096 x 4096 picture in the head text, the
// same file named eight ways, as logo and head picture, as a table's
// background and as the doctor's signature, an SVG naming it, pictures that
// cost more to decode than their pixels say and the largest of their kinds
// the station takes, nested tables, a pasted table of 1,700 rows, a
// diagnosis of one letter with 1,000,000 combining accents, marks stacked
// outside the Basic Multilingual Plane in the diagnosis, the information
// block's fixed text, the subject's name and the head text; and 32 nested
// tables pasted into the head editor through its context menu's paste before
// the report is composed; head texts whose structure Qt's parser builds
// however the tags are spelt (tables nested as "< table", 40,000 unclosed
// "<b>", 12,000 "<ul><li>", accents with empty tags between them, 180 KB of
// "<span>", 2,000 nested "<b>", one cell spanning 20,480 columns a row,
// unbroken words, 130,000 line feeds, 60,000 line separators, 10,000
// pictures in a block, 1,000 style rules, 400 bold cells), a diagnosis of
// "a" and 1,000,000 tag characters, heads in narrow tables (60,000 large
// "听" in a table 1 px wide, behind cell paddings, spacing or a cell's
// indent of a page, in a table 100 px wide; 120,000 in one 20 px wide), a
// descendant selector over 1,000 nested "<b>", 126,000 Thai characters in
// a paragraph and in three nested tables, 50 MB of plain text pasted into the
// head editor, and the head editor opened on such texts or pasted them. Each case composes, grabs and writes one report as
// PDF; time per report and the peak resident size while the case runs, and
// the same for the first report of the case (first_ms, first_peak_MB), which
// decodes its pictures.
//   build/tests/benchmarks/reports/bench_reporttexts
// Aim: under 0.5 s and 150 MB peak per report for every case; the ordinary
// reports as before (17-32 ms).

#include "reports/ReportStation.h"

#include "common/HostilePictures.h"
#include "common/HugePicture.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadVerdicts.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "tests/reportcfg/HeadTextSamples.h"

#include "transfer/ReportFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextEdit>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int Long = 1000000;

// A long text that is not one repeated glyph: Chinese, digits and Latin.
QString longText(int length)
{
    const QString unit = QStringLiteral("长ID-0123456789-听力测试 report text ");
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

// The peak resident size is reset before each case (Linux 4.0 and later).
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Case {
    TestInfo test;
    SubjectInfo subject;
};

using Setup = std::function<void(Case &)>;

void longSubject(Case &c)
{
    c.subject.subjectNum = longText(Long);
    c.subject.lastName = longText(Long);
    c.subject.name = longText(Long);
    c.subject.remark = longText(Long);
    c.subject.sexText = longText(Long);
}

void longTest(Case &c)
{
    c.test.diagnosis = longText(Long);
    c.test.testNumber = longText(Long);
    c.test.testDevSN = longText(Long);
    c.test.testDoctorName = longText(Long);
}

void longSettings(char category, const QString &infoGroup)
{
    for (const char *key : {"TextContent_Text", "TestDoctor_Rename", "DoctorSign_Rename",
                            "TestResult_Rename"})
        ReportStation::setValue(category, infoGroup + QLatin1Char('/') + QLatin1String(key),
                                longText(Long));
    ReportStation::setValue(category, infoGroup + QStringLiteral("/TestDoctor_Mode"), 0);
}

void everythingLong(Case &c, const QString &fontSize, const QString &lineSpace)
{
    longSubject(c);
    longTest(c);
    const char category = c.test.testDevCategroy;
    const QString info = c.test.subType == 1 ? QStringLiteral("Report_Info_1")
                                             : QStringLiteral("Report_Info");
    const QString subject = c.test.subType == 1 ? QStringLiteral("Report_Subject_1")
                                                : QStringLiteral("Report_Subject");
    longSettings(category, info);
    for (const QString &group : {info, subject}) {
        ReportStation::setValue(category, group + QStringLiteral("/FontPointSize"), fontSize);
        ReportStation::setValue(category, group + QStringLiteral("/LineSpace"), lineSpace);
    }
}

// A photo-like picture: no run of equal pixels for the compressor.
QImage photoLike(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (y * 5 + (x >> 3)) & 255, (x ^ y) & 255);
    }
    return picture.convertToFormat(format);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// An interlaced (Adam7) RGB PNG of the picture: each of the seven passes'
// rows unfiltered, one zlib stream.
QByteArray interlacedPng(const QImage &picture)
{
    static const struct {
        int x, y, dx, dy;
    } passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray rows;
    for (const auto &pass : passes) {
        for (int y = pass.y; y < picture.height(); y += pass.dy) {
            if (pass.x >= picture.width())
                break;
            rows += '\0';
            for (int x = pass.x; x < picture.width(); x += pass.dx) {
                const QRgb pixel = picture.pixel(x, y);
                rows.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
            }
        }
    }
    QByteArray header = HugePicture::bigEndian(quint32(picture.width()))
                        + HugePicture::bigEndian(quint32(picture.height()));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(1));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + HugePicture::chunk("IHDR", header)
           + HugePicture::chunk("IDAT", qCompress(rows, 6).mid(4))
           + HugePicture::chunk("IEND", QByteArray());
}

// A progressive JPEG as a camera or a photo program writes one, every
// component at full resolution (4:4:4), which Qt's writer does not make:
// written by Debian's python3-pil.
void writeFullColourJpeg(const QString &path, int width, int height)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\nfrom PIL import Image, ImageFile\n"
                                 "ImageFile.MAXBLOCK = 1 << 27\n"
                                 "w, h = int(sys.argv[1]), int(sys.argv[2])\n"
                                 "n = Image.effect_noise((w // 4, h // 4), 60).convert('L')"
                                 ".resize((w, h), Image.BICUBIC)\n"
                                 "g = Image.linear_gradient('L').resize((w, h))\n"
                                 "m = Image.effect_mandelbrot((w, h), (-2, -1.5, 1, 1.5), 100).convert('L')\n"
                                 "Image.merge('RGB', (Image.blend(n, m, 0.5), g, Image.blend(m, g, 0.5)))"
                                 ".save(sys.argv[3], quality=90, progressive=True, subsampling=0)\n"),
                  QString::number(width), QString::number(height), path});
    python.waitForFinished(120000);
}

// Pictures from outside, made once: a 4096 x 4096 photo-like PNG and an SVG
// naming it; pictures that cost far more to decode than their pixels say
// (a 1 x 1 PNG with ten zTXt chunks of 7.9 MB of text, 16 bits a channel at
// 4096 x 4096, a progressive JPEG of 4096 x 4096 with its last scan
// repeated to 100 scans) and the largest of their kinds the station takes
// (16 bits a channel at 2048 x 1024, a progressive JPEG of 4096 x 4096 with
// its usual 10 scans).
struct Pictures {
    QTemporaryDir dir;
    QString large, svg, texts, deep, deepBound, scans, progressive;
    // Pictures the station takes that cost seconds a report when decoded
    // anew: a 1024 x 1024 progressive JPEG of 256 scans, a 4096 x 4096 PNG
    // interlaced, a PNG of 65,000 small chunks, a 12-megapixel progressive
    // 4:4:4 photo.
    QString scans256, interlaced, chunks, photo444;
    // A 1 x 1 PNG whose data inflates to 1 GiB of zeros; a multi-scan JPEG
    // of 4096 x 4096 of tens of megabytes (its last scan repeated to 34
    // scans); a baseline 4096 x 4096 photo.
    QString bomb, manyBytes, baseline;
    Pictures()
    {
        bomb = dir.filePath(QStringLiteral("bomb.png"));
        writeFile(bomb, HostilePictures::pngOfData(1, 1, 8, 0, HostilePictures::zerosStream(1024)));
        manyBytes = dir.filePath(QStringLiteral("many-bytes.jpg"));
        writeFile(manyBytes, HostilePictures::progressiveJpeg(photoLike(4096, 4096), 34));
        baseline = dir.filePath(QStringLiteral("baseline.jpg"));
        photoLike(4096, 4096).save(baseline, "JPEG", 90);
        scans256 = dir.filePath(QStringLiteral("scans256.jpg"));
        writeFile(scans256, HostilePictures::progressiveJpeg(photoLike(1024, 1024), 256));
        interlaced = dir.filePath(QStringLiteral("interlaced.png"));
        writeFile(interlaced, interlacedPng(photoLike(4096, 4096)));
        chunks = dir.filePath(QStringLiteral("chunks.png"));
        writeFile(chunks, HostilePictures::png(512, 512, 8, 2,
                                               HugePicture::chunk("prVt", QByteArray(8, 'x')).repeated(65000)));
        photo444 = dir.filePath(QStringLiteral("photo444.jpg"));
        writeFullColourJpeg(photo444, 4000, 3000);
        large = dir.filePath(QStringLiteral("large.png"));
        photoLike(4096, 4096).save(large, "PNG");
        texts = dir.filePath(QStringLiteral("texts.png"));
        writeFile(texts, HostilePictures::png(1, 1, 8, 2,
                                              HostilePictures::textChunk("zTXt", QByteArray(7900000, 'a'))
                                                  .repeated(10)));
        deep = dir.filePath(QStringLiteral("deep.png"));
        photoLike(4096, 4096, QImage::Format_RGBA64).save(deep, "PNG");
        deepBound = dir.filePath(QStringLiteral("deep-bound.png"));
        photoLike(2048, 1024, QImage::Format_RGBA64).save(deepBound, "PNG");
        QImage gradient(4096, 4096, QImage::Format_RGB32);
        for (int y = 0; y < gradient.height(); ++y)
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgb(x / 16, y / 16, (x + y) / 32));
        scans = dir.filePath(QStringLiteral("scans.jpg"));
        writeFile(scans, HostilePictures::progressiveJpeg(gradient, 100));
        progressive = dir.filePath(QStringLiteral("progressive.jpg"));
        writeFile(progressive, HostilePictures::progressiveJpeg(photoLike(4096, 4096)));
        svg = dir.filePath(QStringLiteral("large.svg"));
        QFile file(svg);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
                                  "height=\"100\"><image width=\"100\" height=\"100\" "
                                  "xlink:href=\"%1\"/></svg>")
                       .arg(large)
                       .toUtf8());
    }
};

const Pictures &pictures()
{
    static const Pictures made;
    return made;
}

QString headGroup(const Case &c)
{
    return c.test.subType == 1 ? QStringLiteral("Report_Head_1") : QStringLiteral("Report_Head");
}

void headText(Case &c, const QString &html, int mode = 2)
{
    ReportStation::setValue(c.test.testDevCategroy, headGroup(c) + QStringLiteral("/HeadMode"), mode);
    ReportStation::setValue(c.test.testDevCategroy, headGroup(c) + QStringLiteral("/Text"), html);
}

void headPictures(Case &c, const QString &file)
{
    const QString group = headGroup(c);
    for (const char *key : {"/Logo_FileName", "/Pictrue_FileName"})
        ReportStation::setValue(c.test.testDevCategroy, group + QLatin1String(key), file);
    headText(c, QStringLiteral("<p>听力中心</p>"), 5);
}

QString nestedTables(int depth)
{
    QString html = QStringLiteral("x");
    for (int i = 0; i < depth; ++i)
        html = QStringLiteral("<table border=\"1\"><tr><td>%1</td><td>y</td></tr></table>").arg(html);
    return html;
}

QString pastedTable(int rows)
{
    QString html = QStringLiteral("<table border=\"1\">");
    for (int i = 0; i < rows; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>张三</td><td>2024-06-01</td><td>ok</td></tr>").arg(i);
    return html + QStringLiteral("</table>");
}

void doctorSignature(Case &c, const QString &file)
{
    const QString info = c.test.subType == 1 ? QStringLiteral("Report_Info_1")
                                             : QStringLiteral("Report_Info");
    ReportStation::setValue(c.test.testDevCategroy, info + QStringLiteral("/TestDoctor_Mode"), 1);
    QFile::remove(QDir(AppGlobals::configDir).filePath(c.test.testDoctor + QStringLiteral(".png")));
    QFile::copy(file, QDir(AppGlobals::configDir).filePath(c.test.testDoctor + QStringLiteral(".png")));
}

// Letters with marks stacked on them: "a" followed by count times the marks.
QString stacked(const QVector<uint> &marks, int count)
{
    return QStringLiteral("a") + QString::fromUcs4(marks.constData(), marks.size()).repeated(count)
           + QStringLiteral("听力");
}

const QVector<uint> AcuteAndSelector{0x0301, 0xE0100};
const QVector<uint> Selector{0xE0100};

QString infoGroup(const Case &c)
{
    return c.test.subType == 1 ? QStringLiteral("Report_Info_1") : QStringLiteral("Report_Info");
}

// The head editor as the operator uses it: 32 nested tables pasted through
// QTextEdit::paste() (the context menu's road), saved, and the report then
// composed with that head.
void pasteIntoHeadEditor(Case &c)
{
    AppGlobals::deviceCategory = c.test.testDevCategroy;
    NReportHeadEdit editor(c.test.subType == 1 ? 1 : 0);
    auto *mime = new QMimeData;
    mime->setHtml(nestedTables(32));
    QApplication::clipboard()->setMimeData(mime);
    editor.findChild<QTextEdit *>(QStringLiteral("textEdit"))->paste();
    editor.headPart()->save();
}

void runCase(benchmark::State &state, const TestInfo &sample, const Setup &setup)
{
    ReportStation station;
    Case c{sample, sampleSubject()};
    if (setup)
        setup(c);
    // One report first, so fonts and caches are in place; its time is that
    // of a first report after a start, pictures decoded.
    resetPeakResident();
    QElapsedTimer first;
    first.start();
    delete reportBuffer(c.subject, c.test, ReportPdf);
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    state.counters["first_peak_MB"] = peakResidentMegabytes();
    resetPeakResident();
    for (auto _ : state) {
        QBuffer *pdf = reportBuffer(c.subject, c.test, ReportPdf);
        benchmark::DoNotOptimize(pdf);
        delete pdf;
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

// Each report is the paste, its save and the report composed with the head.
void runPasteCase(benchmark::State &state, const TestInfo &sample)
{
    ReportStation station;
    Case c{sample, sampleSubject()};
    headText(c, QStringLiteral("<p>听力中心</p>"));
    delete reportBuffer(c.subject, c.test, ReportPdf);
    resetPeakResident();
    for (auto _ : state) {
        pasteIntoHeadEditor(c);
        QBuffer *pdf = reportBuffer(c.subject, c.test, ReportPdf);
        benchmark::DoNotOptimize(pdf);
        delete pdf;
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

// A table of rows, each one cell spanning 20,480 columns.
QString spannedRows(int rows)
{
    return QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=20480>x").repeated(rows);
}

QString boldCells(int rows, int columns)
{
    const QString row = QStringLiteral("<tr>") + QStringLiteral("<td><b>听</b></td>").repeated(columns)
                        + QStringLiteral("</tr>");
    return QStringLiteral("<p>听力中心</p><table>") + row.repeated(rows) + QStringLiteral("</table>");
}

// The head editor opened on a stored head text, or a text pasted into it
// with Ctrl+V's road; each iteration one editor.
void runEditorCase(benchmark::State &state, const TestInfo &sample, const QString &html, bool paste)
{
    ReportStation station;
    Case c{sample, sampleSubject()};
    headText(c, paste ? QStringLiteral("<p>听力中心</p>") : html);
    AppGlobals::deviceCategory = c.test.testDevCategroy;
    resetPeakResident();
    for (auto _ : state) {
        NReportHeadEdit editor(c.test.subType == 1 ? 1 : 0);
        if (paste) {
            auto *mime = new QMimeData;
            mime->setHtml(html);
            QApplication::clipboard()->setMimeData(mime);
            editor.findChild<QTextEdit *>(QStringLiteral("textEdit"))->paste();
        }
        benchmark::DoNotOptimize(editor.headPart());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

// Head texts whose structure Qt's parser builds however the tags are
// spelt, and a diagnosis of one letter with a million tag characters.
QString spacedNestedTables(int depth)
{
    QString html = nestedTables(depth);
    html.replace(QStringLiteral("<table"), QStringLiteral("< table"));
    return html;
}

QString thai(int length)
{
    return QStringLiteral("สวัสดีครับ").repeated(length / 10);
}

// 60,000 large "听" in a cell whose table leaves it a few pixels.
QString narrowCell(const QString &table, const QString &cell = QString())
{
    return QStringLiteral("<p>听力中心</p><table %1><tr><td %2><span style=\"font-size:100px\">")
               .arg(table, cell)
           + QStringLiteral("听").repeated(60000);
}

const struct {
    const char *name;
    Setup setup;
} HeadTextStructures[] = {
    {"HeadTextTableWidth1", [](Case &c) { headText(c, narrowCell(QStringLiteral("width=1"))); }},
    {"HeadTextCellpadding700", [](Case &c) { headText(c, narrowCell(QStringLiteral("cellpadding=700"))); }},
    {"HeadTextCellspacing900", [](Case &c) { headText(c, narrowCell(QStringLiteral("cellspacing=900"))); }},
    {"HeadTextCellPaddingLeft910",
     [](Case &c) { headText(c, narrowCell(QString(), QStringLiteral("style=\"padding-left:910px\""))); }},
    {"HeadTextTableWidth100", [](Case &c) { headText(c, narrowCell(QStringLiteral("width=100"))); }},
    {"HeadText120000InTableWidth20",
     [](Case &c) { headText(c, QStringLiteral("<table width=20><tr><td>") + QStringLiteral("听").repeated(120000)); }},
    {"HeadTextDescendantSelector1000NestedBold",
     [](Case &c) {
         headText(c, QStringLiteral("<style>q b{color:red}</style>") + QStringLiteral("<b>").repeated(1000)
                         + QStringLiteral("听力中心"));
     }},
    {"HeadText126000Thai", [](Case &c) { headText(c, QStringLiteral("<p>") + thai(126000)); }},
    // The costliest kept within the layout's volume: Hangul letters one by
    // one, Latin broken at every comma, Thai, and a cell of Chinese at the
    // lines' bound.
    {"HeadText8191HangulLetters", [](Case &c) { headText(c, QStringLiteral("<p>") + QStringLiteral("ㄱ").repeated(8191)); }},
    {"HeadText131000LatinWords", [](Case &c) { headText(c, QStringLiteral("<p>") + QStringLiteral("x, ").repeated(43600)); }},
    {"HeadText8190Thai", [](Case &c) { headText(c, QStringLiteral("<p>") + thai(8190)); }},
    {"HeadText4095InACell", [](Case &c) { headText(c, QStringLiteral("<table><tr><td>") + QStringLiteral("听").repeated(4095)); }},
    {"HeadText126000ThaiIn3NestedTables",
     [](Case &c) {
         headText(c, QStringLiteral("<table><tr><td>").repeated(3) + thai(126000)
                         + QStringLiteral("</td></tr></table>").repeated(3));
     }},
    {"HeadText16SpacedNestedTables", [](Case &c) { headText(c, spacedNestedTables(16)); }},
    {"HeadText32SpacedNestedTables", [](Case &c) { headText(c, spacedNestedTables(32)); }},
    {"HeadText40000UnclosedBold", [](Case &c) { headText(c, QStringLiteral("<b>听").repeated(40000)); }},
    {"HeadText2000UnclosedBold", [](Case &c) { headText(c, QStringLiteral("<b>听").repeated(2000)); }},
    // The deepest nesting Qt's parser is still given: its costliest text.
    {"HeadText1022NestedBold",
     [](Case &c) { headText(c, QStringLiteral("<p>听力中心") + QStringLiteral("<b>听").repeated(1022)); }},
    {"HeadText12000NestedLists", [](Case &c) { headText(c, QStringLiteral("<ul><li>听").repeated(12000)); }},
    {"HeadText16000MarksBetweenTags",
     [](Case &c) { headText(c, QStringLiteral("a") + QStringLiteral("\u0301<b></b>").repeated(16000)); }},
    {"HeadText180KBSpans", [](Case &c) { headText(c, QStringLiteral("<span>听").repeated(30000)); }},
    // What Qt's parser and layout build, whatever the spelling: spans,
    // unbroken words, line breaks, pictures of a block, style sheets, and
    // the largest rich head kept as written.
    {"HeadTextColspan50Rows", [](Case &c) { headText(c, spannedRows(50)); }},
    {"HeadTextColspan200Rows", [](Case &c) { headText(c, spannedRows(200)); }},
    {"HeadTextWord40000", [](Case &c) { headText(c, QString(40000, QLatin1Char('x'))); }},
    {"HeadTextWord131000", [](Case &c) { headText(c, QString(131000, QLatin1Char('x'))); }},
    {"HeadTextPre130000LineFeeds",
     [](Case &c) { headText(c, QStringLiteral("<pre>听力中心") + QString(130000, QLatin1Char('\n'))); }},
    {"HeadText60000LineSeparators",
     [](Case &c) { headText(c, QStringLiteral("<pre>听力中心") + QString(60000, QChar::LineSeparator)); }},
    {"HeadText10000PicturesInABlock",
     [](Case &c) {
         headText(c, QStringLiteral("<p>") + QStringLiteral("<img src=\"m.png\" width=100 height=1>abcdefg").repeated(10000));
     }},
    {"HeadText1000StyleRules",
     [](Case &c) {
         headText(c, QStringLiteral("<style>") + QStringLiteral("p span b { font-size: 20pt } ").repeated(1000)
                         + QStringLiteral("</style>") + QStringLiteral("<p>听力中心<b>x</b></p>").repeated(100));
     }},
    {"HeadText400BoldCells", [](Case &c) { headText(c, boldCells(100, 4)); }},
    {"DiagnosisTagCharacters",
     [](Case &c) {
         const uint tag = 0xE0041;
         c.test.diagnosis = QStringLiteral("a") + QString::fromUcs4(&tag, 1).repeated(Long);
     }},
};

// 50 MB of plain text pasted into the head editor with Ctrl+V's road,
// saved, and the report composed with that head.
void runPlainPasteCase(benchmark::State &state, const TestInfo &sample)
{
    ReportStation station;
    Case c{sample, sampleSubject()};
    headText(c, QStringLiteral("<p>听力中心</p>"));
    delete reportBuffer(c.subject, c.test, ReportPdf);
    const QString plain = longText(50 * 1000 * 1000);
    resetPeakResident();
    for (auto _ : state) {
        AppGlobals::deviceCategory = c.test.testDevCategroy;
        NReportHeadEdit editor(c.test.subType == 1 ? 1 : 0);
        auto *mime = new QMimeData;
        mime->setText(plain);
        QApplication::clipboard()->setMimeData(mime);
        editor.findChild<QTextEdit *>(QStringLiteral("textEdit"))->paste();
        editor.headPart()->save();
        QBuffer *pdf = reportBuffer(c.subject, c.test, ReportPdf);
        benchmark::DoNotOptimize(pdf);
        delete pdf;
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

void registerHeadTextCases(int iterations)
{
    const struct {
        const char *kind;
        TestInfo test;
    } kinds[] = {{"PureTone", samplePureToneTest()}, {"Onid", sampleOnidTest()}, {"Oae", sampleOaeTest()}};
    for (const auto &kind : kinds) {
        const TestInfo test = kind.test;
        for (const auto &setup : HeadTextStructures) {
            const std::string name = std::string("BM_Report/") + kind.kind + "/" + setup.name;
            const Setup s = setup.setup;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [test, s](benchmark::State &state) { runCase(state, test, s); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
        const std::string name = std::string("BM_Report/") + kind.kind + "/HeadEditorPaste50MBPlainText";
        benchmark::RegisterBenchmark(name.c_str(),
                                     [test](benchmark::State &state) { runPlainPasteCase(state, test); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    const TestInfo pureTone = samplePureToneTest();
    const struct {
        const char *name;
        QString html;
        bool paste;
    } editorCases[] = {{"HeadEditorOpenColspan50Rows", spannedRows(50), false},
                       {"HeadEditorPasteColspan50Rows", spannedRows(50), true},
                       {"HeadEditorOpenWord131000", QString(131000, QLatin1Char('x')), false},
                       {"HeadEditorOpen400BoldCells", boldCells(100, 4), false},
                       {"HeadEditorOpenTableWidth1", narrowCell(QStringLiteral("width=1")), false},
                       {"HeadEditorPasteTableWidth1", narrowCell(QStringLiteral("width=1")), true},
                       {"HeadEditorPaste126000Thai", QStringLiteral("<p>") + thai(126000), true}};
    for (const auto &editorCase : editorCases) {
        const QString html = editorCase.html;
        const bool paste = editorCase.paste;
        benchmark::RegisterBenchmark((std::string("BM_Editor/") + editorCase.name).c_str(),
                                     [pureTone, html, paste](benchmark::State &state) {
                                         runEditorCase(state, pureTone, html, paste);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
}

// A report head's verdict: the first check of an ordinary letterhead (the
// checking program started, the text parsed, laid out and painted), and a
// report page as login's preview builds it with the verdict known for the
// run, read from the verdict file, and (as a login before the check
// existed costs the same) with a plain head that needs none.
enum class HeadVerdictKnown { Unchecked, InTheRun, InTheFile, NoneNeeded };

void runHeadCheckCase(benchmark::State &state, HeadVerdictKnown known)
{
    ReportStation station;
    const QString html = known == HeadVerdictKnown::NoneNeeded
                             ? QString()
                             : HeadTextSamples::letterhead(3, QStringLiteral("北京和平听力中心"),
                                                           HeadTextSamples::styleBlock(12));
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), html);
    { NReport first('A', true, 0); }
    for (auto _ : state) {
        if (known == HeadVerdictKnown::Unchecked) {
            state.PauseTiming();
            HeadVerdicts::instance().forgetRun();
            QFile::remove(HeadVerdicts::filePath());
            state.ResumeTiming();
            benchmark::DoNotOptimize(NReportHead::checkedText(html));
            continue;
        }
        if (known == HeadVerdictKnown::InTheFile) {
            state.PauseTiming();
            HeadVerdicts::instance().forgetRun();
            state.ResumeTiming();
        }
        NReport report('A', true, 0);
        benchmark::DoNotOptimize(report.head()->headHeight());
    }
}

void registerHeadCheckCases(int iterations)
{
    const struct {
        const char *name;
        HeadVerdictKnown known;
    } cases[] = {{"BM_HeadCheck/FirstCheckOfALetterhead", HeadVerdictKnown::Unchecked},
                 {"BM_HeadCheck/LoginVerdictInTheRun", HeadVerdictKnown::InTheRun},
                 {"BM_HeadCheck/LoginVerdictFromTheFile", HeadVerdictKnown::InTheFile},
                 {"BM_HeadCheck/LoginWithoutACheck", HeadVerdictKnown::NoneNeeded}};
    for (const auto &c : cases) {
        const HeadVerdictKnown known = c.known;
        benchmark::RegisterBenchmark(c.name, [known](benchmark::State &state) { runHeadCheckCase(state, known); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(qMax(iterations, 10));
    }
}

// BENCH_REPORT_ITERATIONS reports per case (3 when not set).
void registerCases()
{
    const int iterations = qEnvironmentVariableIntValue("BENCH_REPORT_ITERATIONS") > 0
                               ? qEnvironmentVariableIntValue("BENCH_REPORT_ITERATIONS")
                               : 3;
    const struct {
        const char *kind;
        TestInfo test;
    } kinds[] = {{"PureTone", samplePureToneTest()},
                 {"Onid", sampleOnidTest()},
                 {"Oae", sampleOaeTest()}};
    const struct {
        const char *name;
        Setup setup;
    } setups[] = {
        {"Ordinary", nullptr},
        {"LongSubject", longSubject},
        {"LongDiagnosis", [](Case &c) { c.test.diagnosis = longText(Long); }},
        {"LongTestAndDoctor", longTest},
        {"LongInfoSettings",
         [](Case &c) {
             longSettings(c.test.testDevCategroy, c.test.subType == 1
                                                      ? QStringLiteral("Report_Info_1")
                                                      : QStringLiteral("Report_Info"));
         }},
        {"LongHeadText",
         [](Case &c) {
             const QString head = c.test.subType == 1 ? QStringLiteral("Report_Head_1")
                                                      : QStringLiteral("Report_Head");
             ReportStation::setValue(c.test.testDevCategroy, head + QStringLiteral("/HeadMode"), 2);
             ReportStation::setValue(c.test.testDevCategroy, head + QStringLiteral("/Text"),
                                     longText(Long));
         }},
        {"AllLongTinyFont", [](Case &c) { everythingLong(c, QStringLiteral("0.01"), QStringLiteral("1")); }},
        {"AllLongTightLines", [](Case &c) { everythingLong(c, QStringLiteral("6"), QStringLiteral("0")); }},
        {"AllLongLargeFont", [](Case &c) { everythingLong(c, QStringLiteral("72"), QStringLiteral("5")); }},
        {"HeadTextPicture",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\">报告</p>").arg(pictures().large));
         }},
        {"HeadTextPictureEightNames",
         [](Case &c) {
             QString html = QStringLiteral("<p>听力中心");
             for (int i = 1; i <= 8; ++i)
                 html += QStringLiteral("<img src=\"%1?%2\" width=\"100\" height=\"100\">")
                             .arg(pictures().large)
                             .arg(i);
             headText(c, html + QStringLiteral("</p>"));
         }},
        {"HeadTextTableBackground",
         [](Case &c) {
             headText(c, QStringLiteral("<table background=\"%1\"><tr><td>听力中心</td></tr></table>")
                             .arg(pictures().large));
         }},
        {"HeadTextSvg",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().svg));
         }},
        {"LogoAndHeadPicture", [](Case &c) { headPictures(c, pictures().large); }},
        {"LogoAndHeadPictureSvg", [](Case &c) { headPictures(c, pictures().svg); }},
        {"DoctorSignature", [](Case &c) { doctorSignature(c, pictures().large); }},
        {"HeadTextPngTexts",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().texts));
         }},
        {"LogoAndHeadPicturePngTexts", [](Case &c) { headPictures(c, pictures().texts); }},
        {"DoctorSignaturePngTexts", [](Case &c) { doctorSignature(c, pictures().texts); }},
        {"LogoAndHeadPicture16Bit", [](Case &c) { headPictures(c, pictures().deep); }},
        {"LogoAndHeadPicture16BitAtBound", [](Case &c) { headPictures(c, pictures().deepBound); }},
        {"HeadText16BitAtBound",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().deepBound));
         }},
        {"LogoAndHeadPictureRepeatedScans", [](Case &c) { headPictures(c, pictures().scans); }},
        {"LogoAndHeadPictureProgressive", [](Case &c) { headPictures(c, pictures().progressive); }},
        {"HeadTextProgressive",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().progressive));
         }},
        {"HeadTextPicture256Scans",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().scans256));
         }},
        {"LogoAndHeadPicture256Scans", [](Case &c) { headPictures(c, pictures().scans256); }},
        {"DoctorSignature256Scans", [](Case &c) { doctorSignature(c, pictures().scans256); }},
        {"HeadTextPictureInterlacedPng",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().interlaced));
         }},
        {"DoctorSignatureInterlacedPng", [](Case &c) { doctorSignature(c, pictures().interlaced); }},
        {"LogoAndHeadPicture65000Chunks", [](Case &c) { headPictures(c, pictures().chunks); }},
        {"DoctorSignatureProgressive", [](Case &c) { doctorSignature(c, pictures().progressive); }},
        {"HeadTextPicture12MegapixelFullColour",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().photo444));
         }},
        {"LogoAndHeadPicture12MegapixelFullColour",
         [](Case &c) { headPictures(c, pictures().photo444); }},
        {"HeadTextPicturePngInflatingToGiB",
         [](Case &c) {
             headText(c, QStringLiteral("<p>听力中心<img src=\"%1\"></p>").arg(pictures().bomb));
         }},
        {"LogoAndHeadPicturePngInflatingToGiB", [](Case &c) { headPictures(c, pictures().bomb); }},
        {"DoctorSignaturePngInflatingToGiB", [](Case &c) { doctorSignature(c, pictures().bomb); }},
        {"LogoAndHeadPictureJpegOfManyBytes", [](Case &c) { headPictures(c, pictures().manyBytes); }},
        {"LogoAndHeadPictureBaseline4096", [](Case &c) { headPictures(c, pictures().baseline); }},
        {"DoctorSignature12MegapixelFullColour",
         [](Case &c) { doctorSignature(c, pictures().photo444); }},
        {"HeadText10NestedTables", [](Case &c) { headText(c, nestedTables(10)); }},
        {"HeadText32NestedTables", [](Case &c) { headText(c, nestedTables(32)); }},
        {"HeadTextPastedTable", [](Case &c) { headText(c, pastedTable(1700)); }},
        {"DiagnosisCombiningAccents",
         [](Case &c) { c.test.diagnosis = QStringLiteral("a") + QString(Long, QChar(0x0301)); }},
        {"DiagnosisMarksInAndOutsideBmp",
         [](Case &c) { c.test.diagnosis = stacked(AcuteAndSelector, Long / 2); }},
        {"DiagnosisMarksOutsideBmp", [](Case &c) { c.test.diagnosis = stacked(Selector, Long); }},
        {"InfoTextStackedMarks",
         [](Case &c) {
             ReportStation::setValue(c.test.testDevCategroy,
                                     infoGroup(c) + QStringLiteral("/TextContent_Text"),
                                     stacked(AcuteAndSelector, Long / 2));
         }},
        {"SubjectNameStackedMarks",
         [](Case &c) { c.subject.name = stacked(AcuteAndSelector, Long / 2); }},
        {"HeadTextStackedMarks",
         [](Case &c) {
             headText(c, QStringLiteral("<p>%1</p>").arg(stacked(Selector, 60000)));
         }},
    };
    for (const auto &kind : kinds) {
        for (const auto &setup : setups) {
            const std::string name = std::string("BM_Report/") + kind.kind + "/" + setup.name;
            const TestInfo test = kind.test;
            const Setup s = setup.setup;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [test, s](benchmark::State &state) {
                                             runCase(state, test, s);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
        const std::string name = std::string("BM_Report/") + kind.kind + "/HeadEditorPaste32NestedTables";
        const TestInfo test = kind.test;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [test](benchmark::State &state) { runPasteCase(state, test); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    registerHeadTextCases(iterations);
    registerHeadCheckCases(iterations);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
