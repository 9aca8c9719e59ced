// The same workload on a plain and on an enciphered database file, and the
// ratio of their times. See README.md.
#include "storage/ZSQLiteCipherDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
// Must divide kRows evenly: the commit comes on the last row of a full group, so a shorter last
// group would stay uncommitted.
constexpr int kRowsPerTransaction = 100;
constexpr int kRandomReads = 10000;
// In the order of Timings::seconds and of the workload scripts, which share the index.
const char *const kPhaseNames[] = {"insert", "random reads", "full scan"};

struct Timings {
    double seconds[3] = {0, 0, 0};
    double total() const { return seconds[0] + seconds[1] + seconds[2]; }
};

const char *const kCreateTable =
    "CREATE TABLE TSubjectInfo(ID INTEGER PRIMARY KEY, SubjectNo VARCHAR(50), "
    "FamilyName VARCHAR(50), GivenName VARCHAR(50), Sex INTEGER, Birthday VARCHAR(20), "
    "Phone VARCHAR(50), Address VARCHAR(200), IDNumber VARCHAR(50), Remark VARCHAR(200))";

// The values of subject number i, the same in every run.
QStringList subjectValues(int i)
{
    // The order must match the column list of both INSERT statements. Subject 31 gets S00000031
    // and the birthday 1981-8-4, from 50 + 31, 1 + 31 % 12 and 1 + 31 % 28.
    return {QStringLiteral("S%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("张"),
            QStringLiteral("三%1").arg(i % 977),
            QString::number(i % 2),
            QStringLiteral("19%1-%2-%3").arg(50 + i % 50).arg(1 + i % 12).arg(1 + i % 28),
            QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("北京市海淀区某某路%1号院%2单元").arg(i % 300).arg(i % 9),
            QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("备注 %1").arg(i)};
}

QVector<int> randomKeys()
{
    // The fixed seed yields the same keys at each call, so all the databases are asked for the
    // same rows in the same order. A key may occur more than once.
    QRandomGenerator generator(20261214);
    QVector<int> keys;
    for (int i = 0; i < kRandomReads; ++i)
        keys << int(generator.bounded(kRows)) + 1;
    return keys;
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool fail(const QSqlQuery &query)
{
    std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
    return false;
}

// Runs the three phases on one connection and stores their seconds in order. The result is false
// on an SQL error or when the rows read back do not add up.
bool runDriver(const QString &file, const QString &password, Timings *timings)
{
    // With a directory given by the user, a file from an earlier run may still be there, and
    // CREATE TABLE would fail on it.
    QFile::remove(file);
    // The connection takes ownership of the driver. The file path serves as connection name, which
    // keeps the two runs apart.
    QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver(), file);
    db.setDatabaseName(file);
    db.setPassword(password);
    if (!db.open())
        return false;
    QSqlQuery query(db);
    if (!query.exec(QLatin1String(kCreateTable)))
        return fail(query);

    QElapsedTimer timer;
    // Started after opening and creating the table, so neither is part of the insert time.
    timer.start();
    // ID is left out, so SQLite numbers the rows from 1 in the new table. The random keys, 1 to
    // kRows, rely on this.
    query.prepare(QStringLiteral("INSERT INTO TSubjectInfo(SubjectNo, FamilyName, GivenName, Sex, "
                                 "Birthday, Phone, Address, IDNumber, Remark) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kRows; ++i) {
        if (i % kRowsPerTransaction == 0)
            db.transaction();
        // Values are bound by position, and each exec makes binding start again at the first
        // placeholder.
        for (const QString &value : subjectValues(i))
            query.addBindValue(value);
        if (!query.exec())
            return fail(query);
        if (i % kRowsPerTransaction == kRowsPerTransaction - 1)
            db.commit();
    }
    timings->seconds[0] = timer.nsecsElapsed() / 1e9;

    timer.restart();
    QSqlQuery read(db);
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT * FROM TSubjectInfo WHERE ID = ?"));
    qint64 found = 0;
    // The key list is made once, before the first pass, but within the measured time.
    for (int key : randomKeys()) {
        read.addBindValue(key);
        if (!read.exec())
            return fail(read);
        found += read.next() ? 1 : 0;
    }
    timings->seconds[1] = timer.nsecsElapsed() / 1e9;

    timer.restart();
    QSqlQuery scan(db);
    scan.setForwardOnly(true);
    if (!scan.exec(QStringLiteral("SELECT * FROM TSubjectInfo")))
        return fail(scan);
    qint64 scanned = 0;
    // Column 7 is Address, counting ID as 0. Fetching it makes the scan deliver data, and the
    // count later proves that each row had an address.
    while (scan.next())
        scanned += scan.value(7).toString().size() > 0 ? 1 : 0;
    timings->seconds[2] = timer.nsecsElapsed() / 1e9;
    // The queries give up their statements while the connection is still open, so that nothing
    // holds the database when it closes.
    read.clear();
    scan.clear();
    query.clear();
    db.close();
    // A run that missed rows would give meaningless times, so it counts as failed.
    return found == kRandomReads && scanned == kRows;
}

// Doubles the quotes inside the value, as SQL demands: O'Neil becomes 'O''Neil'.
QString sqlLiteral(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The three parts of the workload as SQL scripts for the command-line shells.
QStringList workloadScripts(const QString &dir)
{
    QStringList paths;
    // The streams below write straight into these strings, so the vector gets its full size now
    // and must not be resized while they are in use.
    QVector<QString> texts(3);
    QTextStream insert(&texts[0]);
    insert << kCreateTable << ";\n";
    for (int i = 0; i < kRows; ++i) {
        if (i % kRowsPerTransaction == 0)
            insert << "BEGIN;\n";
        QStringList values;
        for (const QString &value : subjectValues(i))
            values << sqlLiteral(value);
        insert << "INSERT INTO TSubjectInfo(SubjectNo, FamilyName, GivenName, Sex, Birthday, "
                  "Phone, Address, IDNumber, Remark) VALUES("
               << values.join(QLatin1Char(',')) << ");\n";
        if (i % kRowsPerTransaction == kRowsPerTransaction - 1)
            insert << "COMMIT;\n";
    }
    QTextStream reads(&texts[1]);
    for (int key : randomKeys())
        reads << "SELECT * FROM TSubjectInfo WHERE ID = " << key << ";\n";
    // The aggregate walks the table and needs the addresses, yet leaves the shell a single row to
    // print.
    texts[2] = QStringLiteral("SELECT count(*), sum(length(Address)) FROM "
                              "(SELECT * FROM TSubjectInfo);\n");
    for (int i = 0; i < 3; ++i) {
        paths << QDir(dir).filePath(QStringLiteral("part%1.sql").arg(i));
        QFile file(paths.last());
        // An empty list tells the caller that the scripts could not be written.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(texts[i].toUtf8());
    }
    return paths;
}

// Each part runs in a shell process of its own, so its time includes starting the process, opening
// the file and setting the key. The database file carries the rows from one part to the next.
bool runShell(const QString &shell, const QString &file, const QString &keyPragma,
              const QStringList &scripts, Timings *timings)
{
    QFile::remove(file);
    for (int i = 0; i < 3; ++i) {
        QFile script(scripts.at(i));
        if (!script.open(QIODevice::ReadOnly))
            return false;
        QProcess process;
        // The rows of the read part are discarded, so printing them cannot fill a pipe and stall
        // the shell.
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(shell, {file});
        process.waitForStarted();
        // The key has to come before any statement that touches the database, hence ahead of the
        // script and again in each new process.
        process.write(keyPragma.toUtf8());
        process.write(script.readAll());
        // The shell leaves at the end of its input; without this the wait below, which has no time
        // limit, would not return.
        process.closeWriteChannel();
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return false;
        timings->seconds[i] = timer.nsecsElapsed() / 1e9;
    }
    return true;
}

void printRatios(const char *title, const Timings &plain, const Timings &enciphered)
{
    std::printf("%s\n", title);
    for (int i = 0; i < 3; ++i)
        std::printf("  %-13s plain %8.3f s  enciphered %8.3f s  ratio %.2f\n", kPhaseNames[i],
                    plain.seconds[i], enciphered.seconds[i],
                    enciphered.seconds[i] / plain.seconds[i]);
    // The ratio of the summed times, not the mean of the three ratios, so the longest phase weighs
    // most. Totals of 1.0 s and 1.3 s give 1.30.
    std::printf("  %-13s plain %8.3f s  enciphered %8.3f s  ratio %.2f\n", "mix", plain.total(),
                enciphered.total(), enciphered.total() / plain.total());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // A directory on the command line puts the databases on a chosen disk and keeps them; the
    // temporary one is removed at exit.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    Timings plain;
    Timings enciphered;
    if (!runDriver(QDir(dir).filePath(QStringLiteral("plain.db")), QString(), &plain) ||
        !runDriver(QDir(dir).filePath(QStringLiteral("enciphered.db")), QStringLiteral("wuptracHN"),
                   &enciphered)) {
        std::fprintf(stderr, "the workload failed\n");
        return 1;
    }
    printRatios("ZSQLiteCipherDriver, enciphered / plain (aim: mix at most 1.30)", plain,
                enciphered);

    const QString sqlcipher = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // The comparison with the shells is optional. The driver's ratios are already printed, so the
    // run still counts as a success.
    if (sqlcipher.isEmpty() || sqlite3.isEmpty()) {
        std::printf("sqlcipher: not installed (run tests/benchmarks/cipher/setup.sh)\n");
        return 0;
    }
    const QStringList scripts = workloadScripts(dir);
    Timings shellPlain;
    Timings shellCipher;
    // The empty list is tested first, because runShell takes three scripts for granted.
    if (scripts.isEmpty() ||
        !runShell(sqlite3, QDir(dir).filePath(QStringLiteral("shell-plain.db")), QString(), scripts,
                  &shellPlain) ||
        !runShell(sqlcipher, QDir(dir).filePath(QStringLiteral("shell-cipher.db")),
                  QStringLiteral("PRAGMA key='wuptracHN';\n"), scripts, &shellCipher)) {
        std::fprintf(stderr, "the sqlcipher workload failed\n");
        return 1;
    }
    printRatios("sqlcipher shell / sqlite3 shell, same workload", shellPlain, shellCipher);
    return 0;
}
