// The report print page on a station whose CUPS holds one cups-pdf queue and
// no default printer: the page shows what printing will use. With no
// printer stored it shows no choice (printing would find none either); a
// queue picked and saved is the one the print settings hold and that prints.

#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"
#include "transfer_workers/CupsTestQueue.h"

#include "common/GlobalHelpers.h"
#include "nControls/threads/NPrinterCommunicate.h"
#include "reportcfg/NReportCfg.h"
#include "transfer/PrintCfg.h"

#include <QComboBox>
#include <QPrinterInfo>
#include <QtTest>

#include <memory>

class TestReportCfgNoDefault : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        failOnUnboundSlots();
        queue = std::make_unique<CupsTestQueue>();
        if (!queue->problem().isEmpty())
            QSKIP(qPrintable(queue->problem()));
        // The row below stands only on a scheduler with a queue and no default.
        QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList{queue->queueName()});
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QString());
    }
    void init() { station = std::make_unique<ReportStation>(); }
    void cleanup() { station.reset(); }

    void shownChoiceIsWhatPrintingUses_data();
    void shownChoiceIsWhatPrintingUses();
    void pickedQueueIsSavedAndPrints();

private:
    std::unique_ptr<CupsTestQueue> queue;
    std::unique_ptr<ReportStation> station;
};

void TestReportCfgNoDefault::shownChoiceIsWhatPrintingUses_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("queueStored");
    QTest::newRow("none stored") << QString() << false;
    QTest::newRow("a printer no longer installed") << QStringLiteral("ward-printer") << false;
    QTest::newRow("the queue stored") << QString() << true;
}

void TestReportCfgNoDefault::shownChoiceIsWhatPrintingUses()
{
    QFETCH(QString, stored);
    QFETCH(bool, queueStored);
    if (queueStored)
        stored = queue->queueName();
    ReportStation::setValue('A', "Print/Printer", stored);
    const auto page = shownPrintPage();
    auto *printer = page->findChild<QComboBox *>("comboBoxPrinter");
    auto *paper = page->findChild<QComboBox *>("comboBoxPaper");
    const QString picture = QStringLiteral("reportcfg_nodefault_%1.png")
                                .arg(QString::fromLatin1(QTest::currentDataTag())
                                         .replace(QLatin1Char(' '), QLatin1Char('_')));
    QVERIFY(page->grab().save(QDir(testOutputDir()).filePath(picture)));
    // The queue is offered to be picked.
    QCOMPARE(printer->count(), 1);
    // Printing prints on the queue shown, or finds no printer where none is.
    const QString used = loadPrintCfg('A').printerName;
    QCOMPARE(used, stored);
    QCOMPARE(printer->currentText(), queueStored ? used : QString());
    QCOMPARE(printer->currentIndex(), queueStored ? 0 : -1);
    QCOMPARE(paper->count() > 0, queueStored);
    const QImage image(10, 10, QImage::Format_RGB32);
    if (!queueStored)
        QVERIFY(!NPrinterCommunicate().printPage(image, used, 0, 0, 0, 0, 0).isEmpty());

    // Saved untouched, the page keeps what was stored.
    click(page.get(), "btnSave");
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Print"), "Printer"), stored);
}

// The operator picks the queue: its papers are offered, and once saved the
// print settings hold it and a page comes out of it.
void TestReportCfgNoDefault::pickedQueueIsSavedAndPrints()
{
    ReportStation::remove('A', "Print/Printer");
    const auto page = shownPrintPage();
    auto *printer = page->findChild<QComboBox *>("comboBoxPrinter");
    QCOMPARE(printer->currentIndex(), -1);
    QStringList notices;
    QTimer watcher;
    readNotices(watcher, notices);
    click(page.get(), "btnPrinterTest");
    QTRY_VERIFY(!notices.isEmpty());
    QVERIFY2(notices.contains(QStringLiteral("请选择打印机")), qPrintable(notices.join('|')));
    QCOMPARE(NPrinterCommunicate().printPage(QImage(10, 10, QImage::Format_RGB32),
                                             loadPrintCfg('A').printerName, 0, 0, 0, 0, 0)
                 .left(7),
             QStringLiteral("没有选择打印机"));

    printer->setCurrentIndex(0);
    emit printer->activated(0);
    QVERIFY(page->findChild<QComboBox *>("comboBoxPaper")->count() > 0);
    click(page.get(), "btnSave");
    const PrintCfg cfg = loadPrintCfg('A');
    QCOMPARE(cfg.printerName, queue->queueName());
    QImage image(200, 280, QImage::Format_RGB32);
    image.fill(Qt::white);
    QCOMPARE(NPrinterCommunicate().printPage(image, cfg.printerName, cfg.paperId, cfg.marginLeft,
                                             cfg.marginTop, cfg.marginRight, cfg.marginBottom),
             QString());
    QVERIFY(!queue->waitForNextOutput().isEmpty());
}

QTEST_MAIN(TestReportCfgNoDefault)
#include "tst_reportcfgnodefault.moc"
