// An audiometer login's device-use page in the real main window: the subject
// chooser and the audiometer test page in NUseDevice, wired to the device link,
// and a stored test printed from the audiometer page into a CUPS queue.

#include "../audiometry/AudiometerStatus.h"
#include "../audiometry/ChartTestSupport.h"
#include "NMainDialog.h"
#include "audiometry/NAudiometerTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/SettingsFile.h"
#include "device/NDeviceMsg.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "reports/ReportOutputs.h"
#include "common/GlobalHelpers.h"
#include "transfer/PrintQueue.h"
#include "transfer/ReportFiles.h"
#include "transfer_workers/CupsTestQueue.h"
#include "users/TestStation.h"

#include <QAbstractButton>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "subjects/NSelectSubject.h"

namespace {

const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString SubjectNumber = QStringLiteral("P20240601");
// Numbers the printed one must be told from: one digit off, and far off.
const QString NearNumber = QStringLiteral("P20240609");
const QString FarNumber = QStringLiteral("X97531864");

TestInfo storedTest()
{
    TestInfo test;
    test.testNumber = QStringLiteral("AB4C240601093000");
    test.testDateTime = QStringLiteral("2024-06-01 09:30:00");
    test.testDoctor = QStringLiteral("doc");
    test.testDoctorName = QStringLiteral("张医师");
    test.testDevSN = QStringLiteral("AB4C1234");
    test.testDevCategroy = 'A';
    test.subType = 0;
    test.testData = QStringLiteral("0,2,40,1|0,4,45,1|0,6,50,1}{0,2,30,1|0,4,35,1|0,6,40,1");
    return test;
}

// The test as the record page reads it.
TestInfo storedTestAsRead()
{
    QList<QStringList> rows;
    selectRows(QStringLiteral("sqlite3"),
               QStringLiteral("select SubjectId,TestNumber,TestDateTime,TestDoctor,TestDoctorName,"
                              "TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,"
                              "Additional from TTestDataInfo"),
               12, rows);
    TestInfo test;
    test.fromRow(rows.value(0));
    return test;
}

// A subject with one stored pure-tone test, as the record page lists it.
SubjectInfo storeSubjectWithTest()
{
    const TestInfo test = storedTest();
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                           "Birthday) values (?,?,'张','三',1,'19700304')"),
            {SubjectId, SubjectNumber});
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                           "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                           "TestData,DataDesc) values (?,?,?,?,?,?,'A',0,?,'')"),
            {SubjectId, test.testNumber, test.testDateTime, test.testDoctor,
             test.testDoctorName, test.testDevSN, test.testData});
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("update TSubjectTestInfo set TestCount=1,LastTestDT=? where SubjectId=?"),
            {test.testDateTime, SubjectId});
    QList<QStringList> rows;
    selectRows(QStringLiteral("sqlite3"),
               QStringLiteral("select SubjectId,SubjectNum,LastName,Name,Sex,Birthday "
                              "from TSubjectInfo"),
               6, rows);
    return rows.size() == 1 ? SubjectInfo::fromRow(rows.first()) : SubjectInfo();
}

QAbstractButton *shownButton(QWidget *window, const char *name)
{
    for (auto *button : window->findChildren<QAbstractButton *>(QLatin1String(name)))
        if (button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

// A mouse click on the shown button of the name, as the operator's.
bool clickShown(QWidget *window, const char *name)
{
    QAbstractButton *button = shownButton(window, name);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

int pdfPageCount(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s*(\\d+)"))
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page at 150 dpi, kept for a person to look at.
QImage renderPdf(const QString &pdf, const QString &name)
{
    const QString folder = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(folder);
    const QString prefix = QDir(folder).filePath(name);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {"-r", "150", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, prefix});
    render.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The bounding box of what is not near white.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

QRect differenceBox(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Mean grey difference of two pictures of one size, blurred by a scale
// down to a quarter so that a pixel of misplacement does not count.
double meanDifference(const QImage &a, const QImage &b)
{
    const QSize coarse(qMax(1, a.width() / 4), qMax(1, a.height() / 4));
    const QImage x = a.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < coarse.height(); ++j)
        for (int i = 0; i < coarse.width(); ++i)
            sum += qAbs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j)));
    return sum / (coarse.width() * coarse.height());
}

// Where the subject's number stands on the station's own report page is
// where that page differs from the same report for another number. On the
// printed page (the report's ink mapped onto the page's ink) that place
// must look like the subject's number, not like the other one. Empty when
// it does; otherwise what was seen.
QString numberTellsFrom(const QImage &page, const SubjectInfo &subject, const TestInfo &test,
                        const QString &otherNumber)
{
    SubjectInfo other = subject;
    other.subjectNum = otherNumber;
    const QImage own = renderReport(subject, test, false).convertToFormat(QImage::Format_Grayscale8);
    const QImage another = renderReport(other, test, false).convertToFormat(QImage::Format_Grayscale8);
    // The subject block stands in the page's upper third (the print time
    // further down may change between the two pages).
    const QRect number = differenceBox(own, another)
                             .intersected(QRect(0, 0, own.width(), own.height() / 3))
                             .adjusted(-4, -4, 4, 4);
    if (number.isEmpty())
        return QStringLiteral("the report shows no subject number");
    const QRect ownInk = inkBox(own);
    const QRect pageInk = inkBox(page);
    const double sx = double(pageInk.width()) / ownInk.width();
    const double sy = double(pageInk.height()) / ownInk.height();
    if (qAbs(sx / sy - 1.0) > 0.03)
        return QStringLiteral("the printed page is not the report: ink %1x%2 against %3x%4")
            .arg(pageInk.width()).arg(pageInk.height()).arg(ownInk.width()).arg(ownInk.height());
    const QRect printed(qRound(pageInk.x() + (number.x() - ownInk.x()) * sx),
                        qRound(pageInk.y() + (number.y() - ownInk.y()) * sy),
                        qRound(number.width() * sx), qRound(number.height() * sy));
    const QImage seen = page.copy(printed);
    const double toOwn = meanDifference(seen, own.copy(number).scaled(printed.size()));
    const double toAnother = meanDifference(seen, another.copy(number).scaled(printed.size()));
    if (toOwn * 2 < toAnother)
        return QString();
    return QStringLiteral("the number's place differs by %1 from %2 and by %3 from %4")
        .arg(toOwn).arg(subject.subjectNum).arg(toAnother).arg(otherNumber);
}

// The printed page shows the subject's number and none near it or far from
// it: a number one digit off is the fault a reader of the page would miss.
QString numberShownOnPage(const QImage &page, const SubjectInfo &subject, const TestInfo &test,
                          const QStringList &otherNumbers)
{
    for (const QString &other : otherNumbers) {
        const QString told = numberTellsFrom(page, subject, test, other);
        if (!told.isEmpty())
            return told;
    }
    return QString();
}

} // namespace

class TestAudiometerUse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pinChartFonts();
        AppGlobals::deviceCategory = 'A';
        AppGlobals::language = QStringLiteral("zh");
    }

    void templatesAndSwitchAreLoaded()
    {
        TestStation station;
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("insert into TDiagnosticTmpl (TestDevCategroy,SubType,Seq,"
                                       "TmplTitle,TmplContant) values ('A',1,0,'噪声聋','内容'),"
                                       "('A',0,1,'二','2'),('A',0,0,'一','1'),"
                                       "('C',0,0,'OAE','x')")));
        {
            SettingsFile ini(AppGlobals::configDir + QStringLiteral("audiometer.ini"));
            ini.setValue(QStringLiteral("Test/ONIDEnable"), 1);
        }
        NMainDialog window;
        QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList({"一", "二"}));
        QCOMPARE(AppGlobals::onidTmplTitles, QStringList({"噪声聋"}));
        QCOMPARE(AppGlobals::tmplContents.value(intPairKey(0, 1)), QStringLiteral("2"));
        QVERIFY(AppGlobals::onidEnabled);
    }

    // The operator's road from a subject's record to the printer: the stored
    // test viewed on the audiometer page, its "打印" clicked, the page
    // rendered by the transfer page and printed by its worker into the
    // test's own CUPS queue.
    void storedTestPrintedFromTheAudiometerPageComesOutOfTheQueue()
    {
        CupsTestQueue queue;
        if (!queue.problem().isEmpty())
            QSKIP(qPrintable(queue.problem()));
        TestStation station;
        const SubjectInfo subject = storeSubjectWithTest();
        {
            SettingsFile ini(AppGlobals::configDir + QStringLiteral("audiometer.ini"));
            ini.setValue(QStringLiteral("Print/Printer"), queue.queueName());
            // A number large enough to be told from another on the printed page.
            ini.setValue(QStringLiteral("Report_Subject/FontPointSize"), 20);
        }
        NMainDialog window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(clickShown(&window, "btnSubject"));
        QTRY_VERIFY_WITH_TIMEOUT(shownButton(&window, "btnDetail"), 20000);
        QVERIFY(clickShown(&window, "btnDetail"));
        QTRY_VERIFY_WITH_TIMEOUT(shownButton(&window, "btnView"), 20000);
        QVERIFY(clickShown(&window, "btnView"));
        QTRY_VERIFY_WITH_TIMEOUT(shownButton(&window, "btnPrint"), 20000);
        auto *viewer = shownButton(&window, "btnPrint")->parentWidget();
        while (viewer && !qobject_cast<NAudiometerTest *>(viewer))
            viewer = viewer->parentWidget();
        QVERIFY2(viewer, "the print button shown is not the audiometer page's");
        QVERIFY(clickShown(&window, "btnPrint"));

        const QString pdf = queue.waitForNextOutput();
        QVERIFY2(!pdf.isEmpty(), "nothing came out of the print queue");
        QCOMPARE(pdfPageCount(pdf), 1);
        const QImage page = renderPdf(pdf, QStringLiteral("audiometer_page_printed"));
        QVERIFY(!page.isNull());
        const TestInfo test = storedTestAsRead();
        const QString told = numberShownOnPage(page, subject, test, {NearNumber, FarNumber});
        QVERIFY2(told.isEmpty(), qPrintable(told));

        // The printer takes one page at a time, in order: the next report
        // handed to the station is the queue's next job only when the first
        // report went out once.
        SubjectInfo next = subject;
        next.subjectNum = NearNumber;
        TestInfo nextTest = test;
        nextTest.testNumber = QStringLiteral("AB4C240601100000");
        // The station hears of the first page's end through its event loop.
        auto *printQueue = window.page(NMainDialog::TransferPage)->findChild<PrintQueue *>();
        QVERIFY(printQueue);
        QTRY_VERIFY_WITH_TIMEOUT(!printQueue->isPrinting() && printQueue->waitingCount() == 0, 60000);
        reportOutputs()->addPrintTask(next, nextTest);
        const QString nextPdf = queue.waitForNextOutput();
        QVERIFY2(!nextPdf.isEmpty(), "the next report did not come out of the print queue");
        QCOMPARE(pdfPageCount(nextPdf), 1);
        const QImage nextPage = renderPdf(nextPdf, QStringLiteral("audiometer_page_printed_next"));
        QVERIFY(!nextPage.isNull());
        const QString nextTold = numberShownOnPage(nextPage, next, nextTest, {SubjectNumber});
        QVERIFY2(nextTold.isEmpty(), qPrintable(QStringLiteral("the second job: ") + nextTold));
    }

    void chooserAndTestPageAreWired()
    {
        TestStation station;
        NMainDialog window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *useDevice = qobject_cast<NUseDevice *>(window.page(NMainDialog::TestPage));
        QVERIFY(useDevice);
        auto *select = useDevice->findChild<NSelectSubject *>();
        auto *testPage = useDevice->findChild<NAudiometerTest *>();
        QVERIFY(select && testPage);
        QVERIFY(!select->isHidden());
        QVERIFY(testPage->isHidden());

        SubjectInfo subject;
        subject.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
        subject.birthday = QStringLiteral("19800101");
        emit select->signal_startNewTest(subject);
        QVERIFY(!testPage->isHidden());
        QVERIFY(testPage->isLive());

        auto *deviceMsg = qobject_cast<NDeviceMsg *>(window.page(NMainDialog::DevicePage));
        QVERIFY(deviceMsg);
        window.setDeviceConnectState(true, true, QStringLiteral("ZR774"));
        emit deviceMsg->serialPort()->signal_audiometerReturnInfo(
            audiometerStatus(0, 0, true, 1000, 30));
        emit deviceMsg->serialPort()->signal_audiometerReturnInfo(
            audiometerStatus(1, 0, true, 1000, 30));
        auto *chart = testPage->pureTonePage()->findChild<NPureToneTestChart *>(
            QStringLiteral("framePureToneChart"));
        QCOMPARE(chart->value(true, 0, 4), 30);

        QString subjectId;
        QString testNumber;
        QVERIFY(window.currentAudiometerTest(subjectId, testNumber));
        QCOMPARE(subjectId, subject.subjectId);
        QVERIFY(testNumber.isEmpty());

        window.backToSelectSubject();
        QVERIFY(testPage->isHidden());
        QVERIFY(!select->isHidden());
        QVERIFY(!testPage->isLive());
    }
};

QTEST_MAIN(TestAudiometerUse)
#include "tst_audiometeruse.moc"
