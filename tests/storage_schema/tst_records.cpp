/*
 * Checks the two record types, SubjectInfo and TestInfo, without a database: their default values,
 * how fromRow fills them from lists of column texts, the texts derived from them, and their
 * passage through queued signals. Rows are matched by position, so the lists here spell out the
 * column order the records expect. Language and current date are global state that some texts
 * depend on, so init sets both before each test. The last test needs a running worker thread and
 * an event loop on the main thread to get its copies back.
 */
#include "common/AppGlobals.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QSignalSpy>
#include <QThread>
#include <QTranslator>
#include <QtTest>

// Sends both records by value through a queued connection into a worker
// thread and back, as the transfer workers receive them.
class RecordEcho : public QObject {
    Q_OBJECT
signals:
    void sent(SubjectInfo subject, TestInfo test);
    void echoed(SubjectInfo subject, TestInfo test);
public slots:
    // Runs in the thread the object lives in. The receiver therefore emits from the worker, and
    // the signal is relayed back from there.
    void echo(SubjectInfo subject, TestInfo test) { emit echoed(subject, test); }
};

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // fullName and ageText read these globals, and subjectTexts changes both. Without the
        // reset, the result of a test would depend on which one ran before it.
        AppGlobals::language = "zh";
        AppGlobals::currentDate = QDate();
    }

    void defaultSubject()
    {
        const SubjectInfo s;
        QVERIFY(s.isMale());
        QCOMPARE(s.sexText, QString("男"));
        // Eight zeros stand for an unknown birthday, which gives an empty date text and an empty
        // age.
        QCOMPARE(s.birthday, QString("00000000"));
        QCOMPARE(s.birthdayText(), QString());
        QCOMPARE(s.ageText(), QString());
        QCOMPARE(s.testCount, 0);
        QVERIFY(s.subjectId.isEmpty() && s.subjectNum.isEmpty() && s.lastTestDT.isEmpty());
    }

    void subjectFromRow_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("male");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<int>("testCount");
        QTest::addColumn<QString>("lastTest");
        // Thirteen columns by position: index 4 is the sex, 5 the birthday, 6 to 10 the free
        // texts, 11 the test count and 12 the last test time. The cases below change or cut
        // exactly these places.
        const QStringList full{"id", "N1", "张", "三", "0", "20000101",           "p",
                               "a",  "i",  "al", "r",  "3", "2021-01-01 10:00:00"};
        QTest::newRow("full female") << full << false << "20000101" << 3 << "2021-01-01 10:00:00";
        QStringList two = full;
        // Only "0" gives female in these cases; "2" gives male, as does a row without a sex
        // column.
        two[4] = "2";
        QTest::newRow("sex 2 is male") << two << true << "20000101" << 3 << "2021-01-01 10:00:00";
        QStringList noTests = full;
        // A subject without tests has empty texts in both summary columns, and the empty count
        // must read as 0.
        noTests[11] = "";
        noTests[12] = "";
        QTest::newRow("no test yet") << noTests << false << "20000101" << 0 << "";
        // The row ends after the sex, so the sex is still taken while birthday, count and last
        // test keep their defaults.
        QTest::newRow("five columns")
            << QStringList(full.mid(0, 5)) << false << "00000000" << 0 << "";
        QTest::newRow("empty") << QStringList() << true << "00000000" << 0 << "";
    }
    void subjectFromRow()
    {
        QFETCH(QStringList, row);
        QFETCH(bool, male);
        QFETCH(QString, birthday);
        QFETCH(int, testCount);
        QFETCH(QString, lastTest);
        const SubjectInfo s = SubjectInfo::fromRow(row);
        QCOMPARE(s.isMale(), male);
        QCOMPARE(s.sexText, QString(male ? "男" : "女"));
        QCOMPARE(s.birthday, birthday);
        QCOMPARE(s.testCount, testCount);
        QCOMPARE(s.lastTestDT, lastTest);
        // Short rows have no such columns to compare: the names need indexes 0 to 3 and the free
        // texts need indexes 6 to 10.
        if (row.size() > 3) {
            QCOMPARE(s.subjectId, QString("id"));
            QCOMPARE(s.subjectNum, QString("N1"));
            QCOMPARE(s.lastName, QString("张"));
            QCOMPARE(s.name, QString("三"));
        }
        if (row.size() > 10) {
            const QStringList fields{s.phone, s.addr, s.identity, s.allergy, s.remark};
            QCOMPARE(fields, row.mid(6, 5));
        }
    }

    void subjectTexts()
    {
        SubjectInfo s;
        s.lastName = "Smith";
        s.name = "Ann";
        s.birthday = "20210802";
        QCOMPARE(s.birthdayText(), QString("2021.08.02"));
        QCOMPARE(s.fullName(), QString("SmithAnn"));
        AppGlobals::language = "en";
        QCOMPARE(s.fullName(), QString("Ann Smith"));
        // A language that is neither Chinese nor English gives no full name at all, not a fallback
        // order.
        AppGlobals::language = "fr";
        QCOMPARE(s.fullName(), QString());
        s.birthday = "20200315";
        QCOMPARE(s.ageTextAt("20210310"), QString("11月26天"));
        AppGlobals::currentDate = QDate(2021, 3, 10);
        // Starting at -1 shows that ageText writes all three numbers. The zero years are reported
        // through the pointer but left out of the text.
        int y = -1, m = -1, d = -1;
        QCOMPARE(s.ageText(&y, &m, &d), QString("11月26天"));
        QCOMPARE(QVector<int>({y, m, d}), QVector<int>({0, 11, 26}));
    }

    void sexTextFollowsTranslation()
    {
        QTranslator english;
        // The sex text is fixed when the record is made or setSex is called, so the translator has
        // to be installed before the record is constructed.
        QVERIFY(english.load(":/tonvela_en.qm"));
        qApp->installTranslator(&english);
        SubjectInfo s;
        QCOMPARE(s.sexText, QString("Male"));
        s.setSex(false);
        QCOMPARE(s.sexText, QString("Female"));
        qApp->removeTranslator(&english);
    }

    void testFromRow()
    {
        TestInfo t;
        // Fourteen values are given, two more than the record uses. The trailing "s" and "T2" must
        // not displace the subject and number at the front.
        t.fromRow({"s", "T1", "2021-01-01", "doc", "Dr", "C123", "C", "1", "data", "desc", "diag",
                   "add", "s", "T2"});
        QCOMPARE(t.subjectId, QString("s"));
        QCOMPARE(t.testNumber, QString("T1"));
        QCOMPARE(t.testDevCategroy, 'C');
        QCOMPARE(t.subType, 1);
        QCOMPARE(t.additional, QString("add"));
        // A query that found no row leaves the record as it was.
        t.fromRow({});
        // Eleven values are one short of the twelve that are accepted below, so the row is ignored
        // whole and T1 stays.
        t.fromRow(QVector<QString>(11, "x").toList());
        QCOMPARE(t.testNumber, QString("T1"));
        // An empty category is "none"; the store derives one from the serial.
        t.fromRow({"s", "T3", "", "", "", "", "", "", "", "", "", ""});
        QCOMPARE(t.testDevCategroy, char(0));
        QCOMPARE(t.subType, 0);
    }

    void defaultTest()
    {
        const TestInfo t;
        QCOMPARE(t.testDevCategroy, char(0));
        QCOMPARE(t.subType, 0);
        QVERIFY(t.testNumber.isEmpty() && t.subjectId.isEmpty() && t.testData.isEmpty());
    }

    void recordsCrossThreadsByValue()
    {
        // A queued connection copies its arguments by their registered type names; without the
        // registration the call could not be queued.
        QVERIFY(QMetaType::type("SubjectInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("TestInfo") != QMetaType::UnknownType);
        QThread worker;
        RecordEcho sender;
        RecordEcho receiver;
        // The move decides where echo runs, since a queued slot is executed in its receiver's
        // thread.
        receiver.moveToThread(&worker);
        connect(&sender, SIGNAL(sent(SubjectInfo, TestInfo)), &receiver,
                SLOT(echo(SubjectInfo, TestInfo)), Qt::QueuedConnection);
        // Signal to signal: the sender lives in the main thread, so its echoed is emitted there,
        // where the spy listens.
        connect(&receiver, SIGNAL(echoed(SubjectInfo, TestInfo)), &sender,
                SIGNAL(echoed(SubjectInfo, TestInfo)), Qt::QueuedConnection);
        QSignalSpy spy(&sender, SIGNAL(echoed(SubjectInfo, TestInfo)));
        worker.start();
        SubjectInfo s;
        s.subjectNum = "N1";
        s.setSex(false);
        TestInfo t;
        t.testNumber = "T1";
        t.testDevCategroy = 'C';
        emit sender.sent(s, t);
        // Waiting runs the main event loop, which has to deliver the queued answer. It ends at the
        // first signal, or fails after 30 seconds.
        QVERIFY(spy.wait(30000));
        // The thread must have finished before the QThread object goes out of scope.
        worker.quit();
        worker.wait();
        const auto subject = spy.first().at(0).value<SubjectInfo>();
        const auto test = spy.first().at(1).value<TestInfo>();
        QCOMPARE(subject.subjectNum, QString("N1"));
        QVERIFY(!subject.isMale());
        QCOMPARE(test.testNumber, QString("T1"));
        QCOMPARE(test.testDevCategroy, 'C');
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
