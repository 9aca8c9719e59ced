#include "BatchImportSupport.h"
#include "EditorTestSupport.h"

#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NLoadingDialog.h"
#include "subjects/NBatchAddSubject.h"
#include "subjects/SubjectPageLink.h"
#include "users/TestStation.h"

#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

// Taking over subjects from the hospital's database: the rows the worker
// stores, and the page that lists, imports and logs them.
class TestSubjectBatchImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowConversion_data();
    void rowConversion();
    void storesGoodRowsOnceAndReportsOthersByRow();
    void smallTransactionsGiveTheSameResult();
    void openingFetchesAndWaitsForTheList();
    void fetchedListFillsTableAndEnablesImport_data();
    void fetchedListFillsTableAndEnablesImport();
    void fetchFailureIsLogged();
    void importOfThreeWithOneBadRow();
    void waitingEndsOnWorkerError();
    void tenThousandRowsInWorkerThreadKeepWindowResponsive();
    void pictures_data();
    void pictures();

private:
    // Matches the station day and time set in init(), so rows stored with this moment and log
    // lines stamped from the clock agree.
    QDateTime now() const { return QDateTime(QDate(2021, 8, 2), QTime(9, 30, 0)); }
    // Counts the whole table, so a subject that a test inserted by hand beforehand is included in
    // the result.
    int subjects() const
    {
        return station->value(QStringLiteral("select count(*) from TSubjectInfo")).toInt();
    }

    std::unique_ptr<TestStation> station;
    std::unique_ptr<StandInSubjectPage> standIn;
};

void TestSubjectBatchImport::initTestCase()
{
    // Row lists travel to the worker as arguments of queued signals. Qt must be able to copy such
    // a type by its registered name to deliver it across threads.
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
}

void TestSubjectBatchImport::init()
{
    // The old station has to be gone before the next one is built. A single reset(new TestStation)
    // would construct the new one first and destroy the old one afterwards, so both would exist
    // for a moment.
    station.reset();
    station.reset(new TestStation);
    useStationDay(QDate(2021, 8, 2), 'A');
    // The page's log lines start with this time, which is why the tests can expect the literal
    // stamp [09:30:00].
    AppGlobals::currentTime = QTime(9, 30, 0);
    standIn.reset(new StandInSubjectPage);
    SubjectPageLink::setSubjectPageStandIn(standIn.get());
}

void TestSubjectBatchImport::cleanup()
{
    SubjectPageLink::setSubjectPageStandIn(nullptr);
}

void TestSubjectBatchImport::rowConversion_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<QStringList>("row");
    // An empty fault means that the row must be accepted. Where a fault is given, the birthday and
    // sex columns are only fillers, because rowConversion() does not compare them.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<bool>("male");

    const char a = 'A';
    QTest::newRow("complete") << a << importRow("1") << "" << "19800315" << true;
    QStringList female = importRow("2");
    // Field 3 of a row holds the sex, and the loops at the end of this table overwrite the same
    // field.
    female[3] = QStringLiteral("女");
    QTest::newRow("female") << a << female << "" << "19800315" << false;
    // One field short of the eleven columns the page shows is enough to have the whole row
    // refused, although number and names are present.
    QTest::newRow("ten fields") << a << QStringList(importRow("3").mid(0, 10)) << "缺少字段" << ""
                                << true;
    // The number is a single blank, not an empty string, so a number made only of white space
    // counts as missing.
    QTest::newRow("no number") << a << importRow(" ") << "缺少受试者ID" << "" << true;
    QTest::newRow("no family name") << a << importRow("4", "") << "缺少姓氏" << "" << true;
    QTest::newRow("no given name") << a << importRow("5", "李", "") << "缺少名称" << "" << true;
    QTest::newRow("no birthday") << a << importRow("6", "李", "四", "") << "出生日期无效" << ""
                                 << true;
    QTest::newRow("other date format")
        << a << importRow("7", "李", "四", "15.03.1980") << "出生日期无效" << "" << true;
    // The last day before the limit. The message tells this case apart from a date that cannot be
    // read.
    QTest::newRow("before 1900")
        << a << importRow("8", "李", "四", "1899-12-31") << "出生日期早于1900年" << "" << true;
    // One day after the fixed today of 2021-08-02, so the smallest step into the future is already
    // refused.
    QTest::newRow("after today")
        << a << importRow("9", "李", "四", "2021-08-03") << "出生日期晚于今天" << "" << true;
    // An audiometer subject needs an age in years, as in the editor; a
    // screener's newborn is born today.
    QTest::newRow("born today, audiometer")
        << a << importRow("10", "李", "四", "2021-08-02") << "出生日期无效" << "" << true;
    QTest::newRow("born today, screener")
        << 'C' << importRow("10", "李", "四", "2021-08-02") << "" << "20210802" << true;
    // The counterpart to the case born today: one day of age is enough for category A, so the rule
    // does not demand a full year.
    QTest::newRow("born yesterday, audiometer")
        << a << importRow("10", "李", "四", "2021-08-01") << "" << "20210801" << true;
    QTest::newRow("created 2099")
        << a << importRow("11", "李", "四", "1980-03-15", "2099-01-01 00:00:00")
        << "创建时间晚于今天" << "" << true;
    QTest::newRow("created tomorrow")
        << a << importRow("12", "李", "四", "1980-03-15", "2021-08-03") << "创建时间晚于今天" << ""
        << true;
    QTest::newRow("creation unreadable")
        << a << importRow("13", "李", "四", "1980-03-15", "gestern") << "创建时间无效" << "" << true;
    // A creation value without a time is accepted, and today itself is not yet in the future. The
    // day after, in the case created tomorrow, is refused.
    QTest::newRow("created today, day only")
        << a << importRow("14", "李", "四", "1980-03-15", "2021-08-02") << "" << "19800315" << true;
    // The host system's word for male, in the Chinese interface.
    for (const char *sex : {"男", " 男 "}) {
        QStringList row = importRow("15");
        row[3] = QString::fromUtf8(sex);
        QTest::newRow(qPrintable(QStringLiteral("sex '%1'").arg(row[3])))
            << a << row << "" << "19800315" << true;
    }
    // Any of these values, the empty one included, is accepted without a fault and gives a subject
    // that is not male. Codes such as M or 1 are therefore not read as male.
    for (const char *sex : {"M", "Male", "1", "F", "0", ""}) {
        QStringList row = importRow("16");
        row[3] = QString::fromUtf8(sex);
        QTest::newRow(qPrintable(QStringLiteral("sex '%1'").arg(row[3])))
            << a << row << "" << "19800315" << false;
    }
}

void TestSubjectBatchImport::rowConversion()
{
    QFETCH(char, category);
    QFETCH(QStringList, row);
    QFETCH(QString, fault);
    QFETCH(QString, birthday);
    QFETCH(bool, male);
    SubjectInfo s;
    QString created, found;
    // The return value and the fault text must agree: true goes with an empty text, false with the
    // exact reason. Today is passed in as a date, so the limits do not depend on the computer's
    // clock.
    QCOMPARE(SubjectBatchImport::subjectFromRow(row, QDate(2021, 8, 2), category, s, created,
                                                found),
             fault.isEmpty());
    QCOMPARE(found, fault);
    if (fault.isEmpty()) {
        QCOMPARE(s.birthday, birthday);
        QCOMPARE(s.isMale(), male);
    }
}

void TestSubjectBatchImport::storesGoodRowsOnceAndReportsOthersByRow()
{
    SubjectInfo existing = sampleSubject(QStringLiteral("OLD"));
    QVERIFY(execSql(mainConnectionName(),
                    QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,Name) "
                                   "values('e1','OLD','x')")));
    // Six rows with one purpose each: quotes and markup that must be stored as typed, a number
    // already in the database, a missing given name, a number repeated within the list, a row cut
    // to four fields, and characters outside the basic plane together with a percent sign. Only
    // the first and the last are good.
    const QList<QStringList> rows = {
        importRow("A1", "O'Brien", "<b>x</b>", "1980-03-15", "2020-01-02 03:04:05"),
        importRow("OLD"),
        importRow("A2", "李", ""),
        importRow("A1"),
        importRow("A3").mid(0, 4),
        importRow("A4", "😀", "50%"),
    };
    QList<SubjectBatchImport::RowResult> reports;
    SubjectBatchImport import(mainConnectionName(), now(), 'A');
    // The callback runs once per row, good or bad, while the return value counts only the stored
    // rows: six reports, but a result of 2.
    QCOMPARE(import.run(rows,
                        [&](const SubjectBatchImport::RowResult &r) { reports.append(r); }),
             2);
    QCOMPARE(reports.size(), 6);
    // Reports come in the order of the list and count from 1, so the row number in a message is
    // the list index plus one.
    for (int i = 0; i < reports.size(); ++i)
        QCOMPARE(reports.at(i).seq, i + 1);
    QCOMPARE(reports.at(0).text, QStringLiteral("受试者ID A1 导入成功"));
    // Only failures name their row. Here the number OLD is at index 1 and is reported as row 2.
    QCOMPARE(reports.at(1).text, QStringLiteral("第 2 行：受试者ID OLD 插入失败，受试者ID已存在"));
    QCOMPARE(reports.at(2).text, QStringLiteral("第 3 行：受试者ID A2 插入失败，缺少名称"));
    QCOMPARE(reports.at(3).text, QStringLiteral("第 4 行：受试者ID A1 插入失败，受试者ID已存在"));
    QCOMPARE(reports.at(4).text, QStringLiteral("第 5 行：受试者ID A3 插入失败，缺少字段"));
    QCOMPARE(import.errors().size(), 4);

    // The subject inserted by hand plus A1 and A4. The second A1 must not have added or replaced
    // anything.
    QCOMPARE(subjects(), 3);
    QCOMPARE(station->value(QStringLiteral("select LastName||Name||'|'||CreateDT from TSubjectInfo "
                                           "where SubjectNum='A1'")),
             QStringLiteral("O'Brien<b>x</b>|2020-01-02 03:04:05"));
    // A4 was built without a creation time, so it gets the moment passed to the importer. A1 above
    // keeps the time from its own row.
    QCOMPARE(station->value(QStringLiteral("select LastName||Name||'|'||CreateDT from TSubjectInfo "
                                           "where SubjectNum='A4'")),
             QStringLiteral("😀50%|2021-08-02 09:30:00"));
    // Duplicates and faulty rows have to be refused without a failed database statement, and the
    // apostrophe in O'Brien must not break one.
    QVERIFY(station->dbErrors.isEmpty());
}

void TestSubjectBatchImport::smallTransactionsGiveTheSameResult()
{
    QList<QStringList> rows;
    // Rows 0 to 19 carry T0 to T19, and rows 20 to 24 repeat T0 to T4. That makes 20 stored rows
    // and 5 errors.
    for (int i = 0; i < 25; ++i)
        rows << importRow(QStringLiteral("T%1").arg(i % 20));
    // With 3 as the transaction size, each repeat comes 20 rows after its first occurrence.
    // Duplicates must thus be recognised across transactions, and the last, incomplete group must
    // be stored too.
    SubjectBatchImport import(mainConnectionName(), now(), 'A', 3);
    int reported = 0;
    QCOMPARE(import.run(rows, [&](const SubjectBatchImport::RowResult &) { ++reported; }), 20);
    QCOMPARE(reported, 25);
    QCOMPARE(import.errors().size(), 5);
    QCOMPARE(subjects(), 20);
}

void TestSubjectBatchImport::openingFetchesAndWaitsForTheList()
{
    // The spy exists before the page does, so the count of one covers construction and refresh()
    // together.
    QSignalSpy fetches(standIn.get(), &StandInSubjectPage::signal_batchGetClientSubject);
    NBatchAddSubject page;
    page.refresh();
    QCOMPARE(fetches.count(), 1);
    QVERIFY(!part<QPushButton>(&page, "btnRefresh")->isEnabled());
    QVERIFY(!part<QPushButton>(&page, "btnWrite")->isEnabled());
    QVERIFY(!page.isImported());
}

void TestSubjectBatchImport::fetchedListFillsTableAndEnablesImport_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("12 subjects") << 12;
    // An empty answer is a valid one: it ends the waiting and frees the refresh button, but leaves
    // the import button disabled.
    QTest::newRow("none") << 0;
}

void TestSubjectBatchImport::fetchedListFillsTableAndEnablesImport()
{
    QFETCH(int, count);
    NBatchAddSubject page;
    page.refresh();
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows << importRow(QStringLiteral("F%1").arg(i));
    // Called directly in place of the remote query's answer, so no worker or remote database takes
    // part in this test.
    page.onClientSubjectInfoReturn(rows);
    auto *table = part<QTableWidget>(&page, "tableWidget");
    QCOMPARE(table->rowCount(), count);
    QCOMPARE(table->columnCount(), 11);
    QCOMPARE(part<QLabel>(&page, "labelRemoteDBState")->text(),
             QStringLiteral("远程数据库共检测到 %1 条未收录的受试者信息").arg(count));
    QVERIFY(part<QPushButton>(&page, "btnRefresh")->isEnabled());
    QCOMPARE(part<QPushButton>(&page, "btnWrite")->isEnabled(), count > 0);
    if (count)
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("F0"));
}

void TestSubjectBatchImport::fetchFailureIsLogged()
{
    NBatchAddSubject page;
    page.refresh();
    page.onBatchGetClientErr(QStringLiteral("数据库连接失败"));
    QCOMPARE(part<QTextEdit>(&page, "textEdit")->toPlainText(),
             QStringLiteral("[09:30:00]失败：数据库连接失败"));
    QVERIFY(part<QPushButton>(&page, "btnRefresh")->isEnabled());
    // Nothing is listed, so there is nothing to import.
    QVERIFY(!part<QPushButton>(&page, "btnWrite")->isEnabled());
}

void TestSubjectBatchImport::importOfThreeWithOneBadRow()
{
    WorkerThread thread;
    // The worker has no parent, since an object with a parent cannot be moved to another thread.
    // It is deleted through deleteLater when the thread finishes.
    ImportWorker *worker = new ImportWorker(now());
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(standIn.get(), &StandInSubjectPage::signal_batchAddToDB, worker,
            &ImportWorker::onBatchAddToDB);
    connect(worker, &ImportWorker::signal_updateSubjectProcess, standIn.get(),
            &StandInSubjectPage::signal_updateSubjectProcess);
    connect(worker, &ImportWorker::signal_updateSubjectErrList, standIn.get(),
            &StandInSubjectPage::signal_updateSubjectErrList);
    thread.start();

    NBatchAddSubject page;
    connect(standIn.get(), &StandInSubjectPage::signal_updateSubjectErrList, &page,
            &NBatchAddSubject::onUpdateSubjectErrList);
    QSignalSpy progress(standIn.get(), &StandInSubjectPage::signal_updateSubjectProcess);
    QSignalSpy fetches(standIn.get(), &StandInSubjectPage::signal_batchGetClientSubject);
    page.onClientSubjectInfoReturn(
        {importRow("B1"), importRow("<i>B2</i>", "王", ""), importRow("B3")});
    part<QPushButton>(&page, "btnWrite")->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.isImported(), 30000);

    // Progress is reported for each row handled, so the refused row counts as well: three signals
    // for two stored subjects.
    QCOMPARE(progress.count(), 3);
    QCOMPARE(fetches.count(), 1); // the list is fetched again after the import
    // The log is read as plain text. Finding the tags of <i>B2</i> in it shows that the number was
    // not taken as markup.
    const QString log = part<QTextEdit>(&page, "textEdit")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("[09:30:00]:开始导入")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("[09:30:00]:导入完成，共导入受试者 2 条，更新标记 0 条\n"
                                         "失败记录:\n"
                                         "第 2 行：受试者ID <i>B2</i> 插入失败，缺少名称\n")),
             qPrintable(log));
    QCOMPARE(subjects(), 2);
}

void TestSubjectBatchImport::waitingEndsOnWorkerError()
{
    // A worker that fails before its first row reports only the error.
    connect(standIn.get(), &StandInSubjectPage::signal_batchAddToDB, standIn.get(),
            [this] { emit standIn->signal_batchGetClientErr(QStringLiteral("打开本地数据库失败")); },
            Qt::QueuedConnection);
    NBatchAddSubject page;
    connect(standIn.get(), &StandInSubjectPage::signal_batchGetClientErr, &page,
            &NBatchAddSubject::onBatchGetClientErr);
    page.onClientSubjectInfoReturn({importRow("E1")});
    part<QPushButton>(&page, "btnWrite")->click(); // returns once the wait has ended
    QVERIFY(part<QTextEdit>(&page, "textEdit")
                ->toPlainText()
                .contains(QStringLiteral("失败：打开本地数据库失败")));
    // The listed row was not imported and is still there, so the user can start the import again
    // after the error.
    QVERIFY(part<QPushButton>(&page, "btnWrite")->isEnabled());
    QVERIFY(!page.isImported());
}

void TestSubjectBatchImport::tenThousandRowsInWorkerThreadKeepWindowResponsive()
{
    // A prepared remote table: good rows, duplicates of earlier rows and of a
    // stored subject, and rows with missing or bad fields.
    QVERIFY(execSql(mainConnectionName(),
                    QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,Name) "
                                   "values('e1','R00050','x')")));
    QList<QStringList> rows;
    QSet<int> bad;
    for (int i = 0; i < 10000; ++i) {
        // The number wraps at 9500 and is padded to five digits, so i = 9513 gives R00013 again.
        // The last 500 rows thereby repeat R00000 to R00499.
        const QString number = QStringLiteral("R%1").arg(i % 9500, 5, 10, QLatin1Char('0'));
        if (i % 997 == 13) {
            rows << importRow(number).mid(0, 2); // given name and the rest missing
            bad << i;
        } else if (i % 1009 == 7) {
            rows << importRow(number, QStringLiteral("李"), QStringLiteral("四"),
                              QStringLiteral("2099-01-01"));
            bad << i;
        } else {
            rows << importRow(number, QStringLiteral("姓%1").arg(i), QStringLiteral("名'%1").arg(i));
        }
    }
    // A number is expected if at least one of its rows is good. Rows 7 and 13 are bad, but R00007
    // and R00013 still come in through rows 9507 and 9513. R00050 is already stored, so both of
    // its rows must fail. Of the 9500 numbers, 18 have only a bad row, which leaves 9500 - 18 - 1
    // = 9481.
    QSet<QString> expected;
    for (int i = 0; i < rows.size(); ++i) {
        if (!bad.contains(i) && rows.at(i).at(0) != QLatin1String("R00050"))
            expected << rows.at(i).at(0);
    }
    WorkerThread thread;
    ImportWorker *worker = new ImportWorker(now());
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(standIn.get(), &StandInSubjectPage::signal_batchAddToDB, worker,
            &ImportWorker::onBatchAddToDB);
    connect(worker, &ImportWorker::signal_updateSubjectProcess, standIn.get(),
            &StandInSubjectPage::signal_updateSubjectProcess);
    connect(worker, &ImportWorker::signal_updateSubjectErrList, standIn.get(),
            &StandInSubjectPage::signal_updateSubjectErrList);
    thread.start();

    NBatchAddSubject page;
    connect(standIn.get(), &StandInSubjectPage::signal_updateSubjectErrList, &page,
            &NBatchAddSubject::onUpdateSubjectErrList);
    page.resize(900, 600);
    page.show();
    page.onClientSubjectInfoReturn(rows);

    // The window keeps painting and running its timers while the worker
    // writes: ticks of a GUI-thread timer arrive during the import.
    int ticks = 0;
    // Declared after the counter that its slot changes, so the timer is destroyed first.
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(5);
    part<QPushButton>(&page, "btnWrite")->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.isImported(), 60000);
    heartbeat.stop();
    QVERIFY2(ticks > 0, "the GUI thread was blocked during the import");

    QStringList stored;
    QVERIFY(selectColumn(mainConnectionName(),
                         QStringLiteral("select SubjectNum from TSubjectInfo where SubjectId<>'e1'"),
                         stored));
    const QSet<QString> storedSet(stored.begin(), stored.end());
    // First the numbers stored without being expected, then the expected ones that are missing.
    // Comparing the contents rather than the sizes makes a failure show which numbers differ.
    QCOMPARE(QStringList((storedSet - expected).values()).join(QLatin1Char(' ')), QString());
    QCOMPARE(QStringList((expected - storedSet).values()), QStringList());
    QCOMPARE(stored.size(), expected.size()); // every good row once
    const QString log = part<QTextEdit>(&page, "textEdit")->toPlainText();
    // Bad rows and duplicates together: 10000 - 9481 = 519. The log must hold one failure line for
    // each of them, with none dropped or shortened for length.
    const int failures = 10000 - expected.size();
    QVERIFY2(log.contains(QStringLiteral("共导入受试者 %1 条").arg(expected.size())),
             qPrintable(log.left(300)));
    QCOMPARE(log.count(QStringLiteral("插入失败")), failures);
}

void TestSubjectBatchImport::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestSubjectBatchImport::pictures()
{
    QFETCH(QString, language);
    useStationLanguage(language);
    StandInMainWindow window(QSize(1100, 760));
    window.show();
    NDialog dialog;
    auto *page = new NBatchAddSubject;
    dialog.setContent(page, tr("批量导入受试者"), true, true);
    dialog.show();
    page->onClientSubjectInfoReturn({importRow("H1001", "王", "小明", "1980-03-15",
                                               "2021-08-01 10:00:00"),
                                     importRow("H1002", "<b>x</b>", "李", "1975-11-02"),
                                     importRow("H1003", "赵", "六", "2019-06-30")});
    // The result is handed over directly, so the picture shows a filled table and a log with a
    // failure, without a worker or any stored rows.
    page->onUpdateSubjectErrList(2, 2, {QStringLiteral("第 2 行：受试者ID H1002 插入失败，缺少名称")});
    QVERIFY(PictureChecks::shownAndLaidOut(&dialog));
    QVERIFY(!saveTestPicture(window.grab().toImage(), QStringLiteral("batchadd_") + language)
                 .isEmpty());
    const QString problems = PictureChecks::lookProblems(&dialog);
    // The language is set back before the comparison, because a failing QCOMPARE leaves the
    // function at once and would skip this step.
    useStationLanguage(QStringLiteral("zh"));
    QCOMPARE(problems, QString());
    // The rows as the host system gives them, markup as typed, and the log.
    auto *table = part<QTableWidget>(page, "tableWidget");
    QCOMPARE(table->rowCount(), 3);
    QStringList cells;
    // Row 1 is H1002, whose family name contains markup. A cell without an item returns null from
    // item() and is taken as empty text.
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(1, c) ? table->item(1, c)->text() : QString());
    QVERIFY2(cells.contains(QStringLiteral("<b>x</b>")), qPrintable(cells.join(QLatin1Char('|'))));
    QVERIFY(part<QTextEdit>(page, "textEdit")->toPlainText().contains(QStringLiteral("H1002")));
}

QTEST_MAIN(TestSubjectBatchImport)
#include "tst_subjectbatchimport.moc"
