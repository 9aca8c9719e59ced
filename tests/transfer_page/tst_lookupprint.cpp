/*
 * Plays short scripts of events on the subject look-up queue and the print queue, and compares
 * what they signal with the lists in the test rows. Lambdas connected to the signals append to
 * those lists, so a run is checked at its end, order included. The rows expect one job out at a
 * time: the next look-up follows an answer, a failure naming its number or a time-out, and the
 * next page follows the printer's report on the last. Other tests check how a remote row becomes a
 * subject, and that its sex agrees with the batch import.
 */
#include "subjects/SubjectBatchImport.h"
#include "transfer/PrintQueue.h"
#include "transfer/SubjectLookupQueue.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Plays events on a print queue: "add T1" (a page of test T1), "done",
// "fail" or "fail <reason>" (the page sent last; "offline" when no reason
// is given), "pause", "resume", "cancel".
void playPrintEvents(PrintQueue &queue, const QStringList &events)
{
    for (const QString &event : events) {
        // Words are split at single spaces, so a reason cannot contain one. "add" needs its second
        // word, and an unknown event is passed over without a complaint.
        const QStringList w = event.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("add")) {
            TestInfo t;
            t.testNumber = w[1];
            queue.addTask(SubjectInfo(), t);
        } else if (w[0] == QLatin1String("done") || w[0] == QLatin1String("fail")) {
            // A reason goes along with "done" as well; the row in which nothing failed expects no
            // notice from it.
            queue.pageFinished(w[0] == QLatin1String("done"), w.value(1, QStringLiteral("offline")));
        } else if (w[0] == QLatin1String("pause") || w[0] == QLatin1String("resume")) {
            queue.setRunning(w[0] == QLatin1String("resume"));
        } else if (w[0] == QLatin1String("cancel")) {
            queue.cancel();
        }
    }
}

} // namespace

// Subject look-ups routed to the page that asked, and the print queue's
// batch counts, pause, resume and cancel.
class TestLookupPrint : public QObject {
    Q_OBJECT

private slots:
    void lookupSequences_data();
    void lookupSequences();
    void lookupWithoutSourceIsRefused();
    void lookupForDestroyedPageIsDropped();
    void remoteRowBecomesSubject();
    void remoteSexReadsAsTheImportReadsIt_data();
    void remoteSexReadsAsTheImportReadsIt();

    void printSequences_data();
    void printSequences();
    void printFailuresAreToldOncePerBatch_data();
    void printFailuresAreToldOncePerBatch();
};

namespace {

// With an empty number this is a reply that names no subject, which the event "fail -" uses.
SubjectInfo subjectNumbered(const QString &number)
{
    SubjectInfo s;
    s.subjectNum = number;
    return s;
}

} // namespace

void TestLookupPrint::lookupSequences_data()
{
    // Rows with source 1 expect requests marked "hl7:", rows with source 2 expect "db:". The
    // requests column also holds withdrawals, marked "cancel:", in the order they were signalled.
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QStringList>("notices");

    // Events: "ask <number> <page>", "found <number>", "fail <number|-> <reason>",
    // "tick <ms>". Pages: list, select, edit, main (the main window).
    QTest::newRow("found goes to the page that asked")
        << 1 << QStringList{"ask S1 edit", "found S1"} << QStringList{"hl7:S1"}
        << QStringList{"NEditSubjectPage:S1"} << QStringList{};
    QTest::newRow("database source asks the database")
        << 2 << QStringList{"ask S1 list", "found S1"} << QStringList{"db:S1"}
        << QStringList{"NSubjectMsg:S1"} << QStringList{};
    // The second ask sends no request and does not add a second receiver: the answer goes to the
    // list page alone.
    QTest::newRow("same number twice: one look-up, first asker")
        << 1 << QStringList{"ask S1 list", "ask S1 select", "found S1"} << QStringList{"hl7:S1"}
        << QStringList{"NSubjectMsg:S1"} << QStringList{};
    // S2 is sent once S1 is answered. After the tick S2 has timed out, and its withdrawal has to
    // come before the request for S3, as the order of the list shows.
    QTest::newRow("three numbers one after another")
        << 1 << QStringList{"ask S1 list", "ask S2 select", "ask S3 edit", "found S1", "tick 10000",
                            "found S3"}
        << QStringList{"hl7:S1", "hl7:S2", "cancel:S2", "hl7:S3"}
        << QStringList{"NSubjectMsg:S1", "NEditSubjectPage:S3"}
        << QStringList{"受试者信息获取失败（S2），原因：等待回复超时"};
    QTest::newRow("reply for another number is ignored")
        << 1 << QStringList{"ask S1 list", "found S9"} << QStringList{"hl7:S1"} << QStringList{}
        << QStringList{};
    QTest::newRow("failure naming the number ends the look-up at once")
        << 1 << QStringList{"ask S1 list", "fail S1 未找到数据"} << QStringList{"hl7:S1"}
        << QStringList{} << QStringList{"受试者信息获取失败（S1），原因：未找到数据"};
    // The failure might belong to some other request, so it must not end the look-up: the notice
    // gives the time-out as its reason, not the text of the failure. The two ticks add up to
    // exactly 10000 ms, which is enough to expire.
    QTest::newRow("failure naming no number waits for the time-out")
        << 1 << QStringList{"ask S1 list", "fail - 未找到数据", "tick 9999", "tick 1"}
        << QStringList{"hl7:S1", "cancel:S1"} << QStringList{}
        << QStringList{"受试者信息获取失败（S1），原因：等待回复超时"};
    // Both numbers are asked at 5000, and S1 expires at 15000. S2 goes out then and is not expired
    // by the same tick, so its time runs from the sending, not from the asking.
    QTest::newRow("failure naming no number leaves the next look-up its answer")
        << 1 << QStringList{"ask S1 list", "ask S2 edit", "tick 10000", "fail - 未找到数据", "found S2"}
        << QStringList{"hl7:S1", "cancel:S1", "hl7:S2"} << QStringList{"NEditSubjectPage:S2"}
        << QStringList{"受试者信息获取失败（S1），原因：等待回复超时"};
    QTest::newRow("failure about another number waits for the time-out")
        << 1 << QStringList{"ask S1 list", "fail S9 返回受试者ID不一致", "tick 10000"}
        << QStringList{"hl7:S1", "cancel:S1"} << QStringList{}
        << QStringList{"受试者信息获取失败（S1），原因：等待回复超时"};
    // The reply for S1 arrives while S2 is out. It must not be delivered to either page, and S1
    // has already had its notice.
    QTest::newRow("late reply after the time-out is ignored")
        << 1 << QStringList{"ask S1 list", "ask S2 edit", "tick 10000", "found S1"}
        << QStringList{"hl7:S1", "cancel:S1", "hl7:S2"} << QStringList{}
        << QStringList{"受试者信息获取失败（S1），原因：等待回复超时"};
    // The time-out is told as for HL7, but the list of requests has no "cancel:" entry.
    QTest::newRow("the database is not asked to withdraw")
        << 2 << QStringList{"ask S1 list", "tick 10000"} << QStringList{"db:S1"} << QStringList{}
        << QStringList{"受试者信息获取失败（S1），原因：等待回复超时"};
    QTest::newRow("database failure naming the number answers it")
        << 2 << QStringList{"ask S1 list", "fail S1 未找到该受试者"} << QStringList{"db:S1"}
        << QStringList{} << QStringList{"受试者信息获取失败（S1），原因：未找到该受试者"};
    // The lists show the request for S2 and no notice: a failure about S1 must not be reported as
    // one about S2.
    QTest::newRow("failure naming another number is not this look-up's")
        << 2 << QStringList{"ask S2 list", "fail S1 未找到该受试者"} << QStringList{"db:S2"}
        << QStringList{} << QStringList{};
    // No receiver is registered for the main window's object name, so the answer is dropped
    // without a notice.
    QTest::newRow("main window gets nothing")
        << 1 << QStringList{"ask S1 main", "found S1"} << QStringList{"hl7:S1"} << QStringList{}
        << QStringList{};
}

void TestLookupPrint::lookupSequences()
{
    QFETCH(int, source);
    QFETCH(QStringList, events);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, delivered);
    QFETCH(QStringList, notices);

    // The queue's clock reads this variable by reference. It is declared before the queue so that
    // it outlives it, and "tick" moves it forward.
    qint64 now = 5000;
    SubjectLookupQueue queue;
    queue.setSource(source);
    queue.setClock([&now] { return now; });
    QStringList sent, got, shown;
    connect(&queue, &SubjectLookupQueue::signal_requestHL7,
            [&](const QString &n) { sent << QStringLiteral("hl7:") + n; });
    connect(&queue, &SubjectLookupQueue::signal_requestDB,
            [&](const QString &n) { sent << QStringLiteral("db:") + n; });
    connect(&queue, &SubjectLookupQueue::signal_cancelHL7,
            [&](const QString &n) { sent << QStringLiteral("cancel:") + n; });
    connect(&queue, &SubjectLookupQueue::signal_lookupFailed,
            [&](const QString &text) { shown << text; });
    // The entry is built from the object the queue hands back, so it shows that the asking page
    // itself came through and not just its kind.
    const auto receiver = [&](QObject *asker, const SubjectInfo &s) {
        got << asker->objectName() + QLatin1Char(':') + s.subjectNum;
    };
    // Receivers are registered by object name, and these names have to match those given to the
    // pages below.
    for (const char *name : {"NSubjectMsg", "NSelectSubject", "NEditSubjectPage"})
        queue.setReceiver(QLatin1String(name), receiver);

    QObject list, select, edit, main;
    list.setObjectName(QStringLiteral("NSubjectMsg"));
    select.setObjectName(QStringLiteral("NSelectSubject"));
    edit.setObjectName(QStringLiteral("NEditSubjectPage"));
    main.setObjectName(QStringLiteral("NMainDialog"));
    const QHash<QString, QObject *> pages = {
        {"list", &list}, {"select", &select}, {"edit", &edit}, {"main", &main}};

    for (const QString &event : events) {
        const QStringList w = event.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("ask"))
            queue.ask(w[1], pages.value(w[2]));
        else if (w[0] == QLatin1String("found"))
            queue.subjectReturned(true, subjectNumbered(w[1]), QString());
        else if (w[0] == QLatin1String("fail"))
            queue.subjectReturned(false, subjectNumbered(w[1] == QLatin1String("-") ? QString() : w[1]),
                                  w.value(2));
        else if (w[0] == QLatin1String("tick")) {
            // No event loop runs during the script, so moving the clock does nothing by itself;
            // expireDue() has to be called to act on the new time.
            now += w[1].toLongLong();
            queue.expireDue();
        }
    }
    QCOMPARE(sent, requests);
    QCOMPARE(got, delivered);
    QCOMPARE(shown, notices);
}

void TestLookupPrint::lookupWithoutSourceIsRefused()
{
    SubjectLookupQueue queue;
    QSignalSpy failed(&queue, &SubjectLookupQueue::signal_lookupFailed);
    QSignalSpy hl7(&queue, &SubjectLookupQueue::signal_requestHL7);
    QSignalSpy db(&queue, &SubjectLookupQueue::signal_requestDB);
    QObject page;
    // No source was set on this queue, so the refusal has to come from ask() itself, before a
    // request is signalled.
    queue.ask(QStringLiteral("S1"), &page);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("受试者信息获取失败（S1），原因：未配置受试者信息来源"));
    QCOMPARE(hl7.count() + db.count(), 0);
    // The refused number must not stay in the queue, where it would count as a look-up still under
    // way.
    QVERIFY(queue.pendingNumbers().isEmpty());
}

void TestLookupPrint::lookupForDestroyedPageIsDropped()
{
    SubjectLookupQueue queue;
    queue.setSource(SubjectLookupQueue::HL7Source);
    int delivered = 0;
    queue.setReceiver(QStringLiteral("NEditSubjectPage"),
                      [&](QObject *, const SubjectInfo &) { ++delivered; });
    // The page is on the heap so that it can be destroyed between the question and the answer.
    auto *page = new QObject;
    page->setObjectName(QStringLiteral("NEditSubjectPage"));
    queue.ask(QStringLiteral("S1"), page);
    delete page;
    queue.subjectReturned(true, subjectNumbered(QStringLiteral("S1")), QString());
    QCOMPARE(delivered, 0);
    // The look-up has to end although nobody receives it; a queue still busy would hold up the
    // numbers behind it.
    QVERIFY(!queue.isBusy());
}

void TestLookupPrint::remoteRowBecomesSubject()
{
    // Fields are found by position: number, family name, given name, sex and birth date come
    // first, and the remark is at index 9.
    const QStringList row = {"S7", "王", "小明", "男", "1980-02-29", "123", "路", "ID",
                             "无", "备注", "2026-01-01 08:00:00"};
    SubjectInfo s = SubjectLookupQueue::subjectFromRemoteRow(row);
    QCOMPARE(s.subjectNum, QStringLiteral("S7"));
    QCOMPARE(s.lastName, QStringLiteral("王"));
    QCOMPARE(s.name, QStringLiteral("小明"));
    QVERIFY(s.isMale());
    // The dashes are taken out: 1980-02-29 is stored as 19800229. The date is a leap day, which is
    // valid because 1980 is a leap year.
    QCOMPARE(s.birthday, QStringLiteral("19800229"));
    QCOMPARE(s.remark, QStringLiteral("备注"));
    // No field of the row is 32 characters long, so the identifier is made during the conversion
    // and not copied from the row.
    QCOMPARE(s.subjectId.size(), 32);

    QStringList female = row;
    female[3] = QStringLiteral("女");
    // A date with slashes is not converted. The birthday may then be empty or all zeros, and the
    // check below accepts both.
    female[4] = QStringLiteral("1980/02/29");
    s = SubjectLookupQueue::subjectFromRemoteRow(female);
    QVERIFY(!s.isMale());
    QVERIFY(s.birthday.isEmpty() || s.birthday == QLatin1String("00000000"));
    // An empty row has to give a subject without a number, not an access past the end of the list.
    QVERIFY(SubjectLookupQueue::subjectFromRemoteRow({}).subjectNum.isEmpty());
}

// The look-up of one subject reads the sex as the batch import stores it:
// the editor it fills must not show a male subject as female.
void TestLookupPrint::remoteSexReadsAsTheImportReadsIt_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<bool>("male");
    // Blanks around the word are ignored, but the rest has to match whole: 男性 is in the list below
    // and does not count as male.
    for (const char *text : {"男", "男 ", " 男"})
        QTest::newRow(text) << QString::fromUtf8(text) << true;
    // The empty text gets the row name "empty" so that it can be told apart in the test output.
    for (const char *text : {"女", "M", "Male", "1", "F", "0", "", "男性"})
        QTest::newRow(*text ? text : "empty") << QString::fromUtf8(text) << false;
}

void TestLookupPrint::remoteSexReadsAsTheImportReadsIt()
{
    QFETCH(QString, sex);
    QFETCH(bool, male);
    QStringList row = {"S8", "王", "五", sex, "1980-02-29", "", "", "", "", "", ""};
    QCOMPARE(SubjectLookupQueue::subjectFromRemoteRow(row).isMale(), male);
    SubjectInfo imported;
    QString created, fault;
    // The same row goes through the import as well. It has to be accepted first, since the sex of
    // a refused row would prove nothing.
    QVERIFY(SubjectBatchImport::subjectFromRow(row, QDate(2026, 1, 1), 'A', imported, created,
                                               fault));
    QCOMPARE(imported.isMale(), male);
}

void TestLookupPrint::printSequences_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("pages");
    // The range is the number of pages in the batch and goes back to 0 when the batch ends; the
    // values count the pages finished so far.
    QTest::addColumn<QList<int>>("ranges");
    QTest::addColumn<QList<int>>("values");

    // Events: "add T1", "done", "fail", "pause", "resume", "cancel".
    QTest::newRow("three reports in a batch")
        << QStringList{"add T1", "add T2", "add T3", "done", "done", "done"}
        << QStringList{"T1", "T2", "T3"} << QList<int>{1, 2, 3, 0} << QList<int>{1, 2, 3};
    // The second add changes neither the range nor the pages. Once T1 is finished it may be added
    // again, which starts a new batch of one.
    QTest::newRow("same test while queued prints once")
        << QStringList{"add T1", "add T1", "done", "add T1", "done"} << QStringList{"T1", "T1"}
        << QList<int>{1, 0, 1, 0} << QList<int>{1, 1};
    // The finished page is counted, but T2 is not sent. The range stays at 2, without a closing 0,
    // because the batch is still open.
    QTest::newRow("pause lets the page in the printer finish")
        << QStringList{"add T1", "add T2", "pause", "done"} << QStringList{"T1"}
        << QList<int>{1, 2} << QList<int>{1};
    QTest::newRow("resume sends the next page")
        << QStringList{"add T1", "add T2", "pause", "done", "resume", "done"}
        << QStringList{"T1", "T2"} << QList<int>{1, 2, 0} << QList<int>{1, 2};
    // T1 is still in the printer when the queue resumes, so resuming sends nothing. T2 goes out
    // after the first "done".
    QTest::newRow("resume while a page prints never prints it twice")
        << QStringList{"add T1", "add T2", "pause", "resume", "done", "done"}
        << QStringList{"T1", "T2"} << QList<int>{1, 2, 0} << QList<int>{1, 2};
    // Cancelling sets the range to 0 while T1 is still printing. The first "done" is for T1 and
    // gives no value, so the single 1 belongs to T3.
    QTest::newRow("cancel while printing: completion counts nothing")
        << QStringList{"add T1", "add T2", "cancel", "done", "add T3", "done"}
        << QStringList{"T1", "T3"} << QList<int>{1, 2, 0, 1, 0} << QList<int>{1};
    // The value counts pages dealt with, not pages printed well, so the failure of T1 gives 1 and
    // lets T2 go out.
    QTest::newRow("a failed page still advances the batch")
        << QStringList{"add T1", "add T2", "fail", "done"} << QStringList{"T1", "T2"}
        << QList<int>{1, 2, 0} << QList<int>{1, 2};
}

void TestLookupPrint::printSequences()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, pages);
    QFETCH(QList<int>, ranges);
    QFETCH(QList<int>, values);

    PrintQueue queue;
    QStringList printed;
    QList<int> gotRanges, gotValues;
    connect(&queue, &PrintQueue::signal_printPage,
            [&](const SubjectInfo &, const TestInfo &t) { printed << t.testNumber; });
    connect(&queue, &PrintQueue::signal_printRangeChanged, [&](int v) { gotRanges << v; });
    connect(&queue, &PrintQueue::signal_printValueChanged, [&](int v) { gotValues << v; });
    // The signals are connected before this call because adding the first page already sends it to
    // the printer.
    playPrintEvents(queue, events);
    QCOMPARE(printed, pages);
    QCOMPARE(gotRanges, ranges);
    QCOMPARE(gotValues, values);
}

void TestLookupPrint::printFailuresAreToldOncePerBatch_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("notices");

    // Events: "add T1", "done", "fail <reason>", "cancel". A notice is
    // "<pages not printed>:<reason of the first>".
    QTest::newRow("five pages to a missing printer")
        << QStringList{"add T1", "add T2", "add T3", "add T4", "add T5", "fail gone", "fail gone",
                       "fail gone", "fail gone", "fail gone"}
        << QStringList{"5:gone"};
    QTest::newRow("nothing failed, nothing told")
        << QStringList{"add T1", "add T2", "done", "done"} << QStringList{};
    // T1 and T3 fail, so two pages are told with the reason of T1; "offline" is not mentioned.
    QTest::newRow("told when the batch ends, naming the first reason")
        << QStringList{"add T1", "add T2", "add T3", "fail jam", "done", "fail offline"}
        << QStringList{"2:jam"};
    // Each page is finished before the next is added, so these are three batches. The middle one
    // succeeds and tells nothing, and the count starts again for the third.
    QTest::newRow("each batch told on its own")
        << QStringList{"add T1", "fail gone", "add T2", "done", "add T3", "fail off"}
        << QStringList{"1:gone", "1:off"};
    // T1 has failed and T2 is in the printer when the batch is cancelled, so the notice counts one
    // page. The later failure of T2 adds nothing, and T3 was never sent.
    QTest::newRow("cancel tells what failed before it")
        << QStringList{"add T1", "add T2", "add T3", "fail gone", "cancel", "fail gone"}
        << QStringList{"1:gone"};
}

void TestLookupPrint::printFailuresAreToldOncePerBatch()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, notices);

    PrintQueue queue;
    QStringList told;
    connect(&queue, &PrintQueue::signal_batchFailed, [&](int notPrinted, const QString &err) {
        told << QStringLiteral("%1:%2").arg(notPrinted).arg(err);
    });
    playPrintEvents(queue, events);
    QCOMPARE(told, notices);
}

QTEST_GUILESS_MAIN(TestLookupPrint)
#include "tst_lookupprint.moc"
