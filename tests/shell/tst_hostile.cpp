// The real station under bad files and local attackers: passwords it must
// refuse, file modes, links and folders in the wrong places, a lost or
// damaged configuration, lock files made by others and databases it cannot
// open. Each case starts the binary in a fresh folder through the probe.
#include "ReadOnlyFolder.h"
#include "StationDatabase.h"
#include "TonvelaRunner.h"
#include "common/FolderListing.h"
#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/PasswordHash.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Message boxes break their text into lines, which can split a phrase or a path. An expected text
// with spaces in it has to go through here too.
QString unwrapped(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// lstat() looks at a link itself and not at its target. Only the permission bits are kept, so a
// regular file's 0100600 becomes 0600; -1 stands for a path that cannot be read and equals no
// mode.
int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A missing, an unreadable and an empty file all give empty bytes. Checks that need content
// therefore test the size as well.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders, so a case can place a file before the station's first start. A failed
// open marks the test as failed but returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Names are taken relative to the runner's home. Cases that set TONVELA_HOME to a folder below it
// build their paths from that folder instead.
QString path(const TonvelaRunner &runner, const QString &name)
{
    return QDir(runner.home()).filePath(name);
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    // 1: an empty password, or one with a comma that the settings reader
    // would split, never gives an unenciphered database.
    void databasePasswordIsOneTextAndNeverEmpty_data()
    {
        // The line goes into system.ini as it stands, and the password column is the text the
        // database must then open with. Refused rows leave it empty, as no database is made for
        // them.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QByteArray("Password=") << true << "";
        QTest::newRow("empty quoted") << QByteArray("Password=\"\"") << true << "";
        QTest::newRow("comma") << QByteArray("Password=abc,def") << false << "abc,def";
        QTest::newRow("comma and spaces") << QByteArray("Password=a b, c") << false << "a b, c";
        // An unquoted ";" starts a comment, as Qt reads the format; quoted, it
        // belongs to the password.
        QTest::newRow("semicolon comment")
            << QByteArray("Password=a b, c ;d") << false << "a b, c";
        QTest::newRow("semicolon quoted")
            << QByteArray("Password=\"a b, c;d\"") << false << "a b, c;d";
    }
    void databasePasswordIsOneTextAndNeverEmpty()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, refused);
        QFETCH(QString, password);
        TonvelaRunner runner;
        // Written before the first start, so the database is created with this password.
        writeFile(path(runner, QStringLiteral("config/system.ini")),
                  "[Database]\n" + line + "\n");
        const int code = runner.run();
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        const QByteArray db = fileBytes(path(runner, QStringLiteral("database.db")));
        if (refused) {
            QCOMPARE(code, 1);
            QVERIFY2(messages.contains(QStringLiteral("数据库密码")), qPrintable(messages));
            // Holds for a missing file as well as for an empty one: no content was written in
            // either case.
            QVERIFY(db.isEmpty());
            return;
        }
        QCOMPARE(code, 0);
        QVERIFY2(messages.isEmpty(), qPrintable(messages));
        // The size comes first, because an empty file would also pass the next check on the
        // header.
        QVERIFY(db.size() > 0);
        // An unenciphered SQLite database begins with this text in its header.
        QVERIFY2(!db.startsWith("SQLite format 3"), "the database file must be enciphered");
        // Reading the version back needs the very password the station used. Had it kept only
        // "abc" of "abc,def", this query would fail.
        StationDatabase station(runner.home(), password);
        QCOMPARE(station.value(QStringLiteral("select Verison from TVersion")),
                 AppGlobals::softwareVersion);
    }

    // 2: what the first start makes is its user's only.
    void firstStartMakesPrivateFiles()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        // 0700 on the folder and 0600 on the files leave group and others without any access.
        QCOMPARE(modeOf(path(runner, QStringLiteral("config"))), 0700);
        for (const char *file : {"database.db", "config/system.ini", "config/audiometer.ini",
                                 "config/oae.ini"})
            QCOMPARE(modeOf(path(runner, QLatin1String(file))), 0600);
        // The rollback journal takes the database's mode while it exists.
        StationDatabase station(runner.home());
        // PERSIST leaves the journal file in place when a transaction ends. In the default mode it
        // would be deleted before its permissions could be read.
        QVERIFY(station.exec(QStringLiteral("PRAGMA journal_mode=PERSIST")));
        // Any write will do: it starts the transaction that creates the journal.
        QVERIFY(station.exec(QStringLiteral("create table t(x)")));
        QCOMPARE(modeOf(path(runner, QStringLiteral("database.db-journal"))), 0600);
    }

    // 3: passwords in the clear are hashed by the upgrade, before any login.
    void upgradeHashesPlainPasswords()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        {
            // The block closes this connection before the station opens the database again.
            StationDatabase station(runner.home());
            const QString insert = QStringLiteral(
                "insert into TUserInfo (LoginName,Password,DispName) values(?,?,?)");
            QVERIFY(station.exec(insert, {QStringLiteral("doc1"), QStringLiteral("pw1"),
                                          QStringLiteral("A")}));
            // An account with an empty password has to be hashed too, and the empty password must
            // still verify afterwards.
            QVERIFY(station.exec(insert, {QStringLiteral("doc2"), QString(), QStringLiteral("B")}));
            // An older version in the table is what makes the next start upgrade the database.
            QVERIFY(station.exec(QStringLiteral("update TVersion set Verison='V2.6.0200101'")));
        }
        runner.newOutput();
        // No probe user is set in this case, so nobody logs in and the hashes can only come from
        // the start itself.
        QCOMPARE(runner.run(), 0);
        StationDatabase station(runner.home());
        for (const auto &account : {qMakePair(QStringLiteral("doc1"), QStringLiteral("pw1")),
                                    qMakePair(QStringLiteral("doc2"), QString())}) {
            const QString stored = station.value(
                QStringLiteral("select Password from TUserInfo where LoginName=?"),
                {account.first});
            // The two checks belong together: the first shows that the clear text is gone, the
            // second that the account's old password is still accepted.
            QVERIFY2(PasswordHash::isHash(stored), qPrintable(account.first));
            QVERIFY(PasswordHash::verify(stored, account.second));
        }
    }

    // 4: a linked system.ini: the link's target is neither changed in mode nor
    // written; a folder in its place is reported and left as it is.
    void linkedSettingsFileIsNotFollowed()
    {
        TonvelaRunner runner;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target.txt"));
        writeFile(target, "not the station's\n");
        // Gives 0644, which differs from the 0600 the station sets on its own files, so a change
        // of mode through the link would show.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther));
        QDir(runner.home()).mkpath(QStringLiteral("config"));
        const QString ini = path(runner, QStringLiteral("config/system.ini"));
        QVERIFY(QFile::link(target, ini));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(fileBytes(target), QByteArray("not the station's\n"));
        QCOMPARE(modeOf(target), 0644);
        // The link has given way to a regular file with the station's own mode, while the target
        // kept its bytes and its 0644.
        QVERIFY(!QFileInfo(ini).isSymLink());
        QCOMPARE(modeOf(ini), 0600);
        QVERIFY(unwrapped(runner.readOutput(QStringLiteral("messages.txt")))
                    .contains(QStringLiteral("符号链接")));
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));

        // The second half needs a home of its own, as the first one now holds a regular
        // system.ini.
        TonvelaRunner folderRunner;
        QDir(folderRunner.home()).mkpath(QStringLiteral("config/system.ini"));
        const QString folder = path(folderRunner, QStringLiteral("config/system.ini"));
        // Owner 7, group 0 and others 5 make 0705. It is neither the 0700 nor the 0600 the station
        // uses, so any change to the folder's mode is seen below.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
        QCOMPARE(folderRunner.run(), 0);
        QCOMPARE(modeOf(folder), 0705);
        QVERIFY(unwrapped(folderRunner.readOutput(QStringLiteral("messages.txt")))
                    .contains(QStringLiteral("不是普通文件")));
    }

    // A FIFO in a settings file's place: the station neither waits for a
    // writer nor writes to it; it names the file and goes on with the
    // defaults, as for a folder there. Without system.ini no device type is
    // enabled, so the login says so; otherwise a doctor reaches the main
    // window.
    void aSettingsFileThatIsAFifoIsNamedAndLeftAlone_data()
    {
        // The second column says how far the station gets. Only the system.ini row stops at the
        // login, because the device types are enabled in that file.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reachesMainWindow");
        QTest::newRow("system.ini") << "config/system.ini" << false;
        QTest::newRow("audiometer.ini") << "config/audiometer.ini" << true;
        QTest::newRow("oae.ini") << "config/oae.ini" << true;
        // Files the station reads without naming them to the operator.
        QTest::newRow("font") << "font/SourceHanSans-Regular.ttc" << true;
        QTest::newRow("test port list") << "ports.txt" << true;
    }
    void aSettingsFileThatIsAFifoIsNamedAndLeftAlone()
    {
        QFETCH(QString, name);
        QFETCH(bool, reachesMainWindow);
        TonvelaRunner runner;
        // A normal first start makes the database and the settings, so the FIFO is the only thing
        // out of order in the next one.
        QCOMPARE(runner.run(), 0);
        {
            StationDatabase station(runner.home());
            QVERIFY(station.storeDoctor());
        }
        const QString fifo = path(runner, name);
        // mkfifo() fails when the path exists, so the regular file goes first. The font and the
        // port list may not be there, and the result is therefore not checked.
        QFile::remove(fifo);
        QDir().mkpath(QFileInfo(fifo).absolutePath());
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Only the .ini rows expect a message. The comparison below is an equality, so for the
        // font and the port list the message must be absent.
        const bool settingsFile = name.endsWith(QLatin1String(".ini"));
        if (name == QLatin1String("ports.txt"))
            runner.setEnv(QStringLiteral("TONVELA_TEST_PORTS"), fifo);
        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        // A generous bound: a station held by the FIFO never ends by itself.
        QCOMPARE(runner.run(QStringList(), 120000), 0);
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        QVERIFY2(unwrapped(messages).contains(
                     unwrapped(QStringLiteral("设置文件 %1 不是普通文件")
                                   .arg(QDir::toNativeSeparators(fifo)))) == settingsFile,
                 qPrintable(messages));
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
        // The second line of main.txt is the display name of the user logged in. value(1) gives an
        // empty text when there are fewer lines, so a missing main window fails the comparison
        // without a crash.
        if (reachesMainWindow) {
            QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
            QCOMPARE(runner.outputLines(QStringLiteral("main.txt")).value(1),
                     QStringLiteral("张医师"));
        } else {
            QVERIFY(runner.readOutput(QStringLiteral("login_error.txt"))
                        .contains(QStringLiteral("设备类型")));
        }
        // The FIFO is still there and still a FIFO: the station has neither removed it nor put a
        // regular file in its place.
        struct stat st;
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    // 5: a database kept while config/ was lost, or system.ini damaged: the
    // defaults come back, the device types are offered and a login works.
    void lostOrDamagedSettingsGetDefaults_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("config folder lost") << "lost";
        QTest::newRow("system.ini emptied") << "empty";
        QTest::newRow("system.ini garbage") << "garbage";
    }
    void lostOrDamagedSettingsGetDefaults()
    {
        QFETCH(QString, damage);
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        {
            StationDatabase station(runner.home());
            // The password is stored already hashed, because the database has the current version
            // and the next start has no upgrade to do.
            QVERIFY(station.exec(
                QStringLiteral("insert into TUserInfo (LoginName,Password,DispName) values(?,?,?)"),
                {QStringLiteral("doc"), PasswordHash::hash(QStringLiteral("pw")),
                 QStringLiteral("Dr")}));
        }
        const QString audiometerIni = path(runner, QStringLiteral("config/audiometer.ini"));
        {
            // A value of the test's own marks audiometer.ini. It shows later whether repairing
            // system.ini left the neighbouring file alone.
            SettingsFile kept(audiometerIni);
            kept.setValue(QStringLiteral("Kept/Value"), QStringLiteral("mine"));
        }
        const QString systemIni = path(runner, QStringLiteral("config/system.ini"));
        // "lost" takes the whole folder with it, the marked audiometer.ini included. The other two
        // damage system.ini only. The garbage is given with its length of 10 because it contains a
        // zero byte, at which a plain C string would end.
        if (damage == QLatin1String("lost"))
            QVERIFY(QDir(path(runner, QStringLiteral("config"))).removeRecursively());
        else
            writeFile(systemIni, damage == QLatin1String("empty")
                                     ? QByteArray()
                                     : QByteArray("\x01\xff[\x00\x02=\x7f\n\xfe\xfd", 10));
        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw"));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
        QCOMPARE(runner.outputLines(QStringLiteral("main.txt")).value(1), QStringLiteral("Dr"));
        // The default for device type A is back. Without an enabled type the login above would
        // have been refused.
        QCOMPARE(SettingsFile(systemIni).text(QStringLiteral("zh/Categroy_A")), QStringLiteral("1"));
        // When the folder was lost the marker went with it, so it is looked for only in the other
        // two rows.
        if (damage != QLatin1String("lost"))
            QCOMPARE(SettingsFile(audiometerIni).text(QStringLiteral("Kept/Value")),
                     QStringLiteral("mine"));
    }

    // 6: lock files that do not say who holds them are stale, and the guard's
    // files live in a folder of the user's own.
    void hostileLockFilesDoNotStopTheStation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty lock") << "empty";
        QTest::newRow("garbage lock") << "garbage";
        QTest::newRow("others' folder") << "folder";
    }
    void hostileLockFilesDoNotStopTheStation()
    {
        QFETCH(QString, kind);
        TonvelaRunner runner;
        // The user's number is part of both the folder's and the files' names: for 1000 they are
        // "tonvela-1000" and "TonvelaId-1000.lock".
        const QString uid = QString::number(::getuid());
        const QString folder = QDir(runner.tmp()).filePath(QStringLiteral("tonvela-") + uid);
        if (kind == QLatin1String("folder")) {
            // Made by another user, world-writable, lock files already inside.
            QDir().mkpath(folder);
            // Qt's permission flags are hexadecimal digits for owner, user, group and other, so
            // 0x7777 grants everything to everyone, the mode 0777.
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
        } else {
            // The station's own folder, left by a copy that died.
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner));
        }
        // One lock file for each of the three names the guard may look for. They are empty in the
        // "empty" and "folder" rows and hold bytes without an owner in the "garbage" row.
        for (const char *id : {"TonvelaId", "TonvelaSetupId", "TonvelaUninstallId"})
            writeFile(QDir(folder).filePath(QLatin1String(id) + QLatin1Char('-') + uid +
                                            QStringLiteral(".lock")),
                      kind == QLatin1String("garbage") ? QByteArray("\xff\xfe junk") : QByteArray());
        // The start must succeed without a message: a lock taken for a running copy would stop it
        // before the login window.
        QCOMPARE(runner.run(), 0);
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages));
        QVERIFY(QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
        if (kind != QLatin1String("folder"))
            QCOMPARE(modeOf(folder), 0700);
    }

    // 7 and 8: a data folder or database the station cannot use is named
    // with its reason, and the station ends with a failure; a data folder
    // that does not exist yet is made and gets the whole schema at once.
    void unusableDataIsReportedWithItsReason_data()
    {
        // The reason is searched for in the message shown to the operator. The read-only row holds
        // a placeholder that the case replaces with the words of the system it runs on.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("data folder is a file") << "folderIsFile" << "不是文件夹";
        QTest::newRow("data folder read-only") << "readOnly" << "(the system's words)";
        QTest::newRow("database is a FIFO") << "fifo" << "不是普通文件";
        QTest::newRow("database is a dangling link") << "dangling" << "符号链接";
        QTest::newRow("database is a link to a file") << "linkToFile" << "符号链接";
        QTest::newRow("database is a link to a folder") << "linkToFolder" << "符号链接";
        QTest::newRow("database is locked") << "locked" << "database is locked";
    }
    void unusableDataIsReportedWithItsReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TonvelaRunner runner;
        // A folder below the runner's home, so that it can be missing, be a file or be read-only
        // while the home itself stays usable.
        const QString data = QDir(runner.home()).filePath(QStringLiteral("data"));
        runner.setEnv(QStringLiteral("TONVELA_HOME"), data);
        const QString db = QDir(data).filePath(QStringLiteral("database.db"));
        // Both must live through the station's run: one holds the lock on the database, the other
        // keeps the folder read-only. They are declared after the runner and so are destroyed
        // before it.
        QScopedPointer<StationDatabase> holder;
        QScopedPointer<ReadOnlyFolder> readOnly;
        if (kind == QLatin1String("folderIsFile")) {
            writeFile(data, "a file");
        } else if (kind == QLatin1String("readOnly")) {
            readOnly.reset(new ReadOnlyFolder(data));
            // Where a folder cannot be made read-only for this user, the row is skipped with the
            // reason given.
            if (!readOnly->unavailable().isEmpty())
                QSKIP(qPrintable(readOnly->unavailable()));
            reason = readOnly->refusal();
        } else if (kind == QLatin1String("fifo")) {
            QDir().mkpath(data);
            QCOMPARE(::mkfifo(QFile::encodeName(db).constData(), 0600), 0);
        } else if (kind == QLatin1String("dangling")) {
            QDir().mkpath(data);
            // The target does not exist. Opening the database through the link would create
            // gone.db, and the folder listing would no longer match.
            QVERIFY(QFile::link(QDir(data).filePath(QStringLiteral("gone.db")), db));
        } else if (kind == QLatin1String("linkToFile")) {
            QDir().mkpath(data);
            writeFile(QDir(data).filePath(QStringLiteral("elsewhere.db")), "someone's file");
            QVERIFY(QFile::link(QDir(data).filePath(QStringLiteral("elsewhere.db")), db));
        } else if (kind == QLatin1String("linkToFolder")) {
            QDir().mkpath(QDir(data).filePath(QStringLiteral("elsewhere")));
            // SQLite could not open a folder anyway, but the operator must read that a link is in
            // the way.
            QVERIFY(QFile::link(QDir(data).filePath(QStringLiteral("elsewhere")), db));
        } else {
            // The lock needs a real database, so the station makes one first. An exclusive
            // transaction on a second connection then keeps the station from reading it.
            QCOMPARE(runner.run(), 0);
            runner.newOutput();
            holder.reset(new StationDatabase(data));
            QVERIFY(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        // Taken after the setup, so that only what the station itself does can make a difference.
        const QStringList before = folderListing(data);
        const int code = runner.run();
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        QVERIFY2(code != 0, qPrintable(messages));
        // The locked and the read-only row are left out of this comparison and judged by the exit
        // code and the message alone.
        if (kind != QLatin1String("locked") && kind != QLatin1String("readOnly"))
            QCOMPARE(folderListing(data), before);
        QVERIFY2(messages.contains(QStringLiteral("数据库文件")) &&
                     unwrapped(messages).contains(unwrapped(reason)),
                 qPrintable(messages));
        // The database is not damaged in any of these rows, and a message saying so could lead the
        // operator to throw away good data.
        QVERIFY2(!messages.contains(QStringLiteral("已损坏")), qPrintable(messages));
        QVERIFY(!QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
        // Ends the exclusive transaction before the connection is closed.
        if (holder)
            holder->exec(QStringLiteral("ROLLBACK"));
    }

    // Every file the database engine opens beside the database goes through
    // the look the database goes through: a FIFO in a journal's place held
    // the start for ever (the engine's check for a hot journal waits for a
    // writer), with no window and no word. The start names the file, says
    // why, and leaves the folder as it found it, also before the database
    // exists (the engine deletes a journal beside an empty database).
    void filesBesideTheDatabaseAreLookedAt_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<QString>("reason");
        // Three suffixes with four kinds each make twelve rows. The row after the loop adds the
        // case without a database.
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            QTest::addRow("%s FIFO", suffix) << suffix << "fifo" << false << "不是普通文件";
            QTest::addRow("%s folder", suffix) << suffix << "folder" << false << "不是普通文件";
            QTest::addRow("%s link to a file", suffix) << suffix << "link" << false << "符号链接";
            QTest::addRow("%s dangling link", suffix) << suffix << "dangling" << false << "符号链接";
        }
        QTest::newRow("-journal FIFO before the first start")
            << "-journal" << "fifo" << true << "不是普通文件";
    }
    void filesBesideTheDatabaseAreLookedAt()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(bool, firstStart);
        QFETCH(QString, reason);
        TonvelaRunner runner;
        const QString data = QDir(runner.home()).filePath(QStringLiteral("data"));
        runner.setEnv(QStringLiteral("TONVELA_HOME"), data);
        const QString db = QDir(data).filePath(QStringLiteral("database.db"));
        // Before the first start there is only the empty data folder. In the other rows a complete
        // run has made a sound database, so the file beside it is the only obstacle.
        if (firstStart) {
            QVERIFY(QDir().mkpath(data));
        } else {
            QCOMPARE(runner.run(), 0);
            runner.newOutput();
        }
        // The engine finds these files by name: "database.db" with "-wal" appended is
        // "database.db-wal" in the same folder.
        const QString beside = db + suffix;
        // Created only in the "link" branch. In the last branch it stays missing, which is what
        // makes that link dangle.
        const QString elsewhere = QDir(data).filePath(QStringLiteral("elsewhere"));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(beside).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(beside));
        } else if (kind == QLatin1String("link")) {
            writeFile(elsewhere, "someone's file");
            QVERIFY(QFile::link(elsewhere, beside));
        } else {
            QVERIFY(QFile::link(elsewhere, beside));
        }
        const QStringList before = folderListing(data);
        // Empty in the row before the first start, where no database exists yet. The comparison
        // after the run then demands that none has been given any content.
        const QByteArray database = fileBytes(db);
        // A start takes seconds; one that waits on the FIFO never ends.
        const int code = runner.run(QStringList(), 60000);
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        // The exact code is asked for, as it sets an orderly refusal apart from a crash or a run
        // that was cut off.
        QVERIFY2(code == 1, qPrintable(QStringLiteral("exit code %1: %2").arg(code).arg(messages)));
        QCOMPARE(folderListing(data), before);
        // The listing alone might miss a change inside the database, so its bytes are compared as
        // well.
        QCOMPARE(fileBytes(db), database);
        // The path is unwrapped on both sides, since a long one may be broken over lines in the
        // box.
        QVERIFY2(unwrapped(messages).contains(unwrapped(QDir::toNativeSeparators(beside))) &&
                     unwrapped(messages).contains(unwrapped(reason)),
                 qPrintable(messages));
        QVERIFY(!QFile::exists(QDir(runner.output()).filePath(QStringLiteral("login.png"))));
    }

    // A data folder reached through a link (a home on another disk) is the
    // administrator's choice: the station starts, stores and starts again.
    void aDataFolderReachedThroughALinkWorks_data()
    {
        // Both rows lead to the same real folder, disk/data. In the first, "data" links straight
        // to it; in the second, "mnt" links to "disk" and the data folder is named mnt/data.
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("named");
        QTest::newRow("home is a link") << "disk/data" << "data" << "data";
        QTest::newRow("home under a linked parent") << "disk" << "mnt" << "mnt/data";
    }
    void aDataFolderReachedThroughALinkWorks()
    {
        QFETCH(QString, real);
        QFETCH(QString, link);
        QFETCH(QString, named);
        TonvelaRunner runner;
        const QDir home(runner.home());
        QVERIFY(home.mkpath(QStringLiteral("disk/data")));
        // The first argument is the target and the second the link made, so the real folder has to
        // exist under its own name first.
        QVERIFY(QFile::link(home.filePath(real), home.filePath(link)));
        const QString data = home.filePath(named);
        runner.setEnv(QStringLiteral("TONVELA_HOME"), data);
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        // Looked up by its real path, so the database must have gone through the link and not into
        // a new folder of the same name.
        QVERIFY(QFileInfo(home.filePath(QStringLiteral("disk/data/database.db"))).isFile());
        {
            // The doctor is stored through the linked path too, and the login below must find the
            // account there.
            StationDatabase station(data);
            QVERIFY(station.storeDoctor());
        }
        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
        QCOMPARE(runner.outputLines(QStringLiteral("main.txt")).value(1), QStringLiteral("张医师"));
        // The station has not put a real folder in the link's place.
        QVERIFY(QFileInfo(home.filePath(link)).isSymLink());
    }

    void firstStartInANewDataFolderMakesTheWholeSchema()
    {
        TonvelaRunner runner;
        // Neither "new" nor "data" exists, so the station has to make both levels itself.
        const QString data = QDir(runner.home()).filePath(QStringLiteral("new/data"));
        runner.setEnv(QStringLiteral("TONVELA_HOME"), data);
        QCOMPARE(runner.run(), 0);
        const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages));
        QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
        StationDatabase station(data);
        QCOMPARE(station.value(QStringLiteral("select Verison from TVersion")),
                 AppGlobals::softwareVersion);
        // sqlite_master has one row for each table, tables SQLite adds for itself included. The
        // value is read as text, hence the "7" in quotes, and a table added to the schema changes
        // this number.
        QCOMPARE(station.value(QStringLiteral("select count(*) from sqlite_master where "
                                              "type='table'")),
                 QStringLiteral("7"));
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
