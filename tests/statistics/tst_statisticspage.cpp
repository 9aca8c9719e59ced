/*
 * Drives the statistics page through its own widgets against a small station database and checks
 * what the operator would see, what is handed to printing and upload, and which files appear.
 * Before each test a fresh station is built and a recording output registered; results are read
 * back from the table's model, the title label or the settings file. Modal dialogs are answered by
 * pollers armed before the click that opens them, since the click returns only after the dialog
 * has closed. The later tests count SQL statements or make the database unreadable under an open
 * page, to pin down when texts are read.
 */
#include "StatisticsStation.h"
#include "TestPaths.h"

#include "common/FileBytes.h"
#include "common/RememberedNotices.h"
#include "common/SettingsFile.h"
#include "discovery/DialogDriver.h"
#include "nControls/PictureChecks.h"
#include "nControls/NCheckBoxHeaderView.h"
#include "reports/NReportStatisticsPage.h"
#include "reports/ReportOutputs.h"
#include "storage/StatisticsIndexes.h"
#include "transfer/ReportFileNames.h"
#include "transfer/ReportFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <QSqlDriver>

#include "storage/ZSQLiteCipherDriver.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Stands in for the main window's forwarders: records what the page hands
// over and writes report files with the station's own report writer.
class RecordingOutputs : public ReportOutputs {
public:
    void addPrintTask(const SubjectInfo &, const TestInfo &test) override
    {
        // Only the number is kept, in the order of the hand-over, so a test can compare the
        // sequence with the rows it ticked.
        printed << test.testNumber;
    }
    void addUploadTask(const SubjectInfo &, const TestInfo &test) override
    {
        uploaded << test.testNumber;
    }
    bool saveReportFile(const SubjectInfo &subject, const TestInfo &test, const QString &path,
                        QString *problem) override
    {
        // The leading :: picks the free function of the same name. Without it the name would
        // resolve to this member, which would then call itself without end.
        return ::saveReportFile(subject, test, path, problem);
    }
    QString reportFileName(const SubjectInfo &subject, const TestInfo &test) override
    {
        // The pattern is fixed here, so file names do not hang on a station setting.
        // batchSaveWritesOnePdfPerTickedTest relies on the names beginning with the test number
        // and an underscore.
        return buildReportFileName(QStringLiteral("1_3"), subject, test);
    }
    bool hasUploadChannel(char category, int reportIndex) override
    {
        // The key joins category and report index with an underscore: 'A' and 0 give A_0, the form
        // in which the tests fill the channel list.
        return channels.contains(QStringLiteral("%1_%2").arg(category).arg(reportIndex));
    }

    QStringList printed;
    QStringList uploaded;
    QStringList channels;
};

// Looks through all descendants of the page for the object name. A missing widget ends the whole
// run through qFatal with its name, so callers use the result without a null check.
template <class T> T *child(QWidget *page, const char *name)
{
    T *w = page->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s on the page", name);
    return w;
}

// Pollers still waiting when a test ends are dropped, so none answers a
// dialog of the next test.
QObject &pendingPollers()
{
    // Made at the first call and kept for the rest of the run. Dropping the waiting pollers means
    // deleting this object's children, which cleanup does after each test.
    static QObject owner;
    return owner;
}

void answerNextDialog(const std::function<void(QDialog *)> &action)
{
    whenDialogShows(action, &pendingPollers());
}

// Answers the next warning box and returns its text through the pointer.
void answerWarning(QString *text)
{
    // The string is written later, from the poller, so it must outlive the dialog. It stays as it
    // was when no warning box comes, and tests use that to show that nothing was told. The text is
    // read before the button is clicked, while the dialog is still open, and a dialog without that
    // button is rejected so that the test does not hang.
    answerNextDialog([text](QDialog *dialog) {
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("labelWarning")))
            *text = label->text();
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnWarning_ok")))
            ok->click();
        else
            dialog->reject();
    });
}

// Types the name into the dialog as the operator would; the dialog may
// already hold a name taken from its start directory.
void chooseFile(QFileDialog *files, const QString &path)
{
    // The folder is set first and only the bare file name goes into the edit, where setText
    // replaces whatever name was offered. The edit is found by the object name it has in Qt's own
    // file dialog; selectFile serves where there is none.
    files->setDirectory(QFileInfo(path).absolutePath());
    auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (edit)
        edit->setText(QFileInfo(path).fileName());
    else
        files->selectFile(path);
}

// Chooses the path in the next file dialog; then, when given, answers the
// dialog that follows.
void answerFileDialog(const QString &path, const std::function<void(QDialog *)> &next = {})
{
    // Both arguments are captured by value, because the poller runs after this function has
    // returned.
    answerNextDialog([path, next](QDialog *dialog) {
        // The follower is armed before the file dialog is accepted. The page's code may run
        // straight on from there into the next dialog, whose event loop would then wait for an
        // answer nobody had prepared.
        if (next)
            answerNextDialog(next);
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        // A folder dialog takes the path itself as its directory, while a file dialog needs folder
        // and name apart.
        if (files->testOption(QFileDialog::ShowDirsOnly))
            files->setDirectory(path);
        else
            chooseFile(files, path);
        dialog->accept();
    });
}

void useStyleSheet()
{
    // A sheet that can't be opened is passed over silently here. The widths measured later depend
    // on it: columnHeadsAreWhole adds the sheet's padding to the text of each head.
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

int rowCount(QTableView *table)
{
    return table->model()->rowCount();
}

int columnCount(QTableView *table)
{
    return table->model()->columnCount();
}

QString cellText(QTableView *table, int row, int column)
{
    // Rows count in the order displayed, so after a sort row 0 is the top row and no longer the
    // first one of the query.
    return table->model()->index(row, column).data().toString();
}

QString headText(QTableView *table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal).toString();
}

Qt::CheckState checkState(QTableView *table, int row)
{
    // Ticks live in column 0 under the check state role. A cell that has no such value reads as 0,
    // which is Qt::Unchecked.
    return Qt::CheckState(table->model()->index(row, 0).data(Qt::CheckStateRole).toInt());
}

QStringList tableColumn(QTableView *table, int column)
{
    QStringList texts;
    for (int r = 0; r < rowCount(table); ++r)
        texts << cellText(table, r, column);
    return texts;
}

void tick(QTableView *table, int row, bool on = true)
{
    // Sets the tick through the model, past the mouse handling; aClickOnARowsBoxTicksIt covers the
    // path by mouse.
    table->model()->setData(table->model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked,
                            Qt::CheckStateRole);
}

// The page shown at its usual size with today's query run; false when the
// window never showed.
bool showQueried(NReportStatisticsPage &page)
{
    page.resize(1160, 640);
    page.show();
    // The window is exposed before the query runs, so the columns are filled while the table has
    // its real size. The tests of fitted widths and the clicks on the heads depend on that.
    if (!QTest::qWaitForWindowExposed(&page))
        return false;
    child<QPushButton>(&page, "btnStatistic")->click();
    return true;
}

// A click in the middle of a column's head, as the operator sorts.
void clickHead(QTableView *table, int column)
{
    // The position is taken in viewport coordinates, so it holds for a table scrolled sideways
    // too. A section starting at 100 and 80 wide is clicked at 140, well away from the edges,
    // where a press would resize the section.
    QHeaderView *header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

void clickHeaderBox(QTableView *table)
{
    // Goes 5 pixels into section 0, onto the header's check box, and so toggles all rows where a
    // click on another head would sort.
    QHeaderView *header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
}

QString pdfPages(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    // "Pages:" has six characters, so a line such as "Pages:   1" is cut after the colon and
    // trimmed to "1". When the tool does not run or prints no such line the result is empty, which
    // fails the caller's comparison.
    for (const QByteArray &line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return QString::fromLatin1(line.mid(6)).trimmed();
    return QString();
}

} // namespace

// Each test makes its page as a local object. The page is therefore gone, and has stored its
// column choice, before cleanup takes away the outputs and the station. Tests that check the
// stored settings close the page in an inner block first.
class TestStatisticsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsStation> station;
    // Registered by address in init. Each test starts with an empty record because init assigns
    // over this object, so the address stays the same.
    RecordingOutputs outputs;

    void makeStation(const QString &language = QStringLiteral("zh"));
    void setDispCol(const QString &value);
    QString storedSetting(const QString &key);
    void addTestsOfTheDay(int count,
                          const std::function<void(int, StatisticsStation::StoredTest &)> &shape = {});

private slots:
    void init();
    void cleanup();
    void startsOnTodayWithTheAllItems();
    void uploadButtonFollowsTheChannels_data();
    void uploadButtonFollowsTheChannels();
    void periodPresetsSetTheDateEdits();
    void editingADateSwitchesToCustom();
    void queryFillsTheShownColumnsAndCounts();
    void columnChoiceIsReadAndWrittenBack_data();
    void columnChoiceIsReadAndWrittenBack();
    void unsavedColumnChoiceIsToldOnce();
    void untickingAColumnRefillsTheTable();
    void ticksFollowRowsAndHeader();
    void headerBoxOnAnEmptyTableChangesNothing();
    void anEmptyResultSpreadsTheColumnsAgain();
    void newQueryResetsTheTicks();
    void afterSortingPrintHandsTheTickedTests();
    void uploadHandsTheTickedTests();
    void deletedTestIsSkippedAndTold();
    void failedQueryLeavesNoRowsToActOn();
    void endBeforeStartIsRefused();
    void batchSaveWritesOnePdfPerTickedTest();
    void cancelledExportOptionsSaveNothingButKeepTheFolder();
    void exportingTwiceAsksOnceBeforeReplacing_data();
    void exportingTwiceAsksOnceBeforeReplacing();
    void saveAsWritesTheTickedRowsAsShown();
    void exportDialogsOpenInTheDocumentsFolder_data();
    void exportDialogsOpenInTheDocumentsFolder();
    void aClickOnARowsBoxTicksIt();
    void sortingFollowsTheLocaleAndKeepsTies();
    void sortingOrdersTheShownTextsNotTheStoredValues_data();
    void sortingOrdersTheShownTextsNotTheStoredValues();
    void columnHeadsAreWhole_data();
    void columnHeadsAreWhole();
    void aSortFitsTheColumnsToTheRowsItBringsUp();
    void aLongTextIsFittedWhereverTheFitLooks_data();
    void aLongTextIsFittedWhereverTheFitLooks();
    void textsAreReadAtOnceForAFitASortAndASave();
    void aFailedReadOfTheTextsIsToldOnceAfterThePaint_data();
    void aFailedReadOfTheTextsIsToldOnceAfterThePaint();
    void anOlderFilesIndexesAreMadeUnderTheWaitingNotice();
    void screenshots_data();
    void screenshots();
};

// Fills a new station with five tests, four on 16 June 2021, which becomes today, and one on the
// day before. A query of today therefore gives 4 rows, and a period starting on 14 June gives 5.
// Calling it again inside a test replaces the station, settings included, so column choices are
// set after it. A failed QVERIFY leaves only this function, not the test that called it.
void TestStatisticsPage::makeStation(const QString &language)
{
    // The old station is destroyed first. Plain assignment would build the new one while the old
    // still stood and then tear the old one down over whatever the two share.
    station.reset();
    station = std::make_unique<StatisticsStation>(language);
    QVERIFY(station->opened);
    QVERIFY(station->schemaMade);
    // The page counts its periods from this date and not from the clock, which is what allows
    // fixed dates and ages in the checks.
    AppGlobals::currentDate = QDate(2021, 6, 16);
    StatisticsStation::addStaffAndDevices();
    StatisticsStation::addSubject(1, QStringLiteral("S001"), QStringLiteral("王"),
                                  QStringLiteral("小明"), true, QStringLiteral("19800616"));
    StatisticsStation::addSubject(2, QStringLiteral("S002"), QStringLiteral("李"),
                                  QStringLiteral("红"), false, QStringLiteral("20000229"));
    StatisticsStation::addSubject(3, QStringLiteral("S003"), QStringLiteral("赵"),
                                  QStringLiteral("一"), true, QStringLiteral("19551001"));
    using T = StatisticsStation::StoredTest;
    const QString s1 = StatisticsStation::subjectId(1);
    const QString s2 = StatisticsStation::subjectId(2);
    const QString s3 = StatisticsStation::subjectId(3);
    // Deliberately not in order of time, so a sort by time can be told from the order of
    // insertion. Today's tests go doc1, doc2, doc2, doc1, which gives the doctor column ties to
    // keep. The screener's test stores its time without seconds.
    const QList<T> tests = {
        {"A1Q2106160900", "2021-06-16 09:00:00", s1, "doc1", "ABQ12345", 'A', 0, "纯音测试",
         "双耳高频听力下降。"},
        {"A1Q2106160800", "2021-06-16 08:00:00", s2, "doc2", "ABQ12345", 'A', 1, "噪声聋评定",
         "双耳高频听阈提高。"},
        {"C11912001210616100012", "2021-06-16 10:00", s3, "doc2", "C11912001", 'C', 0,
         "耳声发射测试——TEOAE", "通过"},
        {"A1Q2106161100", "2021-06-16 11:00:00", s3, "doc1", "ABQ12345", 'A', 0, "纯音测试",
         "正常"},
        {"A1Q2106151100", "2021-06-15 11:00:00", s1, "doc1", "ABQ12345", 'A', 0, "纯音测试",
         "昨天的测试"},
    };
    for (const T &t : tests)
        QVERIFY(StatisticsStation::addTest(t));
}

// The value is a list of column codes joined by underscores, in the order shown. Codes 0 to 9
// stand for time, number, subject ID, name, sex, age, device, doctor, description and diagnosis.
// With -1_1_3 the table has the box in column 0, the number in column 1 and the name in column 2;
// the tests' column numbers follow from this. Callers write it before they make the page.
void TestStatisticsPage::setDispCol(const QString &value)
{
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    settings.setValue(QStringLiteral("Statistics/DispCol"), value);
}

QString TestStatisticsPage::storedSetting(const QString &key)
{
    // Opens the file anew at each call, so the answer is what has reached the disk and not what a
    // page still holds.
    SettingsFile settings(systemIniPath(), SettingsFile::Private);
    return settings.text(key);
}

void TestStatisticsPage::init()
{
    useStyleSheet();
    // Clears what an earlier test recorded, channels included, before a page can ask for them.
    outputs = RecordingOutputs();
    setReportOutputs(&outputs);
    makeStation();
}

// QtTest runs this after a failed test as well, so neither the registered pointer nor the station
// carries over into the next test.
void TestStatisticsPage::cleanup()
{
    qDeleteAll(pendingPollers().children());
    setReportOutputs(nullptr);
    station.reset();
}

void TestStatisticsPage::startsOnTodayWithTheAllItems()
{
    NReportStatisticsPage page;
    QCOMPARE(child<QComboBox>(&page, "comboPeriod")->currentText(), QStringLiteral("今天"));
    QCOMPARE(child<QComboBox>(&page, "comboDevType")->currentText(), QStringLiteral("所有报告类型"));
    QCOMPARE(child<QComboBox>(&page, "comboTestDevice")->currentText(), QStringLiteral("所有设备"));
    QCOMPARE(child<QComboBox>(&page, "comboTestDoctor")->currentText(), QStringLiteral("全部医师"));
    QCOMPARE(child<QComboBox>(&page, "comboDevType")->count(), 4);
    QCOMPARE(child<QDateTimeEdit>(&page, "dateTimeStart")->dateTime(),
             QDateTime(QDate(2021, 6, 16), QTime(0, 0)));
    QCOMPARE(child<QDateTimeEdit>(&page, "dateTimeEnd")->dateTime(),
             QDateTime(QDate(2021, 6, 16), QTime(23, 59, 59)));
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果"));
    QCOMPARE(child<QTableView>(&page, "tableData")->model()->rowCount(), 0);
    // These three act on ticked rows and start disabled. The save button below is enabled from the
    // start, even with an empty table.
    for (const char *name : {"btnPrint", "btnExport", "btnUpload"})
        QVERIFY(!child<QPushButton>(&page, name)->isEnabled());
    QVERIFY(child<QPushButton>(&page, "btnSaveAs")->isEnabled());
}

void TestStatisticsPage::uploadButtonFollowsTheChannels_data()
{
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<bool>("shown");
    // A single channel of one of the three kinds is enough to bring the button up; with none at
    // all it is hidden.
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("pure tone") << QStringList{"A_0"} << true;
    QTest::newRow("noise deafness") << QStringList{"A_1"} << true;
    QTest::newRow("OAE") << QStringList{"C_0"} << true;
}

void TestStatisticsPage::uploadButtonFollowsTheChannels()
{
    QFETCH(QStringList, channels);
    QFETCH(bool, shown);
    outputs.channels = channels;
    NReportStatisticsPage page;
    // The page is never shown here, and isVisible is false for each child of an unshown window.
    // isHidden reports what the page itself decided about the button.
    QCOMPARE(!child<QPushButton>(&page, "btnUpload")->isHidden(), shown);
}

void TestStatisticsPage::periodPresetsSetTheDateEdits()
{
    NReportStatisticsPage page;
    auto *period = child<QComboBox>(&page, "comboPeriod");
    auto *start = child<QDateTimeEdit>(&page, "dateTimeStart");
    auto *end = child<QDateTimeEdit>(&page, "dateTimeEnd");
    // Counted from 16 June 2021, index 1 starts on the 14th and index 2 on the first of the month.
    // Both end with today's last second, which the edit shows without its seconds as 23:59.
    period->setCurrentIndex(1);
    QCOMPARE(start->dateTime(), QDateTime(QDate(2021, 6, 14), QTime(0, 0)));
    QCOMPARE(end->dateTime(), QDateTime(QDate(2021, 6, 16), QTime(23, 59, 59)));
    QCOMPARE(end->text(), QStringLiteral("2021-06-16 23:59"));
    period->setCurrentIndex(2);
    QCOMPARE(start->dateTime(), QDateTime(QDate(2021, 6, 1), QTime(0, 0)));
    period->setCurrentIndex(0);
    QCOMPARE(start->dateTime(), QDateTime(QDate(2021, 6, 16), QTime(0, 0)));
    // The presets write to the date edits themselves. Were that taken for editing by the operator,
    // the period would have jumped to index 3, the custom one.
    QCOMPARE(period->currentIndex(), 0);
}

void TestStatisticsPage::editingADateSwitchesToCustom()
{
    NReportStatisticsPage page;
    auto *period = child<QComboBox>(&page, "comboPeriod");
    auto *end = child<QDateTimeEdit>(&page, "dateTimeEnd");
    end->setDateTime(QDateTime(QDate(2021, 6, 20), QTime(12, 0)));
    QCOMPARE(period->currentIndex(), 3);
    // The switch to the custom period puts the end back to today.
    QCOMPARE(end->dateTime(), QDateTime(QDate(2021, 6, 16), QTime(23, 59, 59)));
    // The period is custom by now, so this second edit causes no switch and its value stays.
    end->setDateTime(QDateTime(QDate(2021, 6, 20), QTime(12, 0)));
    QCOMPARE(end->dateTime(), QDateTime(QDate(2021, 6, 20), QTime(12, 0)));
}

void TestStatisticsPage::queryFillsTheShownColumnsAndCounts()
{
    setDispCol(QStringLiteral("-1_1_3_4_5_6"));
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    QCOMPARE(rowCount(table), 4);
    QCOMPARE(columnCount(table), 6);
    QStringList numbers = tableColumn(table, 1);
    // Sorted before comparing, so this check leaves the order of the query's rows open.
    numbers.sort();
    QCOMPARE(numbers, (QStringList{"A1Q2106160800", "A1Q2106160900", "A1Q2106161100",
                                   "C11912001210616100012"}));
    // The row is looked up by its number for the same reason; its place in the result is not
    // assumed.
    const int row = tableColumn(table, 1).indexOf(QStringLiteral("A1Q2106160900"));
    QCOMPARE(cellText(table, row, 2), QStringLiteral("王小明"));
    QCOMPARE(cellText(table, row, 3), QStringLiteral("男"));
    // Born 16 June 1980, tested on his birthday in 2021.
    QCOMPARE(cellText(table, row, 4), QStringLiteral("41岁"));
    QCOMPARE(cellText(table, row, 5), QStringLiteral("一号听力计"));
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果(共 4 条)"));

    auto *doctor = child<QComboBox>(&page, "comboTestDoctor");
    // Both filters work together: doc2 has two tests today, the noise deafness one and the
    // screener's, and the report type leaves just the screener's. The doctor is chosen by the
    // login stored as item data, not by the name shown.
    doctor->setCurrentIndex(doctor->findData(QStringLiteral("doc2")));
    auto *kind = child<QComboBox>(&page, "comboDevType");
    kind->setCurrentText(QStringLiteral("耳声发射报告"));
    child<QPushButton>(&page, "btnStatistic")->click();
    QCOMPARE(tableColumn(table, 1), QStringList{"C11912001210616100012"});
    QCOMPARE(cellText(table, 0, 5), QStringLiteral("筛查仪"));
}

void TestStatisticsPage::columnChoiceIsReadAndWrittenBack_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("written");
    // The list puts the chosen columns first, in the chosen order, and then the others in the
    // order of their codes. These are the others when name and time are chosen.
    const QStringList rest{"测试编号", "受试者ID", "性别", "年龄", "测试设备", "测试医师",
                           "测试描述", "诊断结果"};
    QTest::newRow("example") << "-1_3_0" << (QStringList{"姓名", "测试时间"} + rest)
                             << QStringList{"", "姓名", "测试时间"} << "-1_3_0";
    // 42 and -7 lie outside the codes 0 to 9, x is no number and the second 3 is a repeat. All
    // four are dropped, and closing the page writes the cleaned value back.
    QTest::newRow("hand-edited codes outside the table")
        << "-1_3_42_x_-7_0_3" << (QStringList{"姓名", "测试时间"} + rest)
        << QStringList{"", "姓名", "测试时间"} << "-1_3_0";
    // With no setting the list keeps the order of the codes with nothing ticked, and the table has
    // its box column alone.
    QTest::newRow("missing") << "" << QStringList{"测试时间", "测试编号", "受试者ID", "姓名", "性别",
                                                 "年龄", "测试设备", "测试医师", "测试描述", "诊断结果"}
                             << QStringList{""} << "-1";
}

void TestStatisticsPage::columnChoiceIsReadAndWrittenBack()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, header);
    QFETCH(QString, written);
    setDispCol(setting);
    {
        NReportStatisticsPage page;
        auto *list = child<QListWidget>(&page, "listDispColItem");
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
            // The expected heads include the empty one of the box column, so one is taken off. For
            // -1_3_0 there are three heads and the first two items must be ticked.
            QCOMPARE(list->item(i)->checkState() == Qt::Checked, i < header.size() - 1);
        }
        QCOMPARE(texts, listed);
        auto *table = child<QTableView>(&page, "tableData");
        QStringList labels;
        for (int c = 0; c < columnCount(table); ++c)
            labels << headText(table, c);
        QCOMPARE(labels, header);
        child<QPushButton>(&page, "btnStatistic")->click();
        // Rows are filled and counted even when no column besides the box is shown.
        QCOMPARE(rowCount(table), 4);
        QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果(共 4 条)"));
    }
    // Read after the block has destroyed the page, because closing is what writes the choice.
    QCOMPARE(storedSetting(QStringLiteral("Statistics/DispCol")), written);
}

// A link planted at system.ini: the column choice is not written through
// it, and the operator hears of it once, not at every later closing.
void TestStatisticsPage::unsavedColumnChoiceIsToldOnce()
{
    RememberedNotices notices;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("system.ini"));
    // From here system.ini is a link to the moved file. Its bytes are kept so that the end of the
    // test can show that nothing was written through the link.
    QVERIFY(moveBehindLink(systemIniPath(), victim));
    const QByteArray kept = fileBytes(victim);
    // Each pass makes a page and destroys it at once, which is one closing with its attempt to
    // save. Two closings must give one notice in all.
    for (int closing = 0; closing < 2; ++closing)
        NReportStatisticsPage page;
    QCOMPARE(notices.texts.size(), 1);
    QVERIFY2(notices.texts.first().startsWith(QStringLiteral("未能记住统计结果的显示列：")),
             qPrintable(notices.texts.first()));
    QVERIFY2(notices.texts.first().contains(QDir::toNativeSeparators(systemIniPath())),
             qPrintable(notices.texts.first()));
    QCOMPARE(fileBytes(victim), kept);
}

void TestStatisticsPage::untickingAColumnRefillsTheTable()
{
    setDispCol(QStringLiteral("-1_1_3"));
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *list = child<QListWidget>(&page, "listDispColItem");
    auto *table = child<QTableView>(&page, "tableData");
    // Ticked columns head the list, so item 0 is the test number, the first one chosen. Without it
    // the box and the name are left, two columns in all.
    list->item(0)->setCheckState(Qt::Unchecked); // 测试编号
    QCOMPARE(columnCount(table), 2);
    QCOMPARE(headText(table, 1), QStringLiteral("姓名"));
    QCOMPARE(rowCount(table), 4);
    // A move inside the list (as a drag makes it) reorders the columns.
    list->item(5)->setCheckState(Qt::Checked); // 年龄
    // The list reads number, name, time, subject ID, sex, age, so age is item 5. Unticking the
    // number has not moved it from the top.
    QListWidgetItem *age = list->takeItem(5);
    list->insertItem(0, age);
    // List items are not QObjects, so taking one out and putting it back sends no child event. It
    // is sent by hand to make the page read the new order, as it does at the end of a drag.
    QChildEvent removed(QEvent::ChildRemoved, &page);
    QCoreApplication::sendEvent(list, &removed);
    QCOMPARE(headText(table, 1), QStringLiteral("年龄"));
    QCOMPARE(headText(table, 2), QStringLiteral("姓名"));
}

void TestStatisticsPage::ticksFollowRowsAndHeader()
{
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    auto *header = qobject_cast<NCheckBoxHeaderView *>(table->horizontalHeader());
    QVERIFY(header);
    auto *title = child<QLabel>(&page, "labelTitle");
    for (int r = 0; r < rowCount(table); ++r)
        tick(table, r);
    QVERIFY(header->checked());
    QCOMPARE(title->text(), QStringLiteral("统计结果(共 4 条,选中 4 条)"));
    // One row without its tick is enough to clear the header box, while the buttons stay enabled
    // for the three that are left.
    tick(table, 2, false);
    QVERIFY(!header->checked());
    QCOMPARE(title->text(), QStringLiteral("统计结果(共 4 条,选中 3 条)"));
    for (const char *name : {"btnPrint", "btnExport", "btnUpload"})
        QVERIFY(child<QPushButton>(&page, name)->isEnabled());
    // With three of four rows ticked and the header box clear, a click completes the selection
    // instead of inverting it.
    clickHeaderBox(table); // ticks every row
    QCOMPARE(title->text(), QStringLiteral("统计结果(共 4 条,选中 4 条)"));
    // The second click clears all rows, and at zero the title drops the part about the selection
    // altogether.
    clickHeaderBox(table);
    QCOMPARE(title->text(), QStringLiteral("统计结果(共 4 条)"));
    for (int r = 0; r < rowCount(table); ++r)
        QCOMPARE(checkState(table, r), Qt::Unchecked);
    QVERIFY(!child<QPushButton>(&page, "btnPrint")->isEnabled());
}

void TestStatisticsPage::headerBoxOnAnEmptyTableChangesNothing()
{
    NReportStatisticsPage page;
    auto *table = child<QTableView>(&page, "tableData");
    // There is nothing to tick, so the header box must stay clear too; a ticked box would promise
    // a selection that the disabled buttons deny.
    clickHeaderBox(table);
    QVERIFY(!qobject_cast<NCheckBoxHeaderView *>(table->horizontalHeader())->checked());
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果"));
    QVERIFY(!child<QPushButton>(&page, "btnPrint")->isEnabled());
}

// Filled columns fit their values; a later query without rows shares the
// table's width among the heads again, as the page opened.
void TestStatisticsPage::anEmptyResultSpreadsTheColumnsAgain()
{
    setDispCol(QStringLiteral("-1_1_3_4_5_6"));
    NReportStatisticsPage page;
    page.resize(1286, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *table = child<QTableView>(&page, "tableData");
    const auto widths = [table] {
        QList<int> sizes;
        // Starts at 1, because the box column takes no part in sharing out the width.
        for (int c = 1; c < table->horizontalHeader()->count(); ++c)
            sizes << table->horizontalHeader()->sectionSize(c);
        return sizes;
    };
    const QList<int> spread = widths();
    child<QPushButton>(&page, "btnStatistic")->click();
    QCOMPARE(rowCount(table), 4);
    // Makes sure the fill really changed the widths; otherwise the last comparison would hold
    // without the columns ever having been spread again.
    QVERIFY(widths() != spread);
    // The start goes first. This edit switches to the custom period, which puts the end back to
    // today, so an end set earlier would be lost. The fixture has no tests in 2020, so the query
    // comes back empty.
    child<QDateTimeEdit>(&page, "dateTimeStart")->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    child<QDateTimeEdit>(&page, "dateTimeEnd")->setDateTime(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
    child<QPushButton>(&page, "btnStatistic")->click();
    QCOMPARE(rowCount(table), 0);
    QCOMPARE(widths(), spread);
}

void TestStatisticsPage::newQueryResetsTheTicks()
{
    NReportStatisticsPage page;
    auto *table = child<QTableView>(&page, "tableData");
    child<QPushButton>(&page, "btnStatistic")->click();
    clickHeaderBox(table);
    // The same query brings the same four rows, yet the ticks, the header box and the count of the
    // selection start afresh.
    child<QPushButton>(&page, "btnStatistic")->click();
    QVERIFY(!qobject_cast<NCheckBoxHeaderView *>(table->horizontalHeader())->checked());
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果(共 4 条)"));
    QVERIFY(!child<QPushButton>(&page, "btnPrint")->isEnabled());
}

void TestStatisticsPage::afterSortingPrintHandsTheTickedTests()
{
    setDispCol(QStringLiteral("-1_1_0"));
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    const QString firstOfQuery = cellText(table, 0, 1);
    // By descending time the rows are 11:00, 10:00, 09:00 and 08:00, so row 0 is A1Q2106161100.
    // The query itself starts with another row, which the check below makes sure of; otherwise the
    // sort would prove nothing.
    table->sortByColumn(2, Qt::DescendingOrder); // newest test first
    const QString top = cellText(table, 0, 1);
    QCOMPARE(top, QStringLiteral("A1Q2106161100"));
    QVERIFY(top != firstOfQuery);
    tick(table, 0);
    tick(table, 3);
    const QString fourth = cellText(table, 3, 1);
    child<QPushButton>(&page, "btnPrint")->click();
    // The hand-over follows the order shown, top row first. Numbers taken by the row's place in
    // the query would name other tests.
    QCOMPARE(outputs.printed, (QStringList{top, fourth}));
    QVERIFY(outputs.uploaded.isEmpty());
    // The ticks stay for the next action.
    QCOMPARE(checkState(table, 0), Qt::Checked);
}

void TestStatisticsPage::uploadHandsTheTickedTests()
{
    // Set before the page is made, as the upload button is shown by the channels found for it.
    outputs.channels = QStringList{QStringLiteral("A_0")};
    setDispCol(QStringLiteral("-1_1"));
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    tick(table, 1);
    child<QPushButton>(&page, "btnUpload")->click();
    QCOMPARE(outputs.uploaded, QStringList{cellText(table, 1, 1)});
}

void TestStatisticsPage::deletedTestIsSkippedAndTold()
{
    setDispCol(QStringLiteral("-1_1"));
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    clickHeaderBox(table);
    // Removed behind the page's back after the ticks were set, so the table still lists the row.
    // Printing must notice this, name the missing test in a warning and still hand over the other
    // three.
    QVERIFY(StatisticsStation::exec(QStringLiteral("delete from TTestDataInfo where TestNumber=?"),
                                    {QStringLiteral("A1Q2106160800")}));
    QString told;
    answerWarning(&told);
    child<QPushButton>(&page, "btnPrint")->click();
    QVERIFY2(told.contains(QStringLiteral("A1Q2106160800")), qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("已被删除")));
    QCOMPARE(outputs.printed.size(), 3);
    QVERIFY(!outputs.printed.contains(QStringLiteral("A1Q2106160800")));
}

void TestStatisticsPage::failedQueryLeavesNoRowsToActOn()
{
    NReportStatisticsPage page;
    auto *table = child<QTableView>(&page, "tableData");
    child<QPushButton>(&page, "btnStatistic")->click();
    clickHeaderBox(table);
    // Makes the next query fail while the table holds four ticked rows. Both rows and ticks must
    // go, or the buttons would act on a result that the failed query no longer backs.
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop table TUserInfo")));
    child<QPushButton>(&page, "btnStatistic")->click();
    QCOMPARE(station->dbErrors.size(), 1);
    QCOMPARE(rowCount(table), 0);
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果"));
    for (const char *name : {"btnPrint", "btnExport", "btnUpload"})
        QVERIFY(!child<QPushButton>(&page, name)->isEnabled());
}

void TestStatisticsPage::endBeforeStartIsRefused()
{
    NReportStatisticsPage page;
    auto *table = child<QTableView>(&page, "tableData");
    // Custom is chosen first so that setting the start causes no switch of period. The end stays
    // at 16 June 23:59:59, and a start of 17 June 08:00 lies after it.
    child<QComboBox>(&page, "comboPeriod")->setCurrentIndex(3);
    child<QDateTimeEdit>(&page, "dateTimeStart")->setDateTime(QDateTime(QDate(2021, 6, 17), QTime(8, 0)));
    QString told;
    answerWarning(&told);
    child<QPushButton>(&page, "btnStatistic")->click();
    QVERIFY2(told.contains(QStringLiteral("结束时间早于开始时间")), qPrintable(told));
    QCOMPARE(rowCount(table), 0);
    // No database error and no rows: the page stops at the warning.
    QVERIFY(station->dbErrors.isEmpty());
}

void TestStatisticsPage::batchSaveWritesOnePdfPerTickedTest()
{
    // The page count of the files can only be checked with this tool, so the test is skipped where
    // it is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils is not installed");
    setDispCol(QStringLiteral("-1_1"));
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    QStringList ticked;
    for (int r : {0, 1, 2}) {
        tick(table, r);
        ticked << cellText(table, r, 1);
    }
    QTemporaryDir out;
    QString told;
    answerFileDialog(out.path(), [&told](QDialog *options) {
        // Armed in case the export warns about something. No warning is expected, so the string
        // must stay empty, and a poller left waiting is dropped by cleanup.
        answerWarning(&told);
        auto *type = options->findChild<QComboBox *>(QStringLiteral("comboBatchExportType"));
        auto *ok = options->findChild<QPushButton *>(QStringLiteral("btnBatchExport_ok"));
        // Rejecting ends the export when a control is missing; the check on the number of files
        // then fails, where an unanswered dialog would hang the test.
        if (!type || !ok) {
            options->reject();
            return;
        }
        type->setCurrentText(QStringLiteral("PDF (*.pdf)"));
        ok->click();
    });
    child<QPushButton>(&page, "btnExport")->click();
    QCOMPARE(told, QString());
    // Compared as canonical paths, since the temporary folder may be reached through a link.
    QCOMPARE(QDir(AppGlobals::lastExportDir).canonicalPath(), QDir(out.path()).canonicalPath());

    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    for (const QString &number : ticked) {
        // The underscore belongs to the comparison: it ends the number, so a longer number with
        // the same beginning is no match.
        const auto named = std::find_if(files.cbegin(), files.cend(), [&](const QString &f) {
            return f.startsWith(number + QLatin1Char('_'));
        });
        QVERIFY2(named != files.cend(), qPrintable(files.join(QLatin1Char(' '))));
        QCOMPARE(pdfPages(QDir(out.path()).filePath(*named)), QStringLiteral("1"));
    }
}

void TestStatisticsPage::cancelledExportOptionsSaveNothingButKeepTheFolder()
{
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    tick(child<QTableView>(&page, "tableData"), 0);
    QTemporaryDir out;
    // The folder dialog is accepted and the options dialog after it rejected. The folder is thus
    // already remembered when the export is given up.
    answerFileDialog(out.path(), [](QDialog *options) { options->reject(); });
    child<QPushButton>(&page, "btnExport")->click();
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(QDir(AppGlobals::lastExportDir).canonicalPath(), QDir(out.path()).canonicalPath());
}

// The same rows exported twice into one folder: the second export asks once
// for the whole batch; Return keeps the earlier files, 替换 replaces them.
void TestStatisticsPage::exportingTwiceAsksOnceBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Return keeps") << false;
    QTest::newRow("替换 replaces") << true;
}

void TestStatisticsPage::exportingTwiceAsksOnceBeforeReplacing()
{
    QFETCH(bool, replace);
    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    tick(table, 0);
    tick(table, 1);
    QTemporaryDir out;
    QDir dir(out.path());
    int questions = 0;
    QString question;
    // One export passes through up to three dialogs: the folder, the options and, if files are in
    // the way, the question. Each is armed from the callback of the one before it, ahead of the
    // click that opens it.
    const auto exportBatch = [&] {
        answerFileDialog(out.path(), [&](QDialog *options) {
            answerNextDialog([&](QDialog *asked) {
                ++questions;
                answerReplaceQuestion(asked, replace, &question);
            });
            findIn<QComboBox>(options, "comboBatchExportType")->setCurrentText(QStringLiteral("XML (*.xml)"));
            QTest::mouseClick(findIn<QPushButton>(options, "btnBatchExport_ok"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&page, "btnExport"), Qt::LeftButton);
        // The first export asks nothing, so its poller for the question is still waiting. Left
        // alone, it would take the folder dialog of the second export for the question.
        qDeleteAll(pendingPollers().children());
    };

    exportBatch();
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QCOMPARE(questions, 0);
    // The files get a content no export would write, which shows afterwards whether a file was
    // kept or written anew. Their names stay the same, so the second export meets both of them.
    for (const QString &file : files) {
        QFile earlier(dir.filePath(file));
        QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("earlier");
    }

    exportBatch();
    QCOMPARE(questions, 1);
    // One question covers the whole batch and lists the two names in the order of the sorted
    // folder listing.
    QCOMPARE(question, QStringLiteral("以下 2 个文件已存在，是否替换？\n") + files.join(QLatin1Char('\n')));
    QCOMPARE(dir.entryList(QDir::Files, QDir::Name), files);
    for (const QString &file : files) {
        const QByteArray bytes = fileBytes(dir.filePath(file));
        if (replace)
            QVERIFY2(bytes.startsWith("<?xml"), qPrintable(file));
        else
            QCOMPARE(bytes, QByteArray("earlier"));
    }
}

void TestStatisticsPage::saveAsWritesTheTickedRowsAsShown()
{
    setDispCol(QStringLiteral("-1_3_1_4_5"));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("统计.xls"));
    {
        NReportStatisticsPage page;
        child<QPushButton>(&page, "btnStatistic")->click();
        auto *table = child<QTableView>(&page, "tableData");
        // Sorted by test number, so the file has to follow the order on the screen. Rows 0 and 2
        // are ticked and row 1 is not, which shows that unticked rows are left out.
        table->sortByColumn(2, Qt::AscendingOrder);
        tick(table, 0);
        tick(table, 2);
        QList<QStringList> shown;
        for (int r : {0, 2})
            shown << QStringList{cellText(table, r, 1), cellText(table, r, 2),
                                 cellText(table, r, 3), cellText(table, r, 4)};
        // The poller is armed before the click, which opens the file dialog and comes back after
        // the file has been handled.
        answerFileDialog(file);
        child<QPushButton>(&page, "btnSaveAs")->click();

        QProcess reader;
        // A separate reader turns the workbook into JSON with an array of rows, so the file is not
        // judged by the code that wrote it. What the script prints as errors becomes the failure
        // message.
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {testSourceFile(QStringLiteral("tests/statistics/read_xls.py")),
                      file});
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonObject o = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        QList<QStringList> rows;
        for (const QJsonValue &row : o.value(QStringLiteral("rows")).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toString();
            rows << cells;
        }
        // The first row holds the heads without the box column; the ticked rows follow as the
        // table showed them.
        QCOMPARE(rows.value(0), (QStringList{"姓名", "测试编号", "性别", "年龄"}));
        QCOMPARE(rows.mid(1), shown);
    }
    // Only the folder of the chosen file is stored, with a slash at its end.
    QCOMPARE(storedSetting(QStringLiteral("Statistics/SavePath")), out.path() + QLatin1Char('/'));
}

// The first 另存为 and 批量导出 of a new station start in the operator's
// documents folder and offer no file name: Return there writes nothing.
// Where the folder is not made yet, the dialogs start in the nearest folder
// above it.
void TestStatisticsPage::exportDialogsOpenInTheDocumentsFolder_data()
{
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("documents folder there") << true;
    QTest::newRow("no documents folder yet") << false;
}

void TestStatisticsPage::exportDialogsOpenInTheDocumentsFolder()
{
    QFETCH(bool, folderThere);
    QTemporaryDir config;
    QTemporaryDir user;
    const QString documents = user.filePath(QStringLiteral("Documents"));
    if (folderThere)
        QVERIFY(QDir().mkpath(documents));
    // QStandardPaths reads this file below XDG_CONFIG_HOME to find the documents folder on Linux.
    // Pointing the variable at a temporary folder keeps the test away from the folders of whoever
    // runs it.
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // The variable is in force just while the station is built, because that is when the default
    // save path is made, as the check below it shows. It is put back at once, so other lookups see
    // the usual environment.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    makeStation();
    // A null value means the variable was not set at all, which is different from being set to an
    // empty text; each case is restored as it was.
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
    QCOMPARE(storedSetting(QStringLiteral("Statistics/SavePath")),
             QDir::toNativeSeparators(documents) + QDir::separator());
    // The category's export folder as its default has it.
    AppGlobals::lastExportDir = documents;

    NReportStatisticsPage page;
    child<QPushButton>(&page, "btnStatistic")->click();
    tick(child<QTableView>(&page, "tableData"), 0);
    // Without the documents folder the nearest existing one above it is the user folder itself.
    const QString expectedFolder = folderThere ? documents : user.path();
    for (const char *button : {"btnSaveAs", "btnExport"}) {
        QString shownFolder;
        // The starting value is one no dialog would offer, so a dialog that never comes fails the
        // comparison instead of passing for an empty name.
        QString offeredName = QStringLiteral("(no dialog)");
        answerNextDialog([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (files && name) {
                shownFolder = files->directory().canonicalPath();
                offeredName = name->text();
                // Return keeps the folder as the choice of 批量导出; in 另存为
                // it must not make a file of the folder's name.
                if (!files->testOption(QFileDialog::ShowDirsOnly))
                    QTest::keyClick(files, Qt::Key_Return);
            }
            // Return may have closed the dialog already; only one still open needs rejecting.
            if (dialog->isVisible())
                dialog->reject();
        });
        child<QPushButton>(&page, button)->click();
        QCOMPARE(offeredName, QString());
        QCOMPARE(shownFolder, QDir(expectedFolder).canonicalPath());
    }
    QCOMPARE(QDir(user.path()).entryList(QDir::Files), QStringList());
    // A save dialog that took the folder's name for a file name would leave Documents.xls beside
    // the folder, which is what this rules out.
    QVERIFY(!QFile::exists(documents + QStringLiteral(".xls")));
}

// The operator ticks a row with the mouse, in the box of its first cell.
void TestStatisticsPage::aClickOnARowsBoxTicksIt()
{
    NReportStatisticsPage page;
    page.resize(1160, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    // Lets pending layout work finish, so that the cell's rectangle is the one on the screen.
    QCoreApplication::processEvents();
    const QRect cell = table->visualRect(table->model()->index(1, 0));
    // The style is asked where it draws the check box in this cell, so the click lands on it
    // whatever the style sheet's sizes are. Without the check indicator feature the style would
    // have no box to give a place for.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = cell;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                     &option, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(checkState(table, 1), Qt::Checked);
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果(共 4 条,选中 1 条)"));
    QVERIFY(child<QPushButton>(&page, "btnPrint")->isEnabled());
    // A second click at the same place takes the tick away again, and the title and the row's
    // state follow it back.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(checkState(table, 1), Qt::Unchecked);
    QCOMPARE(child<QLabel>(&page, "labelTitle")->text(), QStringLiteral("统计结果(共 4 条)"));
}

// A click on a head sorts by the texts shown as the locale orders them; rows
// that tie keep their order, in either direction, as before the click.
void TestStatisticsPage::sortingFollowsTheLocaleAndKeepsTies()
{
    setDispCol(QStringLiteral("-1_1_7_3"));
    NReportStatisticsPage page;
    QVERIFY(showQueried(page));
    auto *table = child<QTableView>(&page, "tableData");
    const QStringList queried = tableColumn(table, 1);
    const QStringList doctors = tableColumn(table, 2);
    // Works out the order to expect from the query's own order. The comparison is turned round for
    // a descending sort instead of reversing the ascending result, because reversing would also
    // reverse the rows that tie.
    const auto expected = [&](Qt::SortOrder order) {
        QList<int> rows;
        for (int r = 0; r < queried.size(); ++r)
            rows << r;
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int c = doctors.at(a).localeAwareCompare(doctors.at(b));
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        QStringList numbers;
        for (int r : rows)
            numbers << queried.at(r);
        return numbers;
    };
    QHeaderView *header = table->horizontalHeader();
    clickHead(table, 2);
    // The direction of the first click is read from the header, not assumed; the second click must
    // then give the other one.
    const Qt::SortOrder first = header->sortIndicatorOrder();
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(tableColumn(table, 1), expected(first));
    // Sorting a second time from that order: ties still keep the query's order.
    clickHead(table, 2);
    QVERIFY(header->sortIndicatorOrder() != first);
    QCOMPARE(tableColumn(table, 1), expected(header->sortIndicatorOrder()));
    // The box column has no texts: a click on its head leaves the order.
    const QStringList shown = tableColumn(table, 1);
    clickHeaderBox(table);
    QCOMPARE(tableColumn(table, 1), shown);
}

// Sex, age and device show texts made from what is stored (1 and 0, the
// birthday, the serial number); a click on their head orders the texts the
// operator sees, as a Chinese operator reads them (pinyin), where ordering
// the stored values would give another order. Today's four tests: S001 (男,
// 41岁) and S003 (男, 65岁, twice) on one audiometer, S002 (女, 21岁) on it,
// one of S003's on the screener.
void TestStatisticsPage::sortingOrdersTheShownTextsNotTheStoredValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Read as pinyin, nan comes before nü. The stored 1 and 0 would put the woman first.
    QTest::newRow("sex") << 2 << QStringList{"男", "男", "男", "女"};
    // Stored birthdays in ascending order would begin with 1955, the subject aged 65, so the shown
    // ages run the other way.
    QTest::newRow("age") << 3 << QStringList{"21岁", "41岁", "65岁", "65岁"};
    // Shai comes before yi, so the screener stands ahead of the audiometer.
    QTest::newRow("device alias") << 4 << QStringList{"筛查仪", "一号听力计", "一号听力计", "一号听力计"};
}

void TestStatisticsPage::sortingOrdersTheShownTextsNotTheStoredValues()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    // The member takes the current default before the constructor body replaces it, and the
    // destructor puts it back. That holds for an early return from a failed check too, so later
    // tests do not sort by Chinese rules by accident.
    struct ChineseLocale {
        const QLocale before;
        ChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
        ~ChineseLocale() { QLocale::setDefault(before); }
    } chinese;
    setDispCol(QStringLiteral("-1_1_4_5_6"));
    NReportStatisticsPage page;
    QVERIFY(showQueried(page));
    auto *table = child<QTableView>(&page, "tableData");
    QCOMPARE(rowCount(table), 4);
    // Ties each text to its test number. Compared as sorted lists before and after, the pairs show
    // whether whole rows moved; texts that changed place alone would give different pairs.
    const auto rowsAsShown = [&] {
        QStringList rows;
        for (int r = 0; r < rowCount(table); ++r)
            rows << cellText(table, r, 1) + QLatin1Char(' ') + cellText(table, r, column);
        return rows;
    };
    QStringList queried = rowsAsShown();
    queried.sort();

    QHeaderView *header = table->horizontalHeader();
    clickHead(table, column);
    // A first click that sorted downwards is followed by a second, so the check always starts from
    // ascending order.
    if (header->sortIndicatorOrder() != Qt::AscendingOrder)
        clickHead(table, column);
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(tableColumn(table, column), ascending);

    clickHead(table, column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QStringList descending = ascending;
    // Reversing the texts is enough here, since rows that tie show the same text.
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(tableColumn(table, column), descending);
    // Each row moved whole: a test keeps its own text.
    QStringList sorted = rowsAsShown();
    sorted.sort();
    QCOMPARE(sorted, queried);
}

// Every column shown, at the size the framed dialog gives the page on a
// 1366 x 768 screen (40 pixels either side, the title and 40 below): no head
// is cut, before a query and after it.
void TestStatisticsPage::columnHeadsAreWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("queried");
    QTest::newRow("zh empty") << "zh" << false;
    QTest::newRow("en empty") << "en" << false;
    QTest::newRow("en queried") << "en" << true;
}

void TestStatisticsPage::columnHeadsAreWhole()
{
    QFETCH(QString, language);
    QFETCH(bool, queried);
    // init has made a Chinese station already. This one replaces it in the language of the data
    // row, and the column choice has to follow because it belongs to the new station's settings.
    makeStation(language);
    setDispCol(QStringLiteral("0_1_2_3_4_5_6_7_8_9"));
    NReportStatisticsPage page;
    // The width is 1366 less 40 on either side, which is 1286.
    page.resize(1286, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    if (queried) {
        child<QComboBox>(&page, "comboPeriod")->setCurrentIndex(1);
        child<QPushButton>(&page, "btnStatistic")->click();
    }
    QCoreApplication::processEvents();
    auto *table = child<QTableView>(&page, "tableData");
    QHeaderView *header = table->horizontalHeader();
    // Ten columns and the box, which the table has even though the setting does not name -1.
    QCOMPARE(header->count(), 11);
    // Collects all heads that are cut, so that one failing run names them together with their
    // widths.
    QStringList cut;
    for (int c = 1; c < header->count(); ++c) {
        const QString text = headText(table, c);
        // The style sheet pads a head by 4 pixels on each side.
        const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * 4;
        if (header->sectionSize(c) < needed)
            cut << QStringLiteral("%1: %2 < %3").arg(text).arg(header->sectionSize(c)).arg(needed);
    }
    const QString path = QDir(testOutputDir())
                             .filePath(QStringLiteral("statistics-heads-%1-%2.png")
                                           .arg(language, queried ? "queried" : "empty"));
    // Saved before the comparison, so a failing run still leaves its picture to look at.
    QVERIFY(page.grab().save(path));
    QCOMPARE(cut.join(QLatin1Char('\n')), QString());
}

// 1,500 rows of today, the newest naming a subject with a long name: the
// columns are fitted to the rows at the top of the table, so the name's
// column is narrow until a click on the test time's head puts the newest
// test first; then it fits the long name.
void TestStatisticsPage::aSortFitsTheColumnsToTheRowsItBringsUp()
{
    setDispCol(QStringLiteral("-1_0_3"));
    const QString longName = QStringLiteral("欧阳") + QString(20, QChar(0x5A1F));
    using T = StatisticsStation::StoredTest;
    // All rows go into one transaction; otherwise SQLite would commit each insert by itself, which
    // is slow for 1,500 of them.
    QVERIFY(StatisticsStation::exec(QStringLiteral("begin")));
    StatisticsStation::addSubject(9, QStringLiteral("S009"), QStringLiteral("欧阳"),
                                  QString(20, QChar(0x5A1F)), true, QStringLiteral("19700101"));
    // The number of the row sets its time: n = 1499 gives B01499 at 12:24:59, the newest test. It
    // alone belongs to subject 9, while the others go round the fixture's three subjects.
    for (int n = 0; n < 1500; ++n)
        QVERIFY(StatisticsStation::addTest(
            T{QStringLiteral("B%1").arg(n, 5, 10, QLatin1Char('0')),
              QStringLiteral("2021-06-16 12:%1:%2").arg(n / 60 % 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')),
              StatisticsStation::subjectId(n == 1499 ? 9 : 1 + n % 3), "doc1", "ABQ12345", 'A', 0,
              "纯音测试", ""}));
    QVERIFY(StatisticsStation::exec(QStringLiteral("commit")));
    NReportStatisticsPage page;
    QVERIFY(showQueried(page));
    auto *table = child<QTableView>(&page, "tableData");
    QCOMPARE(rowCount(table), 1504);
    QHeaderView *header = table->horizontalHeader();
    const int needed = table->fontMetrics().horizontalAdvance(longName);
    // A condition for the rest of the test: if the long name had been measured by the first fit,
    // the check after the sort would hold without a new one.
    QVERIFY2(header->sectionSize(2) < needed, "the long name was measured before the sort");
    clickHead(table, 1);
    if (header->sortIndicatorOrder() != Qt::DescendingOrder)
        clickHead(table, 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(cellText(table, 0, 2), longName);
    QVERIFY(page.grab().save(QDir(testOutputDir()).filePath(QStringLiteral("statistics-sorted-long-name.png"))));
    QVERIFY2(header->sectionSize(2) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(header->sectionSize(2)).arg(needed)));
}

// Tests on the day of the fixture from 12:00:00, a second apart, shown after
// its four tests of that day: each with its own description and diagnosis,
// except where the function gives others.
void TestStatisticsPage::addTestsOfTheDay(int count,
                                          const std::function<void(int, StatisticsStation::StoredTest &)> &shape)
{
    QVERIFY(StatisticsStation::exec(QStringLiteral("begin")));
    for (int n = 0; n < count; ++n) {
        // n = 2999 gives B02999 at 12:49:59. Counts up to 43,200 stay within the day, as n = 43200
        // would be 24:00:00.
        StatisticsStation::StoredTest t{
            QStringLiteral("B%1").arg(n, 5, 10, QLatin1Char('0')),
            QStringLiteral("2021-06-16 %1:%2:%3")
                .arg(12 + n / 3600, 2, 10, QLatin1Char('0'))
                .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(n % 60, 2, 10, QLatin1Char('0')),
            StatisticsStation::subjectId(1 + n % 3), "doc1", "ABQ12345", 'A', 0,
            QStringLiteral("描述%1").arg(n), QStringLiteral("诊断%1").arg(n)};
        // Called with the finished record just before it is stored, so the function may replace
        // any field.
        if (shape)
            shape(n, t);
        QVERIFY(StatisticsStation::addTest(t));
    }
    QVERIFY(StatisticsStation::exec(QStringLiteral("commit")));
}

// A long description or diagnosis far down the rows a fit looks at widens
// its column as a long name does its own.
void TestStatisticsPage::aLongTextIsFittedWhereverTheFitLooks_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    QTest::newRow("description at row 64") << int(ColDescription) << 64;
    QTest::newRow("diagnosis at row 64") << int(ColDiagnosis) << 64;
    QTest::newRow("diagnosis at row 204") << int(ColDiagnosis) << 204;
    QTest::newRow("name at row 204") << int(ColName) << 204;
}

void TestStatisticsPage::aLongTextIsFittedWhereverTheFitLooks()
{
    QFETCH(int, code);
    QFETCH(int, row);
    setDispCol(QStringLiteral("-1_0_%1").arg(code));
    const QString longText = QStringLiteral("双耳高频听力下降") + QString(30, QChar(0x804B));
    // The first part of the name is left empty, so that the name shown is the long text and
    // nothing else.
    if (code == ColName)
        StatisticsStation::addSubject(9, QStringLiteral("S009"), QString(),
                                      longText, true, QStringLiteral("19700101"));
    // The fixture's four tests of the day come first.
    addTestsOfTheDay(300, [&](int n, StatisticsStation::StoredTest &t) {
        // The fixture's tests take rows 0 to 3, so row 64 is test n = 60 and row 204 is n = 200.
        if (n != row - 4)
            return;
        if (code == ColDescription)
            t.description = longText;
        else if (code == ColDiagnosis)
            t.diagnosis = longText;
        else
            t.subjectId = StatisticsStation::subjectId(9);
    });
    NReportStatisticsPage page;
    QVERIFY(showQueried(page));
    auto *table = child<QTableView>(&page, "tableData");
    QCOMPARE(rowCount(table), 304);
    // The last row in view lies above the long text. The column can then have got its width from
    // the fit alone, not from painting the row.
    QVERIFY(table->rowAt(table->viewport()->height() - 1) < 64);
    QCOMPARE(cellText(table, row, 2), longText);
    const int needed = table->fontMetrics().horizontalAdvance(longText);
    const int width = table->horizontalHeader()->sectionSize(2);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

namespace {

// Counts the statements run on the station's connection that read the
// tests' descriptions.
class TextReads {
public:
    TextReads()
    {
        QSqlDatabase db = QSqlDatabase::database(mainConnectionName());
        // The driver hands out its connection as a QVariant. When that holds no sqlite3 pointer
        // the engine stays null and nothing is counted, so a test checks the engine before it
        // trusts a count of 0.
        engine = db.driver()->handle().value<sqlite3 *>();
        if (engine)
            sqlite3_trace_v2(engine, SQLITE_TRACE_STMT, &TextReads::traced, this);
    }
    ~TextReads()
    {
        // A mask of 0 with no callback ends the tracing. Otherwise SQLite would go on calling with
        // a pointer to an object that no longer exists.
        if (engine)
            sqlite3_trace_v2(engine, 0, nullptr, nullptr);
    }
    // The connection holds the address of this very object, and a copy would end the tracing when
    // it was destroyed.
    TextReads(const TextReads &) = delete;
    TextReads &operator=(const TextReads &) = delete;

    sqlite3 *engine = nullptr;
    int count = 0;

private:
    static int traced(unsigned, void *context, void *statement, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        // Any statement whose text names the column is counted, writes included. The test below
        // therefore sets the count back to 0 after it has added rows.
        if (sql && std::strstr(sql, "DataDesc"))
            ++static_cast<TextReads *>(context)->count;
        return 0;
    }
};

} // namespace

// Filling, fitting, sorting by a free text and saving read the texts they
// need at once, whatever the number of rows: one statement each at most. A
// new statistic of an unchanged file takes the texts the last one read; a
// change made by this connection or another one has them read again.
void TestStatisticsPage::textsAreReadAtOnceForAFitASortAndASave()
{
    setDispCol(QStringLiteral("-1_0_1_8_9"));
    // With the fixture's four tests the day has 3,004 rows, far more than the table shows or a fit
    // needs.
    addTestsOfTheDay(3000);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("统计.xls"));
    const QString editor = QStringLiteral("editor");
    // A second connection to the same file plays the part of another program that changes it.
    QVERIFY(addCipherDatabase(editor, localDatabasePath(), QStringLiteral("wuptracHN")));
    {
        TextReads reads;
        QVERIFY(reads.engine);
        NReportStatisticsPage page;
        QVERIFY(showQueried(page));
        auto *table = child<QTableView>(&page, "tableData");
        QCOMPARE(rowCount(table), 3004);
        // The fill needs the texts of the rows it fits, and takes them with a single statement.
        QCOMPARE(reads.count, 1);
        table->sortByColumn(4, Qt::DescendingOrder);
        table->scrollToBottom();
        table->viewport()->repaint();
        // Sorting by diagnosis needs the texts of all rows, which is the second statement. Jumping
        // to the bottom and painting there adds none, because the sort has read them already.
        QCOMPARE(reads.count, 2);

        // Sorted again as it was left, the file unchanged.
        reads.count = 0;
        child<QPushButton>(&page, "btnStatistic")->click();
        table->viewport()->repaint();
        // The sort outlives the new query. It needs all the texts again, and as the file is
        // unchanged they come from the last reading.
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 4);
        QCOMPARE(reads.count, 0);
        QVERIFY(tableColumn(table, 4).contains(QStringLiteral("诊断2999")));

        // A statistic of some of the rows between two of them all: neither
        // reads a text again once the first has read them all to sort them
        // (the fixture has one test of the day before).
        QVERIFY(StatisticsStation::exec(QStringLiteral("begin")));
        // These 200 lie on the day before, which already has one test. A query from that day on
        // has 3004 + 200 + 1 = 3205 rows.
        for (int n = 0; n < 200; ++n)
            QVERIFY(StatisticsStation::addTest(
                {QStringLiteral("C%1").arg(n), QStringLiteral("2021-06-15 10:00:%1").arg(n % 60, 2, 10, QLatin1Char('0')),
                 StatisticsStation::subjectId(1), "doc1", "ABQ12345", 'A', 0, QStringLiteral("描述"),
                 QStringLiteral("前一天的诊断%1").arg(n)}));
        QVERIFY(StatisticsStation::exec(QStringLiteral("commit")));
        auto *start = child<QDateTimeEdit>(&page, "dateTimeStart");
        const QDateTime oneDay = start->dateTime();
        // Ends at the bottom with a repaint, so a text not yet read would be asked for there and
        // show up in the count.
        const auto clickFrom = [&](const QDateTime &from) {
            start->setDateTime(from);
            child<QPushButton>(&page, "btnStatistic")->click();
            table->scrollToBottom();
            table->viewport()->repaint();
            return rowCount(table);
        };
        reads.count = 0;
        QCOMPARE(clickFrom(oneDay.addDays(-1)), 3205);
        // The inserts changed the file, so the wider query reads once. Narrowing to one day and
        // widening again then leaves the count at 1.
        QCOMPARE(reads.count, 1);
        QCOMPARE(clickFrom(oneDay), 3004);
        QCOMPARE(clickFrom(oneDay.addDays(-1)), 3205);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 4);
        QCOMPARE(reads.count, 1);
        QVERIFY(tableColumn(table, 4).contains(QStringLiteral("前一天的诊断199")));
        QCOMPARE(clickFrom(oneDay), 3004);
        reads.count = 0;

        // Changed by another connection, then by this one.
        QVERIFY(execSql(editor, QStringLiteral("update TTestDataInfo set Diagnosis=? where TestNumber=?"),
                        {QStringLiteral("另一处改过的诊断"), QStringLiteral("B02999")}));
        // The change came from the other connection, yet the page must notice it and read again,
        // not show what it kept.
        child<QPushButton>(&page, "btnStatistic")->click();
        QCOMPARE(reads.count, 1);
        QVERIFY(tableColumn(table, 4).contains(QStringLiteral("另一处改过的诊断")));
        QVERIFY(StatisticsStation::exec(QStringLiteral("update TTestDataInfo set Diagnosis=? where TestNumber=?"),
                                        {QStringLiteral("这里改过的诊断"), QStringLiteral("B02998")}));
        // The same must hold for a change made through the page's own connection.
        child<QPushButton>(&page, "btnStatistic")->click();
        QCOMPARE(reads.count, 2);
        QVERIFY(tableColumn(table, 4).contains(QStringLiteral("这里改过的诊断")));

        // A save of every row of a new statistic, most of which no fit or
        // paint has read.
        table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        QVERIFY(execSql(editor, QStringLiteral("update TTestDataInfo set Diagnosis=? where TestNumber=?"),
                        {QStringLiteral("又改过的诊断"), QStringLiteral("B02997")}));
        reads.count = 0;
        child<QPushButton>(&page, "btnStatistic")->click();
        // Without a sort the fill reads the texts of the rows it fits and no more; the save of all
        // rows then reads them with one further statement.
        QCOMPARE(reads.count, 1);
        clickHeaderBox(table);
        answerFileDialog(file);
        child<QPushButton>(&page, "btnSaveAs")->click();
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(reads.count, 2);
        // B02997 stands at row 2997 + 4 = 3001 while the rows are in the order of the query.
        QCOMPARE(cellText(table, 3001, 4), QStringLiteral("又改过的诊断"));
        QVERIFY(station->dbErrors.isEmpty());
    }
    // Done after the block, when page and trace are gone. The handle used for closing is a
    // temporary, so no copy is left in use when the connection is removed.
    QSqlDatabase::database(editor).close();
    QSqlDatabase::removeDatabase(editor);
}

// How the test makes the texts unreadable under the open page, and undoes it.
enum TextFailure { TableRenamed, FileLocked };

void TestStatisticsPage::aFailedReadOfTheTextsIsToldOnceAfterThePaint_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("the test table renamed") << int(TableRenamed);
    QTest::newRow("a write lock held past the busy time-out") << int(FileLocked);
}

void TestStatisticsPage::aFailedReadOfTheTextsIsToldOnceAfterThePaint()
{
    QFETCH(int, failure);
    setDispCol(QStringLiteral("-1_0_1_8_9"));
    addTestsOfTheDay(3000);
    const QString holder = QStringLiteral("holder");
    // The time-out is a connect option and takes effect when the connection is opened, so the
    // station's connection is closed and opened again. 100 ms keeps the wait at the lock short.
    if (failure == FileLocked) {
        QSqlDatabase db = QSqlDatabase::database(mainConnectionName());
        db.close();
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        QVERIFY(db.open());
        QVERIFY(addCipherDatabase(holder, localDatabasePath(), QStringLiteral("wuptracHN")));
        QVERIFY(QSqlDatabase::database(holder).isOpen());
    }
    // With true the texts become unreadable, with false they can be read again. The table is
    // renamed and named back, or the second connection holds an exclusive lock until it rolls
    // back.
    const auto fail = [&](bool on) {
        if (failure == TableRenamed)
            return StatisticsStation::exec(on ? QStringLiteral("alter table TTestDataInfo rename to TGone")
                                              : QStringLiteral("alter table TGone rename to TTestDataInfo"));
        return execSql(holder, on ? QStringLiteral("begin exclusive") : QStringLiteral("rollback"));
    };
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("统计.xls"));
    {
        NReportStatisticsPage page;
        QVERIFY(showQueried(page));
        auto *table = child<QTableView>(&page, "tableData");
        QCOMPARE(rowCount(table), 3004);
        QVERIFY(station->dbErrors.isEmpty());
        // Notes for each error whether the table was inside a paint event when it was presented.
        // An error box opened there would start an event loop in the middle of painting.
        QList<bool> whilePainting;
        setDbErrorPresenter([&](const QString &, const QString &text) {
            station->dbErrors << text;
            whilePainting << table->viewport()->testAttribute(Qt::WA_WState_InPaintEvent);
        });
        QVERIFY(fail(true));

        // Rows far below what the fit read, painted at once.
        table->scrollToBottom();
        table->viewport()->repaint();
        // The error comes through the event loop after the paint has ended, so it is waited for
        // and not expected at once.
        QTRY_COMPARE(station->dbErrors.size(), 1);
        QCOMPARE(whilePainting, QList<bool>{false});
        // Each of these places shows rows not read before, so each paint meets the failure again.
        // The error must still be told a single time.
        for (int row : {2500, 2200, 1900}) {
            table->scrollTo(table->model()->index(row, 1), QAbstractItemView::PositionAtTop);
            table->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        const QStringList times = tableColumn(table, 1);
        table->sortByColumn(4, Qt::DescendingOrder);
        QCoreApplication::processEvents();
        // A sort that can't read its texts leaves the rows where they were instead of ordering
        // them by empty texts.
        QCOMPARE(tableColumn(table, 1), times);
        QCOMPARE(station->dbErrors.size(), 1);

        // A save fails with the error rather than write empty texts.
        clickHeaderBox(table);
        QString told;
        // The dialog after the file dialog is expected to be the warning about the failed save.
        // Its text is taken before it is closed.
        answerFileDialog(file, [&told](QDialog *dialog) {
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("labelWarning")))
                told = label->text();
            dialog->reject();
        });
        child<QPushButton>(&page, "btnSaveAs")->click();
        QTRY_VERIFY(!told.isEmpty());
        QVERIFY2(told.startsWith(QStringLiteral("统计表未能写入：")), qPrintable(told));
        // The failed save leaves no file under the chosen name.
        QVERIFY(!QFileInfo::exists(file));

        // Read again once the file can be read.
        QVERIFY(fail(false));
        table->scrollToBottom();
        // The failed sort left the rows in order of time, so row 3003 is test 2999 and row 2500 is
        // test 2496. Their texts must come back without a new query, and waiting gives the page
        // time to read them.
        QTRY_COMPARE(cellText(table, 3003, 4), QStringLiteral("诊断2999"));
        QCOMPARE(cellText(table, 2500, 3), QStringLiteral("描述2496"));
        told.clear();
        answerFileDialog(file);
        child<QPushButton>(&page, "btnSaveAs")->click();
        QVERIFY(told.isEmpty());
        QVERIFY(QFileInfo(file).isFile());
        // Still the one error from before: neither the failed save nor the later reading has added
        // to it.
        QCOMPARE(station->dbErrors.size(), 1);
    }
    if (failure == FileLocked)
        QSqlDatabase::removeDatabase(holder);
}

// A file made before the statistics indexes gets them when the page first
// opens, with the waiting notice shown while they are made; a later opening
// shows none.
void TestStatisticsPage::anOlderFilesIndexesAreMadeUnderTheWaitingNotice()
{
    // Dropping both indexes puts the file into the state it had before they existed.
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop index \"TSubjectInfoStatistics\"")));
    QVERIFY(StatisticsStation::exec(QStringLiteral("drop index \"%1\"").arg(statisticsTestIndexName())));
    // What each waiting notice said when it showed, and whether the indexes
    // were still to be made then.
    struct NoticeWatch : QObject {
        QStringList shown;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Installed on the application, the filter sees the events of all its objects. The
            // dialog is known by its class name, so its header is not needed here.
            if (event->type() == QEvent::Show && watched->inherits("NLoadingDialog")) {
                auto *text = watched->findChild<QLabel *>(QStringLiteral("labelInfo"));
                // Whether the indexes exist is asked at the moment of showing. "missing" proves
                // that the notice was up before they were made.
                shown << (text ? text->text() : QString()) + QLatin1Char(' ')
                                 + (statisticsIndexesMissing(mainConnectionName()) ? "missing" : "made");
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    {
        // Making the page is enough to have the indexes built; no query is run.
        NReportStatisticsPage page;
    }
    QCOMPARE(watch.shown, QStringList{QStringLiteral("正在统计测试数据，请稍候…… missing")});
    QVERIFY(!statisticsIndexesMissing(mainConnectionName()));
    watch.shown.clear();
    {
        NReportStatisticsPage page;
        // The indexes exist now, so opening shows nothing, and the one notice recorded belongs to
        // the query.
        QVERIFY(showQueried(page));
        QCOMPARE(rowCount(child<QTableView>(&page, "tableData")), 4);
    }
    qApp->removeEventFilter(&watch);
    // The statistic's own notice only.
    QCOMPARE(watch.shown, QStringList{QStringLiteral("正在统计测试数据，请稍候…… made")});
    QVERIFY(station->dbErrors.isEmpty());
}

void TestStatisticsPage::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestStatisticsPage::screenshots()
{
    QFETCH(QString, language);
    makeStation(language);
    outputs.channels = QStringList{QStringLiteral("A_0")};
    NReportStatisticsPage page;
    page.resize(1160, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // From 14 June on, the period takes in yesterday's test too, which makes the five items the
    // English title counts.
    child<QComboBox>(&page, "comboPeriod")->setCurrentIndex(1);
    child<QPushButton>(&page, "btnStatistic")->click();
    auto *table = child<QTableView>(&page, "tableData");
    tick(table, 0);
    tick(table, 2);
    // The layout is checked before the picture is taken, so a page not laid out is reported as
    // such and not just saved.
    QVERIFY(PictureChecks::shownAndLaidOut(&page));
    if (language == QLatin1String("en")) {
        QCOMPARE(child<QPushButton>(&page, "btnPrint")->width(), 105);
        QCOMPARE(child<QLabel>(&page, "labelTitle")->text(),
                 QStringLiteral("Statistical Result(total 5 items, select 2 items)"));
    }
    const QString path = QDir(testOutputDir()).filePath(QStringLiteral("statistics-page-%1.png").arg(language));
    QVERIFY(page.grab().save(path));
}

// Makes the application object and runs the slots. The include after it is needed because the
// class with Q_OBJECT is declared in a source file, whose meta-object code would otherwise not be
// compiled in.
QTEST_MAIN(TestStatisticsPage)
#include "tst_statisticspage.moc"
