/*
 * Kills a separate writer process with SIGKILL at random moments and checks what the database file
 * holds afterwards. runAndKill returns the writer's output, lastReported takes the last number
 * from it, and the tests compare that number with what a fresh connection reads. The rounds of a
 * test share one file, so each starts from the state the previous kill left. A change can be on
 * disk before its report is printed, so both tests accept one change more than was reported.
 */
#include "CipherTestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Both numbers must equal those in the writer program, since the expected rows are computed from
// them.
constexpr int kRowsPerTransaction = 20;
constexpr int kKeptTransactions = 30;

// The last number the writer reported on a line of its own.
int lastReported(const QByteArray &output, const QByteArray &word)
{
    // Stays 0 when no line matches. "commit 7" splits into two parts and gives 7; the empty piece
    // after the final newline has one part and is skipped.
    int last = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts.at(0) == word)
            last = parts.at(1).toInt();
    }
    return last;
}

} // namespace

class TestCipherCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesCommittedTransactions();
    void killedRekeyLeavesOneWholeKey();

private:
    QByteArray runAndKill(const QStringList &arguments, int minDelay, int maxDelay);
};

// The delay is in milliseconds and starts at the first report; maxDelay itself is not reached, so
// 1 and 120 give 1 to 119. An empty result means that the writer did not start or printed nothing.
QByteArray TestCipherCrash::runAndKill(const QStringList &arguments, int minDelay, int maxDelay)
{
    QProcess writer;
    writer.start(QStringLiteral(CRASH_WRITER), arguments);
    if (!writer.waitForStarted(30000))
        return QByteArray();
    // Wait for the first report, so that the kill falls into real work.
    while (writer.state() == QProcess::Running && !writer.canReadLine())
        writer.waitForReadyRead(100);
    QTest::qWait(QRandomGenerator::global()->bounded(minDelay, maxDelay));
    writer.kill(); // SIGKILL
    // The process has to be gone before the caller opens the file, or its locks could still be
    // held.
    writer.waitForFinished(30000);
    const QByteArray errors = writer.readAllStandardError();
    if (!errors.isEmpty())
        qWarning("writer: %s", errors.constData());
    return writer.readAllStandardOutput();
}

void TestCipherCrash::killedWriterLeavesCommittedTransactions()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("station.db"));
    int committed = 0;
    int hotJournals = 0;
    for (int round = 0; round < 30; ++round) {
        const QByteArray output =
            runAndKill({QStringLiteral("write"), file, QStringLiteral("wuptracHN")}, 1, 120);
        const int reported = lastReported(output, "commit");
        // The writer goes on from the counter in the file, so its numbers never fall below the
        // last committed one. A round without output reports 0 and fails here once something has
        // been committed.
        QVERIFY2(reported >= committed, output.constData());
        // Looked for before the file is opened again, because the first read rolls a hot journal
        // back and removes it.
        hotJournals += QFile::exists(file + QStringLiteral("-journal")) ? 1 : 0;

        RawConnection db(file, "wuptracHN");
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        committed = db.scalar(QStringLiteral("SELECT n FROM counter")).toInt();
        // The kill may fall between a commit and its report.
        QVERIFY2(
            committed == reported || committed == reported + 1,
            qPrintable(QStringLiteral("%1 in the file, %2 reported").arg(committed).arg(reported)));
        const QStringList perTransaction = db.column(
            QStringLiteral("SELECT tx || ':' || count(*) FROM rows GROUP BY tx ORDER BY tx"));
        QStringList expected;
        // The writer deletes tx <= N - 30 in transaction N, so after commit 45 the transactions 16
        // to 45 remain, with 20 rows each. A missing or partial transaction changes this list.
        for (int tx = qMax(1, committed - kKeptTransactions + 1); tx <= committed; ++tx)
            expected << QStringLiteral("%1:%2").arg(tx).arg(kRowsPerTransaction);
        QCOMPARE(perTransaction, expected);
    }
    // Past 30 the writer's DELETE has begun to remove rows, so the kills have met that work too.
    QVERIFY(committed > 30);
    // Killed inside transactions, not only between them.
    qInfo("%d of 30 kills left a hot journal", hotJournals);
    QVERIFY(hotJournals > 0);
}

void TestCipherCrash::killedRekeyLeavesOneWholeKey()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("station.db"));
    const QByteArray keys[2] = {"alpha", "beta"};
    {
        // About 3 MB of random content for the key changes to work through; the block closes this
        // connection before the writer opens the file.
        RawConnection db(file, keys[0]);
        QCOMPARE(db.exec(QStringLiteral("CREATE TABLE t(v BLOB); WITH RECURSIVE n(i) AS "
                                        "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                        "INSERT INTO t SELECT randomblob(1000) FROM n")),
                 SQLITE_OK);
    }
    int current = 0;
    int rekeys = 0;
    int hotJournals = 0;
    for (int round = 0; round < 12; ++round) {
        const QByteArray output =
            runAndKill({QStringLiteral("rekey"), file, QString::fromLatin1(keys[current]),
                        QString::fromLatin1(keys[1 - current])},
                       1, 60);
        const int reported = lastReported(output, "rekey");
        rekeys += reported;
        hotJournals += QFile::exists(file + QStringLiteral("-journal")) ? 1 : 0;
        // The writer swaps the two keys after each change, so parity tells which is in force: from
        // key 0, three reported changes lead to key 1.
        int expected = (current + reported) % 2;
        // The kill may fall between the last change and its report.
        RawConnection reported_key(file, keys[expected]);
        // With the wrong key the statement fails and scalar gives an invalid value, which becomes
        // an empty string and so differs from "ok".
        QString integrity =
            reported_key.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok")) {
            expected = 1 - expected;
            ++rekeys;
        }
        RawConnection db(file, keys[expected]);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 3000);
        RawConnection other(file, keys[1 - expected]);
        // The other key must fail outright: the file belongs to one key as a whole, not to a
        // mixture.
        QVERIFY(!other.scalar(QStringLiteral("SELECT count(*) FROM t")).isValid());
        current = expected;
    }
    QVERIFY(rekeys > 0);
    qInfo("%d of 12 kills fell inside a rekey", hotJournals);
    QVERIFY(hotJournals > 0);
}

QTEST_GUILESS_MAIN(TestCipherCrash)
#include "tst_ciphercrash.moc"
