// The printer worker against a real CUPS queue of cups-pdf: the PDF that
// cups-pdf writes is read back with poppler's pdfinfo and pdftoppm.
#include "CupsTestQueue.h"
#include "WorkerThread.h"

#include "nControls/threads/NPrinterCommunicate.h"
#include "transfer/PrintPlacement.h"

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// pdftoppm takes its resolution in dots per inch, so at 72 an A4 page of 595 x 842 points becomes
// about as many pixels, and ink found in the picture compares directly with rectangles computed in
// points.
constexpr int kRenderDpi = 72; // one pixel per point
// Margins are given in millimetres: 10 mm become 28.35 points and 25 mm 70.87.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The station's report page: 1050 x 1485 pixels of one solid colour, so
// that the inked box on the printed page is where the image landed.
QImage reportImage()
{
    QImage image(1050, 1485, QImage::Format_RGB32);
    // qGray() of this blue is 51, far below the limit of 200 in inkBox(), so the printed area
    // counts as ink throughout.
    image.fill(QColor(20, 40, 160));
    return image;
}

// Returns what pdfinfo prints after "Page size:", for A4 something like "595 x 842 pts (A4)"; the
// tests compare the ending. Without such a line the whole output comes back, so that the failure
// message shows what pdfinfo said.
QString pdfPageSize(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s*([^\\n]+)")).match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : text;
}

// The picture stays on disk for inspection, in the folder of the environment variable or else the
// temporary folder. -singlefile makes pdftoppm write prefix.png without a page number, the name
// loaded at the end. If that file cannot be read the returned image is null.
QImage renderPage(const QString &pdf, const QString &name)
{
    const QString outDir = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(outDir);
    const QString prefix = QDir(outDir).filePath(name);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {"-r", QString::number(kRenderDpi), "-png",
                                              "-singlefile", pdf, prefix});
    render.waitForFinished(30000);
    return QImage(prefix + QStringLiteral(".png"));
}

// The bounding box of everything that is not near white.
QRect inkBox(const QImage &page)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel, so the first ink
    // found starts the box. A blank page returns the null rectangle.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Compares the four edges one by one, so an error of position and one of size are both limited to
// the tolerance, itself included.
bool near(const QRect &a, const QRect &b, int tolerance)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance
           && qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

} // namespace

// One CUPS queue serves the whole run, while startWorker() gives each test or data row its own
// worker. The worker's answers collect in finished, which the tests wait on.
class TestPrinterCommunicate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pagePlacesTheImageAtTheTopLeft_data();
    void pagePlacesTheImageAtTheTopLeft();
    void missingPrinterIsReportedAsFailed();
    void noPrinterChosenSaysWhereToChooseOne();
    void emptyImageIsReportedAsFailed();

private:
    void startWorker();

    std::unique_ptr<CupsTestQueue> queue;
    std::unique_ptr<WorkerThread<NPrinterCommunicate>> thread;
    QList<QPair<bool, QString>> finished;
};

void TestPrinterCommunicate::initTestCase()
{
    queue = std::make_unique<CupsTestQueue>();
    // A skip in initTestCase() makes Qt Test skip all the test functions, so a machine without a
    // usable queue reports skips instead of failures.
    if (!queue->problem().isEmpty())
        QSKIP(qPrintable(queue->problem()));
}

// Runs after each data row too. The list must be empty again, or the next wait for one answer
// would be met by the previous row's.
void TestPrinterCommunicate::cleanup()
{
    thread.reset();
    finished.clear();
}

void TestPrinterCommunicate::startWorker()
{
    auto *worker = new NPrinterCommunicate();
    // Connected before the thread object takes the worker, so no answer can be missed. With this
    // as the context, an answer from another thread is delivered through the test's event loop,
    // and finished needs no lock.
    connect(worker, &NPrinterCommunicate::signal_printReportFinish, this,
            [this](bool ok, const QString &error) { finished.append({ok, error}); });
    thread = std::make_unique<WorkerThread<NPrinterCommunicate>>(worker);
}

void TestPrinterCommunicate::pagePlacesTheImageAtTheTopLeft_data()
{
    // sizeId is a QPageSize id, margin applies to all four sides in millimetres, and pageSize is
    // how pdfinfo's size text must end.
    QTest::addColumn<int>("sizeId");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("A4, 10 mm margins") << int(QPageSize::A4) << 10.0 << "(A4)";
    QTest::newRow("Letter, no margins") << int(QPageSize::Letter) << 0.0 << "(letter)";
    QTest::newRow("A5, 25 mm margins") << int(QPageSize::A5) << 25.0 << "(A5)";
}

void TestPrinterCommunicate::pagePlacesTheImageAtTheTopLeft()
{
    QFETCH(int, sizeId);
    QFETCH(double, margin);
    QFETCH(QString, pageSize);
    startWorker();
    // The slot is named as text and its arguments travel as Q_ARG, so the compiler does not notice
    // when the signature of onPrinterReport changes; this call has to be changed with it.
    thread->invoke("onPrinterReport", Q_ARG(QImage, reportImage()), Q_ARG(QString, queue->queueName()),
                   Q_ARG(int, sizeId), Q_ARG(double, margin), Q_ARG(double, margin),
                   Q_ARG(double, margin), Q_ARG(double, margin));
    // The wait runs the event loop, without which the queued answer would not arrive.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first(), qMakePair(true, QString()));

    const QString pdf = queue->waitForNextOutput();
    QVERIFY2(!pdf.isEmpty(), "cups-pdf wrote no file");
    // The driver's paper sizes are whole points.
    QVERIFY2(pdfPageSize(pdf).endsWith(pageSize), qPrintable(pdfPageSize(pdf)));
    // Each run of other characters in the row's name becomes one underscore: "A4, 10 mm margins"
    // gives printer_A4_10_mm_margins.
    const QImage page = renderPage(pdf, QStringLiteral("printer_%1").arg(QTest::currentDataTag())
                                            .replace(QRegularExpression("[^A-Za-z0-9]+"), "_"));
    QVERIFY(!page.isNull());
    const QSizeF paper = QPageSize(QPageSize::PageSizeId(sizeId)).size(QPageSize::Point);
    QVERIFY(qAbs(page.width() - paper.width()) < 2 && qAbs(page.height() - paper.height()) < 2);
    const double m = margin * kPointsPerMm;
    // For A4 with 10 mm margins this is 28,28 with 538 x 785 points. The width limits there, so
    // the image is expected to be 538 wide and about 760 high.
    const QRect printable(qRound(m), qRound(m), qRound(paper.width() - 2 * m),
                          qRound(paper.height() - 2 * m));
    const QRect expected = printPlacement(QSize(1050, 1485), printable);
    const QRect ink = inkBox(page);
    // Edge pixels that the image only partly covers count as ink.
    QVERIFY2(near(ink, expected, 3),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                            .arg(expected.x()).arg(expected.y()).arg(expected.width())
                            .arg(expected.height())));
    // The proportion is checked apart from the edges: 1050 / 1485 is 0.707, and a stretched image
    // could still lie within three pixels at each edge.
    QVERIFY(qAbs(double(ink.width()) / ink.height() - 1050.0 / 1485.0) < 0.01);
}

void TestPrinterCommunicate::missingPrinterIsReportedAsFailed()
{
    startWorker();
    // Derived from the existing queue's name, so that it differs from it; the error must repeat
    // this name.
    const QString name = queue->queueName() + QStringLiteral("_missing");
    thread->invoke("onPrinterReport", Q_ARG(QImage, reportImage()), Q_ARG(QString, name),
                   Q_ARG(int, int(QPageSize::A4)), Q_ARG(double, 10.0), Q_ARG(double, 10.0),
                   Q_ARG(double, 10.0), Q_ARG(double, 10.0));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first, false);
    QVERIFY(finished.first().second.contains(name));
}

// A station whose print settings name no printer: no quoted empty name, but
// what is missing and where to set it.
void TestPrinterCommunicate::noPrinterChosenSaysWhereToChooseOne()
{
    startWorker();
    thread->invoke("onPrinterReport", Q_ARG(QImage, reportImage()), Q_ARG(QString, QString()),
                   Q_ARG(int, int(QPageSize::A4)), Q_ARG(double, 10.0), Q_ARG(double, 10.0),
                   Q_ARG(double, 10.0), Q_ARG(double, 10.0));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first, false);
    const QString error = finished.first().second;
    QVERIFY2(!error.contains(QLatin1String("\"\"")), qPrintable(error));
    // The two fragments say that no printer is chosen and name the report print settings.
    QVERIFY2(error.contains(QStringLiteral("没有选择打印机")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("报告打印配置")), qPrintable(error));
}

void TestPrinterCommunicate::emptyImageIsReportedAsFailed()
{
    startWorker();
    // The queue exists and the paper is usable, so the null image is the one thing that can make
    // this job fail.
    thread->invoke("onPrinterReport", Q_ARG(QImage, QImage()), Q_ARG(QString, queue->queueName()),
                   Q_ARG(int, int(QPageSize::A4)), Q_ARG(double, 0.0), Q_ARG(double, 0.0),
                   Q_ARG(double, 0.0), Q_ARG(double, 0.0));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first, false);
    QVERIFY(!finished.first().second.isEmpty());
}

QTEST_MAIN(TestPrinterCommunicate)
#include "tst_printercommunicate.moc"
