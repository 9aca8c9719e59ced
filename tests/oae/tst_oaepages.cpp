// The OAE record row and the result page as the operator sees them, and
// pictures of the receive page with 200 records and of the result page.

#include "../discovery/DialogDriver.h"
#include "OAEPageSupport.h"
#include "nControls/NPreviewDialog.h"
#include "common/GlobalHelpers.h"
#include "common/TextLayout.h"
#include "nControls/NWidgetPaceItem.h"
#include "oae/NOAEGraph.h"
#include "oae/NOAETest.h"
#include "oae/NOAEViewChart.h"
#include "users/TestStation.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

// DeviceA is the serial the result page tests store in a test, while CodeA is what the delivered
// records are built with. The two differ only in their first character, so check which one a
// helper expects before swapping them.
const QString DeviceA = QStringLiteral("C11912001");
const QString CodeA = QStringLiteral("211912001");

// Searches the whole tree below the widget by type and objectName, and returns null if either does
// not match. The tests use the result directly, so renaming a widget in a form means changing the
// name here as well.
template <class T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// Only the number and the two name parts vary between tests. The rest is fixed because expected
// texts depend on it, such as the 女 in the row's subject text and the age of 29 on the result
// page.
SubjectInfo sampleSubject(const QString &number, const QString &family, const QString &given)
{
    SubjectInfo s;
    s.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
    s.subjectNum = number;
    s.lastName = family;
    s.name = given;
    s.setSex(false);
    // The birthday falls after 3 January, so a test on 2020-01-03 gives 29 and not 30. Subtracting
    // years alone would give the wrong age here.
    s.birthday = QStringLiteral("19900215");
    s.phone = QStringLiteral("13800000000");
    s.addr = QStringLiteral("北京市海淀区");
    return s;
}

// The stored OAE test the result page tests open.
TestInfo sampleResult()
{
    // Date, serial and doctor stay unset. Tests that check those texts build their own TestInfo.
    TestInfo test;
    test.testNumber = QStringLiteral("N0001");
    test.testDevCategroy = 'C';
    test.testData = NOAEViewChart::sampleRecordText();
    return test;
}

// The result page with the save-file dialog answered.
class ExportingTestPage : public NOAETest {
public:
    // The path handed back as the operator's choice. Left empty, it stands for a cancelled dialog.
    QString answer;
    // Left empty, the filter the page passed in stays as it was.
    QString filter;
    // Holds the path from the latest export only, since each call overwrites it.
    QString proposed;

protected:
    QString askExportFile(const QString &proposedPath, QString &chosenFilter) override
    {
        proposed = proposedPath;
        if (!filter.isEmpty())
            chosenFilter = filter;
        return answer;
    }
    // Keeps the text and drops the title, so a test can count the warnings and compare their
    // wording.
    void showWarning(const QString &, const QString &text) override { warnings << text; }

public:
    QStringList warnings;
};

} // namespace

// The tests share the AppGlobals values and one station, which initTestCase sets up once before
// the first test. A test that changes a global others rely on has to put it back or have init do
// so, as happens with the language.
class TestOAEPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

private slots:
    void initTestCase()
    {
        pinChartFonts();
        station = std::make_unique<TestStation>();
        AppGlobals::deviceCategory = 'C';
        // A fixed date, the same day as the records and tests built below, keeps the run
        // independent of the real calendar.
        AppGlobals::currentDate = QDate(2020, 1, 3);
        AppGlobals::categoryNames = {{'C', QStringLiteral("耳声发射")}};
    }
    // Qt Test calls this before each test function and again for each data row. The pictures test
    // switches to English for one row, and the expected texts elsewhere are Chinese.
    void init() { useStationLanguage(QStringLiteral("zh")); }

    void untestedRecordOffersNothing()
    {
        // The empty list means that none of the four results was delivered.
        NItemOAERecvInfo row(true, deliveredRecord(CodeA, "12345", "2020-01-03 14:05", {}));
        for (const char *name : {"labelTEL", "labelTER", "labelDPL", "labelDPR"})
            QCOMPARE(child<QLabel>(&row, name)->text(), QStringLiteral("未测试"));
        // The row is never shown, so isVisible() would be false for every child. isHidden() tells
        // whether the row itself hid the button.
        QVERIFY(child<QPushButton>(&row, "btnDetail")->isHidden());
        QVERIFY(child<QPushButton>(&row, "btnPrint")->isHidden());
        QVERIFY(child<QPushButton>(&row, "btnExport")->isHidden());
        // Matching is disabled here but not hidden, unlike the three buttons above.
        QVERIFY(!child<QPushButton>(&row, "btnMatch")->isEnabled());
        // Of the number 12345 the label shows the last two digits, 45.
        QCOMPARE(child<QLabel>(&row, "labelTestNum")->text(), QStringLiteral("45"));
        // The label puts three spaces between date and time where the record has one.
        QCOMPARE(child<QLabel>(&row, "labelTestTime")->text(),
                 QStringLiteral("2020-01-03   14:05"));
    }

    void teoaeOnlyRecord()
    {
        // Results are listed as TEOAE left, TEOAE right, DPOAE left, DPOAE right. A shorter list
        // leaves the remaining ones untested, so these two values fill only the TEOAE labels.
        NItemOAERecvInfo row(true, deliveredRecord(CodeA, "7", "2020-01-03 14:05",
                                                   {TEPass, TERefer}));
        QCOMPARE(child<QLabel>(&row, "labelTEL")->text(), QStringLiteral("通过"));
        QCOMPARE(child<QLabel>(&row, "labelTER")->text(), QStringLiteral("转诊"));
        QCOMPARE(child<QLabel>(&row, "labelDPL")->text(), QStringLiteral("未测试"));
        QVERIFY(!child<QPushButton>(&row, "btnDetail")->isHidden());
        QVERIFY(child<QPushButton>(&row, "btnMatch")->isEnabled());
        // One row of graphs in list-item style.
        QCOMPARE(child<QFrame>(&row, "frameDetail")->maximumHeight(), 120);
        // The chart does not exist until the detail button is first clicked, so this check has to
        // come before the click.
        QVERIFY(!row.detailChart());
        child<QPushButton>(&row, "btnDetail")->click();
        QCOMPARE(row.detailChart()->maximumHeight(), 120);
        // Index 2 is the first graph after the two TEOAE ones, and this record has no result for
        // it.
        QVERIFY(row.detailChart()->graphs()[2]->isHidden());
    }

    void formWidths()
    {
        NItemOAERecvInfo row(true, deliveredRecord(CodeA, "7", "2020-01-03 14:05", {TEPass}));
        // As wide as the receive page lists its rows on a 1366 x 768 screen.
        row.resize(1320, 50);
        // The widths are read only once the window is exposed, because the layouts have not
        // settled the children's sizes before that.
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(child<QFrame>(&row, "frameBtn")->width(), 235);
        QCOMPARE(child<QFrame>(&row, "frameResult")->width(), 250);
        QCOMPARE(child<QLabel>(&row, "labelTestTime")->width(), 120);

        ScriptedRecvPage page;
        page.resize(1225, 428);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The page's own frames have the same 235 and 250 as the frames in the row above. Changing
        // one side alone would put the columns out of line.
        QCOMPARE(child<QFrame>(&page, "frame_2")->width(), 235);
        QCOMPARE(child<QFrame>(&page, "frameResult")->width(), 250);
    }

    void detailOpensAndClosesTheRow()
    {
        NWidgetPaceItem list;
        list.resize(1181, 0);
        list.setAutoLayout(true);
        auto *row = new NItemOAERecvInfo(true, deliveredRecord(CodeA, "7", "2020-01-03 14:05",
                                                                {TEPass, TEPass, DPPass, DPPass}),
                                          &list);
        list.addOAERecvItem(row);
        // A closed row is 50 high, and the list holds just this one, so both heights are 50.
        QCOMPARE(list.height(), 50);
        auto *detail = child<QPushButton>(row, "btnDetail");
        detail->click();
        // With both TEOAE and DPOAE results the detail takes 240, twice the 120 of a TEOAE-only
        // record. Added to the 50 of the closed row this makes 290, and the list has to grow with
        // it.
        QCOMPARE(row->height(), 240 + 50);
        QCOMPARE(list.height(), 290);
        detail->click();
        QCOMPARE(row->height(), 50);
        QCOMPARE(list.height(), 50);
    }

    void hoverKeepsSelectedLookWhileDetailIsOpen()
    {
        NItemOAERecvInfo row(true, deliveredRecord(CodeA, "7", "2020-01-03 14:05", {TEPass}));
        // The row is matched first because the test looks for the button that removes a subject.
        row.setMatch(true, sampleSubject("N1", "王", "芳"), "doc1", "李医生");
        row.resize(1181, 50);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        auto *summary = child<QFrame>(&row, "frameSummary");
        // Enter and Leave are sent straight to the row, so the outcome does not depend on where
        // the real mouse pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&row, &enter);
        QVERIFY(!child<QPushButton>(&row, "btnRemoveSubject")->isHidden());
        // Opening the detail between Enter and Leave is the case under test: leaving must hide the
        // remove button again but must not reset the frame's look.
        child<QPushButton>(&row, "btnDetail")->click();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        QVERIFY(child<QPushButton>(&row, "btnRemoveSubject")->isHidden());
        QCOMPARE(summary->property("Item").toString(), QStringLiteral("selected"));
    }

    void subjectTextFitsTheSpace_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("芳") << false;
        // Sixty wide characters are more than the subject space holds at the row width used below.
        QTest::newRow("long") << QString(60, QChar(0x540D)) << true;
    }

    void subjectTextFitsTheSpace()
    {
        QFETCH(QString, given);
        NItemOAERecvInfo row(true, deliveredRecord(CodeA, "7", "2020-01-03 14:05", {TEPass}));
        // As wide as the receive page lists its rows on a 1366 x 768 screen.
        row.resize(1320, 50);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The subject is set after the row is on screen, so the text is fitted to the real width.
        row.setMatch(true, sampleSubject("N1", "王", given), "doc1", "李医生");
        auto *button = child<QPushButton>(&row, "btnSubjectInfo");
        auto *frame = child<QFrame>(&row, "frameSubjectInfo");
        // The age comes from ageText() instead of being written out, so the expected text follows
        // whatever that method returns for this birthday.
        const QString full = QStringLiteral("N1,王%1,女,%2").arg(given, sampleSubject("", "", "").ageText());
        QFETCH(bool, elided);
        QCOMPARE(button->text() != full, elided);
        // The frame follows the button, staying 25 wider whether the text is cut or not.
        QCOMPARE(frame->width(), button->width() + 25);
        if (elided) {
            // Number, family name and age must survive the cut, so the characters left out come
            // from the middle, in the given name.
            QVERIFY(button->text().startsWith(QStringLiteral("N1,王")));
            QVERIFY(button->text().endsWith(sampleSubject("", "", "").ageText()));
        }
        else
            QCOMPARE(button->width(), QFontMetrics(button->font()).horizontalAdvance(full));
    }

    void resultPage_data()
    {
        QTest::addColumn<QString>("testData");
        QTest::addColumn<QString>("deviceSN");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("dpLeft");
        // Stored test data is the fields joined by "}{", with the four results first in the order
        // TEOAE left, right, DPOAE left, right. Here both DPOAE fields are untested, hence the 未测试
        // expected for the left ear.
        const QString teOnly = QStringList{TEPass, TERefer, NotTested, NotTested, "1"}.join("}{");
        // Without a serial the line starts at the test number, with no empty device part in front.
        QTest::newRow("TEOAE only, no serial") << teOnly << QString()
                                               << "测试编号:N0001    测试日期:2020-01-03 14:05"
                                               << "左耳:[未测试]";
        // No alias is registered for this serial, so the serial itself is printed. This relies on
        // AppGlobals::devices being empty, which is why the pictures test clears it.
        QTest::newRow("serial without alias")
            << NOAEViewChart::sampleRecordText() << DeviceA
            << "测试设备:C11912001    测试编号:N0001    测试日期:2020-01-03 14:05"
            << "左耳:[通过]";
    }

    void resultPage()
    {
        QFETCH(QString, testData);
        QFETCH(QString, deviceSN);
        RecordingOutputs out;
        // Set before the page gets its test. With no upload channel the upload button must be
        // hidden, as checked at the end.
        out.uploadChannel = false;
        NOAETest page;
        TestInfo test;
        test.testNumber = QStringLiteral("N0001");
        test.testDateTime = QStringLiteral("2020-01-03 14:05");
        test.testDevSN = deviceSN;
        test.testDevCategroy = 'C';
        test.testData = testData;
        test.testDoctorName = QStringLiteral("李医生");
        page.setTestData(sampleSubject("N1", "王", "芳"), test);
        // QTEST compares with the named column of the current data row.
        QTEST(page.testInfoLine(), "line");
        QTEST(child<QLabel>(&page, "labelDPLState")->text(), "dpLeft");
        QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("王芳-耳声发射测试记录"));
        QCOMPARE(child<QLabel>(&page, "labelTestDoct")->text(), QStringLiteral("测试医师:李医生"));
        // Born 1990-02-15, tested 2020-01-03: 29 at the test, whatever today is.
        QCOMPARE(child<QLabel>(&page, "labelTestAge")->text(), QStringLiteral("29岁"));
        QVERIFY(child<QPushButton>(&page, "btnUpload")->isHidden());
    }

    // A subject whose fields are 1,000,000 characters: the result page shows
    // the start of each, its title keeps the page's words, and the page keeps
    // its size.
    void resultPageShowsTheStartOfLongFields()
    {
        const QString megabyte = QStringLiteral("Hearing王 ").repeated(100000);
        SubjectInfo s = sampleSubject(megabyte, "王", megabyte);
        s.phone = s.addr = s.identity = s.allergy = s.remark = megabyte;
        NOAETest page;
        page.resize(1346, 638);
        page.setTestData(s, sampleResult());
        page.show();
        QVERIFY(PictureChecks::shownAndLaidOut(&page));
        // Long text must not push the page beyond the size it was given before it was filled.
        QCOMPARE(page.size(), QSize(1346, 638));
        const QString title = child<QLabel>(&page, "labelTitle")->text();
        QVERIFY2(title.endsWith(QStringLiteral("…-耳声发射测试记录")), qPrintable(title.right(40)));
        QVERIFY(title.startsWith(QStringLiteral("王Hearing")));
        // Checks every label, including ones added later. The 40 characters above ShownChars leave
        // room for what the page writes around a field.
        for (QLabel *label : page.findChildren<QLabel *>())
            QVERIFY2(label->text().size() <= ShownChars + 40,
                     qPrintable(label->objectName()));
        QVERIFY(page.grab().save(
            QDir(testOutputDir()).filePath(QStringLiteral("oae-result-long-fields.png"))));
    }

    void resultPageOutputs()
    {
        RecordingOutputs out;
        NOAETest page;
        page.setTestData(sampleSubject("N1", "王", "芳"), sampleResult());
        QVERIFY(!child<QPushButton>(&page, "btnUpload")->isHidden());
        child<QPushButton>(&page, "btnPrint")->click();
        child<QPushButton>(&page, "btnUpload")->click();
        // The page hands over the test on each click, and the recorder lists it by test number.
        // One entry in each list shows that neither button acted twice.
        QCOMPARE(out.printed, QStringList{"N0001"});
        QCOMPARE(out.uploaded, QStringList{"N0001"});
        // The spy has to exist before the click, since it counts only signals sent after it was
        // made.
        QSignalSpy back(&page, &NOAETest::signal_back);
        child<QPushButton>(&page, "btnBack")->click();
        QCOMPARE(back.count(), 1);
    }

    void resultPageExport()
    {
        RecordingOutputs out;
        // The proposed path is built from these two values: the last folder, then subject number
        // and test number, then the suffix of the last type, giving N1_N0001.pdf.
        AppGlobals::lastExportDir = station->home.path();
        AppGlobals::lastExportType = QStringLiteral("PDF (*.pdf)");
        ExportingTestPage page;
        page.setTestData(sampleSubject("N1", "王", "芳"), sampleResult());
        // Cancelled: nothing saved, the last export folder and type stay.
        child<QPushButton>(&page, "btnExport")->click();
        // The dialog sees the whole name, so its question before replacing
        // a file is about the file that will be written.
        QCOMPARE(page.proposed, QDir(station->home.path()).filePath("N1_N0001.pdf"));
        // The answer is still empty, so this first export counts as cancelled.
        QVERIFY(out.saved.isEmpty());
        QCOMPARE(AppGlobals::lastExportDir, station->home.path());
        QCOMPARE(AppGlobals::lastExportType, QStringLiteral("PDF (*.pdf)"));
        // Chosen: saved there, folder and type remembered.
        QDir(station->home.path()).mkpath("out");
        // The folder differs from the last export folder, so the check at the end can tell whether
        // the new one was remembered.
        page.answer = QDir(station->home.path()).filePath("out/report.jpg");
        page.filter = QStringLiteral("JPEG (*.jpg)");
        child<QPushButton>(&page, "btnExport")->click();
        QCOMPARE(out.saved, QStringList{page.answer});
        QCOMPARE(AppGlobals::lastExportType, QStringLiteral("JPEG (*.jpg)"));
        QCOMPARE(AppGlobals::lastExportDir, QDir(station->home.path()).filePath("out"));
    }

    // The proposed name has no suffix: the chosen filter's is added; a file
    // that could not be written is reported as its writer reports it.
    void resultPageExportSuffixAndFailure()
    {
        RecordingOutputs out;
        ExportingTestPage page;
        page.setTestData(sampleSubject("N1", "王", "芳"), sampleResult());
        page.answer = QDir(station->home.path()).filePath("N1_N0001");
        page.filter = QStringLiteral("XML (*.xml)");
        child<QPushButton>(&page, "btnExport")->click();
        QCOMPARE(out.saved, QStringList{page.answer + ".xml"});
        QVERIFY(page.warnings.isEmpty());
        // The same page exports again to the same name, this time with the writer failing. The
        // warning must carry the full path with the added suffix, followed by the writer's reason.
        out.saveSucceeds = false;
        child<QPushButton>(&page, "btnExport")->click();
        QCOMPARE(page.warnings.size(), 1);
        QCOMPARE(page.warnings.first(), page.answer + QStringLiteral(".xml 未写入：磁盘已满"));
    }

    // Exported twice under a name typed without its suffix: the file the
    // suffix names exists, so the station asks before replacing it, and
    // writes only when the operator says so.
    void resultPageExportAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("questions");
        // A new file must bring up no dialog at all, so the expected count is 0.
        QTest::newRow("new file") << false << false << 0;
        QTest::newRow("existing file kept") << true << false << 1;
        QTest::newRow("existing file replaced") << true << true << 1;
    }
    void resultPageExportAsksBeforeReplacing()
    {
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        QFETCH(int, questions);
        RecordingOutputs out;
        ExportingTestPage page;
        page.setTestData(sampleSubject("N1", "王", "芳"), sampleResult());
        page.answer = QDir(station->home.path()).filePath("N1_N0001");
        page.filter = QStringLiteral("XML (*.xml)");
        const QString written = page.answer + QStringLiteral(".xml");
        if (exists) {
            // The file object closes at the end of this block, so the file is complete on disk
            // before the export looks for it.
            QFile first(written);
            QVERIFY(first.open(QIODevice::WriteOnly));
            first.write("<first/>");
        }
        int asked = 0;
        QString question;
        QObject owner;
        // Set up before the click, because the question appears and is answered while the click is
        // still being handled.
        whenDialogShows(
            [&](QDialog *dialog) {
                ++asked;
                // Text and tooltip are joined, so the file name is found even if the label shows
                // it cut and keeps the whole in its tooltip.
                if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("labelQuestion")))
                    question = label->text() + label->toolTip();
                replace ? dialog->accept() : dialog->reject();
            },
            &owner);
        child<QPushButton>(&page, "btnExport")->click();
        QCOMPARE(asked, questions);
        if (questions)
            QVERIFY2(question.contains(QStringLiteral("N1_N0001.xml")), qPrintable(question));
        // Only the kept file leaves the list empty. A new file and a replaced one are both written
        // once, under the name with its suffix.
        QCOMPARE(out.saved, (!exists || replace) ? QStringList{written} : QStringList{});
    }

    // The preview shows the test's report page.
    void resultPagePreview()
    {
        NOAETest page;
        TestInfo test;
        test.testNumber = QStringLiteral("N0001");
        test.testDateTime = QStringLiteral("2020-01-03 14:05");
        test.testDevSN = DeviceA;
        test.testDevCategroy = 'C';
        test.testData = NOAEViewChart::sampleRecordText();
        test.testDoctorName = QStringLiteral("李医生");
        page.setTestData(sampleSubject("N1", "王", "芳"), test);
        // A default QSize counts as empty, so the check after the click fails if no preview
        // appeared, before the height is used as a divisor.
        QSize shown;
        whenDialogShows([&](QDialog *dialog) {
            auto *preview = qobject_cast<NPreviewDialog *>(dialog);
            if (preview) {
                shown = preview->imageArea().size();
                savePicture(preview, QStringLiteral("oae_result_preview"));
            }
            // Sent to whatever dialog came up, not just the preview, so that an unexpected one
            // does not keep the click from returning.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        child<QPushButton>(&page, "btnPrintPreview")->click();
        QVERIFY(!shown.isEmpty());
        // The page's proportions: 1050 x 1485.
        QVERIFY(qAbs(double(shown.width()) / shown.height() - 1050.0 / 1485.0) < 0.01);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << QStringLiteral("zh");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void pictures()
    {
        QFETCH(QString, language);
        // Replaces the Chinese that init has just set, before any widget of this row is built.
        useStationLanguage(language);
        AppGlobals::devices = {{DeviceA, QStringLiteral("A1")}};
        AppGlobals::deviceSN = DeviceA;
        QList<OAEDataInfo> records;
        // The four kinds repeat down the list: row 0 has all four results, row 1 TEOAE only, row 2
        // nothing, row 3 DPOAE only. The rows picked out below depend on this order.
        const QStringList kinds[] = {{TEPass, TERefer, DPPass, DPRefer}, {TEPass, TEPass}, {}, 
                                     {NotTested, NotTested, DPPass, DPPass}};
        // One record a minute from 08:00. The last, i = 199, is at 11:19, so all stay on the same
        // day.
        for (int i = 0; i < 200; ++i)
            records << deliveredRecord(CodeA, QString::number(1000 + i),
                                       QDateTime(QDate(2020, 1, 3), QTime(8, 0))
                                           .addSecs(60 * i)
                                           .toString("yyyy-MM-dd HH:mm"),
                                       kinds[i % 4]);
        ScriptedRecvPage page;
        page.resize(1225, 700);
        page.setConnected(true);
        // Noon on the following day, later than every record in the list.
        page.onOAETimeUpdate(QStringLiteral("202001041200"));
        // The slot is called by name, as a click on the receive button would do. The page is
        // connected and has its time first, and the records arrive only after the request.
        QMetaObject::invokeMethod(&page, "on_btnRecv_clicked");
        page.onOAEReturnInfo(true, records);
        QCOMPARE(page.rows().size(), 200);
        // Row 1 has TEOAE results, so it is one that can be matched. Row 0 is checked and later
        // opened, which puts three different row looks in one picture.
        page.rows().at(1)->setMatch(true, sampleSubject("N1", "王", "芳"), "doc1", "李医生");
        page.rows().at(0)->setChecked(true);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        child<QPushButton>(page.rows().at(0), "btnDetail")->click();
        // Lets the pending layout work from opening the detail finish before the picture is taken.
        QCoreApplication::processEvents();
        QVERIFY(!savePicture(&page, "oae_recv_page_" + language).isEmpty());
        // The check returns its findings as text, so a failure prints them. An empty string means
        // it found none.
        QCOMPARE(PictureChecks::lookProblems(&page), QString());
        page.hide();

        NOAETest result;
        TestInfo test;
        // The result page shows the first record, the one with all four results, so every graph
        // has data.
        test.testNumber = records.first().testNumber;
        test.testDateTime = records.first().recordTime;
        test.testDevSN = DeviceA;
        test.testDevCategroy = 'C';
        test.testData = records.first().toText();
        test.testDoctorName = QStringLiteral("李医生");
        RecordingOutputs out;
        result.setTestData(sampleSubject("N1", "王", "芳"), test);
        result.resize(1146, 684);
        result.show();
        QVERIFY(QTest::qWaitForWindowExposed(&result));
        QVERIFY(!savePicture(&result, "oae_result_page_" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&result), QString());
        // Puts the shared device list back to empty for the English row and for tests that expect
        // a serial without an alias.
        AppGlobals::devices.clear();
        AppGlobals::deviceSN.clear();
        execSql("sqlite3", "delete from TTestDataInfo");
    }
};

// Q_OBJECT is used in a .cpp file, so the generated .moc file has to be included here, after the
// class.
QTEST_MAIN(TestOAEPages)
#include "tst_oaepages.moc"
