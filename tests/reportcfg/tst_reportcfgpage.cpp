// The report print page against a CUPS queue of cups-pdf run by the test:
// printers and papers as CUPS offers them, [Print] saved as configparser
// reads it, the test print read back with poppler, the miniature with its
// hover outlines, and the report kinds of both device categories.

#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"
#include "transfer_workers/CupsTestQueue.h"

#include "common/GlobalHelpers.h"
#include "reportcfg/NReportCfg.h"
#include "reportcfg/NReportSubjectEdit.h"
#include "reportcfg/PrintSetup.h"
#include "reports/NReportSubject.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Each test function opens the print page on a freshly made ReportStation and drives it through
// widgets looked up by object name. What a save did is read back from the category's settings
// file, and what a print did is judged by the next PDF the queue puts out. The queue is made once
// in initTestCase and shared, so init can store its name as the printer for category 'A', with A4
// as paper. A test that needs other stored values must overwrite them before it calls
// shownPrintPage, because the page is expected to show what was stored by then.
class TestReportCfgPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { station.reset(); }

    void loadShowsStoredPrinterPaperAndMargins();
    void missingPrinterFallsBackToTheDefault();
    void unofferedPaperFallsBackToThePrintersDefault();
    void customSizesAreNeverOffered();
    void saveWritesAllSixKeys();
    void marginsLargerThanThePaperAreRefused();
    void testPrintComesOutOfTheQueue();
    void miniatureIsCentredWithStackedRegions();
    void hoverOutlinesTheRegion();
    void reportKindSelector();
    void oaeHasNoSelectorAndNoChartEditor();
    void savedSubjectBlockShowsInTheMiniatureAndThePrint();
    void screenshots_data();
    void screenshots();

private:
    QString pdfPageSize(const QString &pdf);

    // Made in initTestCase and kept for the whole run; init dereferences it, so it must exist
    // before the first test function starts.
    std::unique_ptr<CupsTestQueue> queue;
    // Reset in cleanup, not just overwritten in init: assigning a new station would build it while
    // the old one still existed, as unique_ptr destroys the old object only after the new one is
    // constructed.
    std::unique_ptr<ReportStation> station;
};

void TestReportCfgPage::initTestCase()
{
    failOnUnboundSlots();
    queue = std::make_unique<CupsTestQueue>();
    // A skip in initTestCase makes Qt Test skip every test function of the class, so a machine
    // that cannot run the queue reports a skip rather than failures.
    if (!queue->problem().isEmpty())
        QSKIP(qPrintable(queue->problem()));
    // The test's own scheduler: its one queue becomes its default printer.
    QProcess lpadmin;
    // missingPrinterFallsBackToTheDefault depends on this default; with none set, the page would
    // have no printer to fall back to.
    lpadmin.start(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue->queueName()});
    QVERIFY(lpadmin.waitForFinished(20000));
}

// The paper is stored as the number of its QPageSize id, the same form the save tests read back
// from PaperId.
void TestReportCfgPage::init()
{
    station = std::make_unique<ReportStation>();
    ReportStation::setValue('A', "Print/Printer", queue->queueName());
    ReportStation::setValue('A', "Print/PaperId", int(QPageSize::A4));
}

// Runs pdfinfo and returns its first line that starts with "Page size:", for example one ending in
// "(A5)". If the tool does not start, times out or prints no such line, the result is empty and
// the caller's contains() check fails.
QString TestReportCfgPage::pdfPageSize(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Page size:")))
            return line;
    return QString();
}

// Stored margins pass through the spin boxes, which shape them: 12.345 is rounded to two decimals
// and shows as 12.35, and 150 is above the maximum and shows as 99.99. The printer is the one init
// stored.
void TestReportCfgPage::loadShowsStoredPrinterPaperAndMargins()
{
    ReportStation::setValue('A', "Print/PaperId", int(QPageSize::A5));
    ReportStation::setValue('A', "Print/Margins_Left", 12.345);
    ReportStation::setValue('A', "Print/Margins_Bottom", 150);
    auto page = shownPrintPage();
    QCOMPARE(page->findChild<QComboBox *>("comboBoxPrinter")->currentText(), queue->queueName());
    QCOMPARE(page->findChild<QComboBox *>("comboBoxPaper")->currentText(),
             QPageSize(QPageSize::A5).name());
    QCOMPARE(page->findChild<QDoubleSpinBox *>("doubleSpinLeft")->value(), 12.35);
    QCOMPARE(page->findChild<QDoubleSpinBox *>("doubleSpinBottom")->value(), 99.99);
}

// "gone-printer" is not among the printers CUPS offers, so the page selects the scheduler's
// default, which initTestCase set to the test queue. The paper list must then be filled from that
// printer, hence the count check.
void TestReportCfgPage::missingPrinterFallsBackToTheDefault()
{
    ReportStation::setValue('A', "Print/Printer", QStringLiteral("gone-printer"));
    auto page = shownPrintPage();
    QCOMPARE(page->findChild<QComboBox *>("comboBoxPrinter")->currentText(), queue->queueName());
    QVERIFY(page->findChild<QComboBox *>("comboBoxPaper")->count() > 0);
}

void TestReportCfgPage::unofferedPaperFallsBackToThePrintersDefault()
{
    ReportStation::setValue('A', "Print/PaperId", int(QPageSize::EnvelopeC65));
    auto page = shownPrintPage();
    const QPrinterInfo printer = QPrinterInfo::printerInfo(queue->queueName());
    QCOMPARE(page->findChild<QComboBox *>("comboBoxPaper")->currentText(),
             printer.defaultPageSize().name());
    // Saving without touching anything writes the paper that is shown, so the id that is not
    // offered is replaced in the file by the printer's default.
    click(page.get(), "btnSave");
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Print"), "PaperId").toInt(),
             int(printer.defaultPageSize().id()));
}

void TestReportCfgPage::customSizesAreNeverOffered()
{
    auto page = shownPrintPage();
    auto *paper = page->findChild<QComboBox *>("comboBoxPaper");
    for (int i = 0; i < paper->count(); ++i)
        QVERIFY2(!paper->itemText(i).contains(QStringLiteral("自定义"))
                     && !paper->itemText(i).startsWith(QLatin1String("Custom")),
                 qPrintable(paper->itemText(i)));
    // The filter is also called directly with a list known to hold a custom size, because the loop
    // above would pass as well if the queue had offered none: two sizes go in and only A4 comes
    // out.
    const QList<QPageSize> filtered = PrintPaper::offered(
        {QPageSize(QPageSize::A4), QPageSize(QSizeF(100, 80), QPageSize::Millimeter, "自定义 1")});
    QCOMPARE(filtered.size(), 1);
}

void TestReportCfgPage::saveWritesAllSixKeys()
{
    auto page = shownPrintPage();
    // The page emits this signal once when a save succeeds and not at all when it is refused, so
    // the count tells the two outcomes apart.
    QSignalSpy back(page.get(), &NReportCfg::signal_cfgBack);
    auto *paper = page->findChild<QComboBox *>("comboBoxPaper");
    // The paper is picked by its displayed text, which has to equal the QPageSize name exactly.
    paper->setCurrentText(QPageSize(QPageSize::A5).name());
    page->findChild<QDoubleSpinBox *>("doubleSpinTop")->setValue(7.5);
    page->findChild<QDoubleSpinBox *>("doubleSpinRight")->setValue(3);
    click(page.get(), "btnSave");
    QCOMPARE(back.count(), 1);
    const QJsonObject group = iniGroup(categoryIniPath('A'), "Print");
    // Printer, PaperId and the four margins. The left margin was not edited and is still written,
    // as 0.
    QCOMPARE(iniKeys(group).size(), 6);
    QCOMPARE(iniValue(group, "Printer"), queue->queueName());
    QCOMPARE(iniValue(group, "PaperId").toInt(), int(QPageSize::A5));
    QCOMPARE(iniValue(group, "Margins_Top").toDouble(), 7.5);
    QCOMPARE(iniValue(group, "Margins_Right").toDouble(), 3.0);
    QCOMPARE(iniValue(group, "Margins_Left").toDouble(), 0.0);
    // Reading the settings again into the same page shows that the saved margin survives the trip
    // through the file.
    page->reloadCfg();
    QCOMPARE(page->findChild<QDoubleSpinBox *>("doubleSpinTop")->value(), 7.5);
}

void TestReportCfgPage::marginsLargerThanThePaperAreRefused()
{
    auto page = shownPrintPage();
    // A5 is 148 mm wide.
    page->findChild<QComboBox *>("comboBoxPaper")->setCurrentText(QPageSize(QPageSize::A5).name());
    // 80 + 80 = 160 mm of side margins on a 148 mm wide sheet leaves no room for content. Each
    // value alone would fit and is within the range of its spin box, so only their sum can cause
    // the refusal.
    page->findChild<QDoubleSpinBox *>("doubleSpinLeft")->setValue(80);
    page->findChild<QDoubleSpinBox *>("doubleSpinRight")->setValue(80);
    // Taken after the edits and before the click, so the comparison below covers the save alone.
    const QByteArray before = fileBytes(categoryIniPath('A'));
    QSignalSpy back(page.get(), &NReportCfg::signal_cfgBack);
    click(page.get(), "btnSave");
    QCOMPARE(back.count(), 0);
    QCOMPARE(fileBytes(categoryIniPath('A')), before);
    click(page.get(), "btnPrinterTest");
    // Proving that nothing was printed means waiting the time out, so this line takes three
    // seconds when the test passes. The wait is shortened from the default for that reason.
    QVERIFY(queue->waitForNextOutput(3000).isEmpty());
}

// What comes out is the demo report of the kind on the chosen (unsaved)
// paper.
void TestReportCfgPage::testPrintComesOutOfTheQueue()
{
    auto page = shownPrintPage();
    page->findChild<QComboBox *>("comboBoxPaper")->setCurrentText(QPageSize(QPageSize::A5).name());
    page->findChild<QDoubleSpinBox *>("doubleSpinLeft")->setValue(10);
    click(page.get(), "btnPrinterTest");
    const QString pdf = queue->waitForNextOutput();
    QVERIFY(!pdf.isEmpty());
    QVERIFY2(pdfPageSize(pdf).contains(QLatin1String("(A5)")), qPrintable(pdfPageSize(pdf)));
    QProcess render;
    const QString png = QDir(testOutputDir()).filePath("reportcfg_testprint");
    // With -singlefile, pdftoppm writes one page and appends ".png" to the given name without a
    // page number. That is why the path is passed without an extension and checked with one.
    render.start(QStringLiteral("pdftoppm"), {"-png", "-r", "50", "-singlefile", pdf, png});
    QVERIFY(render.waitForFinished(60000));
    QVERIFY(QFile::exists(png + ".png"));
    // Nothing was saved by printing.
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Print"), "PaperId").toInt(),
             int(QPageSize::A4));
}

void TestReportCfgPage::miniatureIsCentredWithStackedRegions()
{
    auto page = shownPrintPage();
    const QRectF area = page->previewArea();
    QVERIFY(!page->preview().isNull());
    // The area the miniature occupies on the page equals the image's own size, so it is drawn
    // without scaling.
    QCOMPARE(area.size(), QSizeF(page->preview().size()));
    // 1050 / 1485 is about 0.707, the width to height ratio of an upright A4 sheet; 0.01 leaves
    // room for rounding to whole pixels.
    QVERIFY(qAbs(area.width() / area.height() - 1050.0 / 1485.0) < 0.01);
    const QList<QRectF> regions = page->regionRects();
    QCOMPARE(regions.size(), 4);
    QCOMPARE(regions.first().top(), area.top());
    // QRectF::bottom() is top plus height, unlike QRect's, so each region starts exactly where the
    // one above ends, with neither gap nor overlap.
    for (int i = 1; i < 4; ++i)
        QCOMPARE(regions.at(i).top(), regions.at(i - 1).bottom() + 0.0 + 0);
    // The last region may stop up to 4 pixels away from the sheet's lower edge.
    QVERIFY(qAbs(regions.last().bottom() - area.bottom()) <= 4);
    QCOMPARE(page->findChild<QComboBox *>("comboReportSelect")->width(), page->preview().width());
}

void TestReportCfgPage::hoverOutlinesTheRegion()
{
    auto page = shownPrintPage();
    QCOMPARE(page->hoveredRegion(), -1);
    // The order matters: the position of a card in this list is the index expected from
    // hoveredRegion() and the index of its rectangle in regionRects().
    const char *cards[] = {"frameHead", "frameSubject", "frameTestChart", "frameInfo"};
    for (int i = 0; i < 4; ++i) {
        QEvent enter(QEvent::Enter);
        // The event is delivered straight to the card, so the test does not depend on where the
        // real mouse pointer is.
        QCoreApplication::sendEvent(page->findChild<QWidget *>(cards[i]), &enter);
        QCOMPARE(page->hoveredRegion(), i);
        const QImage shot = page->grab().toImage();
        const QRect r = page->regionRects().at(i).toRect();
        // The outline is probed at the middle of the region's left edge. The rectangle is used
        // directly as pixel coordinates of the grabbed picture, which holds at a device pixel
        // ratio of 1.
        QCOMPARE(shot.pixelColor(r.left(), r.center().y()), QColor("#F4786F"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(page->findChild<QWidget *>(cards[i]), &leave);
        QCOMPARE(page->hoveredRegion(), -1);
    }
}

// Walks the selector through its states. Index 0 is the pure-tone report, whose miniature is the
// reference. Hiding the selector forces index 0 whatever index is passed, so (false, 1) gives 0,
// and showing it again with 1 selects 1. The miniature is redrawn later than the index changes, so
// pictures are compared only after a wait.
void TestReportCfgPage::reportKindSelector()
{
    auto page = shownPrintPage();
    const QImage pureTone = page->preview();
    page->setReportSelectVisible(true, 1);
    QCOMPARE(page->currentReportIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(page->preview() != pureTone, PreviewWaitMs);
    page->setReportSelectVisible(false, 1);
    QCOMPARE(page->currentReportIndex(), 0);
    QVERIFY(page->findChild<QWidget *>("comboReportSelect")->isHidden());
    page->setReportSelectVisible(true, 1);
    QCOMPARE(page->currentReportIndex(), 1);
    QVERIFY(previewSettles(page.get()));
    QVERIFY(page->preview() != pureTone);
    page->setReportSelectVisible(true, 0);
    QVERIFY(previewSettles(page.get()));
    QCOMPARE(page->currentReportIndex(), 0);
}

void TestReportCfgPage::oaeHasNoSelectorAndNoChartEditor()
{
    // init stores the queue for category 'A' only; 'C' has its own settings file and needs its own
    // entry.
    ReportStation::setValue('C', "Print/Printer", queue->queueName());
    auto page = shownPrintPage('C');
    QVERIFY(page->findChild<QWidget *>("frameReportTitle")->isHidden());
    QVERIFY(page->findChild<QWidget *>("btnTestEdit")->isHidden());
    QCOMPARE(page->currentReportIndex(), 0);
    QVERIFY(!page->preview().isNull());
    click(page.get(), "btnSave");
    QCOMPARE(iniValue(iniGroup(categoryIniPath('C'), "Print"), "Printer"), queue->queueName());
}

// A subject block saved by its editor shows in the next miniature and in
// the next test print.
void TestReportCfgPage::savedSubjectBlockShowsInTheMiniatureAndThePrint()
{
    auto page = shownPrintPage();
    const QImage before = page->preview();
    {
        NReportSubject subject('A', 0);
        // These values have to give a picture different from the one taken above, or the wait for
        // a changed miniature would time out. The margins are left, top, right and bottom.
        subject.setRowCount(3);
        subject.setMargins(QMargins(60, 30, 60, 30));
        // The block is written to the settings directly, behind the open page's back, so it takes
        // a new rendering to pick it up.
        QVERIFY(subject.save());
    }
    page->resize(1101, 760); // a resize renders the miniature again, after a pause
    QTRY_VERIFY_WITH_TIMEOUT(page->preview() != before, PreviewWaitMs);
    QVERIFY(page->grab().save(QDir(testOutputDir()).filePath("reportcfg_page_after_save.png")));
    click(page.get(), "btnPrinterTest");
    const QString pdf = queue->waitForNextOutput();
    QVERIFY(!pdf.isEmpty());
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {"-png", "-r", "50", "-singlefile", pdf,
                  QDir(testOutputDir()).filePath("reportcfg_testprint_after_save")});
    QVERIFY(render.waitForFinished(60000));
}

void TestReportCfgPage::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestReportCfgPage::screenshots()
{
    QFETCH(QString, language);
    station->setLanguage(language);
    ReportStation::setValue('A', "Print/Printer", queue->queueName());
    auto page = shownPrintPage();
    // The Chinese picture shows the report kind selector and the English one does not, so both
    // layouts are covered by the two rows.
    page->setReportSelectVisible(language != QLatin1String("en"), 0);
    QVERIFY(previewSettles(page.get()));
    // Leaves the subject card hovered so that its outline appears in the picture.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(page->findChild<QWidget *>("frameSubject"), &enter);
    QVERIFY(!screenshot(page.get(), "reportcfg_page", language).isEmpty());
    // lookProblems returns a description of what it finds, so an empty string is the passing
    // result.
    QCOMPARE(PictureChecks::lookProblems(page.get()), QString());
    ReportStation::setValue('C', "Print/Printer", queue->queueName());
    auto oae = shownPrintPage('C');
    QVERIFY(!screenshot(oae.get(), "reportcfg_page_oae", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(oae.get()), QString());
}

QTEST_MAIN(TestReportCfgPage)
#include "tst_reportcfgpage.moc"
