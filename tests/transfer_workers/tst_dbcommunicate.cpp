// The remote database channel through the real unixODBC driver manager and
// SQLite's ODBC driver (FreeTDS for the time-outs), importing into the
// station's enciphered database file.
#include "DatabaseFixture.h"
#include "OdbcTestPeer.h"
#include "SilentServer.h"
#include "WorkerThread.h"

#include "nControls/threads/NDBCommunicate.h"
#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "transfer/OdbcConnectionString.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QUuid>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The fetch and the import of ten thousand subjects take from a third of to
// less than twice the worker's CPU time that reference work of their kind
// takes in the same run (readLikeTheFetch, storeLikeTheImport), in the plain
// build as under the sanitizers and on a busy machine. An import that
// stores each chunk ten times over takes six times and more; a fetch or an
// import that grew with the square of the subjects, far more.
constexpr double FetchCostRatio = 4.0;
constexpr double ImportCostRatio = 4.0;

QStringList fullNameColumns()
{
    return {"ID", "FullName", "FullName", "", "BDate", "", "", "", "", "", ""};
}

QStringList everyColumn()
{
    return {"ID", "Xing", "Ming", "Sex", "BDate", "Tel", "Addr", "Card", "Allergy", "Note",
            "Created"};
}

// A port nothing listens on: bound once by the system, then let go.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Work of the fetch's kind at a known size: the rows of the peer's table
// read through the same driver, each value as a text, as the station's SQL
// helpers read a selection. Runs on whichever thread calls it; false when
// the read failed or found other rows.
bool readLikeTheFetch(const QString &database, const QList<QStringList> &expected)
{
    const QString name = QStringLiteral("referenceRead");
    QString problem;
    const QString target = OdbcConnectionString::build(
        {QString::fromLatin1(OdbcTestPeer::kSqliteDriver), QStringLiteral("localhost"), database,
         QStringLiteral("sa"), QStringLiteral("pw")},
        &problem);
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(target);
        // A query takes the driver's way of reading texts when it is made:
        // made before the connection opened, it would read them as bytes.
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.exec(QStringLiteral(
                "select ID,Xing,Ming,Sex,CONVERT(varchar(100), BDate, 23),Tel,Addr,Card,Allergy,"
                "Note,CONVERT(varchar(100), Created, 120) from Patients order by rowid"));
            while (query.next()) {
                QStringList row;
                for (int i = 0; i < 11; ++i)
                    row.append(query.value(i).isNull() ? QString() : query.value(i).toString());
                rows.append(row);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows == expected;
}

// Work of the import's kind at a known size, for the import's cost to be
// judged against: the rows stored as subjects into a copy of the empty
// station file, each number looked up first, a transaction per chunk, every
// statement prepared and bound anew as the station's SQL helpers do. Runs on
// whichever thread calls it; false when a statement failed.
bool storeLikeTheImport(const QString &file, const QList<QStringList> &rows)
{
    const QString name = QStringLiteral("reference");
    bool ok = addCipherDatabase(name, file, databasePassword());
    {
        QSqlDatabase db = QSqlDatabase::database(name, ok);
        ok = ok && db.isOpen();
        for (int start = 0; ok && start < rows.size(); start += NDBCommunicate::kImportChunkRows) {
            ok = db.transaction();
            for (const QStringList &row : rows.mid(start, NDBCommunicate::kImportChunkRows)) {
                QSqlQuery taken(db);
                taken.prepare(
                    QStringLiteral("select 1 from TSubjectInfo where SubjectNum=? limit 1"));
                taken.addBindValue(row.at(0));
                ok = ok && taken.exec() && !taken.next();
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral(
                    "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday,"
                    "Phone,Addr,Identity,Allergy,Remark,CreateDT,ModifyDT) "
                    "values(?,?,?,?,?,?,?,?,?,?,?,?,datetime('now','localtime'))"));
                insert.addBindValue(QUuid::createUuid().toString(QUuid::Id128));
                for (int i = 0; i < 3; ++i)
                    insert.addBindValue(row.at(i));
                insert.addBindValue(row.at(3) == QStringLiteral("男") ? 1 : 0);
                insert.addBindValue(
                    QDate::fromString(row.at(4), Qt::ISODate).toString(QStringLiteral("yyyyMMdd")));
                for (int i = 5; i < 11; ++i)
                    insert.addBindValue(row.at(i));
                ok = ok && insert.exec();
            }
            ok = db.commit() && ok;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What the worker signalled, recorded on the test's thread.
struct Recorder {
    QList<bool> states;
    QList<QList<QStringList>> batches;
    QStringList fetchErrors;
    QList<QVariantList> oneSubject; // ok, row, error
    QList<QVariantList> uploads;    // ok, item, error
    QList<int> progressSeq;
    QStringList progressText;
    QList<QVariantList> summaries; // insertCount, writeCount, errList

    void attach(NDBCommunicate *worker, QObject *context)
    {
        QObject::connect(worker, &NDBCommunicate::signal_DBConnectState, context,
                         [this](bool s) { states.append(s); });
        QObject::connect(worker, &NDBCommunicate::signal_clientSubjectInfoReturn, context,
                         [this](const QList<QStringList> &rows) { batches.append(rows); });
        QObject::connect(worker, &NDBCommunicate::signal_getClientSubjectErr, context,
                         [this](const QString &e) { fetchErrors.append(e); });
        QObject::connect(worker, &NDBCommunicate::signal_subjectInfoReturn, context,
                         [this](bool ok, const QStringList &row, const QString &e) {
                             oneSubject.append({ok, row, e});
                         });
        QObject::connect(worker, &NDBCommunicate::signal_uploadReportFinish, context,
                         [this](bool ok, NItemUploadTask *item, const QString &e) {
                             uploads.append({ok, QVariant::fromValue<void *>(item), e});
                         });
        QObject::connect(worker, &NDBCommunicate::signal_updateSubjectProcess, context,
                         [this](int seq, int, const QString &text) {
                             progressSeq.append(seq);
                             progressText.append(text);
                         });
        QObject::connect(worker, &NDBCommunicate::signal_updateSubjectErrList, context,
                         [this](int inserted, int written, const QStringList &errors) {
                             summaries.append({inserted, written, errors});
                         });
    }
};

} // namespace

class TestDbCommunicate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void probeReportsOnlyChanges();
    void unreachableServerIsRetriedAfterAPause();
    void batchFetchRunsTheHostSystemsStatement();
    void batchFetchWithoutReadFlagReturnsEverySubject();
    void oneSubjectFetch();
    void oneSubjectAnsweredForAnotherNumberFails();
    void failedFetchCarriesTheStatement();
    void unusableNamesAreRefusedAndNothingIsSent_data();
    void unusableNamesAreRefusedAndNothingIsSent();
    void unusableServerIsRefused_data();
    void unusableServerIsRefused();
    void readFlagAfterSave();
    void importStoresSubjectsAndSetsReadFlags();
    void importKeepsQuotesAndReportsExistingNumbers();
    void importRefusesRowsWithTheirReason();
    void importOfTenThousandSubjects();
    void importKeepsSubjectsWhenTheReadFlagCannotBeSet();
    void importMarksTheRowThatWasRead_data();
    void importMarksTheRowThatWasRead();
    void importJudgesTheReadFlagByItsValue_data();
    void importJudgesTheReadFlagByItsValue();
    void importWithoutLocalDatabaseReportsIt();
    void resultRowWritesNamedColumnsWithBoundValues();
    void freeTdsLoginFailsWithinItsTimeOut_data();
    void freeTdsLoginFailsWithinItsTimeOut();
    void stopEndsWhileTheServerDoesNotAnswer();

private:
    NDBCommunicate *newWorker(const QString &database = QString(),
                              const QString &driver = QString::fromLatin1(OdbcTestPeer::kSqliteDriver),
                              const QString &server = QStringLiteral("localhost"));
    void startWorker(NDBCommunicate *worker);
    void createPatients(bool withData = true);
    // Starts a worker on the table Patients with its read flag Done and has
    // it fetch the unread rows; true when it fetched exactly one.
    bool fetchOneUnread(const QString &driver = QString::fromLatin1(OdbcTestPeer::kSqliteDriver));

    std::unique_ptr<OdbcTestPeer> peer;
    std::unique_ptr<DatabaseFixture> local;
    std::unique_ptr<WorkerThread<NDBCommunicate>> thread;
    Recorder seen;
};

void TestDbCommunicate::initTestCase()
{
    peer = std::make_unique<OdbcTestPeer>();
    if (!peer->problem().isEmpty())
        QSKIP(qPrintable(peer->problem()));
}

void TestDbCommunicate::init()
{
    seen = Recorder();
    peer->exec(QStringLiteral("drop view if exists Patients"));
    peer->exec(QStringLiteral("drop table if exists Patients"));
    peer->exec(QStringLiteral("drop table if exists PatientRows"));
    peer->exec(QStringLiteral("drop table if exists Results"));
    peer->exec(QStringLiteral("drop table if exists y"));
    local = std::make_unique<DatabaseFixture>();
    QVERIFY(local->open());
    QVERIFY(createTables());
}

void TestDbCommunicate::cleanup()
{
    thread.reset();
    local.reset();
}

NDBCommunicate *TestDbCommunicate::newWorker(const QString &database, const QString &driver,
                                             const QString &server)
{
    auto *worker = new NDBCommunicate(server, database.isEmpty() ? peer->databasePath() : database,
                                      QStringLiteral("sa"), QStringLiteral("pw"), driver);
    seen.attach(worker, this);
    return worker;
}

void TestDbCommunicate::startWorker(NDBCommunicate *worker)
{
    thread = std::make_unique<WorkerThread<NDBCommunicate>>(worker);
    thread->invoke("onDBConnectToServer");
}

bool TestDbCommunicate::fetchOneUnread(const QString &driver)
{
    AppGlobals::currentDate = QDate(2024, 6, 7);
    AppGlobals::currentTime = QTime(10, 11, 12);
    NDBCommunicate *worker = newWorker(QString(), driver);
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    return QTest::qWaitFor([this] { return !seen.batches.isEmpty(); }, 30000) &&
           seen.batches.size() == 1 && seen.batches.first().size() == 1;
}

void TestDbCommunicate::createPatients(bool withData)
{
    QVERIFY(peer->exec(QStringLiteral(
        "create table Patients (ID text, FullName text, Xing text, Ming text, Sex text, "
        "BDate datetime, Tel text, Addr text, Card text, Allergy text, Note text, "
        "Created datetime, Done int default 0)")));
    if (!withData)
        return;
    QVERIFY(peer->exec(QStringLiteral("insert into Patients (ID,FullName,Xing,Ming,Sex,BDate,Tel,"
                                      "Addr,Card,Allergy,Note,Created,Done) values "
                                      "('7','ABC','A','BC','男','1990-05-01 00:00:00','139','Road 1',"
                                      "'110','none','n','2024-03-05 08:09:10',0),"
                                      "('8','欧阳修','欧','阳修','女','1985-12-31','','','','','',"
                                      "'2024-03-06 10:00:00',0),"
                                      "('9','Read','R','ead','1','1970-01-01','','','','','',"
                                      "'2024-01-01 00:00:00',1)")));
}

void TestDbCommunicate::probeReportsOnlyChanges()
{
    NDBCommunicate *worker = newWorker();
    startWorker(worker);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);
    // Further probes of a server that stays reachable report nothing new.
    QTest::qWait(NDBCommunicate::kProbeIntervalMs + 1000);
    QCOMPARE(seen.states, QList<bool>{true});
}

void TestDbCommunicate::unreachableServerIsRetriedAfterAPause()
{
    const QString missingFolder = peer->dir.filePath(QStringLiteral("later"));
    NDBCommunicate *worker = newWorker(missingFolder + QStringLiteral("/remote.db"));
    startWorker(worker);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    QVERIFY(QDir().mkpath(missingFolder));
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, (QList<bool>{false, true}), 10000);
}

void TestDbCommunicate::batchFetchRunsTheHostSystemsStatement()
{
    createPatients();
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), fullNameColumns(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    QTRY_COMPARE_WITH_TIMEOUT(seen.batches.size(), 1, 30000);
    const QList<QStringList> rows = seen.batches.first();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), QStringList({"7", "A", "BC", "", "1990-05-01", "", "", "", "", "", ""}));
    QCOMPARE(rows.at(1).mid(0, 5), QStringList({"8", "欧", "阳修", "", "1985-12-31"}));
}

void TestDbCommunicate::batchFetchWithoutReadFlagReturnsEverySubject()
{
    createPatients();
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QString());
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    QTRY_COMPARE_WITH_TIMEOUT(seen.batches.size(), 1, 30000);
    const QList<QStringList> rows = seen.batches.first();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringList({"7", "A", "BC", "男", "1990-05-01", "139", "Road 1", "110",
                                      "none", "n", "2024-03-05 08:09:10"}));
}

void TestDbCommunicate::oneSubjectFetch()
{
    createPatients();
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("8")));
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("9")));
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("7' or '1'='1")));
    QTRY_COMPARE_WITH_TIMEOUT(seen.oneSubject.size(), 3, 30000);
    QCOMPARE(seen.oneSubject.at(0).at(0).toBool(), true);
    QCOMPARE(seen.oneSubject.at(0).at(1).toStringList(),
             QStringList({"8", "欧", "阳修", "女", "1985-12-31", "", "", "", "", "", ""}));
    // Already taken over, and a number that only matches as SQL text: not
    // found, told at once with the number asked.
    const auto asked = [](const QString &number) {
        return QStringList{number, "", "", "", "", "", "", "", "", "", ""};
    };
    QCOMPARE(seen.oneSubject.at(1),
             (QVariantList{false, asked(QStringLiteral("9")), QStringLiteral("未找到该受试者")}));
    QCOMPARE(seen.oneSubject.at(2), (QVariantList{false, asked(QStringLiteral("7' or '1'='1")),
                                                  QStringLiteral("未找到该受试者")}));
}

// A server whose comparison ignores case answers a look-up with the number
// as it stores it: the look-up fails at once rather than take another
// subject's number or wait for its deadline.
void TestDbCommunicate::oneSubjectAnsweredForAnotherNumberFails()
{
    QVERIFY(peer->exec(QStringLiteral(
        "create table Patients (ID text collate nocase, FullName text, Xing text, Ming text, "
        "Sex text, BDate datetime, Tel text, Addr text, Card text, Allergy text, Note text, "
        "Created datetime, Done int default 0)")));
    QVERIFY(peer->exec(QStringLiteral(
        "insert into Patients (ID,Xing,Ming,Done) values ('ab7','A','B',0)")));
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("AB7")));
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("ab7")));
    QTRY_COMPARE_WITH_TIMEOUT(seen.oneSubject.size(), 2, 30000);
    QCOMPARE(seen.oneSubject.at(0),
             (QVariantList{false, QStringList{"AB7", "", "", "", "", "", "", "", "", "", ""},
                           QStringLiteral("返回受试者ID不一致")}));
    QCOMPARE(seen.oneSubject.at(1).at(0).toBool(), true);
    QCOMPARE(seen.oneSubject.at(1).at(1).toStringList().first(), QStringLiteral("ab7"));
}

void TestDbCommunicate::failedFetchCarriesTheStatement()
{
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), fullNameColumns(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("7")));
    QTRY_COMPARE_WITH_TIMEOUT(seen.fetchErrors.size(), 1, 30000);
    QCOMPARE(seen.fetchErrors.first(),
             QStringLiteral("数据库执行命令失败:select ID,FullName,FullName,CONVERT(varchar(100), "
                            "BDate, 23) from Patients where Done = 0"));
    QTRY_COMPARE_WITH_TIMEOUT(seen.oneSubject.size(), 1, 30000);
    QCOMPARE(seen.oneSubject.first().at(0).toBool(), false);
    QCOMPARE(seen.oneSubject.first().at(2).toString(),
             QStringLiteral("数据库执行命令失败:select ID,FullName,FullName,CONVERT(varchar(100), "
                            "BDate, 23) from Patients where ID=? and Done = 0"));
}

void TestDbCommunicate::unusableNamesAreRefusedAndNothingIsSent_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("statement in the table") << "x; drop table y" << "ID";
    QTest::newRow("quote in a column") << "Patients" << "I'D";
}

void TestDbCommunicate::unusableNamesAreRefusedAndNothingIsSent()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    createPatients();
    QVERIFY(peer->exec(QStringLiteral("create table y (a int)")));
    QStringList columns = fullNameColumns();
    columns[0] = column;
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(table, columns, QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    thread->invoke("onGetAClientSubject", Q_ARG(QString, QStringLiteral("7")));
    thread->invoke("onUploadReport", Q_ARG(QString, table), Q_ARG(QStringList, columns),
                   Q_ARG(QStringList, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})),
                   Q_ARG(NItemUploadTask *, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.fetchErrors.size(), 1);
    QVERIFY2(seen.fetchErrors.first().contains(table == "Patients" ? column : table),
             qPrintable(seen.fetchErrors.first()));
    QCOMPARE(seen.oneSubject.size(), 1);
    QCOMPARE(seen.oneSubject.first().at(0).toBool(), false);
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QVERIFY(!seen.uploads.first().at(2).toString().isEmpty());
    QCOMPARE(peer->rows(QStringLiteral("select count(*) from y")), QList<QStringList>{{"0"}});
    QCOMPARE(peer->rows(QStringLiteral("select count(*) from Patients where Done = 1")),
             QList<QStringList>{{"1"}});
}

void TestDbCommunicate::unusableServerIsRefused_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("driver in the server") << "a;DRIVER=/opt/evil.so";
    QTest::newRow("port 70000") << "localhost,70000";
    QTest::newRow("port abc") << "localhost,abc";
}

void TestDbCommunicate::unusableServerIsRefused()
{
    QFETCH(QString, server);
    createPatients();
    NDBCommunicate *worker =
        newWorker(QString(), QString::fromLatin1(OdbcTestPeer::kSqliteDriver), server);
    worker->setSubjectDBMap(QStringLiteral("Patients"), fullNameColumns(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    thread->invoke("onUploadReport", Q_ARG(QString, QStringLiteral("Patients")),
                   Q_ARG(QStringList, QStringList({"ID"})), Q_ARG(QStringList, QStringList({"99"})),
                   Q_ARG(NItemUploadTask *, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 1, 30000);
    QCOMPARE(seen.states, QList<bool>{false});
    QCOMPARE(seen.fetchErrors.size(), 1);
    QVERIFY2(seen.fetchErrors.first().contains(server), qPrintable(seen.fetchErrors.first()));
    QCOMPARE(seen.uploads.first().at(0).toBool(), false);
    QVERIFY2(seen.uploads.first().at(2).toString().contains(server),
             qPrintable(seen.uploads.first().at(2).toString()));
    QCOMPARE(peer->rows(QStringLiteral("select count(*) from Patients")), QList<QStringList>{{"3"}});
}

void TestDbCommunicate::readFlagAfterSave()
{
    createPatients();
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), fullNameColumns(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onSetFlagAfterSave", Q_ARG(QString, QStringLiteral("8")));
    thread->invoke("onBatchGetClientSubject");
    QTRY_COMPARE_WITH_TIMEOUT(seen.batches.size(), 1, 30000);
    QCOMPARE(seen.batches.first().size(), 1);
    QCOMPARE(peer->rows(QStringLiteral("select ID from Patients where Done = 1 order by ID")),
             (QList<QStringList>{{"8"}, {"9"}}));
}

void TestDbCommunicate::importStoresSubjectsAndSetsReadFlags()
{
    createPatients();
    AppGlobals::currentDate = QDate(2024, 6, 7);
    AppGlobals::currentTime = QTime(10, 11, 12);
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchGetClientSubject");
    QTRY_COMPARE_WITH_TIMEOUT(seen.batches.size(), 1, 30000);
    QList<QStringList> rows = seen.batches.first();
    rows[1][RemoteSubjectQuery::CreateDT].clear();
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, rows));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, 30000);
    QCOMPARE(seen.summaries.first(), (QVariantList{2, 2, QStringList()}));
    QCOMPARE(seen.progressSeq.last(), 2);
    QCOMPARE(seen.progressText.last(), QStringLiteral("受试者ID 8 导入成功"));
    QCOMPARE(local->rows(QStringLiteral("select SubjectNum,LastName,Name,Sex,Birthday,Phone,Addr,"
                                        "Identity,Allergy,Remark,CreateDT,length(SubjectId) from "
                                        "TSubjectInfo order by SubjectNum")),
             (QList<QStringList>{
                 {"7", "A", "BC", "1", "19900501", "139", "Road 1", "110", "none", "n",
                  "2024-03-05 08:09:10", "32"},
                 {"8", "欧", "阳修", "0", "19851231", "", "", "", "", "",
                  "2024-06-07 10:11:12", "32"}}));
    QCOMPARE(peer->rows(QStringLiteral("select count(*) from Patients where Done = 1")),
             QList<QStringList>{{"3"}});
}

void TestDbCommunicate::importKeepsQuotesAndReportsExistingNumbers()
{
    createPatients(false);
    QVERIFY(local->run(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum) values "
                                      "('x','S2')")));
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QString());
    startWorker(worker);
    const QStringList good = {"", "李", "四", "女", "1980-01-02", "", "", "", "", "", ""};
    QStringList first = good, second = good, third = good;
    first[0] = QStringLiteral("S1");
    first[1] = QStringLiteral("O'");
    first[2] = QStringLiteral("Brien'); drop table TSubjectInfo; --");
    second[0] = QStringLiteral("S2");
    third[0] = QStringLiteral("S3");
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, (QList<QStringList>{first, second, third})));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, 30000);
    const QString exists = QStringLiteral("第 2 行：受试者ID S2 插入失败，受试者ID已存在");
    QCOMPARE(seen.summaries.first(), (QVariantList{2, 0, QStringList{exists}}));
    QVERIFY(seen.progressText.contains(exists));
    QCOMPARE(local->rows(QStringLiteral("select SubjectNum,LastName,Name from TSubjectInfo "
                                        "order by SubjectNum")),
             (QList<QStringList>{{"S1", "O'", "Brien'); drop table TSubjectInfo; --"},
                                 {"S2", "<NULL>", "<NULL>"},
                                 {"S3", "李", "四"}}));
}

// The host system's rows go through the checks of the subject editor: a
// row it would refuse is not stored, not marked read, and its reason is
// reported with its row.
void TestDbCommunicate::importRefusesRowsWithTheirReason()
{
    createPatients(false);
    const QStringList numbers = {"G1", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "G2"};
    for (const QString &number : numbers)
        QVERIFY(peer->exec(QStringLiteral("insert into Patients (ID,Done) values ('%1',0)")
                               .arg(number)));
    // As the fetch delivers them: number, family and given name, sex,
    // birthday, phone, address, identity, allergy, remark, creation time.
    const auto row = [](const char *number, const char *last, const char *name,
                        const char *sex, const char *birthday, const char *created) {
        return QStringList{number, last, name, sex, birthday, "", "", "", "", "", created};
    };
    const QList<QStringList> rows = {
        row("G1", "张", "三", "男", "1980-01-02", "2024-01-01 08:00:00"),
        row("B1", "张", "", "男", "1980-01-02", "2024-01-01 08:00:00"),
        row("B2", "", "", "女", "1980-01-02", "2024-01-01 08:00:00"),
        row("B3", "王", "五", "男", "02.01.1980", "2024-01-01 08:00:00"),
        row("B4", "王", "五", "男", "1800-01-02", "2024-01-01 08:00:00"),
        row("B5", "王", "五", "男", "2025-01-02", "2024-01-01 08:00:00"),
        row("B6", "王", "五", "男", "1980-01-02", "2099-01-01 08:00:00"),
        row("B7", "王", "五", "男", "1980-01-02", "next week"),
        row("G2", "李", "四", " 男 ", "1980-01-02", ""),
    };
    AppGlobals::currentDate = QDate(2024, 6, 7);
    AppGlobals::currentTime = QTime(10, 11, 12);
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, rows));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, 30000);
    const QStringList refused = {
        QStringLiteral("第 2 行：受试者ID B1 插入失败，缺少名称"),
        QStringLiteral("第 3 行：受试者ID B2 插入失败，缺少姓氏"),
        QStringLiteral("第 4 行：受试者ID B3 插入失败，出生日期无效"),
        QStringLiteral("第 5 行：受试者ID B4 插入失败，出生日期早于1900年"),
        QStringLiteral("第 6 行：受试者ID B5 插入失败，出生日期晚于今天"),
        QStringLiteral("第 7 行：受试者ID B6 插入失败，创建时间晚于今天"),
        QStringLiteral("第 8 行：受试者ID B7 插入失败，创建时间无效"),
    };
    QCOMPARE(seen.summaries.first(), (QVariantList{2, 2, refused}));
    for (const QString &text : refused)
        QVERIFY2(seen.progressText.contains(text), qPrintable(text));
    QCOMPARE(local->rows(QStringLiteral("select SubjectNum,Sex,Birthday,CreateDT from "
                                        "TSubjectInfo order by SubjectNum")),
             (QList<QStringList>{{"G1", "1", "19800102", "2024-01-01 08:00:00"},
                                 {"G2", "1", "19800102", "2024-06-07 10:11:12"}}));
    QCOMPARE(peer->rows(QStringLiteral("select ID from Patients where Done = 1 order by ID")),
             (QList<QStringList>{{"G1"}, {"G2"}}));
}

// The fetch's and the import's costs are judged as ratios to reading and to
// storing the same subjects without the station, on the worker's thread in
// the same run, before the fetch and after the import: what the machine's
// load and the sanitizers add to a thread's CPU time weighs on both alike.
void TestDbCommunicate::importOfTenThousandSubjects()
{
    // A host system's patient table: sized columns and a key. Qt's ODBC
    // driver reads each value into a buffer of its column's size, 128 KB for
    // an unsized text, which the address sanitizer maps afresh each time;
    // without the key every read flag's update scans the whole table. That
    // work of Qt's and of the peer's would outweigh the station's own.
    QVERIFY(peer->exec(QStringLiteral(
        "create table Patients (ID varchar(20) primary key, Xing varchar(20), Ming varchar(30), "
        "Sex varchar(4), BDate datetime, Tel varchar(20), Addr varchar(100), Card varchar(20), "
        "Allergy varchar(100), Note varchar(200), Created datetime, Done int default 0)")));
    constexpr int count = 10000;
    // Every field given, so that each is seen to arrive.
    QVERIFY(peer->exec(
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into Patients (ID,Xing,Ming,Sex,BDate,Tel,Addr,Card,Allergy,Note,Created) "
            "select 'P' || i, '张', '三' || i, case i % 2 when 0 then '男' else '女' end, "
            "'1980-01-02', '139' || i, '幸福路 ' || i || ' 号', 'C' || i, '青霉素', '复诊 ' || i, "
            "'2024-01-01 08:00:00' from n")
            .arg(count)));
    // The rows as the fetch delivers them, and the subjects as stored.
    QList<QStringList> rows;
    QList<QStringList> subjects;
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        rows.append({"P" + n, "张", "三" + n, i % 2 ? "女" : "男", "1980-01-02", "139" + n,
                     "幸福路 " + n + " 号", "C" + n, "青霉素", "复诊 " + n, "2024-01-01 08:00:00"});
        subjects.append({"P" + n, "张", "三" + n, i % 2 ? "0" : "1", "19800102", "139" + n,
                         "幸福路 " + n + " 号", "C" + n, "青霉素", "复诊 " + n,
                         "2024-01-01 08:00:00"});
    }
    const QString copies[] = {local->dir.filePath(QStringLiteral("reference-1.db")),
                              local->dir.filePath(QStringLiteral("reference-2.db"))};
    for (const QString &file : copies)
        QVERIFY(QFile::copy(local->path(), file));
    NDBCommunicate *worker = newWorker();
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{true}, 30000);

    // The test waits for each piece of work nearly as long as Qt Test lets
    // its function run (five minutes, three times that in the sanitizer
    // build).
    const int waitMs = qMax(240000, qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT"));
    // CPU milliseconds of the worker's thread for reference work run there,
    // waited for as the station's slots are; -1 when it failed. The work
    // holds what it uses: a wait that runs out leaves it running.
    const auto cpuMsOf = [&](const std::function<bool()> &work) {
        const auto done = std::make_shared<QAtomicInt>(0);
        const qint64 before = thread->cpuMs();
        thread->post([work, done] { done->storeRelease(work() ? 1 : 2); });
        if (!QTest::qWaitFor([&] { return done->loadAcquire() != 0; }, waitMs))
            return qint64(-1);
        const qint64 used = thread->cpuMs() - before;
        return done->loadAcquire() == 1 ? used : qint64(-1);
    };
    qint64 readMs[2];
    qint64 storeMs[2];
    const auto measureReferences = [&](int i) {
        readMs[i] = cpuMsOf(
            [database = peer->databasePath(), rows] { return readLikeTheFetch(database, rows); });
        storeMs[i] = cpuMsOf([file = copies[i], rows] { return storeLikeTheImport(file, rows); });
    };
    measureReferences(0);
    const qint64 fetchStart = thread->cpuMs();
    thread->invoke("onBatchGetClientSubject");
    QTRY_COMPARE_WITH_TIMEOUT(seen.batches.size(), 1, waitMs);
    const qint64 importStart = thread->cpuMs();
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, seen.batches.first()));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, waitMs);
    const qint64 importEnd = thread->cpuMs();
    measureReferences(1);

    QCOMPARE(seen.batches.first(), rows);
    QCOMPARE(seen.summaries.first(), (QVariantList{count, count, QStringList()}));
    // Progress is throttled, but the last subject is always reported.
    QVERIFY(seen.progressSeq.size() < count);
    QCOMPARE(seen.progressSeq.last(), count);
    QCOMPARE(local->rows(QStringLiteral(
                 "select SubjectNum,LastName,Name,Sex,Birthday,Phone,Addr,Identity,Allergy,Remark,"
                 "CreateDT from TSubjectInfo order by rowid")),
             subjects);
    QCOMPARE(peer->rows(QStringLiteral("select count(*) from Patients where Done = 1")),
             QList<QStringList>{{QString::number(count)}});

    for (int i = 0; i < 2; ++i) {
        QVERIFY2(readMs[i] >= 0, "reading the rows without the station failed");
        QVERIFY2(storeMs[i] >= 0, "storing the subjects without the station failed");
    }
    // The larger of each pair: load that came and went during the run does
    // not count against the station.
    const qint64 fetchMs = importStart - fetchStart;
    const qint64 importMs = importEnd - importStart;
    const double fetchRatio = double(fetchMs) / double(qMax(qint64(1), qMax(readMs[0], readMs[1])));
    const double importRatio =
        double(importMs) / double(qMax(qint64(1), qMax(storeMs[0], storeMs[1])));
    const QString cost =
        QStringLiteral("CPU time: the fetch %1 ms against reading the rows %2 and %3 ms, "
                       "%4 times (bound %5); the import %6 ms against storing the subjects %7 "
                       "and %8 ms, %9 times (bound %10).")
            .arg(fetchMs)
            .arg(readMs[0])
            .arg(readMs[1])
            .arg(fetchRatio, 0, 'f', 2)
            .arg(FetchCostRatio, 0, 'f', 1)
            .arg(importMs)
            .arg(storeMs[0])
            .arg(storeMs[1])
            .arg(importRatio, 0, 'f', 2)
            .arg(ImportCostRatio, 0, 'f', 1);
    qInfo("%s", qPrintable(cost));
    QVERIFY2(fetchRatio < FetchCostRatio, qPrintable(cost));
    QVERIFY2(importRatio < ImportCostRatio, qPrintable(cost));
}

void TestDbCommunicate::importKeepsSubjectsWhenTheReadFlagCannotBeSet()
{
    NDBCommunicate *worker = newWorker(peer->dir.filePath(QStringLiteral("gone/remote.db")));
    worker->setSubjectDBMap(QStringLiteral("Patients"), everyColumn(), QStringLiteral("Done"));
    startWorker(worker);
    QList<QStringList> rows;
    for (const char *number : {"R1", "R2", "R3"})
        rows.append({number, "张", "三", "男", "1980-01-02", "", "", "", "", "", ""});
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, rows));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, 30000);
    QCOMPARE(seen.summaries.first(),
             (QVariantList{3, 0,
                           QStringList{QStringLiteral("受试者ID R1 已读标记修改失败"),
                                       QStringLiteral("受试者ID R2 已读标记修改失败"),
                                       QStringLiteral("受试者ID R3 已读标记修改失败")}}));
    QCOMPARE(local->value(QStringLiteral("select count(*) from TSubjectInfo")), QStringLiteral("3"));
}

void TestDbCommunicate::importMarksTheRowThatWasRead_data()
{
    QTest::addColumn<QString>("remoteNumber");
    QTest::addColumn<bool>("goneBeforeMarked");
    QTest::addColumn<QVariantList>("summary");

    const QVariantList marked = {1, 1, QStringList()};
    QTest::newRow("plain number") << "H5" << false << marked;
    QTest::newRow("line feed after the number") << "H5\n" << false << marked;
    QTest::newRow("blanks around the number") << "  H5 " << false << marked;
    QTest::newRow("carriage return and tab") << "\tH5\r\n" << false << marked;
    QTest::newRow("row gone before it is marked")
        << "H5\n" << true
        << QVariantList{1, 0, QStringList{QStringLiteral("受试者ID H5 已读标记修改失败")}};
}

// The station stores the number trimmed; the host system's row is marked
// by the number it holds, and a subject counts as marked only when a row
// was. A row left unmarked would be fetched again by every later import and
// refused as existing.
void TestDbCommunicate::importMarksTheRowThatWasRead()
{
    QFETCH(QString, remoteNumber);
    QFETCH(bool, goneBeforeMarked);
    QFETCH(QVariantList, summary);
    createPatients(false);
    QVERIFY(peer->exec(QStringLiteral("insert into Patients (ID,Xing,Ming,Sex,BDate,Created,Done) "
                                      "values (?,'张','三','男','1980-01-02',"
                                      "'2024-01-01 08:00:00',0)"),
                       {remoteNumber}));
    QVERIFY(fetchOneUnread());
    QCOMPARE(seen.batches.first().first().first(), remoteNumber);
    if (goneBeforeMarked)
        QVERIFY(peer->exec(QStringLiteral("delete from Patients")));
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, seen.batches.first()));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, 30000);
    QCOMPARE(seen.summaries.first(), summary);
    QCOMPARE(local->rows(QStringLiteral("select SubjectNum from TSubjectInfo")),
             QList<QStringList>{{"H5"}});
    thread->invoke("onBatchGetClientSubject");
    QTRY_COMPARE_WITH_TIMEOUT(seen.batches.size(), 2, 30000);
    QVERIFY(seen.batches.last().isEmpty()); // nothing left to fetch again
}

void TestDbCommunicate::importJudgesTheReadFlagByItsValue_data()
{
    QTest::addColumn<QString>("viewTrigger");  // the view's update trigger; none: a table
    QTest::addColumn<QString>("tableTrigger"); // the table's own trigger after an update
    QTest::addColumn<bool>("noCount");         // the driver counts no rows (-1)
    QTest::addColumn<QVariantList>("summary");
    QTest::addColumn<QString>("flagAfter");

    const QVariantList marked{1, 1, QStringList()};
    const QVariantList unmarked{1, 0, QStringList{QStringLiteral("受试者ID H6 已读标记修改失败")}};
    const QString setBack = QStringLiteral("update Patients set Done = 0 where ID = new.ID;");
    QTest::newRow("a view's trigger marks the row, 0 rows counted")
        << "update PatientRows set Done = new.Done where ID = old.ID;" << QString() << false
        << marked << "1";
    QTest::newRow("a view's trigger marks nothing, 0 rows counted")
        << "select 1;" << QString() << false << unmarked << "0";
    QTest::newRow("a trigger sets the flag back, 1 row counted")
        << QString() << setBack << false << unmarked << "0";
    QTest::newRow("the row marked, -1 counted") << QString() << QString() << true << marked << "1";
    QTest::newRow("a trigger sets the flag back, -1 counted")
        << QString() << setBack << true << unmarked << "0";
}

// Whatever the driver counts (none through a view's trigger, -1 as SQL
// Server with NOCOUNT ON, one row where a trigger sets the flag back),
// whether the subject is marked is read from its flag. A row left unmarked
// would be fetched again by every later import and refused as existing.
void TestDbCommunicate::importJudgesTheReadFlagByItsValue()
{
    QFETCH(QString, viewTrigger);
    QFETCH(QString, tableTrigger);
    QFETCH(bool, noCount);
    QFETCH(QVariantList, summary);
    QFETCH(QString, flagAfter);
    createPatients(false);
    QString rows = QStringLiteral("Patients");
    if (!viewTrigger.isEmpty()) {
        rows = QStringLiteral("PatientRows");
        QVERIFY(peer->exec(QStringLiteral("alter table Patients rename to PatientRows")));
        QVERIFY(peer->exec(QStringLiteral("create view Patients as select * from PatientRows")));
        QVERIFY(peer->exec(QStringLiteral("create trigger MarkRead instead of update on Patients "
                                          "begin %1 end")
                               .arg(viewTrigger)));
    }
    if (!tableTrigger.isEmpty())
        QVERIFY(peer->exec(QStringLiteral("create trigger SetBack after update on Patients "
                                          "begin %1 end")
                               .arg(tableTrigger)));
    QVERIFY(peer->exec(QStringLiteral("insert into %1 (ID,Xing,Ming,Sex,BDate,Created,Done) "
                                      "values ('H6','张','三','男','1980-01-02',"
                                      "'2024-01-01 08:00:00',0)")
                           .arg(rows)));
    QVERIFY2(!noCount || peer->hasNoCountDriver(), "the driver counting no rows was not built");
    QVERIFY(fetchOneUnread(noCount ? QString::fromLatin1(OdbcTestPeer::kNoCountDriver)
                                   : QString::fromLatin1(OdbcTestPeer::kSqliteDriver)));
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, seen.batches.first()));
    QTRY_COMPARE_WITH_TIMEOUT(seen.summaries.size(), 1, 30000);
    QCOMPARE(seen.summaries.first(), summary);
    QCOMPARE(peer->rows(QStringLiteral("select Done from %1").arg(rows)),
             QList<QStringList>{{flagAfter}});
}

void TestDbCommunicate::importWithoutLocalDatabaseReportsIt()
{
    AppGlobals::appDir = local->dir.filePath(QStringLiteral("missing/"));
    NDBCommunicate *worker = newWorker();
    startWorker(worker);
    thread->invoke("onBatchAddToDB", Q_ARG(QList<QStringList>, (QList<QStringList>{{"1"}})));
    QTRY_COMPARE_WITH_TIMEOUT(seen.fetchErrors.size(), 1, 30000);
    QVERIFY(seen.fetchErrors.first().startsWith(QStringLiteral("打开本地数据库失败")));
    QCOMPARE(seen.summaries.size(), 0);
}

void TestDbCommunicate::resultRowWritesNamedColumnsWithBoundValues()
{
    QVERIFY(peer->exec(QStringLiteral("create table Results (a text, b text, c text)")));
    NDBCommunicate *worker = newWorker();
    startWorker(worker);
    auto *token = reinterpret_cast<NItemUploadTask *>(quintptr(0x1234));
    thread->invoke("onUploadReport", Q_ARG(QString, QStringLiteral("Results")),
                   Q_ARG(QStringList, QStringList({"a", "", "c"})),
                   Q_ARG(QStringList, QStringList({"张'三", "skipped", "x');drop table Results;--"})),
                   Q_ARG(NItemUploadTask *, token));
    thread->invoke("onUploadReport", Q_ARG(QString, QStringLiteral("Missing")),
                   Q_ARG(QStringList, QStringList({"a"})), Q_ARG(QStringList, QStringList({"1"})),
                   Q_ARG(NItemUploadTask *, token));
    QTRY_COMPARE_WITH_TIMEOUT(seen.uploads.size(), 2, 30000);
    QCOMPARE(seen.uploads.at(0),
             (QVariantList{true, QVariant::fromValue<void *>(token), QString()}));
    QCOMPARE(seen.uploads.at(1).at(0).toBool(), false);
    QVERIFY(seen.uploads.at(1).at(2).toString().contains(QStringLiteral("Missing")));
    QCOMPARE(peer->rows(QStringLiteral("select a, b, c from Results")),
             (QList<QStringList>{{"张'三", "<NULL>", "x');drop table Results;--"}}));
}

void TestDbCommunicate::freeTdsLoginFailsWithinItsTimeOut_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("closed port") << false;
    QTest::newRow("server silent for a minute") << true;
}

// The login gives up after its 2 s. One that waited longer (15 s) or for the
// server (a minute) would be far past the 8 s allowed here.
void TestDbCommunicate::freeTdsLoginFailsWithinItsTimeOut()
{
    QFETCH(bool, listening);
    SilentServer silent(60000);
    const quint16 port = listening ? silent.port() : closedPort();
    // The default driver name finds FreeTDS registered as "SQL Server".
    NDBCommunicate *worker = newWorker(QStringLiteral("TTonvelaData"), QString(),
                                       QStringLiteral("127.0.0.1,%1").arg(port));
    QElapsedTimer clock;
    clock.start();
    startWorker(worker);
    QTRY_COMPARE_WITH_TIMEOUT(seen.states, QList<bool>{false}, 30000);
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(listening ? silent.accepted() > 0 : silent.accepted() == 0);
}

// The stop comes while the first login waits on a server silent for a
// minute: it ends with that login's 2 s time-out. A stop that waited for a
// login of 15 s, or for the server's answer, would be far past 8 s.
void TestDbCommunicate::stopEndsWhileTheServerDoesNotAnswer()
{
    SilentServer silent(60000);
    NDBCommunicate *worker = newWorker(QStringLiteral("TTonvelaData"), QString(),
                                       QStringLiteral("127.0.0.1,%1").arg(silent.port()));
    startWorker(worker);
    QTRY_VERIFY_WITH_TIMEOUT(silent.accepted() > 0, 30000); // the first login is under way
    const qint64 stopMs = thread->stop();
    QVERIFY2(stopMs < 8000, qPrintable(QString::number(stopMs)));
}

QTEST_MAIN(TestDbCommunicate)
#include "tst_dbcommunicate.moc"
