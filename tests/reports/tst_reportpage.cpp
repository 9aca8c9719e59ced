#include "ReportStation.h"

#include "audiometry/NPureToneTestChart.h"
#include "common/GlobalHelpers.h"
#include "reports/NAudiometerReportInfo.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/NReportSubject.h"

#include "common/HugePicture.h"

#include <QApplication>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QTextEdit>
#include <QtTest>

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
    void longNumberAndNameKeepThePageLayout_data();
    void longNumberAndNameKeepThePageLayout();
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
    test.diagnosis = QString(400, QChar(0x542C)) + QStringLiteral("\n第二段\n第三段");
    longPage.setReportData(sampleSubject(), test);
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

void TestReportPage::longNumberAndNameKeepThePageLayout_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// A subject number and name longer than their fields are printed whole in
// their row (smaller, on two lines); the page keeps the layout of an
// ordinary subject.
void TestReportPage::longNumberAndNameKeepThePageLayout()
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
}

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"
