/*
 * Exercises the SQL helpers against a real SQLite file that is made anew for each test. Each test
 * runs a helper on the "sqlite3" connection and then looks at three things: the return value, the
 * output argument, and the error texts the fixture recorded in shownTexts and shownTitles. Batches
 * are checked further by counting the rows left in the tables, which tells a rollback from a
 * partial write. Failures on a worker thread, or before the GUI thread is known, must be returned
 * without a box. One test replaces the recording with the real dialog and operates it from a
 * timer.
 */
#include "DatabaseFixture.h"

#include "nControls/DbErrorBox.h"
#include "storage/SqlHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <memory>

// QtTest calls init and cleanup around each data row as well as each plain test, so every case
// starts with the same three rows in T and an empty list of shown errors.
class TestSqlHelpers : public QObject {
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> db;

    // Runs a failing statement on a connection of its own in a worker
    // thread, as the transfer worker does, and hands back the result.
    bool failOnWorkerThread(QString *value)
    {
        // Starts as true so that a thread that never reached the helpers would not pass for the
        // expected failure.
        bool result = true;
        // The path is read here, before the worker starts, so the fixture itself is not touched
        // from the other thread for it.
        const QString file = db->path();
        std::unique_ptr<QThread> worker(QThread::create([&] {
            DatabaseFixture::addConnection(QStringLiteral("curThreadDB"), file,
                                           QStringLiteral("wuptracHN"));
            result = execSql(QStringLiteral("curThreadDB"), QStringLiteral("select * from TNone"));
            // The call stands before the "or", so it runs whatever execSql gave. The result is
            // true if either helper reported success, and false only when both failed.
            result = selectValue(QStringLiteral("curThreadDB"),
                                 QStringLiteral("select x from TNone"), *value) ||
                     result;
            // Qt allows a connection to be used only in the thread that created it, so it is
            // closed and removed here. The temporary handle dies at the end of this statement,
            // which leaves no open handle when the name is removed.
            QSqlDatabase::database(QStringLiteral("curThreadDB")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("curThreadDB"));
        }));
        worker->start();
        // Blocks until the thread has ended. That keeps the variables captured by reference alive
        // and makes result and value readable without a lock.
        worker->wait();
        return result;
    }

private slots:
    void init()
    {
        db = std::make_unique<DatabaseFixture>();
        QVERIFY(db->open());
        QVERIFY(db->run("create table T (a TEXT, b INT)"));
        // One NULL in each column, so the tests can see how NULL is turned into text. Later tests
        // rely on the count of three and on b staying below 7.
        QVERIFY(db->run("insert into T values ('x', 1), (NULL, 2), ('z', NULL)"));
        // Left empty on purpose for the select that finds no row.
        QVERIFY(db->run("create table TVersion (Verison VARCHAR (50))"));
    }
    void cleanup() { db.reset(); }

    void selectsReadFieldsAsText()
    {
        QList<QStringList> rows;
        // SQLite sorts NULL first; ordering by "b is null" before b moves that row to the end,
        // giving 1, 2, NULL. The literal 1.5 shows that a real number also arrives as text.
        QVERIFY(selectRows("sqlite3", "select a, b, 1.5 from T order by b is null, b", 3, rows));
        const QList<QStringList> expected{{"x", "1", "1.5"}, {"", "2", "1.5"}, {"z", "", "1.5"}};
        QCOMPARE(rows, expected);

        // The old entry must be gone afterwards: the helpers replace the list and do not append to
        // it.
        QStringList flat{"old"};
        QVERIFY(selectRowsFlat("sqlite3", "select a, b from T order by b is null, b", 2, flat));
        // Row after row in one list, two fields each, with NULL as an empty text so that the
        // positions stay aligned.
        QCOMPARE(flat, QStringList({"x", "1", "", "2", "z", ""}));

        QStringList column{"old"};
        QVERIFY(selectColumn("sqlite3", "select b from T order by b is null, b", column));
        QCOMPARE(column, QStringList({"1", "2", ""}));

        QString value = "old";
        QVERIFY(selectValue("sqlite3", "select a from T where b = 1", value));
        QCOMPARE(value, QString("x"));
        QVERIFY(db->shownTexts.isEmpty());
    }

    void emptyResults()
    {
        QStringList column{"kept"};
        // The helpers differ on an empty result. selectColumn and selectValue return false, while
        // selectRowsFlat and selectRows return true. None of them shows an error, so false alone
        // does not mean that the statement failed.
        QVERIFY(!selectColumn("sqlite3", "select a from T where 0", column));
        QVERIFY(column.isEmpty());
        QStringList flat{"kept"};
        QVERIFY(selectRowsFlat("sqlite3", "select a from T where 0", 1, flat));
        QVERIFY(flat.isEmpty());
        QList<QStringList> rows{{"kept"}};
        QVERIFY(selectRows("sqlite3", "select a from T where 0", 1, rows));
        QVERIFY(rows.isEmpty());
        QString value = "kept";
        // Without a row the value is left as it was, whereas the list helpers empty their output.
        QVERIFY(!selectValue("sqlite3", "select Verison from TVersion", value));
        QCOMPARE(value, QString("kept"));
        QVERIFY(db->shownTexts.isEmpty());
    }

    void failuresShowStatementAndMessage_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::newRow("execSql") << "execSql";
        QTest::newRow("selectValue") << "selectValue";
        QTest::newRow("selectColumn") << "selectColumn";
        QTest::newRow("selectRowsFlat") << "selectRowsFlat";
        QTest::newRow("selectRows") << "selectRows";
        QTest::newRow("readEngineRows") << "readEngineRows";
    }
    void failuresShowStatementAndMessage()
    {
        QFETCH(QString, helper);
        const QString sql = "select x from TMissing";
        QString value = "before";
        QStringList list{"before"};
        QList<QStringList> rows{{"before"}};
        bool ok = true;
        if (helper == "execSql")
            ok = execSql("sqlite3", sql);
        else if (helper == "selectValue")
            ok = selectValue("sqlite3", sql, value);
        else if (helper == "selectColumn")
            ok = selectColumn("sqlite3", sql, list);
        else if (helper == "selectRowsFlat")
            ok = selectRowsFlat("sqlite3", sql, 1, list);
        else if (helper == "selectRows")
            ok = selectRows("sqlite3", sql, 1, rows);
        else
            ok = readEngineRows("sqlite3", sql, {}, 1, [](const EngineField *) {});
        QVERIFY(!ok);
        // Comparing the whole list also proves that one failure shows exactly one box.
        QCOMPARE(db->shownTitles, QStringList{"数据库执行失败"});
        // The box text is the statement, a blank line, then the engine's message.
        QVERIFY2(db->shownTexts.first().startsWith(sql + "\n\n"),
                 qPrintable(db->shownTexts.first()));
        QVERIFY2(db->shownTexts.first().contains("no such table: TMissing"),
                 qPrintable(db->shownTexts.first()));
        // The driver's message reaches the caller where the helper has room for it.
        if (helper == "selectValue")
            QVERIFY(value != "before" && !value.isEmpty());
        if (helper == "selectColumn" || helper == "selectRowsFlat")
            QCOMPARE(list.size(), 2);
        // selectRows has no place for a message in its list of rows, so it only hands back an
        // empty list.
        if (helper == "selectRows")
            QVERIFY(rows.isEmpty());
    }

    // The engine's fields give the texts the other helpers give, NULL apart
    // from the empty text, with the kind of value stored.
    void engineRowsGiveTheTextsOfTheOtherHelpers()
    {
        // Column v has no declared type, so SQLite stores each value with the type it was written
        // with. n only fixes the order of the rows.
        QVERIFY(db->run("create table V (n INT, v)"));
        // Row n ends up at index n - 1 in the lists below. The values cover the spots where
        // formatting could differ: empty text against NULL, whole and very large or small reals,
        // blobs, multi-byte text and the largest 64-bit integer.
        QVERIFY(db->run("insert into V values (1, 'x'), (2, ''), (3, NULL), (4, 42), (5, -7), "
                        "(6, 1.5), (7, 1.0), (8, 0.1), (9, 1e20), (10, 2.5e-7), (11, X'616263'), "
                        "(12, X''), (13, '王小明'), (14, 9223372036854775807)"));
        const QString sql = "select n, v from V where n >= ? order by n";
        QList<QStringList> expected;
        // The reference is taken from selectRows on the same statement, so the comparison is
        // between the two helpers and not with texts typed in here.
        QVERIFY(selectRows("sqlite3", sql, {1}, 2, expected));
        QCOMPARE(expected.size(), 14);
        QList<QStringList> rows;
        QStringList kinds;
        QList<bool> nulls;
        // Called once for each row with an array of the two requested fields. The texts are copied
        // into QStrings at once, using the given size.
        QVERIFY(readEngineRows("sqlite3", sql, {1}, 2, [&](const EngineField *f) {
            QStringList row;
            for (int i = 0; i < 2; ++i)
                row << (f[i].data ? QString::fromUtf8(f[i].data, f[i].size) : QString());
            rows << row;
            // Recorded separately because a null QString compares equal to an empty one, so
            // comparing the rows could not tell NULL from ''.
            nulls << !f[1].data;
            // Indexed by the field's kind, so the order has to follow the numbers of the kinds,
            // from 0 for null to 4 for blob.
            const char *const names[] = {"null", "integer", "real", "text", "blob"};
            kinds << names[f[1].kind];
        }));
        QCOMPARE(rows, expected);
        QCOMPARE(kinds, QStringList({"text", "text", "null", "integer", "integer", "real", "real",
                                     "real", "real", "real", "blob", "blob", "text", "integer"}));
        // Only the row with n = 3, at index 2, may have a null pointer. The empty text of row 2
        // and the empty blob of row 12 must therefore come with a non-null one.
        QCOMPARE(nulls.count(true), 1);
        QVERIFY(nulls.at(2));
        // A real 1.0 reads "1", just like an integer; only its kind still says that it is a real.
        QCOMPARE(rows.at(6).at(1), QString("1"));
        QCOMPARE(rows.at(8).at(1), QString("1e+20"));
        QVERIFY(db->shownTexts.isEmpty());
    }

    // A statement the engine rows cannot run is refused with the box, as a
    // failed query is, before any row is handed over.
    void engineRowsRefuseWhatTheyCannotRun_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("fields");
        // The first statement alone would be valid. The refusal has to come before it yields a
        // row, and the delete after it must not run either.
        QTest::newRow("two statements") << "sqlite3" << "select a from T; delete from T" << 0 << 1;
        QTest::newRow("too few values") << "sqlite3" << "select a from T where b = ?" << 0 << 1;
        QTest::newRow("too many values") << "sqlite3" << "select a from T" << 1 << 1;
        QTest::newRow("more fields than columns") << "sqlite3" << "select a from T" << 0 << 2;
        QTest::newRow("another driver's connection") << "plainSqlite" << "select 1" << 0 << 1;
    }
    void engineRowsRefuseWhatTheyCannotRun()
    {
        QFETCH(QString, connection);
        QFETCH(QString, sql);
        QFETCH(int, bound);
        QFETCH(int, fields);
        {
            // The inner block ends the handle's life before removeDatabase is called below; Qt
            // warns that a connection is still in use while a handle to it exists.
            QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "plainSqlite");
            plain.setDatabaseName(":memory:");
            QVERIFY(plain.open());
        }
        QVariantList values;
        // Binds the numbers 0 to bound - 1; only how many there are matters for these cases.
        for (int i = 0; i < bound; ++i)
            values << i;
        int rows = 0;
        QVERIFY(!readEngineRows(connection, sql, values, fields, [&](const EngineField *) { ++rows; }));
        QCOMPARE(rows, 0);
        QCOMPARE(db->shownTexts.size(), 1);
        QVERIFY2(db->shownTexts.first().startsWith(sql + "\n\n"), qPrintable(db->shownTexts.first()));
        // The three rows from init are still there, so the delete in the first case was not
        // executed.
        QCOMPARE(db->value("select count(*) from T"), QString("3"));
        QSqlDatabase::removeDatabase("plainSqlite");
    }

    // The engine's own "full" result (here a page limit the file reaches):
    // the operator is told, in the station's language, that nothing was
    // stored.
    void fullDiskIsSaidInTheStationsLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("said");
        QTest::newRow("Chinese") << false << "数据库执行失败" << "磁盘已满，数据未保存。";
        QTest::newRow("English") << true << "Database execution failed"
                                 << "The disk is full; the data have not been saved.";
    }
    void fullDiskIsSaidInTheStationsLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, said);
        QTranslator translator;
        if (english) {
            QVERIFY(translator.load(QStringLiteral(":/tonvela_en.qm")));
            // Installed before the failing statement, because the title and text are translated
            // when the error is shown.
            QCoreApplication::installTranslator(&translator);
        }
        QString pages;
        QVERIFY(selectValue("sqlite3", "PRAGMA page_count", pages));
        // The limit is the present number of pages, so the file may not grow by even one. A blob
        // of 100000 zero bytes then makes SQLite report a full database without filling a real
        // disk.
        QVERIFY(db->run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        const QString sql = "insert into T values (zeroblob(100000), 3)";
        const bool stored = execSql("sqlite3", sql);
        // Removed before the checks, since a failed check leaves the function at once. The texts
        // to compare were already recorded.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(!stored);
        QCOMPARE(db->shownTitles, QStringList{title});
        // The explanation comes first, then the statement, then the engine's message, each divided
        // by a blank line.
        QVERIFY2(db->shownTexts.first().startsWith(said + "\n\n" + sql + "\n\n"),
                 qPrintable(db->shownTexts.first()));
    }

    void workerThreadFailureIsOnlyReturned()
    {
        QString value = "before";
        QVERIFY(!failOnWorkerThread(&value));
        // The caller on a worker thread gets false and a message in value; a box belongs to the
        // GUI thread.
        QVERIFY(db->shownTexts.isEmpty());
        QVERIFY(value != "before");
    }

    void boundValuesAreNeverSql()
    {
        // Pasted into a statement between quotes, this text would end the literal and drop the
        // table. Bound as a value, it has to come back character for character.
        const QString hostile = "x'); drop table T; --";
        QVERIFY(execSql("sqlite3", "insert into T (a, b) values (?, ?)", {hostile, 7}));
        QString value;
        QVERIFY(selectValue("sqlite3", "select a from T where b = ?", {7}, value));
        QCOMPARE(value, hostile);
        QStringList column;
        QVERIFY(selectColumn("sqlite3", "select b from T where a = ?", {hostile}, column));
        QCOMPARE(column, QStringList{"7"});
        QList<QStringList> rows;
        // Finds the rows with b = 2 and b = 7. The row whose b is NULL does not match, because
        // comparing NULL with a number is not true.
        QVERIFY(selectRows("sqlite3", "select a, b from T where b > ? order by b", {1}, 2, rows));
        QCOMPARE(rows.size(), 2);
        QStringList flat;
        QVERIFY(selectRowsFlat("sqlite3", "select b from T where b >= ? order by b", {2}, 1, flat));
        QCOMPARE(flat, QStringList({"2", "7"}));
    }

    // An empty text is stored as an empty text, whether it comes as an empty
    // or a null QString; only an invalid QVariant stores NULL.
    void boundTextKeepsEmptyApartFromNull_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QString>("storedType");
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "text";
        QTest::newRow("null QString") << QVariant(QString()) << "text";
        QTest::newRow("no value") << QVariant() << "null";
    }
    void boundTextKeepsEmptyApartFromNull()
    {
        QFETCH(QVariant, bound);
        QFETCH(QString, storedType);
        // The number 90 occurs in no other row, so it identifies the inserted one without looking
        // at a.
        QVERIFY(execSql("sqlite3", "insert into T (a, b) values (?, ?)", {bound, 90}));
        QCOMPARE(db->value("select typeof(a) from T where b = 90"), storedType);
        // Looked up by the same value, the empty text finds its row; NULL equals nothing.
        const bool text = storedType == QLatin1String("text");
        QStringList column;
        // selectColumn returns false when no row is found, so its result has to equal text: true
        // for the two empty texts, false for NULL.
        QCOMPARE(selectColumn("sqlite3", "select b from T where a = ?", {bound}, column), text);
        QCOMPARE(column, text ? QStringList{"90"} : QStringList());
        QVERIFY(db->shownTexts.isEmpty());
    }

    void batchStopsAtFirstFailureAndRollsBack()
    {
        // The first insert succeeds by itself, the second names a table that does not exist, and
        // the third must never be tried.
        const QStringList batch{"insert into T values ('first', 10)",
                                "insert into TMissing values (1)",
                                "insert into T values ('third', 30)"};
        QVERIFY(!execSqlBatch("sqlite3", batch));
        QCOMPARE(db->shownTexts.size(), 1);
        QVERIFY(db->shownTexts.first().startsWith(batch.at(1) + "\n\n"));
        // Zero covers both rules: 10 was rolled back and 30 was not inserted.
        QCOMPARE(db->value("select count(*) from T where b >= 10"), QString("0"));

        // The next batch runs in a transaction of its own.
        QVERIFY(execSqlBatch("sqlite3",
                             QList<SqlStatement>{{"insert into T values (?, ?)", {"a", 40}},
                                                 {"insert into T values (?, ?)", {"b", 50}}}));
        QCOMPARE(db->value("select count(*) from T where b >= 40"), QString("2"));
        // SQLite refuses a rollback when no transaction is active, so false is the wanted answer.
        QVERIFY(!QSqlDatabase::database("sqlite3").rollback()); // nothing left open
    }

    void batchInsideOpenTransactionRunsOneByOne()
    {
        // SQLite does not nest transactions, so the batch cannot open one of its own here. It
        // still stops at the first failure, but it leaves the earlier work in place for whoever
        // opened the transaction to commit or roll back.
        QVERIFY(QSqlDatabase::database("sqlite3").transaction());
        QVERIFY(!execSqlBatch("sqlite3", QStringList{"insert into T values ('kept', 60)",
                                                     "insert into TMissing values (1)",
                                                     "insert into T values ('never', 70)"}));
        QCOMPARE(db->shownTexts.size(), 1);
        // 60 is still visible inside the open transaction, while 70 was not reached.
        QCOMPARE(db->value("select count(*) from T where b = 60"), QString("1"));
        QCOMPARE(db->value("select count(*) from T where b = 70"), QString("0"));
        QVERIFY(QSqlDatabase::database("sqlite3").commit());
    }

    void emptyBatchSucceeds()
    {
        QVERIFY(execSqlBatch("sqlite3", QStringList()));
        QVERIFY(db->shownTexts.isEmpty());
    }

    // A deferred foreign key is checked only at COMMIT, so the commit fails
    // and the batch is rolled back.
    void failedCommitIsRolledBackAndShown()
    {
        // SQLite sets foreign key enforcement per connection and ignores a change inside a
        // transaction, so it is switched on before the batch.
        QVERIFY(db->run("PRAGMA foreign_keys = ON"));
        QVERIFY(db->run("create table P (id INTEGER PRIMARY KEY)"));
        QVERIFY(
            db->run("create table C (p INTEGER REFERENCES P(id) DEFERRABLE INITIALLY DEFERRED)"));
        // P is empty, so 99 refers to nothing. Both inserts pass all the same, and the violation
        // appears only when the batch commits.
        QVERIFY(!execSqlBatch(
            "sqlite3", QStringList{"insert into T values ('x', 80)", "insert into C values (99)"}));
        QCOMPARE(db->shownTexts.size(), 1);
        // No single statement is at fault, so the text starts with the commit error and not with
        // SQL.
        QVERIFY2(db->shownTexts.first().startsWith("提交错误 "),
                 qPrintable(db->shownTexts.first()));
        QVERIFY(db->shownTexts.first().contains("FOREIGN KEY constraint failed"));
        // After such a failed commit SQLite keeps the transaction open. Without an explicit
        // rollback this connection would still see both rows.
        QCOMPARE(db->value("select count(*) from T where b = 80"), QString("0"));
        QCOMPARE(db->value("select count(*) from C"), QString("0"));
    }

    // The box the shell installs: a framed dialog with the error page, closed
    // here by its own button once it runs.
    void errorBoxOnGuiThread()
    {
        QFile style(":/stylesheet.qss");
        if (style.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        // From here the error goes to the real dialog, so its labels are read in place of the
        // fixture's lists.
        setDbErrorPresenter(showDbErrorBox);
        QString shownText;
        QString shownTitle;
        bool pictureSaved = true;
        // Must be scheduled before the statement runs. execSql does not return while the box is
        // open, so this code is executed by the box's own event loop.
        QTimer::singleShot(0, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box) {
                // Falls back to a visible top-level window of the dialog's class, found by name,
                // when Qt reports no active modal widget.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->inherits("NDialog") && w->isVisible())
                        box = w;
                }
            }
            QVERIFY(box);
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->objectName() == "labelErrMsg")
                    shownText = label->text();
                if (label->objectName() == "labelTitle")
                    shownTitle = label->text();
            }
            // A picture is saved only if the variable names a directory. The outcome is kept in
            // pictureSaved and checked after the box has closed.
            const QString output = qEnvironmentVariable("TONVELA_TEST_OUTPUT");
            if (!output.isEmpty())
                pictureSaved = QDir().mkpath(output) &&
                               box->grab().save(QDir(output).filePath("db_error_box.png"));
            auto *ok = box->findChild<QPushButton *>("btnErrMsg_Ok");
            QVERIFY(ok);
            // Ends the dialog, which lets the waiting execSql return to the test.
            ok->click();
        });
        QVERIFY(!execSql("sqlite3", "select x from TMissing"));
        QVERIFY2(pictureSaved, "db_error_box.png not saved");
        QCOMPARE(shownTitle, QString("数据库执行失败"));
        QVERIFY2(shownText.contains("no such table: TMissing"), qPrintable(shownText));
    }

    void nothingShownBeforeStartUpSetsTheGuiThread()
    {
        // A default-constructed id equals that of no running thread, so the helper cannot take
        // this one for the GUI thread. The failure is still returned, but nothing is shown.
        AppGlobals::mainThreadId = std::thread::id();
        QVERIFY(!execSql("sqlite3", "select * from TMissing"));
        QVERIFY(db->shownTexts.isEmpty());
    }
};

QTEST_MAIN(TestSqlHelpers)
#include "tst_sqlhelpers.moc"
