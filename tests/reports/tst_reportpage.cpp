#include "ReportStation.h"

#include "audiometry/NAudiogram.h"
#include "audiometry/NONIDReportChart.h"
#include "audiometry/NONIDTable.h"
#include "audiometry/NPureToneTestChart.h"
#include "oae/NOAEViewChart.h"
#include "common/GlobalHelpers.h"
#include "reports/NAudiometerReportInfo.h"
#include "reports/NReport.h"
#include "reports/NReportInfoBase.h"
#include "reports/NReportHead.h"
#include "reports/NReportSubject.h"

#include "common/HugePicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>
#include <QtTest>

#include <climits>

namespace {

QImage grabPage(NReport &page)
{
    return page.grab(QRect(0, 0, NReport::PageWidth, NReport::PageHeight)).toImage();
}

void savePicture(const QImage &image, const QString &name)
{
    const QString path = QDir(testOutputDir()).filePath(name);
    QVERIFY2(image.save(path), qPrintable(path));
}

// Share of non-white pixels in a rectangle of the image.
double inkShare(const QImage &image, const QRect &rect)
{
    int ink = 0, total = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2, ++total)
            if (QColor(image.pixel(x, y)).lightness() < 200)
                ++ink;
    return total ? double(ink) / total : 0;
}

TestInfo sampleTest(const QString &kind)
{
    return kind == QLatin1String("puretone") ? samplePureToneTest()
           : kind == QLatin1String("onid")   ? sampleOnidTest()
                                             : sampleOaeTest();
}

// Both ears profoundly deaf: air thresholds from 100 to 120 dB at every
// frequency, bone at 60 to 70 dB.
QString profoundlyDeafEars()
{
    QStringList ear;
    for (int f = 0; f < 11; ++f)
        ear << QStringLiteral("0,%1,%2,1").arg(f).arg(100 + 5 * (f % 5));
    for (int f = 2; f < 9; ++f)
        ear << QStringLiteral("1,%1,%2,1").arg(f).arg(60 + 5 * (f % 3));
    return ear.join(QLatin1Char('|')) + QStringLiteral("}{") + ear.join(QLatin1Char('|'));
}

QString headGroup(const QString &kind)
{
    return kind == QLatin1String("onid") ? QStringLiteral("Report_Head_1")
                                         : QStringLiteral("Report_Head");
}

char categoryOf(const QString &kind)
{
    return kind == QLatin1String("oae") ? 'C' : 'A';
}

// A head text of the given number of typed lines at the editors' usual size.
QString typedHeadLines(int count)
{
    QString html;
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral("<p style=\"font-size:20pt\">第%1行 Line %1</p>").arg(i);
    return html;
}

// A letterhead pasted into the head text: 1000 x 3000 pixels, within the
// picture limit.
QString pastedLetterhead(const QString &folder)
{
    QImage letter(1000, 3000, QImage::Format_RGB32);
    letter.fill(QColor(230, 240, 255));
    QPainter painter(&letter);
    painter.fillRect(QRect(0, 0, 1000, 200), QColor(20, 60, 140));
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("letterhead.png"));
    letter.save(path);
    return QStringLiteral("<p><img src=\"%1\"></p><p style=\"font-size:28pt\">听力测试报告</p>")
        .arg(QUrl::fromLocalFile(path).toString());
}

// The longest diagnosis an operator can store: a pasted text of any size.
QString longestDiagnosis()
{
    QString text;
    while (text.size() < 200000)
        text += QStringLiteral("双耳重度感音神经性听力损失，建议佩戴助听器或人工耳蜗评估。"
                               "Profound sensorineural hearing loss in both ears. ");
    return text;
}

// Pure-tone tests a noise-deafness evaluation grades: hearing worse at the
// high frequencies (air and bone), ten days apart, the latest first.
QString onidRecords(int count)
{
    const QString ear = QStringLiteral(
        "0,2,40,1|0,4,40,1|0,6,40,1|0,7,60,1|0,8,55,1|0,9,60,1|1,2,35,1|1,4,35,1|1,6,35,1|"
        "1,7,55,1|1,8,50,1|1,9,55,1");
    QStringList records;
    const QDate latest(2023, 12, 1);
    for (int i = 0; i < count; ++i)
        records << QStringLiteral("A7Q230000|%1 09:30|0|25|1|纯音测试)(")
                           .arg(latest.addDays(-10 * i).toString(QStringLiteral("yyyy-MM-dd")))
                       + ear + QStringLiteral(")(") + ear;
    return records.join(QStringLiteral("}{"));
}

QString threeOnidRecords()
{
    return onidRecords(3);
}

// A test of the kind whose chart takes the most room: a pure-tone audiogram
// down to its scale's end, or the noise-deafness chart of three records with
// their combined result.
TestInfo tallChartTest(const QString &kind)
{
    TestInfo test = sampleTest(kind);
    if (kind == QLatin1String("puretone"))
        test.testData = profoundlyDeafEars();
    ReportStation::setValue('A', QStringLiteral("Report_ONID/TotalTable"), 1);
    if (kind == QLatin1String("onid"))
        test.testData = threeOnidRecords();
    return test;
}

// The part of the image a widget of the page covers.
QImage widgetPicture(const QImage &page, const QWidget *widget, const QWidget *pageWidget)
{
    return page.copy(QRect(widget->mapTo(pageWidget, QPoint(0, 0)), widget->size()));
}

// The same drawing: glyph outlines may lie a hundredth of a pixel apart
// between two pages (the font engine's cache), which moves antialiased
// edges by a few levels; a missing line or number differs by far more.
bool samePicture(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) > 48 || qAbs(p.green() - q.green()) > 48
                || qAbs(p.blue() - q.blue()) > 48)
                return false;
        }
    }
    return true;
}

// Both audiograms of a pure-tone page lie whole in its chart's room and are
// drawn as on the ordinary report.
bool audiogramsAsUsual(const QImage &image, const NReport &page, const QImage &usual,
                       const NReport &ordinary, const QRect &chart)
{
    for (bool left : {true, false}) {
        const NAudiogram *audiogram =
            left ? page.pureToneChart()->leftChart() : page.pureToneChart()->rightChart();
        const NAudiogram *usualAudiogram = left ? ordinary.pureToneChart()->leftChart()
                                                : ordinary.pureToneChart()->rightChart();
        if (!chart.contains(QRect(audiogram->mapTo(&page, QPoint(0, 0)), audiogram->size()))
            || !samePicture(widgetPicture(image, audiogram, &page),
                            widgetPicture(usual, usualAudiogram, &ordinary)))
            return false;
    }
    return true;
}

// The head's text box ends between lines of its text, never through one.
bool headCutsNoLine(const NReportHead *head)
{
    const QTextEdit *box = head->textEdit();
    if (!box->isVisibleTo(head))
        return true;
    QTextDocument *doc = box->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const int shown = box->height();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *text = block.layout();
        if (!text)
            continue;
        const qreal top = layout->blockBoundingRect(block).top() - text->boundingRect().top();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            if (top + line.y() < shown && top + line.y() + line.height() > shown + 0.5)
                return false;
        }
    }
    return true;
}

// Every text of the foot's date, number, device and doctor lines ends by
// the rule's right end.
bool footTextsEndByTheRule(const NReportInfoBase *info)
{
    const double ruleEnd = info->separatorLine().x2();
    for (const QRectF &rect : info->commonTextRects()) {
        if (rect.right() > ruleEnd + 1e-6)
            return false;
    }
    // Their ink too: nothing right of the rule between the first row and it.
    const QRectF rows = info->commonTextRects().isEmpty() ? QRectF()
                                                          : info->commonTextRects().first();
    QPainterPath beyond;
    beyond.addRect(QRectF(ruleEnd + 1, rows.top(), NReport::PageWidth,
                          info->separatorLine().y1() - rows.top()));
    return info->textPath()->intersected(beyond).isEmpty();
}

// The room a page leaves its head and its foot beside the subject block and
// a whole chart (every record of a noise-deafness evaluation).
int roomBesideTheChart(const NReport &page)
{
    int chart = 0;
    if (page.pureToneChart())
        chart = NPureToneTestChart::reportHeight();
    else if (auto *onid = qobject_cast<NONIDReportChart *>(page.chart()))
        chart = onid->heightFor(onid->recordTables().size());
    else
        chart = NOAEViewChart::leastReportHeight();
    return NReport::PageHeight - page.subjectGeometry().height() - chart;
}

// The head's boxes as the page places them, and as the head lays itself
// out alone from its settings.
QString headBoxes(const NReportHead *head)
{
    QStringList boxes;
    for (const QTextEdit *box : {head->logoEdit(), head->pictureEdit(), head->textEdit()}) {
        const QRect r = box->geometry();
        boxes << (box->isVisibleTo(head) ? QStringLiteral("%1,%2 %3x%4")
                                               .arg(r.x())
                                               .arg(r.y())
                                               .arg(r.width())
                                               .arg(r.height())
                                         : QStringLiteral("-"));
    }
    return boxes.join(QStringLiteral(" | "));
}
} // namespace

class TestReportPage : public QObject {
    Q_OBJECT

private slots:
    void pageTilesItsFourParts_data();
    void pageTilesItsFourParts();
    void everyKindRendersInBothLanguages_data();
    void everyKindRendersInBothLanguages();
    void legendSitsAboveTheResultLine();
    void agesAreTakenAtTheTestDate();
    void longerDiagnosisMovesTheBlockUp();
    void unknownKindHasOnlyHeadAndSubject();
    void damagedInputStillRenders();
    void absurdLayoutValuesStayOnThePage_data();
    void absurdLayoutValuesStayOnThePage();
    void headPictureTooLargeForAReportIsNotDecoded();
    void longNumberAndNameArePrintedWholeInTheirFields_data();
    void longNumberAndNameArePrintedWholeInTheirFields();
    void reportKeepsItsParts_data();
    void reportKeepsItsParts();
    void footKeepsToItsBand_data();
    void footKeepsToItsBand();
    void uyghurReportKeepsItsWords_data();
    void uyghurReportKeepsItsWords();
    void subjectBlockKeepsTheChartsRoom_data();
    void subjectBlockKeepsTheChartsRoom();
    void diagnosisIsCutWhereTheChartWouldLoseItsRoom();
    void headTextIsCutWhereTheChartWouldLoseItsRoom();
    void headEditorRoomIsWhatThePageLeaves();
    void aLetterheadShowsItsTopAtItsWidth();
    void headTextStaysWholeBesideAShortDiagnosis_data();
    void headTextStaysWholeBesideAShortDiagnosis();
    void picturesGiveWayFromTheLineOverTheRoom_data();
    void picturesGiveWayFromTheLineOverTheRoom();
    void headTextGivesWayOnlyAfterItsPictures();
    void fittingPageIsLaidOutAsBefore_data();
    void fittingPageIsLaidOutAsBefore();
    void evaluationOfManyTestsKeepsWhatTheSaveTold_data();
    void evaluationOfManyTestsKeepsWhatTheSaveTold();
};

void TestReportPage::pageTilesItsFourParts_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("subType");
    QTest::newRow("pure tone") << 'A' << 0;
    QTest::newRow("noise deafness") << 'A' << 1;
    QTest::newRow("otoacoustic emission") << 'C' << 0;
}

void TestReportPage::pageTilesItsFourParts()
{
    QFETCH(char, category);
    QFETCH(int, subType);
    ReportStation station;
    NReport page(category, true, subType, nullptr);
    QVERIFY(!page.isVisible());
    const QRect head = page.headGeometry(), subject = page.subjectGeometry(),
                info = page.infoGeometry();
    QCOMPARE(head.topLeft(), QPoint(0, 0));
    QCOMPARE(head.width(), 1050);
    QCOMPARE(subject, QRect(0, head.bottom() + 1, 1050, page.subjectBlock()->heightToPrint()));
    QCOMPARE(info.width(), 1050);
    QCOMPARE(info.bottom(), 1484);
    QCOMPARE(info.height(), page.infoBlock()->contentHeight());
    const QRect chart = page.chartGeometry();
    if (!chart.isNull()) {
        QCOMPARE(chart.top(), subject.bottom() + 1);
        QCOMPARE(chart.bottom() + 1, info.top());
        QCOMPARE(chart.width(), 1050);
    }
    const QImage image = grabPage(page);
    QCOMPARE(image.size(), QSize(1050, 1485));
    QVERIFY(!page.isVisible());
    savePicture(image, QStringLiteral("report-demo-%1%2-zh.png").arg(QLatin1Char(category)).arg(subType));
}

void TestReportPage::everyKindRendersInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    for (const char *language : {"zh", "en"})
        for (const char *kind : {"puretone", "onid", "oae"})
            QTest::addRow("%s %s", kind, language) << language << kind;
}

void TestReportPage::everyKindRendersInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    ReportStation station(language);
    const TestInfo test = kind == QLatin1String("puretone") ? samplePureToneTest()
                          : kind == QLatin1String("onid")   ? sampleOnidTest()
                                                            : sampleOaeTest();
    NReport page(test.testDevCategroy, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    QCOMPARE(image.size(), QSize(1050, 1485));
    savePicture(image, QStringLiteral("report-%1-%2.png").arg(kind, language));
    NReport demo(test.testDevCategroy, true, test.subType, nullptr);
    savePicture(grabPage(demo), QStringLiteral("report-demo-%1-%2.png").arg(kind, language));
    // Every part carries ink: the head text, the subject rules and texts, the
    // chart and the information block's lines.
    QVERIFY(inkShare(image, page.headGeometry()) > 0.005);
    QVERIFY(inkShare(image, page.subjectGeometry()) > 0.005);
    QVERIFY(inkShare(image, page.chartGeometry()) > 0.005);
    QVERIFY(inkShare(image, page.infoGeometry()) > 0.005);
}

void TestReportPage::legendSitsAboveTheResultLine()
{
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Report_Info/Legend_Show"), 1);
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    auto *info = static_cast<NAudiometerReportInfo *>(page.infoBlock());
    QVERIFY(info->legendShow());
    const QRectF legend = info->legendFramePath()->boundingRect();
    QVERIFY(legend.left() >= 20 && legend.right() <= 1030);
    QVERIFY(legend.top() >= 20);
    QVERIFY(legend.bottom() < info->separatorLine().y1());
    savePicture(grabPage(page), QStringLiteral("report-puretone-legend-zh.png"));
}

void TestReportPage::agesAreTakenAtTheTestDate()
{
    ReportStation station;
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    // Born 1980-03-15, tested 2023-12-01, printed 2024-06-01.
    NReportSubject reference('A', 0);
    reference.setSubjectInfo(QStringLiteral("S0001"), sampleSubject().fullName(),
                             QStringLiteral("男"), QStringLiteral("43岁"),
                             QStringLiteral("复查"));
    QCOMPARE(page.subjectBlock()->textPath()->boundingRect(),
             reference.textPath()->boundingRect());
    QCOMPARE(*page.subjectBlock()->textPath(), *reference.textPath());
}

void TestReportPage::longerDiagnosisMovesTheBlockUp()
{
    ReportStation station;
    NReport shortPage('A', false, 0, nullptr);
    TestInfo test = samplePureToneTest();
    shortPage.setReportData(sampleSubject(), test);
    NReport longPage('A', false, 0, nullptr);
    // Three paragraphs the page holds beside a whole chart.
    test.diagnosis = QString(100, QChar(0x542C)) + QStringLiteral("\n第二段\n第三段");
    longPage.setReportData(sampleSubject(), test);
    QVERIFY(!longPage.infoBlock()->resultCut());
    const int grown = longPage.infoGeometry().height() - shortPage.infoGeometry().height();
    QVERIFY(grown > 0);
    QCOMPARE(longPage.infoGeometry().bottom(), 1484);
    QCOMPARE(longPage.chartGeometry().height(), shortPage.chartGeometry().height() - grown);
    savePicture(grabPage(longPage), QStringLiteral("report-puretone-long-diagnosis.png"));
}

void TestReportPage::unknownKindHasOnlyHeadAndSubject()
{
    ReportStation station;
    NReport page('A', false, 2, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    QVERIFY(page.chartGeometry().isNull());
    QVERIFY(page.infoGeometry().isNull());
    QCOMPARE(grabPage(page).size(), QSize(1050, 1485));
}

void TestReportPage::damagedInputStillRenders()
{
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
    const QString notAnImage = QDir(station.configDir()).filePath(QStringLiteral("fake.png"));
    QFile fake(notAnImage);
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("this is no picture");
    fake.close();
    ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), notAnImage);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"),
                            QDir(station.configDir()).filePath(QStringLiteral("missing.png")));

    SubjectInfo subject = sampleSubject();
    subject.name = QString(10000, QLatin1Char('N'));
    TestInfo test = samplePureToneTest();
    test.diagnosis = QStringLiteral("a < b & \"c\"\nline 2\r\n\x01end");
    test.testDoctor = QStringLiteral("../escape");
    for (const QString &data : {QString(), QStringLiteral("0,2"), QStringLiteral("0,99,20,1|x"),
                                QStringLiteral("}{}{}{"), QStringLiteral("0,2,20,1")}) {
        test.testData = data;
        NReport page('A', false, 0, nullptr);
        page.setReportData(subject, test);
        QCOMPARE(grabPage(page).size(), QSize(1050, 1485));
        QCOMPARE(page.infoGeometry().bottom(), 1484);
    }
}

void TestReportPage::absurdLayoutValuesStayOnThePage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const struct {
        const char *tag, *kind, *key, *value;
    } rows[] = {
        {"logo offset 2147483647", "puretone", "Report_Head/Logo_Width_Offset", "2147483647"},
        {"logo offset 5000", "puretone", "Report_Head/Logo_Width_Offset", "5000"},
        {"picture offset -2147483648", "onid", "Report_Head_1/Pictrue_Height_Offset",
         "-2147483648"},
        {"picture offset 2147483647", "oae", "Report_Head/Pictrue_Height_Offset", "2147483647"},
        {"subject line space nan", "puretone", "Report_Subject/LineSpace", "nan"},
        {"info line space 1e300", "puretone", "Report_Info/LineSpace", "1e300"},
        {"onid info line space -inf", "onid", "Report_Info_1/LineSpace", "-inf"},
        {"oae info line space nan", "oae", "Report_Info/LineSpace", "nan"},
        {"subject font 1e300", "puretone", "Report_Subject/FontPointSize", "1e300"},
        {"info font inf", "oae", "Report_Info/FontPointSize", "inf"},
        {"subject top margin 2147483647", "puretone", "Report_Subject/Margins_Top", "2147483647"},
        {"subject left margin -2147483648", "onid", "Report_Subject_1/Margins_Left",
         "-2147483648"},
        {"subject rows 2147483647", "puretone", "Report_Subject/RowCount", "2147483647"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.tag) << r.kind << r.key << r.value;
}

// Hand-edited layout values are taken within what a page can show: the
// report is laid out without overflowing any arithmetic (the tests also run
// under -fsanitize=undefined) and every part stays on the 1050 x 1485 page.
void TestReportPage::absurdLayoutValuesStayOnThePage()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    ReportStation station;
    const TestInfo test = kind == QLatin1String("puretone") ? samplePureToneTest()
                          : kind == QLatin1String("onid")   ? sampleOnidTest()
                                                            : sampleOaeTest();
    const char category = test.testDevCategroy;
    // Mode 5 shows the logo, the picture and the text side by side.
    ReportStation::setValue(category, key.section(QLatin1Char('/'), 0, 0) + "/HeadMode", 5);
    ReportStation::setValue(category, key, value);
    NReport page(category, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    QCOMPARE(image.size(), QSize(1050, 1485));
    savePicture(image, QStringLiteral("report-absurd-%1.png")
                           .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

    const QRect pageRect(0, 0, NReport::PageWidth, NReport::PageHeight);
    QVERIFY(pageRect.contains(page.headGeometry()));
    QVERIFY(pageRect.contains(page.subjectGeometry()));
    QVERIFY(pageRect.contains(page.infoGeometry()));
    QCOMPARE(page.infoGeometry().bottom(), 1484);
    const QRect headRect(QPoint(0, 0), page.headGeometry().size());
    for (QTextEdit *box : {page.head()->logoEdit(), page.head()->pictureEdit()}) {
        if (box->isVisibleTo(page.head()))
            QVERIFY2(headRect.contains(box->geometry()),
                     qPrintable(QStringLiteral("%1 %2,%3 %4x%5")
                                    .arg(box->objectName())
                                    .arg(box->x())
                                    .arg(box->y())
                                    .arg(box->width())
                                    .arg(box->height())));
    }
    QVERIFY(page.head()->logoSize() <= 210 + NReportHead::MaxLogoWidthOffset);
}

// A head picture of 30000 x 30000 pixels in an 875 KB file would take
// gigabytes on every report: it is refused from its header and the head
// shows its grey placeholder instead.
void TestReportPage::headPictureTooLargeForAReportIsNotDecoded()
{
    ReportStation station;
    const QString huge = QDir(station.configDir()).filePath(QStringLiteral("huge.png"));
    QVERIFY(HugePicture::write(huge, 30000, 30000));
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 4);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), huge);
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    const QImage image = grabPage(page);
    savePicture(image, QStringLiteral("report-huge-logo.png"));
    // Inside the logo box, away from the placeholder's caption: grey, where
    // the decoded picture (all zeros) would be black.
    const QRect logo = page.head()->logoEdit()->geometry();
    const QColor inside = image.pixelColor(logo.topLeft() + QPoint(20, 20));
    QVERIFY2(inside.lightness() > 96 && inside.lightness() < 160, qPrintable(inside.name()));
}

void TestReportPage::longNumberAndNameArePrintedWholeInTheirFields_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// A subject number and name longer than their fields are printed whole in
// their row (smaller, on two lines): every character is drawn, nothing runs
// past the block, and the page keeps the layout of an ordinary subject.
void TestReportPage::longNumberAndNameArePrintedWholeInTheirFields()
{
    QFETCH(QString, language);
    ReportStation station(language);
    NReport ordinary('A', false, 0, nullptr);
    ordinary.setReportData(sampleSubject(), samplePureToneTest());
    SubjectInfo subject = sampleSubject();
    subject.subjectNum = QStringLiteral("S003-长ID-0123456789-0123456789-ABCDEFGH");
    subject.lastName = QStringLiteral("Wolfeschlegelsteinhausenberger");
    subject.name = QStringLiteral("Maximilian-Alexander");
    NReport page('A', false, 0, nullptr);
    page.setReportData(subject, samplePureToneTest());
    QCOMPARE(page.subjectGeometry(), ordinary.subjectGeometry());
    QCOMPARE(page.chartGeometry(), ordinary.chartGeometry());
    savePicture(grabPage(page), QStringLiteral("report-long-number-%1.png").arg(language));

    // Outlines count the same at any size: the long number and name add
    // exactly those of their whole texts to what the ordinary ones draw; a
    // cut would lose characters and add "…".
    const QFont font = page.subjectBlock()->subjectFont();
    QPainterPath longTexts, ordinaryTexts;
    longTexts.addText(0, 0, font, subject.subjectNum + subject.fullName());
    ordinaryTexts.addText(0, 0, font, sampleSubject().subjectNum + sampleSubject().fullName());
    QCOMPARE(page.subjectBlock()->textPath()->elementCount()
                 - ordinary.subjectBlock()->textPath()->elementCount(),
             longTexts.elementCount() - ordinaryTexts.elementCount());
    const QRectF ink = page.subjectBlock()->textPath()->boundingRect();
    QVERIFY(ink.right() < NReport::PageWidth);
    QVERIFY(ink.bottom() < page.subjectGeometry().height());
}

void TestReportPage::reportKeepsItsParts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("head");
    QTest::addColumn<bool>("longDiagnosis");
    for (const char *language : {"zh", "en"}) {
        for (const char *kind : {"puretone", "onid", "oae"}) {
            const bool diagnosed = qstrcmp(kind, "oae") != 0;
            for (const char *head : {"ordinary", "30 lines", "letterhead", "tall picture"}) {
                for (bool longDiagnosis : {false, true}) {
                    if (longDiagnosis && !diagnosed)
                        continue;
                    if (!longDiagnosis && qstrcmp(head, "ordinary") == 0)
                        continue;
                    QTest::addRow("%s %s, %s head%s", kind, language, head,
                                  longDiagnosis ? ", longest diagnosis" : "")
                        << kind << language << head << longDiagnosis;
                }
            }
        }
    }
}

// Whatever the head and the diagnosis hold, the subject block and the chart
// are drawn on the page as on an ordinary report (the profoundly deaf
// audiogram down to 120 dB with its table, every noise-deafness table, the
// OAE graphs with their scale and table); the head text and the diagnosis
// share what is left and are cut.
void TestReportPage::reportKeepsItsParts()
{
    QFETCH(QString, kind);
    QFETCH(QString, language);
    QFETCH(QString, head);
    QFETCH(bool, longDiagnosis);
    ReportStation station(language);
    const char category = categoryOf(kind);
    TestInfo test = tallChartTest(kind);
    NReport ordinary(category, false, test.subType, nullptr);
    ordinary.setReportData(sampleSubject(), test);
    const QImage usual = grabPage(ordinary);
    QVERIFY(!ordinary.head()->textCut());
    QVERIFY(!ordinary.infoBlock()->resultCut());

    const QString group = headGroup(kind);
    if (head == QLatin1String("30 lines")) {
        ReportStation::setValue(category, group + "/Text", typedHeadLines(30));
    } else if (head == QLatin1String("letterhead")) {
        ReportStation::setValue(category, group + "/Text", pastedLetterhead(station.configDir()));
    } else if (head == QLatin1String("tall picture")) {
        // Picture above the text, as tall as the head editor allows.
        ReportStation::setValue(category, group + "/HeadMode", 3);
        ReportStation::setValue(category, group + "/Pictrue_Height_Offset",
                                NReportHead::MaxPictureHeightOffset);
    }
    if (longDiagnosis)
        test.diagnosis = longestDiagnosis();
    NReport page(category, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    savePicture(image, QStringLiteral("report-kept-%1-%2-%3%4.png")
                           .arg(kind, language, QString(head).replace(' ', '-'),
                                longDiagnosis ? QStringLiteral("-long-diagnosis") : QString()));

    // The four parts tile the page.
    const QRect headRect = page.headGeometry(), subject = page.subjectGeometry(),
                chart = page.chartGeometry(), info = page.infoGeometry();
    QCOMPARE(headRect.top(), 0);
    QCOMPARE(subject.top(), headRect.bottom() + 1);
    QCOMPARE(subject.height(), page.subjectBlock()->heightToPrint());
    QCOMPARE(chart.top(), subject.bottom() + 1);
    QCOMPARE(chart.bottom() + 1, info.top());
    QCOMPARE(info.bottom(), NReport::PageHeight - 1);
    QCOMPARE(info.height(), page.infoBlock()->contentHeight());

    // The subject block and the chart's drawing are those of the ordinary
    // report, pixel for pixel.
    QVERIFY(samePicture(widgetPicture(image, page.subjectBlock(), &page),
                        widgetPicture(usual, ordinary.subjectBlock(), &ordinary)));
    if (kind == QLatin1String("puretone")) {
        QVERIFY(audiogramsAsUsual(image, page, usual, ordinary, chart));
    } else if (kind == QLatin1String("onid")) {
        // Every record beside the head's text and the diagnosis; beside the
        // tallest picture the head editor allows, the first.
        auto *onid = static_cast<NONIDReportChart *>(page.chart());
        if (head == QLatin1String("tall picture"))
            QVERIFY(onid->hiddenTableCount() < 3);
        else
            QCOMPARE(onid->hiddenTableCount(), 0);
        auto *usualOnid = static_cast<NONIDReportChart *>(ordinary.chart());
        QList<NONIDTable *> tables = onid->recordTables().mid(0, 3 - onid->hiddenTableCount());
        QList<NONIDTable *> usualTables = usualOnid->recordTables().mid(0, tables.size());
        QVERIFY(onid->totalResultTable() && onid->totalResultTable()->isVisibleTo(onid));
        tables << onid->totalResultTable();
        usualTables << usualOnid->totalResultTable();
        for (int i = 0; i < tables.size(); ++i) {
            QVERIFY(chart.contains(QRect(tables.at(i)->mapTo(&page, QPoint(0, 0)),
                                         tables.at(i)->size())));
            QVERIFY(samePicture(widgetPicture(image, tables.at(i), &page),
                                widgetPicture(usual, usualTables.at(i), &ordinary)));
        }
    } else {
        QVERIFY(chart.height() >= NOAEViewChart::leastReportHeight());
    }

    // What gave way: the head's logo and picture first, then the head text
    // or the diagnosis, each only when longer than its share; the other
    // stays as on the ordinary page, the ordinary head's text whole.
    const bool headLong = head != QLatin1String("ordinary");
    QCOMPARE(page.infoBlock()->resultCut(), longDiagnosis);
    if (!longDiagnosis)
        QCOMPARE(info, ordinary.infoGeometry());
    if (!headLong) {
        QVERIFY(!page.head()->textCut());
        QCOMPARE(page.head()->keptTextChars(), ordinary.head()->keptTextChars());
        QVERIFY(headRect.height() <= ordinary.headGeometry().height());
        QVERIFY(page.head()->logoEdit()->height() <= ordinary.head()->logoEdit()->height());
        QVERIFY(page.head()->pictureEdit()->height() <= ordinary.head()->pictureEdit()->height());
    }
    if (head == QLatin1String("30 lines") || head == QLatin1String("letterhead"))
        QVERIFY(page.head()->textCut());
    const QTextEdit *text = page.head()->textEdit();
    if (text->isVisibleTo(page.head()))
        QVERIFY(text->geometry().bottom() <= headRect.height());
}

void TestReportPage::footKeepsToItsBand_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("points");
    for (const char *language : {"zh", "en"})
        for (double points : {12.0, 15.0, 24.0, 27.0, 28.0, 32.0, 48.0, 72.0})
            QTest::addRow("puretone %s, %g pt", language, points) << "puretone" << language << points;
    for (const char *kind : {"onid", "oae"})
        for (double points : {28.0, 32.0, 72.0})
            QTest::addRow("%s zh, %g pt", kind, points) << kind << "zh" << points;
}

// A foot font of any size the settings file may hold (the editors offer up
// to 72 pt, a hand-edited file holds more): the foot's rows never take the
// chart's room, so the audiogram keeps its whole scale and table. Each text
// stays in its band: the foot's texts end by its rule, and the head that
// gives way shows whole lines of its text.
void TestReportPage::footKeepsToItsBand()
{
    QFETCH(QString, kind);
    QFETCH(QString, language);
    QFETCH(double, points);
    ReportStation station(language);
    const char category = categoryOf(kind);
    TestInfo test = sampleTest(kind);
    if (kind == QLatin1String("puretone"))
        test.testData = profoundlyDeafEars();
    if (kind == QLatin1String("onid"))
        test.testData = threeOnidRecords();
    NReport ordinary(category, false, test.subType, nullptr);
    ordinary.setReportData(sampleSubject(), test);
    const QImage usual = grabPage(ordinary);
    const QString group = kind == QLatin1String("onid") ? QStringLiteral("Report_Info_1")
                                                        : QStringLiteral("Report_Info");
    ReportStation::setValue(category, group + QStringLiteral("/FontPointSize"), points);
    NReport page(category, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    savePicture(image, QStringLiteral("report-foot-%1-%2-%3pt.png").arg(kind, language).arg(points));
    const QRect chart = page.chartGeometry(), info = page.infoGeometry();
    QCOMPARE(chart.bottom() + 1, info.top());
    QCOMPARE(info.bottom(), NReport::PageHeight - 1);
    QVERIFY(footTextsEndByTheRule(page.infoBlock()));
    QVERIFY(headCutsNoLine(page.head()));
    if (kind == QLatin1String("puretone")) {
        QVERIFY2(chart.height() >= NPureToneTestChart::reportHeight(),
                 qPrintable(QString::number(chart.height())));
        QVERIFY(audiogramsAsUsual(image, page, usual, ordinary, chart));
    } else if (kind == QLatin1String("onid")) {
        auto *onid = static_cast<NONIDReportChart *>(page.chart());
        QVERIFY(onid->totalResultTable() && onid->totalResultTable()->isVisibleTo(onid));
        QVERIFY(chart.contains(QRect(onid->recordTables().first()->mapTo(&page, QPoint(0, 0)),
                                     onid->recordTables().first()->size())));
    } else {
        QVERIFY2(chart.height() >= NOAEViewChart::leastReportHeight(),
                 qPrintable(QString::number(chart.height())));
    }
}

void TestReportPage::uyghurReportKeepsItsWords_data()
{
    QTest::addColumn<double>("points");
    // Whether the page holds the whole diagnosis beside the chart.
    QTest::addColumn<bool>("whole");
    QTest::newRow("12 pt") << 12.0 << true;
    QTest::newRow("15 pt") << 15.0 << true;
    QTest::newRow("28 pt") << 28.0 << false;
}

// A report written in Uyghur, whose words are longer than their lines at
// the foot sizes the editor offers: the name whole, the diagnosis on lines
// broken between words, the fixed text's start, the audiogram as usual.
void TestReportPage::uyghurReportKeepsItsWords()
{
    QFETCH(double, points);
    QFETCH(bool, whole);
    ReportStation station;
    TestInfo test = samplePureToneTest();
    NReport ordinary('A', false, 0, nullptr);
    ordinary.setReportData(sampleSubject(), test);
    const QImage usual = grabPage(ordinary);

    const QString words = QStringLiteral(
        "ئىككى قۇلاقنىڭ يۇقىرى چاستوتىلىق ئاڭلاش قابىلىيىتى تۆۋەنلىگەن، دوختۇرخانىغا قايتا كېلىپ "
        "تەكشۈرتۈش تەۋسىيە قىلىنىدۇ");
    ReportStation::setValue('A', QStringLiteral("Report_Info/FontPointSize"), points);
    ReportStation::setValue('A', QStringLiteral("Report_Info/TextContent_Text"), words);
    SubjectInfo subject = sampleSubject();
    subject.lastName = QStringLiteral("ئابدۇرېھىم");
    subject.name = QStringLiteral("مۇھەممەتئىمىن تۇرسۇنباي ئوغلى");
    test.diagnosis = words;
    NReport page('A', false, 0, nullptr);
    page.setReportData(subject, test);
    const QImage image = grabPage(page);
    savePicture(image, QStringLiteral("report-uyghur-%1pt.png").arg(points));
    QVERIFY(audiogramsAsUsual(image, page, usual, ordinary, page.chartGeometry()));
    QVERIFY(footTextsEndByTheRule(page.infoBlock()));
    QCOMPARE(page.infoBlock()->resultCut(), !whole);
    // The fixed text's start fills its line up to the logo.
    const NReportInfoBase *info = page.infoBlock();
    const double rule = info->separatorLine().y1();
    QPainterPath fixedLine;
    fixedLine.addRect(QRectF(0, rule, info->logoRect().left(), NReport::PageHeight));
    const QRectF fixedInk = info->textPath()->intersected(fixedLine).boundingRect();
    QVERIFY2(fixedInk.width() > 0.7 * (info->logoRect().left() - 170),
             qPrintable(QString::number(fixedInk.width())));
}

void TestReportPage::subjectBlockKeepsTheChartsRoom_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("margin");
    // Whether the block is drawn smaller than its settings: only where they
    // would take the chart's room.
    QTest::addColumn<bool>("smaller");
    const struct {
        double points, spacing;
        int rows, margin;
        bool smaller;
    } sizes[] = {
        // As set, the block is 140, 558, 684, 576, 408, 618, 828, 188, 480,
        // 762, 1044, 280, 440, 898 and 1458 pixels high; beside the ordinary
        // foot and the head at its smallest the audiogram leaves it some 500.
        {20, 1.5, 2, 10, false}, {20, 3, 3, 99, true},  {28, 3, 3, 99, true},
        {32, 2, 3, 99, true},    {36, 1, 3, 99, false}, {36, 3, 2, 99, true},
        {36, 3, 3, 99, true},    {48, 1, 2, 0, false},  {48, 1, 3, 99, false},
        {48, 2, 3, 99, true},    {48, 3, 3, 99, true},  {72, 1, 2, 0, false},
        {72, 1, 3, 10, false},   {72, 2.5, 2, 99, true}, {72, 3, 3, 99, true},
    };
    for (const auto &size : sizes)
        QTest::addRow("puretone %g pt, %g lines, %d rows, margins %d", size.points, size.spacing,
                      size.rows, size.margin)
            << "puretone" << size.points << size.spacing << size.rows << size.margin
            << size.smaller;
    for (const char *kind : {"onid", "oae"})
        QTest::addRow("%s 72 pt, 3 lines, 3 rows, margins 99", kind)
            << kind << 72.0 << 3.0 << 3 << 99 << true;
}

// A subject block at any size, spacing, rows and margins the editor offers:
// the chart keeps its whole scale and table, drawn as on the ordinary
// report; a block whose settings fit the page is drawn as they say, and one
// that would take the chart's room draws every text of it smaller.
void TestReportPage::subjectBlockKeepsTheChartsRoom()
{
    QFETCH(QString, kind);
    QFETCH(double, points);
    QFETCH(double, spacing);
    QFETCH(int, rows);
    QFETCH(int, margin);
    QFETCH(bool, smaller);
    ReportStation station;
    const char category = categoryOf(kind);
    TestInfo test = tallChartTest(kind);
    NReport ordinary(category, false, test.subType, nullptr);
    ordinary.setReportData(sampleSubject(), test);
    const QImage usual = grabPage(ordinary);

    const QString group = kind == QLatin1String("onid") ? QStringLiteral("Report_Subject_1")
                                                        : QStringLiteral("Report_Subject");
    ReportStation::setValue(category, group + "/FontPointSize", points);
    ReportStation::setValue(category, group + "/LineSpace", spacing);
    ReportStation::setValue(category, group + "/RowCount", rows);
    for (const char *side : {"Left", "Right", "Top", "Bottom"})
        ReportStation::setValue(category, group + "/Margins_" + side, margin);
    NReport page(category, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    savePicture(image, QStringLiteral("report-subject-%1-%2pt-%3x-%4rows-%5.png")
                           .arg(kind)
                           .arg(points)
                           .arg(spacing)
                           .arg(rows)
                           .arg(margin));

    const QRect head = page.headGeometry(), subject = page.subjectGeometry(),
                chart = page.chartGeometry(), info = page.infoGeometry();
    QCOMPARE(subject.top(), head.bottom() + 1);
    QCOMPARE(subject.height(), page.subjectBlock()->heightToPrint());
    QCOMPARE(chart.top(), subject.bottom() + 1);
    QCOMPARE(chart.bottom() + 1, info.top());
    QCOMPARE(info.bottom(), NReport::PageHeight - 1);
    if (kind == QLatin1String("puretone")) {
        QVERIFY2(chart.height() >= NPureToneTestChart::reportHeight(),
                 qPrintable(QString::number(chart.height())));
        QVERIFY(audiogramsAsUsual(image, page, usual, ordinary, chart));
    } else if (kind == QLatin1String("onid")) {
        auto *onid = static_cast<NONIDReportChart *>(page.chart());
        // Beside the head's pictures: the first test and the combined result.
        QVERIFY(onid->hiddenTableCount() < 3);
        QVERIFY(chart.contains(QRect(onid->recordTables().first()->mapTo(&page, QPoint(0, 0)),
                                     onid->recordTables().first()->size())));
        QVERIFY(onid->totalResultTable() && onid->totalResultTable()->isVisibleTo(onid));
        QVERIFY(chart.contains(QRect(onid->totalResultTable()->mapTo(&page, QPoint(0, 0)),
                                     onid->totalResultTable()->size())));
    } else {
        QVERIFY2(chart.height() >= NOAEViewChart::leastReportHeight(),
                 qPrintable(QString::number(chart.height())));
    }

    // The block as its settings lay it out alone.
    NReportSubject asSet(category, test.subType);
    asSet.setSubjectInfo(QStringLiteral("S0001"), sampleSubject().fullName(),
                         sampleSubject().sexText, QStringLiteral("43岁"), sampleSubject().remark);
    const NReportSubject *block = page.subjectBlock();
    QCOMPARE(block->drawnSmaller(), smaller);
    if (!smaller) {
        QCOMPARE(block->heightToPrint(), asSet.heightToPrint());
        QCOMPARE(*block->textPath(), *asSet.textPath());
        return;
    }
    QVERIFY(block->heightToPrint() < asSet.heightToPrint());
    // Every text is there, smaller: outlines count the same at any size.
    QCOMPARE(block->textPath()->elementCount(), asSet.textPath()->elementCount());
    const QRectF ink = block->textPath()->boundingRect();
    QVERIFY(ink.top() > block->ruleRect().top());
    QVERIFY2(ink.bottom() < block->ruleRect().bottom(), qPrintable(QString::number(ink.bottom())));
    QVERIFY(ink.right() < NReport::PageWidth);
}

// The diagnosis keeps every line as long as the chart keeps its room; the
// first line that would take from the chart is cut, and the block stays as
// it was with the lines that fit, the last of them ending in "…".
void TestReportPage::diagnosisIsCutWhereTheChartWouldLoseItsRoom()
{
    ReportStation station;
    TestInfo test = samplePureToneTest();
    test.testData = profoundlyDeafEars();
    QRect fitChart, fitInfo;
    double lineHeight = 0;
    QStringList diagnosis;
    for (int lines = 1; lines < 200; ++lines) {
        diagnosis.clear();
        for (int i = 1; i <= lines; ++i)
            diagnosis << QStringLiteral("第%1行诊断").arg(i);
        test.diagnosis = diagnosis.join(QLatin1Char('\n'));
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), test);
        const NAudiogram *audiogram = page.pureToneChart()->leftChart();
        const QRect drawn(audiogram->mapTo(&page, QPoint(0, 0)), audiogram->size());
        QVERIFY2(page.chartGeometry().contains(drawn), qPrintable(QString::number(lines)));
        lineHeight = page.infoBlock()->lineHeight();
        if (!page.infoBlock()->resultCut()) {
            fitChart = page.chartGeometry();
            fitInfo = page.infoGeometry();
            continue;
        }
        QVERIFY(lines > 1);
        // The last line that fitted left less than a line to spare.
        const int spare = fitChart.height() - NPureToneTestChart::reportHeight();
        QVERIFY2(spare >= 0 && spare < lineHeight + 1, qPrintable(QString::number(spare)));
        QCOMPARE(page.infoGeometry(), fitInfo);
        QCOMPARE(page.chartGeometry(), fitChart);
        // The lines that fit, the last of them ending in "…": drawn as that
        // text is drawn whole.
        TestInfo shown = test;
        shown.diagnosis = diagnosis.mid(0, lines - 1).join(QLatin1Char('\n')) + QChar(0x2026);
        NReport reference('A', false, 0, nullptr);
        reference.setReportData(sampleSubject(), shown);
        QVERIFY(!reference.infoBlock()->resultCut());
        QCOMPARE(page.infoBlock()->textPath()->elementCount(),
                 reference.infoBlock()->textPath()->elementCount());
        QCOMPARE(page.infoBlock()->textPath()->boundingRect(),
                 reference.infoBlock()->textPath()->boundingRect());
        savePicture(grabPage(page), QStringLiteral("report-diagnosis-at-its-edge.png"));
        return;
    }
    QFAIL("the diagnosis was never cut");
}

// Likewise the head text: whole lines as long as the chart keeps its room,
// then the lines that fit, never a line in part.
void TestReportPage::headTextIsCutWhereTheChartWouldLoseItsRoom()
{
    ReportStation station;
    TestInfo test = samplePureToneTest();
    test.testData = profoundlyDeafEars();
    QList<QImage> fitPictures;
    for (int lines = 1; lines < 100; ++lines) {
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), typedHeadLines(lines));
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), test);
        const NAudiogram *audiogram = page.pureToneChart()->leftChart();
        const QRect drawn(audiogram->mapTo(&page, QPoint(0, 0)), audiogram->size());
        QVERIFY2(page.chartGeometry().contains(drawn), qPrintable(QString::number(lines)));
        QVERIFY(!page.infoBlock()->resultCut());
        const QImage headPicture = grabPage(page).copy(page.headGeometry());
        if (!page.head()->textCut()) {
            fitPictures << headPicture;
            continue;
        }
        QVERIFY(lines > 1);
        // Little is left beside the whole chart: less than the lines a
        // screen of another resolution than the measuring one may cost (a
        // line is kept only where it is whole as measured and as drawn), some
        // 54 px a typed line with its paragraph spacing.
        const int spare = page.chartGeometry().height() - NPureToneTestChart::reportHeight();
        QVERIFY2(spare >= 0 && spare < 3 * 54, qPrintable(QString::number(spare)));
        // Whole lines and nothing of the next: the cut head is drawn as the
        // head of its first lines alone, give or take blank rows.
        bool whole = false;
        for (int shown = lines - 1; shown >= lines - 3 && shown >= 1 && !whole; --shown) {
            const QImage &alone = fitPictures.at(shown - 1);
            const int common = qMin(headPicture.height(), alone.height());
            const QImage longer = headPicture.height() > common ? headPicture : alone;
            whole = samePicture(headPicture.copy(0, 0, 1050, common),
                                alone.copy(0, 0, 1050, common))
                    && inkShare(longer, QRect(0, common, 1050, longer.height() - common)) == 0;
        }
        QVERIFY(whole);
        savePicture(grabPage(page), QStringLiteral("report-head-at-its-edge.png"));
        return;
    }
    QFAIL("the head text was never cut");
}

// The head editor shows its head as a page with a one-line diagnosis cuts
// it.
void TestReportPage::headEditorRoomIsWhatThePageLeaves()
{
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), typedHeadLines(30));
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    QVERIFY(page.head()->textCut());
    NReportHead head('A', 0);
    QVERIFY(head.headHeight() > page.headGeometry().height());
    head.setHeightLimit(NReport::headRoom('A', 0));
    QVERIFY(head.textCut());
    QCOMPARE(head.headHeight(), page.headGeometry().height());
    QCOMPARE(head.textEdit()->geometry(), page.head()->textEdit()->geometry());
}

// A letterhead of 1000 x 3000 pixels in the head text fits the page's
// width: it is drawn at its own width, and the head shows its top.
void TestReportPage::aLetterheadShowsItsTopAtItsWidth()
{
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Report_Head/Text"),
                            pastedLetterhead(station.configDir()));
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    const QImage image = grabPage(page);
    savePicture(image, QStringLiteral("report-letterhead.png"));
    const QTextEdit *text = page.head()->textEdit();
    const QPoint origin = text->mapTo(&page, QPoint(0, 0));
    // The dark band across the letterhead's top 200 rows, to its right end.
    for (const int x : {20, 500, 980}) {
        QCOMPARE(image.pixelColor(origin + QPoint(x, 100)), QColor(20, 60, 140));
        QCOMPARE(image.pixelColor(origin + QPoint(x, 300)), QColor(230, 240, 255));
    }
    QVERIFY(page.head()->textCut());
    QCOMPARE(page.chartGeometry().height(), NPureToneTestChart::reportHeight());
}

void TestReportPage::headTextStaysWholeBesideAShortDiagnosis_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("diagnosis");
    for (const char *language : {"zh", "en"}) {
        for (const char *kind : {"puretone", "onid", "oae"}) {
            const QStringList lengths =
                qstrcmp(kind, "oae") == 0
                    ? QStringList{QStringLiteral("none")}
                    : QStringList{QStringLiteral("1 line"), QStringLiteral("2 lines"),
                                  QStringLiteral("3 lines"), QStringLiteral("80 characters")};
            for (int mode = 1; mode <= 6; ++mode)
                for (const QString &length : lengths)
                    QTest::addRow("%s %s, mode %d, diagnosis %s", kind, language, mode,
                                  qPrintable(length))
                        << kind << language << mode << length;
        }
    }
}

// The default head text of every head mode beside a diagnosis of up to
// three short lines or 80 characters: the page prints the text whole and
// the diagnosis whole, beside the subject block and the whole chart. Where
// the whole head and the whole diagnosis would take the chart's room, the
// head's logo and picture are drawn smaller; where they fit, the page lays
// its head out as the head lays itself out alone, pixel for pixel.
void TestReportPage::headTextStaysWholeBesideAShortDiagnosis()
{
    QFETCH(QString, kind);
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(QString, diagnosis);
    ReportStation station(language);
    const char category = categoryOf(kind);
    TestInfo test = tallChartTest(kind);
    NReport ordinary(category, false, test.subType, nullptr);
    ordinary.setReportData(sampleSubject(), test);
    const QImage usual = grabPage(ordinary);
    if (diagnosis != QLatin1String("none"))
        test.diagnosis = sampleDiagnosis(diagnosis, language);
    ReportStation::setValue(category, headGroup(kind) + QStringLiteral("/HeadMode"), mode);
    // The head as its settings lay it out alone, with its whole text.
    NReportHead alone(category, test.subType);
    const QImage aloneDrawn =
        alone.grab(QRect(0, 0, NReport::PageWidth, alone.headHeight())).toImage();
    NReport page(category, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    if (diagnosis == QLatin1String("3 lines") || diagnosis == QLatin1String("none"))
        savePicture(image,
                    QStringLiteral("report-head-mode%1-%2-%3.png").arg(mode).arg(kind, language));

    const NReportHead *head = page.head();
    const QRect headRect = page.headGeometry(), chart = page.chartGeometry(),
                info = page.infoGeometry();
    const int room = roomBesideTheChart(page);
    const bool fits = alone.headHeight() + info.height() <= room;
    const QByteArray numbers =
        QStringLiteral("room %1 beside the chart; head alone %2 (%3), on the page %4 (%5); "
                       "foot %6, %7 diagnosis lines; text %8 of %9 characters")
            .arg(room)
            .arg(alone.headHeight())
            .arg(headBoxes(&alone))
            .arg(headRect.height())
            .arg(headBoxes(head))
            .arg(info.height())
            .arg(page.infoBlock()->resultLineLimit())
            .arg(head->keptTextChars())
            .arg(alone.keptTextChars())
            .toUtf8();
    qInfo("%s", numbers.constData());

    // The four parts tile the page, the chart keeps its room.
    QCOMPARE(page.subjectGeometry().top(), headRect.bottom() + 1);
    QCOMPARE(chart.top(), page.subjectGeometry().bottom() + 1);
    QCOMPARE(chart.bottom() + 1, info.top());
    QCOMPARE(info.bottom(), NReport::PageHeight - 1);
    QVERIFY2(chart.height() >= NReport::PageHeight - page.subjectGeometry().height() - room,
             numbers.constData());
    if (kind == QLatin1String("puretone"))
        QVERIFY(audiogramsAsUsual(image, page, usual, ordinary, chart));
    else if (kind == QLatin1String("onid"))
        QCOMPARE(static_cast<NONIDReportChart *>(page.chart())->hiddenTableCount(), 0);

    // The diagnosis whole, the head's text whole: every line of it drawn.
    QVERIFY2(!page.infoBlock()->resultCut(), numbers.constData());
    QVERIFY2(!head->textCut(), numbers.constData());
    QCOMPARE(head->keptTextChars(), alone.keptTextChars());
    const QTextEdit *text = head->textEdit();
    QCOMPARE(text->isVisibleTo(head), mode != 1);
    if (mode != 1) {
        const int lines = inkBands(aloneDrawn.copy(alone.textEdit()->geometry()));
        QVERIFY(lines >= 1);
        QVERIFY2(inkBands(image.copy(text->geometry())) == lines, numbers.constData());
        QVERIFY(text->height() >= alone.textEdit()->height());
    }

    // The logo and the picture: as the head lays them out alone where the
    // parts fit, drawn smaller where they do not.
    if (fits) {
        QCOMPARE(headRect.height(), alone.headHeight());
        QCOMPARE(headBoxes(head), headBoxes(&alone));
        QVERIFY(samePicture(image.copy(headRect), aloneDrawn));
        return;
    }
    QVERIFY2(headRect.height() + info.height() <= room, numbers.constData());
    QVERIFY2(mode != 2, numbers.constData());
    for (const QTextEdit *box : {head->logoEdit(), head->pictureEdit()}) {
        const QTextEdit *own = box == head->logoEdit() ? alone.logoEdit() : alone.pictureEdit();
        if (own->isVisibleTo(&alone))
            QVERIFY2(box->height() <= own->height(), numbers.constData());
    }
    QVERIFY2(headRect.height() < alone.headHeight(), numbers.constData());
}

void TestReportPage::picturesGiveWayFromTheLineOverTheRoom_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    for (const char *language : {"zh", "en"})
        for (int mode : {3, 5, 6})
            QTest::addRow("%s, mode %d", language, mode) << language << mode;
}

// The edge in numbers, the default head text beside a pure-tone chart: the
// most diagnosis lines beside which the page is laid out as its parts say,
// with less than a line to spare, and one line more, beside which the head's
// logo and picture are drawn smaller by what that line takes beyond the
// spare, the text and the diagnosis whole.
void TestReportPage::picturesGiveWayFromTheLineOverTheRoom()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    ReportStation station(language);
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), mode);
    const NReportHead alone('A', 0);
    TestInfo test = samplePureToneTest();
    int spare = -1, fitInfo = 0;
    for (int lines = 1; lines < 20; ++lines) {
        test.diagnosis = sampleDiagnosis(QStringLiteral("%1 lines").arg(lines), language);
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), test);
        const int room = roomBesideTheChart(page);
        const int head = page.headGeometry().height(), info = page.infoGeometry().height();
        const QByteArray numbers = QStringLiteral("%1 lines: room %2, head %3 of %4 (%5), foot %6")
                                       .arg(lines)
                                       .arg(room)
                                       .arg(head)
                                       .arg(alone.headHeight())
                                       .arg(headBoxes(page.head()))
                                       .arg(info)
                                       .toUtf8();
        qInfo("%s", numbers.constData());
        QVERIFY2(!page.infoBlock()->resultCut(), numbers.constData());
        QVERIFY2(!page.head()->textCut(), numbers.constData());
        if (head == alone.headHeight()) {
            QCOMPARE(headBoxes(page.head()), headBoxes(&alone));
            spare = room - head - info;
            fitInfo = info;
            continue;
        }
        // One line over: the spare was less than the line, and the logo and
        // the picture give what the line takes beyond it, no more.
        QVERIFY2(lines > 1, numbers.constData());
        QVERIFY2(spare >= 0 && spare < info - fitInfo, numbers.constData());
        QCOMPARE(head + info, room);
        QCOMPARE(alone.headHeight() - head, info - fitInfo - spare);
        QVERIFY2(page.head()->pictureEdit()->height() < alone.pictureEdit()->height(),
                 numbers.constData());
        QCOMPARE(page.head()->keptTextChars(), alone.keptTextChars());
        return;
    }
    QFAIL("the head was never drawn smaller");
}

// A head whose text fills its room beside a small picture (mode 3, the
// picture 60 pixels high, eight typed lines of which the page holds five
// beside a one-line diagnosis). As the diagnosis grows, the picture is
// drawn smaller first; the text keeps the lines it keeps beside a one-line
// diagnosis until the picture is at its smallest, and only then gives up
// lines, whole ones, to the diagnosis.
void TestReportPage::headTextGivesWayOnlyAfterItsPictures()
{
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 3);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_Height_Offset"), -150);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), typedHeadLines(8));
    TestInfo test = samplePureToneTest();
    int keptBesideOneLine = -1, lastKept = INT_MAX, lastPicture = INT_MAX;
    bool picturesFirst = false, textAfter = false;
    for (int lines = 1; lines <= 12; ++lines) {
        test.diagnosis =
            sampleDiagnosis(QStringLiteral("%1 lines").arg(lines), QStringLiteral("zh"));
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), test);
        const NReportHead *head = page.head();
        const int kept = head->keptTextChars(), picture = head->pictureEdit()->height();
        const QByteArray numbers =
            QStringLiteral("%1 lines: head %2 (%3), %4 characters kept, %5 diagnosis lines")
                .arg(lines)
                .arg(page.headGeometry().height())
                .arg(headBoxes(head))
                .arg(kept)
                .arg(page.infoBlock()->resultCut() ? page.infoBlock()->resultLineLimit() : lines)
                .toUtf8();
        qInfo("%s", numbers.constData());
        QVERIFY2(headCutsNoLine(head), numbers.constData());
        QVERIFY2(page.headGeometry().height() + page.infoGeometry().height() <=
                     roomBesideTheChart(page),
                 numbers.constData());
        if (lines == 1) {
            QVERIFY2(head->textCut() && picture == 60, numbers.constData());
            keptBesideOneLine = kept;
        }
        QVERIFY2(kept <= lastKept && picture <= lastPicture, numbers.constData());
        // Fewer characters only beside the smallest picture, a pixel high.
        if (kept < keptBesideOneLine) {
            QVERIFY2(picture == 1, numbers.constData());
            textAfter = true;
        } else if (picture < 60) {
            picturesFirst = true;
        }
        lastKept = kept;
        lastPicture = picture;
    }
    QVERIFY(picturesFirst);
    QVERIFY(textAfter);
}

void TestReportPage::fittingPageIsLaidOutAsBefore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("diagnosis");
    QTest::addColumn<QString>("layout"); // as the station laid the page out before
    QTest::newRow("pure tone, mode 5, one line")
        << "puretone"
        << "zh" << 5 << "1 line"
        << QStringLiteral("head 0,0 1050x396 (20,93 210x210 | 250,20 780x210 | 250,250 780x126); "
                          "subject 0,396 1050x129; chart 0,525 1050x668; foot 0,1193 1050x292");
    QTest::newRow("pure tone, mode 6, one line, English")
        << "puretone"
        << "en" << 6 << "1 line"
        << QStringLiteral("head 0,0 1050x396 (20,20 210x210 | 250,20 780x210 | 20,250 1010x126); "
                          "subject 0,396 1050x129; chart 0,525 1050x668; foot 0,1193 1050x292");
    QTest::newRow("pure tone, mode 2, three lines")
        << "puretone"
        << "zh" << 2 << "3 lines"
        << QStringLiteral("head 0,0 1050x166 (- | - | 20,20 1010x126); "
                          "subject 0,166 1050x129; chart 0,295 1050x802; foot 0,1097 1050x388");
    QTest::newRow("pure tone, mode 4, 80 characters")
        << "puretone"
        << "zh" << 4 << "80 characters"
        << QStringLiteral("head 0,0 1050x250 (20,20 210x210 | - | 230,62 780x126); "
                          "subject 0,250 1050x129; chart 0,379 1050x766; foot 0,1145 1050x340");
    QTest::newRow("noise deafness, mode 5, three lines")
        << "onid"
        << "zh" << 5 << "3 lines"
        << QStringLiteral("head 0,0 1050x405 (20,97 210x210 | 250,20 780x210 | 250,250 780x135); "
                          "subject 0,405 1050x129; chart 0,534 1050x535; foot 0,1069 1050x416");
    QTest::newRow("otoacoustic emission, mode 6")
        << "oae"
        << "zh" << 6 << "none"
        << QStringLiteral("head 0,0 1050x338 (20,20 210x210 | 250,20 780x210 | 20,250 1010x68); "
                          "subject 0,338 1050x129; chart 0,467 1050x804; foot 0,1271 1050x214");
}

// Pages whose parts fit are laid out as before pictures gave way to the
// diagnosis: every part and every box of the head where it was, in pixels.
void TestReportPage::fittingPageIsLaidOutAsBefore()
{
    QFETCH(QString, kind);
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(QString, diagnosis);
    QFETCH(QString, layout);
    ReportStation station(language);
    const char category = categoryOf(kind);
    TestInfo test = tallChartTest(kind);
    if (diagnosis != QLatin1String("none"))
        test.diagnosis = sampleDiagnosis(diagnosis, language);
    ReportStation::setValue(category, headGroup(kind) + QStringLiteral("/HeadMode"), mode);
    NReport page(category, false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const auto rect = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QString laidOut =
        QStringLiteral("head %1 (%2); subject %3; chart %4; foot %5")
            .arg(rect(page.headGeometry()), headBoxes(page.head()), rect(page.subjectGeometry()),
                 rect(page.chartGeometry()), rect(page.infoGeometry()));
    QCOMPARE(laidOut, layout);
}

void TestReportPage::evaluationOfManyTestsKeepsWhatTheSaveTold_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("records");
    for (const char *language : {"zh", "en"})
        for (int mode = 1; mode <= 6; ++mode)
            for (int records : {3, 4, 5, 6, 8})
                QTest::addRow("%s, mode %d, %d tests", language, mode, records)
                    << language << mode << records;
}

// The head editor tells what a noise-deafness report keeps of the head's text
// beside an evaluation of three tests, the fewest an evaluation takes. An
// evaluation of more tests keeps its records as far as the page holds them
// beside the head without its text; the head's logo and picture are drawn
// smaller then, so that the text keeps at least what the editor told. The
// default text of every mode is told whole.
void TestReportPage::evaluationOfManyTestsKeepsWhatTheSaveTold()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(int, records);
    ReportStation station(language);
    ReportStation::setValue('A', QStringLiteral("Report_ONID/TotalTable"), 1);
    ReportStation::setValue('A', headGroup(QStringLiteral("onid")) + QStringLiteral("/HeadMode"), mode);
    TestInfo test = sampleOnidTest();
    test.testData = onidRecords(records);
    test.diagnosis = sampleDiagnosis(QStringLiteral("1 line"), language);

    NReportHead told('A', test.subType);
    told.setHeightLimit(NReport::headRoom('A', test.subType));
    NReportHead alone('A', test.subType);
    NReport page('A', false, test.subType, nullptr);
    page.setReportData(sampleSubject(), test);
    const QImage image = grabPage(page);
    if (records == 8)
        savePicture(image, QStringLiteral("report-onid-8-tests-mode%1-%2.png").arg(mode).arg(language));

    const NReportHead *head = page.head();
    const auto *onid = static_cast<NONIDReportChart *>(page.chart());
    const QByteArray numbers =
        QStringLiteral("told %1 of %2 characters, kept %3; head %4 (%5), alone %6 (%7); "
                       "chart %8 with %9 records hidden; foot %10")
            .arg(told.keptTextChars())
            .arg(alone.keptTextChars())
            .arg(head->keptTextChars())
            .arg(page.headGeometry().height())
            .arg(headBoxes(head))
            .arg(alone.headHeight())
            .arg(headBoxes(&alone))
            .arg(page.chartGeometry().height())
            .arg(onid->hiddenTableCount())
            .arg(page.infoGeometry().height())
            .toUtf8();
    qInfo("%s", numbers.constData());

    QVERIFY2(!told.textCut(), numbers.constData());
    QVERIFY2(head->keptTextChars() >= told.keptTextChars(), numbers.constData());
    QVERIFY2(!page.infoBlock()->resultCut(), numbers.constData());
    if (mode != 1) {
        const QImage aloneDrawn =
            alone.grab(QRect(0, 0, NReport::PageWidth, alone.headHeight())).toImage();
        const int lines = inkBands(aloneDrawn.copy(alone.textEdit()->geometry()));
        QVERIFY2(inkBands(image.copy(head->textEdit()->geometry())) == lines, numbers.constData());
    }
    // The records keep the room they have beside the head without its text,
    // the first and the combined result always, the others as far as the
    // page holds them; only a head whose logo and picture cannot give the
    // text its room (none in mode 2) takes it from the records.
    const int headKept =
        qMax(alone.heightWithoutText(), alone.leastHeight(NReport::headRoom('A', test.subType)));
    const int beside = NReport::PageHeight - headKept - page.subjectGeometry().height()
                       - page.infoGeometry().height();
    int shown = 1;
    while (shown < records && onid->heightFor(shown + 1) <= beside)
        ++shown;
    QCOMPARE(onid->hiddenTableCount(), records - shown);
}

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"
