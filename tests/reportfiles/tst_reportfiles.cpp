/*
 * Exports a sample hearing report as PDF, JPEG and XML and judges the result from the outside: by
 * reading the files back, by running poppler on the PDFs and by comparing pixels with an NReport
 * page built from the same data. Each test makes its own ReportStation first, then changes
 * settings through it, and only then builds pages or saves files. Besides the layout of head and
 * foot, the tests hold the rule that a failed export leaves whatever stood at the target path
 * unchanged.
 */
#include "reports/ReportStation.h"

#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "common/WholeFile.h"

#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/NReportInfoBase.h"
#include "transfer/ReportFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTextEdit>
#include <QtTest>

#include <numeric>

namespace {

// Runs a poppler tool and returns its standard output.
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    // Only standard output is returned. The wait ends after 30 seconds, so a hanging tool cannot
    // block the run for good.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// Everything in a folder, hidden files included (a half-written copy).
QStringList entries(const QString &dir)
{
    // Tests compare this list with the one expected name, so a temporary file left beside the
    // target makes them fail even if its name starts with a dot.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                               | QDir::NoDotAndDotDot);
}

// Finds a line such as "Pages:   1" and returns the trimmed text after the colon. The colon is
// part of the match, so a key cannot hit a longer key that starts the same way. A missing key
// gives a null string, which fails the callers' checks.
QString pdfInfoValue(const QByteArray &info, const QString &key)
{
    for (const QByteArray &line : info.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(key + QLatin1Char(':')))
            return text.mid(key.size() + 1).trimmed();
    }
    return QString();
}

// Whether the picture has a dark pixel in the rectangle (clipped to it).
bool hasInk(const QImage &image, const QRect &rect)
{
    // A rectangle wholly outside the picture becomes empty here, so the loops do not run and the
    // answer is false.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// The outlines of texts, which count the same at every size and place.
int outlineElements(const QStringList &texts)
{
    QPainterPath path;
    // The number of outline elements depends on the glyphs, so this family has to match the one
    // the foot is drawn in, or the comparison in footTextsStandWholeAndApart breaks.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    for (const QString &text : texts)
        path.addText(0, 0, font, text);
    return path.elementCount();
}

} // namespace

// The temporary folder is shared by all tests and rows and lasts as long as the test object. File
// names in it therefore have to differ between tests, above all where a test expects that no file
// exists at its path afterwards.
class TestReportFiles : public QObject {
    Q_OBJECT

    QTemporaryDir out;

private slots:
    void initTestCase();
    void renderGivesThePageOrItsChart();
    void pdfIsOneA4PageReadBackByPoppler_data();
    void pdfIsOneA4PageReadBackByPoppler();
    void fileTypeFollowsTheSuffix_data();
    void fileTypeFollowsTheSuffix();
    void unwritableFilesAreReportedAsFailed_data();
    void unwritableFilesAreReportedAsFailed();
    void buffersByReportType();
    void existingFileIsReplacedOnlyByACompleteOne();
    void fullDiskKeepsTheOldFileAndFails_data();
    void fullDiskKeepsTheOldFileAndFails();
    void linkAtTheTargetIsRefused_data();
    void linkAtTheTargetIsRefused();
    void footTextsStandWholeAndApart_data();
    void footTextsStandWholeAndApart();
    void headTextIsWholeInThePdf_data();
    void headTextIsWholeInThePdf();
};

void TestReportFiles::initTestCase()
{
    // A skip in initTestCase skips the whole class, including the tests that do not call poppler.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils is not installed");
}

void TestReportFiles::renderGivesThePageOrItsChart()
{
    ReportStation station;
    const QImage page = renderReport(sampleSubject(), samplePureToneTest(), false);
    QCOMPARE(page.size(), QSize(1050, 1485));
    const QImage chart = renderReport(sampleSubject(), samplePureToneTest(), true);
    // A separately built page tells where the chart lies. The chart rendered alone must then match
    // that cut-out of the full page in size, pixel format and content.
    NReport reference('A', false, 0, nullptr);
    reference.setReportData(sampleSubject(), samplePureToneTest());
    QCOMPARE(chart.size(), reference.chartGeometry().size());
    const QImage cut = page.copy(reference.chartGeometry());
    QCOMPARE(chart.format(), cut.format());
    // Glyph antialiasing may differ by a level or two between two renders.
    int differing = 0;
    // Each comparison adds 1 for a pixel whose gray value is off by more than 8 levels, and not
    // one such pixel is allowed.
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            differing += qAbs(qGray(chart.pixel(x, y)) - qGray(cut.pixel(x, y))) > 8;
    QCOMPARE(differing, 0);
}

void TestReportFiles::pdfIsOneA4PageReadBackByPoppler_data()
{
    QTest::addColumn<int>("margin");
    QTest::newRow("no margins") << 0;
    QTest::newRow("10 mm margins") << 10;
}

void TestReportFiles::pdfIsOneA4PageReadBackByPoppler()
{
    QFETCH(int, margin);
    ReportStation station;
    // The margins are set in millimetres, the same on all four sides, before the file is saved.
    for (const char *side : {"Left", "Right", "Top", "Bottom"})
        ReportStation::setValue('A', QStringLiteral("Print/Margins_") + side, margin);
    const QString path = out.filePath(QStringLiteral("report-%1.pdf").arg(margin));
    QVERIFY(saveReportFile(sampleSubject(), samplePureToneTest(), path));

    const QByteArray info = runTool(QStringLiteral("pdfinfo"), {path});
    QCOMPARE(pdfInfoValue(info, QStringLiteral("Pages")), QStringLiteral("1"));
    QVERIFY2(pdfInfoValue(info, QStringLiteral("Page size")).contains(QLatin1String("(A4)")),
             info.constData());

    // At 50 dpi an A4 page is 414 x 585 pixels; the report keeps its aspect
    // ratio inside the margins, so its ink starts at the left margin.
    const QString prefix = out.filePath(QStringLiteral("page-%1").arg(margin));
    // Preset to a failure value, so the check below passes only if runTool has stored a real exit
    // code of 0.
    int exitCode = -1;
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                         path, prefix},
            &exitCode);
    QCOMPARE(exitCode, 0);
    const QImage image(prefix + QStringLiteral(".png"));
    QCOMPARE(image.size(), QSize(414, 585));
    // The picture is kept in the output folder for viewing; it takes no part in the checks below.
    QVERIFY(image.save(
        QDir(testOutputDir()).filePath(QStringLiteral("report-pdf-margin-%1.png").arg(margin))));
    // Converts millimetres to pixels at 50 dpi: 10 mm / 25.4 * 50 is 19.7, rounded to 20, so the
    // first ink has to lie in columns 20 to 32. Without margins the range is 0 to 12.
    const int marginPixels = qRound(margin / 25.4 * 50);
    // The width stands for "no ink found yet" and also ends the outer loop once a column is found.
    // On a blank page it stays at 414 and fails the upper bound below.
    int firstInk = image.width();
    for (int x = 0; x < image.width() && firstInk == image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (QColor(image.pixel(x, y)).lightness() < 128) {
                firstInk = x;
                break;
            }
    QVERIFY2(firstInk >= marginPixels, qPrintable(QString::number(firstInk)));
    QVERIFY2(firstInk <= marginPixels + 12, qPrintable(QString::number(firstInk)));
}

void TestReportFiles::fileTypeFollowsTheSuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("pdf") << "r.pdf" << QByteArray("%PDF");
    // The suffix is matched without regard to case.
    QTest::newRow("PDF in capitals") << "R.PDF" << QByteArray("%PDF");
    QTest::newRow("jpg") << "r.jpg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("xml") << "r.xml" << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report");
}

void TestReportFiles::fileTypeFollowsTheSuffix()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, start);
    ReportStation station;
    const QString path = out.filePath(fileName);
    QVERIFY(saveReportFile(sampleSubject(), samplePureToneTest(), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(start));
    if (fileName.endsWith(QLatin1String(".jpg"))) {
        // The reader takes the size from the file itself, which shows that the JPEG holds the
        // whole page at its own resolution and not just the chart.
        QImageReader reader(path);
        QCOMPARE(reader.size(), QSize(1050, 1485));
    }
}

void TestReportFiles::unwritableFilesAreReportedAsFailed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<char>("category");
    // Only the suffix jpg selects a JPEG; jpeg is refused like a missing suffix, and no file is
    // made.
    QTest::newRow("jpeg suffix") << "r.jpeg" << 'A';
    QTest::newRow("no suffix") << "report" << 'A';
    // A missing folder is not created on the way, whichever of the three formats is asked for.
    QTest::newRow("xml in a missing folder") << "missing/r.xml" << 'A';
    QTest::newRow("pdf in a missing folder") << "missing/r.pdf" << 'A';
    QTest::newRow("jpg in a missing folder") << "missing/r.jpg" << 'A';
    // The folder and the suffix are fine in this row; the category 'B' alone makes the XML export
    // fail.
    QTest::newRow("xml of an unknown kind") << "unknown.xml" << 'B';
}

void TestReportFiles::unwritableFilesAreReportedAsFailed()
{
    QFETCH(QString, path);
    QFETCH(char, category);
    ReportStation station;
    TestInfo test = samplePureToneTest();
    test.testDevCategroy = category;
    const QString full = out.filePath(path);
    QVERIFY(!saveReportFile(sampleSubject(), test, full));
    // A refused export must not leave an empty or partial file either. This relies on no other
    // test writing the same name into the shared folder.
    QVERIFY(!QFile::exists(full));
}

void TestReportFiles::buffersByReportType()
{
    ReportStation station;
    // Type 0 is the PDF, 1 the page as JPEG, 2 the chart as JPEG, and 3 and 4 are XML. Types 1 and
    // 2 start with the same bytes, as do 3 and 4, so the checks after the loop look further into 2
    // and 4.
    const struct {
        int type;
        QByteArray start;
    } cases[] = {{0, "%PDF"}, {1, "\xff\xd8\xff"}, {2, "\xff\xd8\xff"}, {3, "<?xml"}, {4, "<?xml"}};
    for (const auto &c : cases) {
        // The caller owns the returned buffer and has to delete it, hence the unique_ptr. It comes
        // back closed, and its bytes are read through data().
        std::unique_ptr<QBuffer> buffer(reportBuffer(sampleSubject(), samplePureToneTest(), c.type));
        QVERIFY(buffer);
        QVERIFY(!buffer->isOpen());
        QVERIFY2(buffer->data().startsWith(c.start), qPrintable(QString::number(c.type)));
    }
    std::unique_ptr<QBuffer> chart(reportBuffer(sampleSubject(), samplePureToneTest(), 2));
    QImage chartImage;
    QVERIFY(chartImage.loadFromData(chart->data(), "JPG"));
    // The full page is 1485 pixels high, so a lower picture shows that type 2 holds less than the
    // page.
    QVERIFY(chartImage.height() < 1485);
    // A type outside 0 to 4 gives a null pointer, not an empty buffer.
    QVERIFY(!reportBuffer(sampleSubject(), samplePureToneTest(), 5));
    std::unique_ptr<QBuffer> list(reportBuffer(sampleSubject(), samplePureToneTest(), 4));
    QVERIFY(list->data().contains("<Air L Test>"));
}

void TestReportFiles::existingFileIsReplacedOnlyByACompleteOne()
{
    ReportStation station;
    const QString path = out.filePath(QStringLiteral("kept.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous");
    // Closing flushes the old content to disk before the export runs and lets the same QFile be
    // opened again for reading below.
    old.close();
    TestInfo unknown = samplePureToneTest();
    // With this category the XML export fails although the target itself is writable, so the old
    // content has to survive.
    unknown.testDevCategroy = 'B';
    QVERIFY(!saveReportFile(sampleSubject(), unknown, path));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous"));
}

void TestReportFiles::fullDiskKeepsTheOldFileAndFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chart");
    QTest::newRow("pdf") << "full.pdf" << false;
    QTest::newRow("jpeg") << "full.jpg" << false;
    QTest::newRow("chart jpeg") << "full-chart.jpg" << true;
    QTest::newRow("xml") << "full.xml" << false;
}

// A disk with room for 1 KB more: every report file is larger, so none is
// written, the file from before stays whole and the caller hears why.
void TestReportFiles::fullDiskKeepsTheOldFileAndFails()
{
    QFETCH(QString, name);
    QFETCH(bool, chart);
    ReportStation station;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // 900 bytes stay below the limit of 1024, while a complete report is larger; the size check at
    // the end can thus tell the new file from the old one.
    const QByteArray old(900, 'o');
    plantFile(path, old);
    QString problem;
    bool written = true;
    {
        // The limit lasts only for this block. It has to be gone before the second export below,
        // which writes more than 1024 bytes to the same path.
        FileSizeLimit limit(1024);
        written = writeReportFile(sampleSubject(), samplePureToneTest(), path, chart, &problem);
    }
    QVERIFY(!written);
    // The message has to name the file that could not be written.
    QVERIFY2(problem.contains(name), qPrintable(problem));
    QCOMPARE(fileBytes(path), old);
    // The folder holds just the old file, so the failed attempt has also removed anything it had
    // begun to write.
    QCOMPARE(entries(dir.path()), QStringList{name});
    // With room again the same call writes the whole file.
    QVERIFY(writeReportFile(sampleSubject(), samplePureToneTest(), path, chart, &problem));
    QVERIFY(fileBytes(path).size() > 1024);
}

void TestReportFiles::linkAtTheTargetIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dangling");
    // Three formats, each with a link to an existing file and a link to nothing, make six rows.
    for (const char *name : {"linked.pdf", "linked.jpg", "linked.xml"}) {
        QTest::addRow("%s to a file", name) << name << false;
        QTest::addRow("%s dangling", name) << name << true;
    }
}

// A link planted under a predictable report name: neither the file it
// points to nor a new file where it dangles is written.
void TestReportFiles::linkAtTheTargetIsRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, dangling);
    ReportStation station;
    // The link's target lies in a second folder, so the listing of the first one at the end can
    // contain the link and nothing else.
    QTemporaryDir dir, elsewhere;
    const QString victim = elsewhere.filePath("victim");
    if (!dangling)
        plantFile(victim, "precious");
    const QString path = dir.filePath(name);
    QVERIFY(QFile::link(victim, path));
    QString problem;
    QVERIFY(!saveReportFile(sampleSubject(), samplePureToneTest(), path, &problem));
    QCOMPARE(problem, WholeFile::linkRefusal(path));
    // The link itself must still be there: replacing it with a regular file would spare the target
    // but would not be a refusal.
    QVERIFY(WholeFile::isLink(path));
    if (dangling)
        QVERIFY(!QFileInfo::exists(victim));
    else
        QCOMPARE(fileBytes(victim), QByteArray("precious"));
    QCOMPARE(entries(dir.path()), QStringList{name});
}

// The foot's texts with the longest values the station makes, a test
// number of 21 digits and a device name as long as the device table holds
// (200 characters), in both languages: each is drawn whole, inside the
// page, and the exported JPEG, read back, shows paper between every two of
// them and no ink beside them.
void TestReportFiles::footTextsStandWholeAndApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("doctorName");
    // The sentence has 110 characters; two copies make 220, cut to exactly 200.
    const QString longEnglish =
        QStringLiteral("Audiometry booth 3 of the occupational health screening unit, "
                       "second floor, east wing; calibrated 2026-11-30; ")
            .repeated(2)
            .left(200);
    const QString longChinese = QString(200, QChar(0x542C));
    const QString longName = QStringLiteral("Maximilian-Alexander Wolfeschlegelsteinhausenberger");
    // Two languages with five rows each. The long device name follows the language, because
    // Chinese and Latin text take up very different widths at the same length.
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        const QString longDevice = language == QLatin1String("zh") ? longChinese : longEnglish;
        const struct {
            const char *name;
            double pointSize;
            QString device;
            QString doctor;
        } rows[] = {
            {"station's device name", 12, QStringLiteral("ZR77Q(12)"), QStringLiteral("李医生")},
            {"station's device name, 15 pt", 15, QStringLiteral("ZR77Q(12)"),
             QStringLiteral("李医生")},
            {"200-character device name", 12, longDevice, longName},
            {"200-character device name, 15 pt", 15, longDevice, longName},
            {"no device name", 12, QString(), QStringLiteral("李医生")},
        };
        for (const auto &row : rows)
            QTest::newRow(qPrintable(language + QStringLiteral(", ") + QLatin1String(row.name)))
                << language << row.pointSize << row.device << row.doctor;
    }
}

void TestReportFiles::footTextsStandWholeAndApart()
{
    QFETCH(QString, language);
    QFETCH(double, pointSize);
    QFETCH(QString, deviceName);
    QFETCH(QString, doctorName);
    ReportStation station(language);
    // The font size has to be set before the page is built and before the file is saved, so that
    // the rectangles measured on the page also fit the exported picture.
    ReportStation::setValue('A', QStringLiteral("Report_Info/FontPointSize"), pointSize);
    const QString serial = QStringLiteral("ABCDEFGHIJ");
    // The foot shows the device as this name followed by the serial number, so an empty name
    // leaves the serial alone.
    AppGlobals::devices.insert(serial, deviceName);
    TestInfo test = samplePureToneTest();
    test.testNumber = QStringLiteral("000000000261216123837");
    test.testDevSN = serial;
    test.testDoctorName = doctorName;
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), test);
    NReportInfoBase *info = page.infoBlock();
    // With either text switched off, the outline count below would not measure what it is meant
    // to.
    QVERIFY(info->testNumberShow() && info->testDeviceShow());

    // Drawn whole: the number and the device add all their outlines.
    const int withValues = info->textPath()->elementCount();
    // Number and device are emptied while the other values stay, so labels and remaining texts
    // cancel out in the difference. What is left must equal the outlines of the two full strings;
    // a shortened text would give a smaller count.
    info->setTestInfo(QString(), test.testDateTime, QString(), test.testDoctor, doctorName);
    QCOMPARE(withValues - info->textPath()->elementCount(),
             outlineElements({test.testNumber, deviceName + serial}));
    // Puts the full values back, since the rectangles below have to be those of the long texts.
    page.setReportData(sampleSubject(), test);

    const QPoint origin = page.infoGeometry().topLeft();
    QVector<QRect> rects;
    // The rectangles are relative to the info block. They are widened to whole pixels and moved by
    // the block's corner into page coordinates, which are also the pixel coordinates of the
    // exported JPEG.
    for (const QRectF &r : info->commonTextRects())
        rects << r.toAlignedRect().translated(origin);
    QCOMPARE(rects.size(), 6);
    for (int i = 0; i < rects.size(); ++i) {
        QVERIFY2(QRect(0, 0, 1050, 1485).contains(rects.at(i)), qPrintable(QString::number(i)));
        // Starting at i + 1 checks each pair once and never a text against itself.
        for (int j = i + 1; j < rects.size(); ++j)
            QVERIFY2(!rects.at(i).intersects(rects.at(j)),
                     qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    }

    const QString path = out.filePath(QStringLiteral("foot-%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(saveReportFile(sampleSubject(), test, path));
    const QImage picture(path);
    QCOMPARE(picture.size(), QSize(1050, 1485));
    // Unites all text rectangles into one band. The null QRect is a neutral start, as uniting it
    // with another rectangle gives that rectangle.
    const QRect footBand = std::accumulate(rects.cbegin(), rects.cend(), QRect(),
                                           [](const QRect &a, const QRect &b) { return a | b; });
    // Keeps a strip with 60 pixels of room above and below the foot for viewing. Spaces in the
    // row's tag become underscores in the file name.
    QVERIFY(picture.copy(QRect(0, footBand.top() - 60, 1050, footBand.height() + 120))
                .save(QDir(testOutputDir())
                          .filePath(QStringLiteral("report-foot-%1.png")
                                        .arg(QString::fromLatin1(QTest::currentDataTag())
                                                 .replace(QLatin1Char(' '), QLatin1Char('_'))))));
    // Ink is required inside every rectangle first; otherwise a foot without any text would pass
    // the search for stray ink below.
    for (const QRect &r : rects)
        QVERIFY(hasInk(picture, r));
    // Outside the texts (a little margin for the JPEG's blur) the foot's
    // lines are paper: no text reaches into the room between two others.
    for (int y = footBand.top(); y <= footBand.bottom(); ++y) {
        for (int x = 0; x < 1050; ++x) {
            bool inText = false;
            for (const QRect &r : rects)
                inText = inText || r.adjusted(-3, -3, 3, 3).contains(x, y);
            if (!inText && qGray(picture.pixel(x, y)) < 128)
                QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }
}

void TestReportFiles::headTextIsWholeInThePdf_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    for (const char *language : {"zh", "en"})
        for (int mode = 1; mode <= 6; ++mode)
            QTest::addRow("%s, mode %d", language, mode) << language << mode;
}

// Every head mode with its default text beside a diagnosis of three lines:
// the PDF, read back by poppler at 127 dpi (the page's own 1050 x 1485
// pixels on A4 without margins), shows every line of the head's text where
// the page places its text box, beside the whole diagnosis.
void TestReportFiles::headTextIsWholeInThePdf()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    ReportStation station(language);
    // Margins would shrink the report on the sheet, and page coordinates would no longer match the
    // pixels of the rendered PDF.
    for (const char *side : {"Left", "Right", "Top", "Bottom"})
        ReportStation::setValue('A', QStringLiteral("Print/Margins_") + side, 0);
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), mode);
    TestInfo test = samplePureToneTest();
    // The diagnosis is made three lines long so that the head has to keep its text whole next to a
    // filled result area.
    test.diagnosis = sampleDiagnosis(QStringLiteral("3 lines"), language);
    const QString path = out.filePath(QStringLiteral("head-%1-%2.pdf").arg(language).arg(mode));
    QVERIFY(saveReportFile(sampleSubject(), test, path));
    const QString prefix = out.filePath(QStringLiteral("head-%1-%2").arg(language).arg(mode));
    int exitCode = -1;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("127"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), path, prefix},
            &exitCode);
    QCOMPARE(exitCode, 0);
    const QImage pdf(prefix + QStringLiteral(".png"));
    // A4 at 127 dpi is 1050 x 1485.0 pixels; poppler rounds the height up.
    QCOMPARE(pdf.width(), NReport::PageWidth);
    // One pixel of difference in height is accepted, which covers the rounding; the width has to
    // match exactly.
    QVERIFY2(qAbs(pdf.height() - NReport::PageHeight) <= 1,
             qPrintable(QString::number(pdf.height())));
    QVERIFY(pdf.save(
        QDir(testOutputDir())
            .filePath(QStringLiteral("report-pdf-head-mode%1-%2.png").arg(mode).arg(language))));

    // Where the page places the head's text box, the lines the head draws
    // alone with its whole text.
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), test);
    // This head stands outside any page, so nothing beside it can squeeze its text. Its line count
    // is the yardstick for the page and the PDF.
    NReportHead alone('A', 0);
    const QTextEdit *box = page.head()->textEdit();
    if (mode == 1) {
        // The page is never shown on screen, so isVisible would be false in every mode.
        // isVisibleTo asks whether the box would appear along with its head. Mode 1 has no text
        // box, so only some ink in the head's area is required.
        QVERIFY(!box->isVisibleTo(page.head()));
        QVERIFY(hasInk(pdf, page.headGeometry()));
    } else {
        const int lines = inkBands(alone.grab(alone.textEdit()->geometry()).toImage());
        // Without this lower bound an empty text box would match an equally empty PDF area, and
        // the comparisons below would prove nothing.
        QVERIFY(lines >= 2);
        // The box's position is mapped from its own coordinates to the page's. At 127 dpi the same
        // rectangle cuts the same area from the PDF picture and from the grabbed page.
        const QRect shown(box->mapTo(&page, QPoint(0, 0)), box->size());
        QCOMPARE(inkBands(pdf.copy(shown)), lines);
        QCOMPARE(inkBands(page.grab(shown).toImage()), lines);
    }
    // The page's own flags have to agree with the pixels: neither the head's text nor the
    // diagnosis is reported as cut.
    QVERIFY(!page.head()->textCut());
    QVERIFY(!page.infoBlock()->resultCut());
}

// The pages are widgets, so the test needs the application object that this macro creates before
// any test runs.
QTEST_MAIN(TestReportFiles)
#include "tst_reportfiles.moc"
