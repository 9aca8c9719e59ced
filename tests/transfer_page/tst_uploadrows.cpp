/*
 * Builds single row widgets, drives them through their public setters, signals and synthetic
 * events, and reads the outcome back from child widgets found by object name. Upload task rows
 * receive a ReportUploadCfg through applyUploadCfg and then succeed or fail line by line. Report
 * upload rows take their configuration from the stored settings, so those tests create a
 * ReportStation and write any values they need before constructing the row. The screenshot test
 * additionally stacks several rows under the real style sheet and saves a picture for each
 * language.
 */
#include "nControls/NItemReportUpload.h"
#include "nControls/NItemUploadTask.h"
#include "nControls/PictureChecks.h"
#include "reports/ReportStation.h"

#include "common/HostilePictures.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The upload task row and the report kind's upload settings row.
class TestUploadRows : public QObject {
    Q_OBJECT

private slots:
    void databaseOnlyRowIsLower();
    void removeOnlyOnceFinished();
    void filePathsAndPrefixes_data();
    void filePathsAndPrefixes();
    void retryAsksEachFailedLineOnce();
    void fileLinesKeepTheirOwnText();
    void peerTextIsShownAsWritten_data();
    void peerTextIsShownAsWritten();
    void hoverSwitchesSummaryStyle();

    void reportUploadDefaults();
    void reportUploadSummaries_data();
    void reportUploadSummaries();
    void setUploadCfgKeepsPattern();
    void reportUploadGroups();
    void englishButtonWidths();
    void reportUploadRowsScreenshot_data();
    void reportUploadRowsScreenshot();
};

namespace {

// The defaults describe a category A test of subtype 0; hoverSwitchesSummaryStyle passes 'C' to
// get the other report icon.
TestInfo testNumbered(const QString &number, char category = 'A', int subType = 0)
{
    TestInfo t;
    t.testNumber = number;
    t.testDevCategroy = category;
    t.subType = subType;
    return t;
}

// Gives null when no descendant of type T bears the name. Callers dereference the result at once,
// so the object names inside the rows are something these tests depend on.
template <class T> T *child(QWidget *row, const char *name)
{
    return row->findChild<T *>(QLatin1String(name));
}

} // namespace

void TestUploadRows::databaseOnlyRowIsLower()
{
    ReportUploadCfg cfg;
    cfg.DBUpload = true;
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1")));
    row.applyUploadCfg(&cfg, QString(), QString());
    // With no file upload the row is expected to be 83 high, 60 less than 143.
    // filePathsAndPrefixes expects the same height for a main file without an additional one.
    QCOMPARE(row.height(), 143 - 60);
    // Lines the configuration leaves off count as done from the start, so the database line alone
    // holds isAllDone back.
    QVERIFY(row.isHL7Done() && row.isMainFileDone() && row.isAdditionalFileDone());
    QVERIFY(!row.isDBDone());
    row.setDBSucceeded();
    QVERIFY(row.isAllDone());
    // The row is never shown, so isVisible would be false for every button. isHidden tells whether
    // the row itself hid the button.
    QVERIFY(child<QPushButton>(&row, "btnRetry")->isHidden());
    QVERIFY(child<QPushButton>(&row, "btnCancel")->isHidden());
    QVERIFY(!child<QPushButton>(&row, "btnRemove")->isHidden());
}

void TestUploadRows::removeOnlyOnceFinished()
{
    ReportUploadCfg cfg;
    cfg.HL7Upload = true;
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1")));
    row.applyUploadCfg(&cfg, QString(), QString());
    // A line that is still pending offers cancelling but not removal, the reverse of what
    // databaseOnlyRowIsLower sees after success.
    QVERIFY(child<QPushButton>(&row, "btnRemove")->isHidden());
    QVERIFY(!child<QPushButton>(&row, "btnCancel")->isHidden());
}

void TestUploadRows::filePathsAndPrefixes_data()
{
    // The type goes into FileUploadType: 0 puts the FTP prefix before the path, 1 the local one.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("info");
    QTest::newRow("ftp") << 0 << "/reports/T1.pdf" << "FTP :/reports/T1.pdf";
    QTest::newRow("local") << 1 << "/srv/out/T1.pdf" << "Local :/srv/out/T1.pdf";
}

void TestUploadRows::filePathsAndPrefixes()
{
    QFETCH(int, type);
    QFETCH(QString, main);
    QFETCH(QString, info);
    ReportUploadCfg cfg;
    cfg.FileUpload = true;
    cfg.FileUploadType = type;
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1")));
    row.applyUploadCfg(&cfg, main, QString());
    // The prefix belongs to the label alone; mainFilePath has to return the path unchanged, since
    // the label text would not be a usable path.
    QCOMPARE(row.mainFilePath(), main);
    QCOMPARE(child<QLabel>(&row, "labelFileInfo")->text(), info);
    // The additional path was empty and no additional report type was set, so its frame stays
    // hidden.
    QVERIFY(child<QFrame>(&row, "frameAdditionFile")->isHidden());
    QCOMPARE(row.height(), 143 - 60);
}

void TestUploadRows::retryAsksEachFailedLineOnce()
{
    ReportUploadCfg cfg;
    cfg.HL7Upload = cfg.DBUpload = cfg.FileUpload = true;
    // Together with the additional path given below, this adds a fourth line beside HL7, database
    // and main file.
    cfg.AdditionReportType = 1;
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1")));
    row.applyUploadCfg(&cfg, QStringLiteral("/r/T1.pdf"), QStringLiteral("/r/T1.jpg"));
    row.setHL7Failed(QStringLiteral("x"));
    row.setDBFailed(QStringLiteral("y"));
    row.setMainFileFailed(QStringLiteral("z"));
    row.setAdditionalFileFailed(QStringLiteral("z"));
    // The texts are joined in line order, HL7, main file, additional file, database, and not in
    // the order the failures arrived: "y" was set second yet stands last. Equal texts are not
    // merged, so "z" appears twice.
    QCOMPARE(child<QLabel>(&row, "labelErr")->text(), QStringLiteral("x,z,z,y"));
    QVERIFY(!child<QPushButton>(&row, "btnRetry")->isHidden());

    QStringList asked;
    connect(&row, &NItemUploadTask::signal_itemRetryHL7, [&] { asked << "hl7"; });
    connect(&row, &NItemUploadTask::signal_itemRetryFile, [&] { asked << "file"; });
    connect(&row, &NItemUploadTask::signal_itemRetryDB, [&] { asked << "db"; });
    QTest::mouseClick(child<QPushButton>(&row, "btnRetry"), Qt::LeftButton);
    // The click clears the errors and hides the button immediately, which leaves nothing to click
    // a second time. The requests themselves follow later, from the event loop, so none may have
    // arrived yet.
    QVERIFY(child<QLabel>(&row, "labelErr")->text().isEmpty());
    QVERIFY(child<QPushButton>(&row, "btnRetry")->isHidden());
    QVERIFY(asked.isEmpty());
    // Four failed lines lead to three requests, because one file signal covers both the main and
    // the additional file. The extra parentheses keep the macro from splitting the list at its
    // commas.
    QTRY_COMPARE_WITH_TIMEOUT(asked, (QStringList{"hl7", "file", "db"}), 30000);
    // Running the event loop a little longer gives a repeated request time to arrive; without this
    // the count would be taken as soon as the third one came.
    QTest::qWait(100);
    QCOMPARE(asked.size(), 3);
}

void TestUploadRows::fileLinesKeepTheirOwnText()
{
    ReportUploadCfg cfg;
    cfg.FileUpload = true;
    cfg.AdditionReportType = 1;
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1")));
    row.applyUploadCfg(&cfg, QStringLiteral("/r/T1.pdf"), QStringLiteral("/r/T1.jpg"));
    // The main file's failure has to outlast the additional file's start and success. The two
    // lines share the error label, the state icon and the retry button, so clearing any of these
    // for one file would hide the other's failure.
    row.setMainFileFailed(QStringLiteral("550"));
    row.startAdditionalFile();
    QCOMPARE(child<QLabel>(&row, "labelErr")->text(), QStringLiteral("550"));
    row.setAdditionalFileSucceeded();
    QCOMPARE(child<QLabel>(&row, "labelErr")->text(), QStringLiteral("550"));
    QVERIFY(!child<QPushButton>(&row, "btnRetry")->isHidden());
    QCOMPARE(child<QLabel>(&row, "labelFileState")->property("Icon").toString(),
             QStringLiteral("no"));
}

// A driver's or server's failure text (a trigger's message), a test number
// and file paths from the data are shown as written on the row and in the
// error's tooltip: markup in them is never laid out, and a picture they
// name is never loaded (a FIFO would never return).
void TestUploadRows::peerTextIsShownAsWritten_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("database") << int(NItemUploadTask::DBLine);
    QTest::newRow("HL7") << int(NItemUploadTask::HL7Line);
    QTest::newRow("report file") << int(NItemUploadTask::MainFileLine);
}

void TestUploadRows::peerTextIsShownAsWritten()
{
    QFETCH(int, line);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("picture.png"));
    // Opening a FIFO for reading blocks until someone writes to it, so a picture load cannot pass
    // unnoticed.
    QVERIFY(HostilePictures::makeFifo(fifo));
    const QString markup = QStringLiteral("<img src=\"%1\"><b>x</b>").arg(fifo);
    const QString error = QStringLiteral("触发器拒绝：") + markup;
    ReportUploadCfg cfg;
    cfg.HL7Upload = cfg.FileUpload = cfg.DBUpload = true;
    // The same markup goes into the test number, the file path and the error, so three different
    // labels each have to show it untouched.
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1") + markup));
    row.applyUploadCfg(&cfg, dir.filePath(QStringLiteral("T1.pdf")) + markup, QString());
    row.show();
    // The label needs its laid-out size and a place on the screen before a hover position can be
    // computed from it.
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    auto *label = child<QLabel>(&row, "labelErr");
    {
        // The watch covers setting the text, painting it and showing the tooltip, the points at
        // which rich text would be laid out and its picture opened.
        HostilePictures::FifoWatch watch(fifo);
        row.showLineState(line, 3, error);
        row.grab();
        // The tooltip as a hover over the error shows it.
        const QPoint at = label->rect().center();
        // Sending the event directly skips the hover delay and leaves the real mouse pointer out
        // of the test.
        QHelpEvent hover(QEvent::ToolTip, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &hover);
        QVERIFY2(watch.finish(), "the row loaded the picture a peer's text names");
    }
    QCOMPARE(label->text(), error);
    // Plain text has to be set explicitly: a QLabel's default format guesses from the content and
    // would take these tags for rich text.
    for (const char *name : {"labelErr", "labelTestNumber", "labelFileInfo"})
        QCOMPARE(child<QLabel>(&row, name)->textFormat(), Qt::PlainText);
    // Only the end is compared, since a label may put words of its own before the value, as the
    // file label does with "FTP :".
    QCOMPARE(child<QLabel>(&row, "labelTestNumber")->text().right(markup.size()), markup);
    QCOMPARE(child<QLabel>(&row, "labelFileInfo")->text().right(markup.size()), markup);
    // A tooltip has no plain text format and guesses from its content, so its source has to be
    // escaped. Converted back, escaped text yields the original error, whereas unescaped markup
    // would lose its tags and leave only "x" of the bold part.
    QCOMPARE(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText(), error);
    // Qt shows a tooltip in a top-level label of this object name. Finding it proves that the
    // tooltip really appeared; otherwise the watch would have had no tooltip to observe.
    QLabel *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            tip = qobject_cast<QLabel *>(w);
    QVERIFY(tip);
    QCOMPARE(QTextDocumentFragment::fromHtml(tip->text()).toPlainText(), error);
}

void TestUploadRows::hoverSwitchesSummaryStyle()
{
    NItemUploadTask row(SubjectInfo(), testNumbered(QStringLiteral("T1"), 'C'));
    QCOMPARE(child<QLabel>(&row, "labelReportType")->property("Icon").toString(),
             QStringLiteral("OAEReport"));
    // Enter and leave are sent by hand, so the result does not depend on where the pointer happens
    // to be.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&row, &enter);
    QCOMPARE(child<QFrame>(&row, "frameSummary")->property("Item").toString(),
             QStringLiteral("selected"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    QCOMPARE(child<QFrame>(&row, "frameSummary")->property("Item").toString(),
             QStringLiteral("normal"));
}

void TestUploadRows::reportUploadDefaults()
{
    ReportStation station;
    AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
    NItemReportUpload row('A', 0);
    // Nothing was stored for this station, so everything read from here on is a default: no
    // channel, the icon "no", a .jpg name made of two fields, and nine database columns.
    QCOMPARE(row.reportName(), QStringLiteral("纯音听力报告"));
    QVERIFY(child<QLabel>(&row, "labelUploadType")->text().isEmpty());
    QCOMPARE(child<QLabel>(&row, "labelIsUpload")->property("Icon").toString(), QStringLiteral("no"));
    QCOMPARE(child<QLabel>(&row, "labelFileName")->text(), QStringLiteral("受试者ID_测试编号.jpg"));
    QCOMPARE(row.uploadCfg().DBColumns.size(), 9);
}

void TestUploadRows::reportUploadSummaries_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("fileName");
    // Each map holds settings below Report_Upload/, and whatever it omits keeps its default. The
    // channel words always stand in the order HL7, file, database, and a missing FileUploadType
    // reads as FTP.
    QTest::newRow("hl7 and local folder")
        << QVariantMap{{"HL7Upload", 1}, {"FileUpload", 1}, {"FileUploadType", 1}}
        << "HL7+本地路径" << "受试者ID_测试编号.jpg";
    QTest::newRow("all three over ftp")
        << QVariantMap{{"HL7Upload", 1}, {"FileUpload", 1}, {"DBUpload", 1}} << "HL7+FTP+数据库"
        << "受试者ID_测试编号.jpg";
    // Type 7 matches neither FTP nor the local folder. The summary stays empty, and with it the
    // icon shows "no" although FileUpload is 1.
    QTest::newRow("unknown file type adds no word")
        << QVariantMap{{"FileUpload", 1}, {"FileUploadType", 7}} << "" << "受试者ID_测试编号.jpg";
    QTest::newRow("pdf with jpg beside it")
        << QVariantMap{{"ReportType", 0}, {"AdditionReportType", 2}} << ""
        << "受试者ID_测试编号(.pdf+.jpg)";
    // The pattern is taken apart at its underscores into "", "x" and "42". The first two both show
    // as 测试时间, while 42, which matches no field, becomes a question mark. Report type 3 gives the
    // .xml ending.
    QTest::newRow("empty and odd patterns")
        << QVariantMap{{"FileName", "_x_42"}, {"ReportType", 3}} << "" << "测试时间_测试时间_?.xml";
    // Only 1 switches a channel on here: the word "yes" and the number 2 both read as off.
    QTest::newRow("damaged values read as off")
        << QVariantMap{{"HL7Upload", "yes"}, {"DBUpload", 2}} << "" << "受试者ID_测试编号.jpg";
}

void TestUploadRows::reportUploadSummaries()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, channels);
    QFETCH(QString, fileName);
    ReportStation station;
    // The values must be stored before the row exists, because nothing tells it to reload
    // afterwards.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ReportStation::setValue('A', QStringLiteral("Report_Upload/") + it.key(), it.value());
    NItemReportUpload row('A', 0);
    QCOMPARE(child<QLabel>(&row, "labelUploadType")->text(), channels);
    QCOMPARE(child<QLabel>(&row, "labelIsUpload")->property("Icon").toString(),
             channels.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"));
    QCOMPARE(child<QLabel>(&row, "labelFileName")->text(), fileName);
}

void TestUploadRows::setUploadCfgKeepsPattern()
{
    ReportStation station;
    NItemReportUpload row('C', 0);
    ReportUploadCfg cfg;
    cfg.DBUpload = true;
    cfg.DBTableName = QStringLiteral("TOae");
    for (int i = 0; i < 9; ++i)
        cfg.DBColumns << QStringLiteral("Col%1").arg(i);
    row.setUploadCfg(cfg);
    // The configuration passed in never had its FileName set here, so the row has to keep its own
    // pattern and not take over the one in cfg.
    QCOMPARE(row.fileName(), QStringLiteral("2_1"));
    // Loading from the settings again shows that setUploadCfg stored the values and did not merely
    // keep them in the widget.
    const ReportUploadCfg stored = loadReportUploadCfg('C', 0);
    QCOMPARE(stored.FileName, QStringLiteral("2_1"));
    QCOMPARE(stored.DBTableName, QStringLiteral("TOae"));
    QCOMPARE(stored.DBColumns, cfg.DBColumns);
    QVERIFY(stored.DBUpload);
    row.setFileName(QStringLiteral("1_3"));
    // A name set through setFileName has to survive reading the configuration again.
    row.reloadUploadCfg();
    QCOMPARE(row.fileName(), QStringLiteral("1_3"));
    // Still nine after setting and reloading: the columns are replaced each time, not appended,
    // which would make 18.
    QCOMPARE(row.uploadCfg().DBColumns.size(), 9);
}

void TestUploadRows::reportUploadGroups()
{
    // Zero and negative subtypes share the group without a suffix; a positive one is appended, so
    // 1 gives Report_Upload_1.
    QCOMPARE(reportUploadGroup(0), QStringLiteral("Report_Upload"));
    QCOMPARE(reportUploadGroup(-1), QStringLiteral("Report_Upload"));
    QCOMPARE(reportUploadGroup(1), QStringLiteral("Report_Upload_1"));
    ReportStation station;
    ReportStation::setValue('A', QStringLiteral("Report_Upload_2/HL7Upload"), 1);
    NItemReportUpload row('A', 2);
    // Subtype 2 has no report name for category A, yet its configuration is still read from its
    // own group.
    QVERIFY(row.reportName().isEmpty());
    QVERIFY(row.uploadCfg().HL7Upload);
    ReportStation::setValue('A', QStringLiteral("Report_Upload_1/OBR4"), QStringLiteral("ONID"));
    QCOMPARE(NItemReportUpload('A', 1).uploadCfg().OBR4, QStringLiteral("ONID"));
}

void TestUploadRows::englishButtonWidths()
{
    ReportStation station(QStringLiteral("en"));
    NItemReportUpload row('C', 0);
    // Polishing applies the style to a row that is never shown, so that the widths can be
    // measured.
    row.ensurePolished();
    // At least the English widths (the style sheet's room beside a longer
    // text is shown on the settings page).
    const QList<QPair<const char *, int>> widths = {{"btnUploadCfg", 100},
                                                     {"btnReportNameCfg", 120}};
    for (const auto &b : widths)
        QVERIFY(child<QPushButton>(&row, b.first)->width() >= b.second);
    // The language is switched before a second row is built, as the first one already has its
    // English widths.
    station.setLanguage(QStringLiteral("zh"));
    NItemReportUpload zh('C', 0);
    zh.ensurePolished();
    QCOMPARE(child<QPushButton>(&zh, "btnUploadCfg")->width(), 80);
}

void TestUploadRows::reportUploadRowsScreenshot_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// The upload tab's rows as the settings dialog lists them: the three report
// kinds with different channels, under one common file-name width.
void TestUploadRows::reportUploadRowsScreenshot()
{
    QFETCH(QString, language);
    ReportStation station(language);
    AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
    ReportStation::setValue('A', QStringLiteral("Report_Upload/HL7Upload"), 1);
    ReportStation::setValue('A', QStringLiteral("Report_Upload/FileUpload"), 1);
    ReportStation::setValue('A', QStringLiteral("Report_Upload/FileUploadType"), 1);
    ReportStation::setValue('A', QStringLiteral("Report_Upload/ReportType"), 0);
    ReportStation::setValue('A', QStringLiteral("Report_Upload/AdditionReportType"), 2);
    ReportStation::setValue('C', QStringLiteral("Report_Upload/DBUpload"), 1);
    ReportStation::setValue('C', QStringLiteral("Report_Upload/FileName"), QStringLiteral("0_3_8"));
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // The style sheet applies to the whole application, so it is removed at the end together with
    // the language, and the other language's run starts from the same state.
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QWidget list;
    list.resize(900, 160);
    // The list is their parent and deletes the rows when it goes out of scope.
    QList<NItemReportUpload *> rows = {new NItemReportUpload('A', 0, &list),
                                       new NItemReportUpload('A', 1, &list),
                                       new NItemReportUpload('C', 0, &list)};
    // 120 is the least width, and the widest text decides beyond that: texts of 90, 150 and 110
    // would give 150 for every row. All rows must be measured before the first width is set.
    int width = 120;
    for (NItemReportUpload *row : rows)
        width = std::max(width, row->fileNameTextWidth());
    int y = 0;
    for (NItemReportUpload *row : rows) {
        row->setFileNameWidth(width);
        row->setGeometry(0, y, 900, 50);
        // Rows of 50 with a gap of 2 start at 0, 52 and 104, so the last ends at 154, inside the
        // list's height of 160.
        y += 52;
    }
    list.show();
    QVERIFY(PictureChecks::shownAndLaidOut(&list));
    const QString dir = qEnvironmentVariable("TONVELA_TEST_OUTPUT", QDir::tempPath())
                        + QStringLiteral("/transfer_page");
    QDir().mkpath(dir);
    // The picture is saved before its look is checked, so it is there to inspect when that check
    // fails. The language in the name keeps the two runs apart.
    QVERIFY(list.grab().save(dir + QStringLiteral("/report_upload_rows_%1.png").arg(language)));
    // Comparing with an empty string, instead of testing for one, puts the problems found into the
    // failure message.
    QCOMPARE(PictureChecks::lookProblems(&list), QString());
    qApp->setStyleSheet(QString());
    station.setLanguage(QStringLiteral("zh"));
}

// Creates the application object that widgets need. The moc file is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestUploadRows)
#include "tst_uploadrows.moc"
