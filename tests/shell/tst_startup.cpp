/*
 * Runs the station as a separate process and judges it from outside: by its exit code, by the text
 * files and pictures in the runner's output folder, and by the settings and database left in its
 * home folder. Variables named TONVELA_PROBE_ tell a run which user, password or answer to use. A
 * test prepares the home folder, starts one or more copies and then reads the output; newOutput()
 * goes between runs so that results of an earlier start are not taken for those of a later one.
 * Guards that the test itself holds must be made while TMPDIR points at the runner's folder.
 */
#include "LocalPeer.h"
#include "TestPaths.h"
#include "RunningCopyGuard.h"
#include "StationDatabase.h"
#include "TonvelaRunner.h"
#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/PasswordHash.h"

#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Expected by several tests with different exit codes: a refused second copy ends with 1, a start
// that finds the shared segment taken ends with 0.
const QString runningZh = QStringLiteral("软件运行中，再次打开前请先关闭。");

// Message boxes wrap long texts with line breaks; compare without any spacing.
QString unwrapped(const QString &text)
{
    // Spaces between words go too, "close it" becoming "closeit", so the expected text must pass
    // through here as well or be written without spaces.
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    return out;
}

// A file that cannot be opened reads as empty, just like one without bytes. A test that wants to
// show a file unchanged must therefore check first that there was something to read.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points this process's temporary folder at a runner's for a scope, so the
// guards it makes or looks up are the ones the runner's station uses; the
// old value comes back however the scope ends, a failed check included.
class RunnerTemporaryFolder {
public:
    // The environment belongs to the whole process, so every temporary path this process asks Qt
    // for changes while the object lives. Whether the variable was set is kept apart from its
    // value, because qgetenv() returns an empty array both for an unset and for an empty variable.
    explicit RunnerTemporaryFolder(const TonvelaRunner &runner)
        : wasSet(qEnvironmentVariableIsSet("TMPDIR")), old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", runner.tmp().toLocal8Bit());
    }
    ~RunnerTemporaryFolder()
    {
        // Putting back an empty value where none was set would leave TMPDIR defined, which is not
        // the state the scope began with.
        if (wasSet)
            qputenv("TMPDIR", old);
        else
            qunsetenv("TMPDIR");
    }
    // A copy would restore the old folder when it died and so end the redirection while the first
    // object still relies on it.
    RunnerTemporaryFolder(const RunnerTemporaryFolder &) = delete;
    RunnerTemporaryFolder &operator=(const RunnerTemporaryFolder &) = delete;

private:
    // Both members are initialised before the constructor body overwrites TMPDIR, so they hold the
    // state from outside the scope.
    const bool wasSet;
    const QByteArray old;
};

} // namespace

// Every test builds its own runner, so no test depends on the files of another. The helpers stand
// under plain private, not private slots, because Qt Test would otherwise run them as tests.
class TestStartup : public QObject {
    Q_OBJECT

private:
    // Starts a copy that stays at its login window, with its own probe output;
    // the runner then writes into a fresh folder for the next copy.
    QProcess *startHeldCopy(TonvelaRunner &runner)
    {
        // The hold is meant for this one copy. It is cleared straight after the start, so that a
        // later run() on the same runner does not stay at its login window too.
        runner.setEnv(QStringLiteral("TONVELA_PROBE_HOLD"), QStringLiteral("1"));
        QProcess *copy = runner.start();
        runner.clearEnv(QStringLiteral("TONVELA_PROBE_HOLD"));
        // The probe writes the list of names once the login window is up.
        const bool up = runner.waitForFile(QStringLiteral("login_names.txt"));
        // Must be read before newOutput(), after which the runner looks in a folder that this copy
        // does not write to.
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        runner.newOutput();
        // A message counts as failure even if the login came up, since the tests built on this
        // need a first copy that started without complaint.
        if (!up || !messages.isEmpty()) {
            // QVERIFY cannot be used here: it returns without a value, and this method returns a
            // pointer. qFail() records the failure but does not leave the method, so callers get
            // null and must return themselves.
            QTest::qFail(
                qPrintable(QStringLiteral("the first copy did not reach its login: ") + messages),
                __FILE__, __LINE__);
            return nullptr;
        }
        return copy;
    }

    // A station with a database holding three accounts: doc1 with a password
    // still in the clear, doc2 with a hash, doc3 never logged in.
    void prepareAccounts(TonvelaRunner &runner)
    {
        // This first start creates the database that the inserts below need. A failed check leaves
        // only this helper, not the test that called it, so callers have to ask
        // QTest::currentTestFailed() and return.
        QCOMPARE(runner.run(), 0);
        QVERIFY2(runner.readOutput(QStringLiteral("messages.txt")).isEmpty(),
                 qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
        StationDatabase db(runner);
        const QString insert = QStringLiteral(
            "insert into TUserInfo (LoginName,Password,DispName,LastLogin) values(?,?,?,?)");
        QVERIFY(db.exec(insert, {QStringLiteral("doc1"), QStringLiteral("pw1"),
                                 QStringLiteral("张医师"), QStringLiteral("2026-01-01 10:00:00")}));
        // Stored as a hash from the beginning, so a login with doc2 covers the path on which no
        // password has to be converted.
        QVERIFY(db.exec(insert, {QStringLiteral("doc2"), PasswordHash::hash(QStringLiteral("pw2")),
                                 QStringLiteral("Dr. Li"), QStringLiteral("2026-03-01 10:00:00")}));
        // The empty QVariant is bound as NULL: the account has no login time, and SQLite sorts it
        // after the dated ones in descending order.
        QVERIFY(db.exec(insert, {QStringLiteral("doc3"), QStringLiteral("pw3"),
                                 QStringLiteral("王医师"), QVariant()}));
        // The files of the preparing run, its login list among them, must not be counted with
        // those of the run under test.
        runner.newOutput();
    }

private slots:
    void firstStartCreatesDatabaseAndSettings()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        const QByteArray db =
            fileBytes(QDir(runner.home()).filePath(QStringLiteral("database.db")));
        // An empty file would also pass the next check, as it does not begin with the SQLite
        // signature.
        QVERIFY(db.size() > 0);
        QVERIFY2(!db.startsWith("SQLite format 3"), "the database file must be enciphered");
        for (const char *ini : {"system.ini", "audiometer.ini", "oae.ini"})
            QVERIFY2(
                QFile::exists(
                    QDir(runner.home()).filePath(QStringLiteral("config/") + QLatin1String(ini))),
                ini);
        // Reading the tables back shows that the file is a working database and not merely
        // unreadable bytes.
        StationDatabase station(runner);
        QCOMPARE(station.value(QStringLiteral("select Verison from TVersion")),
                 AppGlobals::softwareVersion);
        // The station creates no ordinary account by itself; tests that need some add them through
        // prepareAccounts().
        QCOMPARE(station.value(QStringLiteral("select count(*) from TUserInfo")),
                 QStringLiteral("0"));
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    // A failing statement in the running station reaches the operator in the
    // database error box, with the statement and the engine's reason.
    void failingStatementShowsTheDatabaseErrorBox()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        {
            StationDatabase station(runner);
            // Takes away the column by which the login window sorts its accounts, so the next
            // start meets a failing statement without any damage to the file.
            QVERIFY(station.exec(
                QStringLiteral("alter table TUserInfo rename column LastLogin to Gone")));
        }
        runner.newOutput();
        // The start still ends with 0: the error is shown, but it does not stop the station.
        QCOMPARE(runner.run(), 0);
        const QStringList messages = runner.outputLines(QStringLiteral("messages.txt"));
        QVERIFY2(!messages.isEmpty(), "no database error box");
        // A line in messages.txt is the box title, a tab and the text. Field 0 is the title;
        // section 1 to the end is the text, which keeps any further tabs it contains.
        QCOMPARE(messages.first().section(QLatin1Char('\t'), 0, 0), QStringLiteral("数据库执行失败"));
        const QString text = unwrapped(messages.first().section(QLatin1Char('\t'), 1));
        // Written without spaces because unwrapped() has removed them: "order by LastLogin desc"
        // arrives as "orderbyLastLogindesc". Only the end of the statement and the engine's reason
        // are compared, not the whole wording of the box.
        QVERIFY2(text.contains(QStringLiteral("orderbyLastLogindesc"))
                     && text.contains(QStringLiteral("nosuchcolumn:LastLogin")),
                 qPrintable(messages.first()));
    }

    void secondCopyIsRefused_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("zh") << "0" << runningZh;
        QTest::newRow("en") << "1"
                            << "During the software operation, please close it before opening it "
                               "again.";
        // A value that is neither 0 nor 1 must fall back to Chinese and not leave the message
        // empty.
        QTest::newRow("unknown value gives zh") << "7" << runningZh;
    }
    void secondCopyIsRefused()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        TonvelaRunner runner;
        // Written before the first copy starts, so both copies run with the same language setting.
        runner.writeSystemIni(QStringLiteral("Display/Language"), language);
        QProcess *first = startHeldCopy(runner);
        if (!first)
            return;
        // run() returns the exit code of the second copy; the first one is still held at its login
        // window.
        QCOMPARE(runner.run(), 1);
        const QStringList messages = runner.outputLines(QStringLiteral("messages.txt"));
        // Only the second copy's message can be here, because startHeldCopy() switched to a fresh
        // output folder after the first had started.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(unwrapped(messages.first().section(QLatin1Char('\t'), 1)), unwrapped(message));
        // The refusal must not disturb the copy that is already running.
        QCOMPARE(first->state(), QProcess::Running);
        // The row with the unknown value shows the same Chinese box, so a picture is kept for one
        // of the two only.
        if (language == QLatin1String("0"))
            runner.keepOutput(QStringLiteral("message_1.png"),
                           QStringLiteral("shell_refusal_zh.png"));
    }

    void startAfterKilledCopySucceeds()
    {
        TonvelaRunner runner;
        // SIGKILL leaves the held copy no chance to release its guards. What stays behind must not
        // be taken for a running station by the next start.
        QProcess *first = startHeldCopy(runner);
        if (!first)
            return;
        ::kill(first->processId(), SIGKILL);
        // The process has to be gone before the next start, or that start would rightly be
        // refused.
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(runner.run(), 0);
        QVERIFY(runner.readOutput(QStringLiteral("messages.txt")).isEmpty());
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    void unwritableSettingsAreReportedAndStartGoesOn()
    {
        TonvelaRunner runner;
        // A file where the configuration folder belongs: it cannot be made.
        QFile blocker(QDir(runner.home()).filePath(QStringLiteral("config")));
        // Opening for writing creates an empty file, which is enough to occupy the name.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(runner.run(), 0);
        // The message alone is not the whole point: the exit code above and the login picture
        // below show that the station carries on without its settings folder.
        QVERIFY(runner.readOutput(QStringLiteral("messages.txt"))
                    .contains(QStringLiteral("无法创建配置文件夹")));
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    void heldSegmentRefusesWithExitCodeZero()
    {
        TonvelaRunner runner;
        // Has to come before the key path is asked for, since that path depends on the temporary
        // folder. It stays in force to the end of the test.
        const RunnerTemporaryFolder inRunnerTmp(runner);
        // The station's own segment: its key file lies in the private guard
        // folder of the runner's temporary folder.
        const QString key = RunningCopyGuard::segmentKeyPath(QStringLiteral("SystemObject"));
        // An empty path means no key could be had; a segment made with it would not be the one the
        // station looks for.
        QVERIFY(!key.isEmpty());
        // The key comes from a file's inode: a segment left by a copy killed
        // earlier (in this run or another test) may hold a colliding key.
        // Attaching and detaching removes it, as the station's own guard
        // does. Qt takes one create per segment object, so the second
        // attempt uses a fresh one.
        const auto fresh = [&key] {
            auto segment = std::make_unique<QSharedMemory>();
            segment->setNativeKey(key);
            return segment;
        };
        // One byte is enough, as only the existence of the segment matters. The first create()
        // fails if a segment with this key is already there.
        std::unique_ptr<QSharedMemory> segment = fresh();
        if (!segment->create(1)) {
            const std::unique_ptr<QSharedMemory> stale = fresh();
            if (stale->attach())
                stale->detach();
            segment = fresh();
            QVERIFY2(segment->create(1), qPrintable(segment->errorString()));
        }
        // The same text as for a refused second copy, but with exit code 0 instead of 1. The two
        // refusals come from different guards, and both codes are fixed by these tests.
        QCOMPARE(runner.run(), 0);
        QCOMPARE(
            unwrapped(
                runner.readOutput(QStringLiteral("messages.txt")).section(QLatin1Char('\t'), 1)),
            runningZh);
        // No other process is attached, so detaching removes the segment and frees the key.
        // Leaving this to the destructor would be too late for the start that follows.
        segment->detach();
        // The semaphore was released: the next start reaches its login.
        runner.newOutput();
        QCOMPARE(runner.run(), 0);
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    // A "JAMKey" semaphore held by anybody in the shared temporary folder
    // (another local user, a stuck program) does not stop the station.
    void foreignJamKeyDoesNotBlockTheStart()
    {
        TonvelaRunner runner;
        // Declared outside the inner scope so that it outlives the redirection. The folder matters
        // only while the semaphore is constructed, when its key file is named.
        std::unique_ptr<QSystemSemaphore> foreign;
        {
            const RunnerTemporaryFolder inRunnerTmp(runner);
            // Create resets the count to 1 even if a semaphore with this key was left over, so the
            // acquire() below cannot block on an old state.
            foreign = std::make_unique<QSystemSemaphore>(QStringLiteral("JAMKey"), 1,
                                                         QSystemSemaphore::Create);
        }
        // Takes the count from 1 to 0; a station waiting on this semaphore would now hang.
        QVERIFY(foreign->acquire());
        const int code = runner.run(QStringList(), 30000);
        // Released before the exit code is checked, because a failing QCOMPARE would leave the
        // test with the semaphore still held.
        foreign->release();
        QCOMPARE(code, 0);
        QVERIFY2(runner.readOutput(QStringLiteral("messages.txt")).isEmpty(),
                 qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    // A guard that cannot be checked is told with its reason, not taken for
    // a running copy.
    void guardFailureIsReportedWithItsReason()
    {
        TonvelaRunner runner;
        // The lambda serves as a scope: TMPDIR is redirected only while the path is worked out and
        // is back to its old value before the station starts.
        const QString lock = [&runner] {
            const RunnerTemporaryFolder inRunnerTmp(runner);
            return RunningCopyGuard::lockFilePath(QStringLiteral("JAMKey"));
        }();
        QVERIFY(!lock.isEmpty());
        // A folder where the lock file belongs.
        QVERIFY(QDir().mkpath(lock));
        // The exit code is the same as for a refused second copy, so only the message can tell the
        // two cases apart.
        QCOMPARE(runner.run(), 1);
        const QString message =
            unwrapped(runner.readOutput(QStringLiteral("messages.txt")).section(QLatin1Char('\t'), 1));
        QVERIFY2(message.contains(unwrapped(QStringLiteral("无法检查本软件是否已在运行"))),
                 qPrintable(message));
        // Opening a folder as a file for writing fails with EISDIR. The expected reason is taken
        // from strerror() and not written out, because its wording depends on the system.
        QVERIFY2(message.contains(unwrapped(QString::fromLocal8Bit(std::strerror(EISDIR)))),
                 qPrintable(message));
        QVERIFY(!message.contains(unwrapped(runningZh)));
        // Without a working guard the station must not go on to its login.
        QVERIFY(!QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    // The peer id decides which program the station believes to be running. The installer message
    // follows the language setting, while the uninstaller message is Chinese for either setting.
    void installerAndUninstallerRefuse_data()
    {
        QTest::addColumn<QString>("peerId");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("installer") << "TonvelaSetupId"
                                   << "0"
                                   << "TonvelaSetup.exe安装程序正在运行，请关闭后再打开本软件。";
        QTest::newRow("installer en")
            << "TonvelaSetupId"
            << "1"
            << "TonvelaSetup.exe installer is running, please close it before opening the "
               "software.";
        QTest::newRow("uninstaller stays zh in en")
            << "TonvelaUninstallId"
            << "1"
            << "TonvelaUninstall.exe卸载程序正在运行，请关闭后再打开本软件。";
    }
    void installerAndUninstallerRefuse()
    {
        QFETCH(QString, peerId);
        QFETCH(QString, language);
        QFETCH(QString, message);
        TonvelaRunner runner;
        runner.writeSystemIni(QStringLiteral("Display/Language"), language);
        // The peer must be created under the runner's temporary folder, where the station will
        // look for it, and must live until run() has returned.
        const RunnerTemporaryFolder inRunnerTmp(runner);
        LocalPeer installer(peerId);
        // Had another process already held the id, this object would be its client and could not
        // play the running installer.
        QVERIFY(!installer.isClient());
        QCOMPARE(runner.run(), 1);
        QCOMPARE(
            unwrapped(
                runner.readOutput(QStringLiteral("messages.txt")).section(QLatin1Char('\t'), 1)),
            unwrapped(message));
    }

    // Three files the station cannot read with its own password: no database at all, a database
    // that is not enciphered, and one enciphered with another password.
    void foreignDatabaseIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("plain SQLite") << "plain";
        QTest::newRow("wrong password") << "password";
    }
    void foreignDatabaseIsLeftAlone()
    {
        QFETCH(QString, kind);
        TonvelaRunner runner;
        const QString path = QDir(runner.home()).filePath(QStringLiteral("database.db"));
        if (kind == QLatin1String("random")) {
            QFile f(path);
            // The file object ends with this block, which writes out and closes the file before
            // the bytes are compared.
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 4096; ++i)
                f.putChar(char(QRandomGenerator::global()->bounded(256)));
        } else if (kind == QLatin1String("plain")) {
            QSqlDatabase plain =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
            plain.setDatabaseName(path);
            QVERIFY(plain.open());
            // The query is a temporary and is gone at the end of the statement, so it does not
            // keep the connection in use when it is closed and removed.
            QSqlQuery(plain).exec(QStringLiteral("create table TSubjectInfo (SubjectId text)"));
            plain.close();
            // Qt wants no handle to a connection left when it is removed by name; assigning an
            // empty object drops the last one.
            plain = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("plain"));
        } else {
            // The first start creates the database under this password. Deleting system.ini
            // afterwards makes the station forget it, so the next start tries the file with its
            // default.
            runner.writeSystemIni(QStringLiteral("Database/Password"), QStringLiteral("another"));
            QCOMPARE(runner.run(), 0);
            QFile::remove(QDir(runner.home()).filePath(QStringLiteral("config/system.ini")));
            runner.newOutput();
        }
        const QByteArray before = fileBytes(path);
        // Guards the comparison below: two failed reads would both be empty and pass as an
        // unchanged file.
        QVERIFY(!before.isEmpty());
        QCOMPARE(runner.run(), 1);
        // Byte for byte, so the station may neither repair, convert nor replace a file it cannot
        // read.
        QCOMPARE(fileBytes(path), before);
        const QString message = runner.readOutput(QStringLiteral("messages.txt"));
        QVERIFY2(message.contains(QStringLiteral("无法读取数据库文件")), qPrintable(message));
        QVERIFY(!QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    void loginListsAccountsByLastLogin()
    {
        TonvelaRunner runner;
        prepareAccounts(runner);
        if (QTest::currentTestFailed())
            return;
        // Newest login first: doc2 of March, then doc1 of January, then doc3, which never logged
        // in. The insertion order was doc1, doc2, doc3, so an unsorted list would fail.
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_names.txt")),
                 QStringLiteral("doc2\tdoc1\tdoc3"));
    }

    // An empty error means the login is accepted, and shownName is then the name expected in the
    // main window. A refused login has an error and no name.
    void loginOutcomes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("legacy plain password") << "doc1"
                                               << "pw1"
                                               << ""
                                               << "张医师";
        QTest::newRow("hashed password") << "doc2"
                                         << "pw2"
                                         << ""
                                         << "Dr. Li";
        QTest::newRow("wrong password") << "doc2"
                                        << "pw1"
                                        << "密码错误"
                                        << "";
        // The quote and the union must be looked up as an ordinary name. If the text became part
        // of the statement, the union would supply a row with an empty password, matching the
        // empty one given here.
        QTest::newRow("injection is a name") << "x' union select '' --"
                                             << ""
                                             << "用户名不存在"
                                             << "";
        // Only the exact lower-case name is the administrator. This spelling is searched among the
        // accounts and not found, even with the administrator's password.
        QTest::newRow("admin in other case is a user") << "Admin"
                                                       << "quvardo"
                                                       << "用户名不存在"
                                                       << "";
        QTest::newRow("wrong admin password") << "admin"
                                              << "nope"
                                              << "管理员密码错误"
                                              << "";
    }
    void loginOutcomes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(QString, shownName);
        TonvelaRunner runner;
        prepareAccounts(runner);
        if (QTest::currentTestFailed())
            return;
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), user);
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), password);
        // A refused login also ends with 0, so the outcome has to be read from the files.
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), error);
        const QStringList main = runner.outputLines(QStringLiteral("main.txt"));
        // The second line of main.txt holds the displayed name. value() gives an empty string when
        // the list is too short, which is just what a refused login expects.
        QCOMPARE(main.value(1), shownName);
        if (shownName.isEmpty())
            return;
        // Reached only for accepted logins; the rest is about what a login leaves in the database.
        StationDatabase db(runner);
        const QString stored =
            db.value(QStringLiteral("select Password from TUserInfo where LoginName=?"), {user});
        QVERIFY2(PasswordHash::isHash(stored), "a password in the clear is rewritten as a hash");
        QVERIFY(PasswordHash::verify(stored, password));
        // doc1 was stored with a login on 2026-01-01, so a value that no longer begins with that
        // date shows that the login renewed it.
        QVERIFY(
            !db.value(QStringLiteral("select LastLogin from TUserInfo where LoginName=?"), {user})
                 .startsWith(QLatin1String("2026-01-01")));
    }

    // Accepting the settings ends the first copy with 1 and starts a second one; cancelling ends
    // it with 0 and starts none.
    void administratorRestartsOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("starts");
        QTest::newRow("accepted") << "accept" << 1 << 2;
        QTest::newRow("cancelled") << "cancel" << 0 << 1;
    }
    void administratorRestartsOnce()
    {
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        QFETCH(int, starts);
        TonvelaRunner runner;
        prepareAccounts(runner);
        if (QTest::currentTestFailed())
            return;
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("admin"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("quvardo"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_SETTINGS"), answer);
        runner.setEnv(QStringLiteral("TONVELA_PROBE_NEW_PASSWORD"), QStringLiteral("neu-pass-7"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_HL7"), QStringLiteral("127.0.0.9:2575"));
        // The argument with a space shows that the arguments are handed on one by one: joined into
        // a command line and split again, they would come back as four.
        const QStringList args{QStringLiteral("x0000002"), QStringLiteral("abc-launch"),
                               QStringLiteral("with space")};
        QCOMPARE(runner.run(args), exitCode);
        const QString seen = [&] {
            return QStringLiteral("starts: %1\nmessages: %2")
                .arg(runner.readOutput(QStringLiteral("starts.txt")),
                     runner.readOutput(QStringLiteral("messages.txt")));
        }();
        // run() returns when the first copy ends, while the second runs on its own, so its traces
        // have to be waited for.
        QVERIFY2(runner.waitForOutput(QStringLiteral("starts.txt"), starts), qPrintable(seen));
        // The restarted copy shows its login and leaves; give a stray third
        // copy time to appear, then wait for the id to be free.
        QVERIFY2(runner.waitForOutput(QStringLiteral("login_names.txt"), starts),
                 qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
        {
            const RunnerTemporaryFolder inRunnerTmp(runner);
            // A new peer is built on each attempt; it is a client as long as a running copy holds
            // the id. The redirected folder is needed so that it looks in the same place as the
            // station.
            QTRY_VERIFY_WITH_TIMEOUT(!LocalPeer(QStringLiteral("TonvelaId")).isClient(), 60000);
        }
        QTest::qWait(1000);
        const QStringList lines = runner.outputLines(QStringLiteral("starts.txt"));
        // The waits above need only see enough starts. The exact count is taken after the pause,
        // so that one copy too many fails here.
        QCOMPARE(lines.size(), starts);
        // The first field of a line is left out; the rest must be the three arguments joined by
        // tabs, in the restarted copy just as in the first.
        for (const QString &line : lines)
            QCOMPARE(line.section(QLatin1Char('\t'), 1), args.join(QLatin1Char('\t')));
        // One line even when accepted: the settings were opened by the first copy only and not
        // again after the restart.
        QCOMPARE(runner.outputLines(QStringLiteral("settings.txt")),
                 QStringList{QStringLiteral("系统设置")});
        // The administrator gets the system settings and no main window, whatever the answer.
        QVERIFY(runner.readOutput(QStringLiteral("main.txt")).isEmpty());

        // What the administrator set is in force in the restarted copy: its
        // login window speaks English.
        const bool accepted = answer == QLatin1String("accept");
        SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/system.ini")));
        // A missing entry reads as 0, so the cancelled row holds whether or not the key has been
        // written.
        QCOMPARE(ini.value(QStringLiteral("Display/Language")).toInt(), accepted ? 1 : 0);
        // Compares two truth values: when accepted the address must be the new one, when cancelled
        // it must not be.
        QCOMPARE(ini.value(QStringLiteral("Transfer/HL7IP")).toString() == QLatin1String("127.0.0.9"),
                 accepted);
        if (accepted)
            QCOMPARE(ini.value(QStringLiteral("Transfer/HL7Port")).toString(), QStringLiteral("2575"));
        // One line per start. Once accepted, the first copy shows its button in Chinese and the
        // restarted one in English, so the two texts must differ.
        const QStringList buttons = runner.outputLines(QStringLiteral("login_button.txt"));
        QCOMPARE(buttons.size(), starts);
        if (accepted)
            QVERIFY2(buttons.first() != buttons.last(), qPrintable(buttons.join(QLatin1Char('|'))));
        StationDatabase db(runner);
        const QString stored =
            db.value(QStringLiteral("select Password from TUserInfo where LoginName=?"),
                     {QStringLiteral("doc2")});
        // The new password was set for doc2. When accepted it matches the stored hash; when
        // cancelled the hash of the old password is still there and the check gives false.
        QCOMPARE(PasswordHash::verify(stored, QStringLiteral("neu-pass-7")), accepted);
    }

    // An administrator password set by hand in system.ini is the password:
    // the built-in one no longer opens, and the start rewrites it as a hash.
    void handSetAdministratorPassword()
    {
        TonvelaRunner runner;
        // Put into the file as plain text before the first start, as a person with an editor would
        // do it.
        runner.writeSystemIni(QStringLiteral("Users/AdminPassword"), QStringLiteral("Hand-Set-9"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("admin"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("quvardo"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_SETTINGS"), QStringLiteral("cancel"));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")),
                 QStringLiteral("管理员密码错误"));
        QVERIFY(runner.readOutput(QStringLiteral("settings.txt")).isEmpty());
        // The settings object is limited to the lambda, so it is gone before the raw file is read
        // and the station starts again.
        const QString stored = [&] {
            SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/system.ini")));
            return ini.value(QStringLiteral("Users/AdminPassword")).toString();
        }();
        QVERIFY2(PasswordHash::isHash(stored), qPrintable(stored));
        // The value may be a hash while the old text survives elsewhere in the file, so the raw
        // bytes are searched too.
        QVERIFY(!fileBytes(QDir(runner.home()).filePath(QStringLiteral("config/system.ini")))
                     .contains("Hand-Set-9"));

        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("Hand-Set-9"));
        // The station now has only the hash to compare with; the password set by hand must still
        // open the settings.
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
        QCOMPARE(runner.outputLines(QStringLiteral("settings.txt")),
                 QStringList{QStringLiteral("系统设置")});
    }

    // A schema upgrade that fails leaves the administrator able to log in
    // (to reach the system settings); ordinary accounts are refused.
    void failedUpgradeLeavesTheAdministratorIn()
    {
        TonvelaRunner runner;
        prepareAccounts(runner);
        if (QTest::currentTestFailed())
            return;
        {
            // prepareAccounts() has made a complete database, so the only obstacle to the upgrade
            // is the one put here.
            StationDatabase db(runner);
            // A view where a table belongs: the upgrade cannot create it.
            QVERIFY(db.exec(QStringLiteral("drop table TDeviceInfo")));
            QVERIFY(db.exec(QStringLiteral("create view TDeviceInfo as select 1 as SN")));
            // Sets the stored version back, so that the next start finds an old schema and tries
            // to upgrade it.
            QVERIFY(db.exec(QStringLiteral("update TVersion set Verison='V2.6.0200101'")));
        }
        const QString failed = QStringLiteral("数据库升级失败，请关闭软件后重新打开。");
        // The password is the right one, so the refusal can come only from the failed upgrade and
        // not from the login data.
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc2"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw2"));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), failed);
        QVERIFY(runner.readOutput(QStringLiteral("main.txt")).isEmpty());
        QVERIFY(!runner.readOutput(QStringLiteral("messages.txt")).isEmpty());

        // The view is still in place, so this second start meets the same failed upgrade, now with
        // the administrator logging in.
        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("admin"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("quvardo"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_SETTINGS"), QStringLiteral("cancel"));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
        QCOMPARE(runner.outputLines(QStringLiteral("settings.txt")),
                 QStringList{QStringLiteral("系统设置")});
        QVERIFY(runner.readOutput(QStringLiteral("main.txt")).isEmpty());
    }

    void helpPageListsBookmarksAndExports()
    {
        TonvelaRunner runner;
        prepareAccounts(runner);
        if (QTest::currentTestFailed())
            return;
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc2"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw2"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_HELP"), QStringLiteral("1"));
        QCOMPARE(runner.run(), 0);
        const QString manual =
            testSourceFile(QStringLiteral("resources/shell/UserManual_A_zh.pdf"));
        // The export must be the manual itself, byte for byte, and not a newly written document.
        QCOMPARE(fileBytes(QDir(runner.output()).filePath(QStringLiteral("exported.pdf"))),
                 fileBytes(manual));

        // The index as poppler's own tool reads the outline of the same file.
        QProcess pdftohtml;
        pdftohtml.start(QStringLiteral("pdftohtml"),
                        {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"),
                         QStringLiteral("-q"), manual});
        // The tool comes from the system; if it is not installed, the process never starts and the
        // test fails here.
        QVERIFY(pdftohtml.waitForFinished(60000));
        const QString xml = QString::fromUtf8(pdftohtml.readAllStandardOutput());
        // Lines of help_tree.txt are indented by two spaces per level, followed by a tab and a
        // number. The manual's own line stands at level 0 above its bookmarks.
        QStringList expected{QStringLiteral("使用手册\t0")};
        int depth = 0;
        const QRegularExpression token(
            QStringLiteral("<outline>|</outline>|<item page=\"(\\d+)\">([^<]*)</item>"));
        // Reads the outline as a flat run of tokens: an opening tag goes one level down, a closing
        // tag one level up, and an item becomes a line. The first opening tag makes the depth 1,
        // so an item with page 3 directly inside it becomes two spaces, its title, a tab and 2, as
        // the tool counts pages from 1 and the tree from 0.
        auto it = token.globalMatch(xml.mid(xml.indexOf(QLatin1String("<outline>"))));
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.captured(0) == QLatin1String("<outline>"))
                ++depth;
            else if (m.captured(0) == QLatin1String("</outline>"))
                --depth;
            else
                expected.append(QStringLiteral("%1%2\t%3")
                                    .arg(QString(depth * 2, QLatin1Char(' ')), m.captured(2))
                                    .arg(m.captured(1).toInt() - 1));
        }
        // Without an outline only the manual's own line would be expected; this keeps the
        // comparison from passing on next to nothing.
        QVERIFY(expected.size() > 5);
        // The reference texts are not part of the PDF, so their lines are added by hand. The
        // numbers of the three entries start again at 0.
        expected.append(QStringLiteral("参考标准\t1"));
        expected.append(QStringLiteral("  PTA计算及评级\t0"));
        expected.append(QStringLiteral("  掩蔽提醒\t1"));
        expected.append(QStringLiteral("  职业性噪声聋诊断\t2"));
        QCOMPARE(runner.outputLines(QStringLiteral("help_tree.txt")), expected);
        runner.keepOutput(QStringLiteral("help.png"), QStringLiteral("shell_help_zh.png"));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("user");
        QTest::newRow("zh") << "0"
                            << "doc1";
        QTest::newRow("en") << "1"
                            << "doc2";
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(QString, user);
        TonvelaRunner runner;
        // Comes before prepareAccounts(), whose run already reads the settings, so that both
        // starts use the same language.
        runner.writeSystemIni(QStringLiteral("Display/Language"), language);
        prepareAccounts(runner);
        if (QTest::currentTestFailed())
            return;
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), user);
        // The password has to follow the user of the row, since a refused login would bring up no
        // main window to take a picture of.
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), user == QLatin1String("doc1")
                                                                    ? QStringLiteral("pw1")
                                                                    : QStringLiteral("pw2"));
        QCOMPARE(runner.run(), 0);
        const QString suffix =
            language == QLatin1String("1") ? QStringLiteral("en") : QStringLiteral("zh");
        runner.keepOutput(QStringLiteral("login.png"),
                       QStringLiteral("shell_login_%1.png").arg(suffix));
        runner.keepOutput(QStringLiteral("main.png"),
                       QStringLiteral("shell_main_%1.png").arg(suffix));
        // The main window's picture proves that the login went through; the exit code would be 0
        // for a refused one as well.
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("main.png"))));
    }
};

// The test class is declared in this source file and not in a header, so the moc output has to be
// included after it.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
