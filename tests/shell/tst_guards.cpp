#include "LocalPeer.h"
#include "NSplashScreen.h"
#include "RunningCopyGuard.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSystemSemaphore>
#include <QTimer>

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <tuple>
#include <vector>
#include <cstring>
#include <memory>
#include <unistd.h>

// The guards live in the temporary folder; each test gets its own.
class TestGuards : public QObject {
    Q_OBJECT

private slots:
    // A desktop session's runtime folder is short (/run/user/<uid>); the
    // peer's socket goes there when the temporary folder is too long for it.
    void initTestCase()
    {
        originalTmp = qgetenv("TMPDIR");
        originalRuntime = qgetenv("XDG_RUNTIME_DIR");
        char folder[] = "/tmp/tvrunXXXXXX";
        QVERIFY(::mkdtemp(folder));
        runtime = QString::fromLocal8Bit(folder);
        qputenv("XDG_RUNTIME_DIR", folder);
    }
    // Each test's folder is made in the original temporary folder, never in
    // the previous test's folder, which goes with everything in it.
    void init()
    {
        tmp.reset();
        qputenv("TMPDIR", originalTmp);
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        qputenv("TMPDIR", tmp->path().toLocal8Bit());
    }
    void cleanup()
    {
        for (void *at : qAsConst(attachments))
            ::shmdt(at);
        for (int id : qAsConst(plantedIds))
            ::shmctl(id, IPC_RMID, nullptr);
        attachments.clear();
        plantedIds.clear();
    }
    void cleanupTestCase()
    {
        tmp.reset();
        qputenv("TMPDIR", originalTmp);
        QDir(runtime).removeRecursively();
        if (originalRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", originalRuntime);
    }

    void onePeerServesAnId()
    {
        auto first = std::make_unique<LocalPeer>(QStringLiteral("TonvelaId"));
        QVERIFY(!first->isClient());
        QVERIFY(!first->isClient());
        LocalPeer second(QStringLiteral("TonvelaId"));
        QVERIFY(second.isClient());
        QVERIFY(LocalPeer::isServedElsewhere(QStringLiteral("TonvelaId")));
        QVERIFY(!LocalPeer::isServedElsewhere(QStringLiteral("TonvelaSetupId")));
        first.reset();
        QVERIFY(!LocalPeer::isServedElsewhere(QStringLiteral("TonvelaId")));
        QVERIFY(!second.isClient());
    }

    void peerAnswersConnections()
    {
        LocalPeer peer(QStringLiteral("TonvelaSetupId"));
        QVERIFY(!peer.isClient());
        QLocalSocket socket;
        socket.connectToServer(peer.socketName());
        QVERIFY(socket.waitForConnected(10000));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 10000);
    }

    void segmentIsHeldOnce()
    {
        using R = RunningCopyGuard::Result;
        auto first = std::make_unique<RunningCopyGuard>();
        QCOMPARE(first->acquire(), R::Held);
        QVERIFY(first->isHeld());
        RunningCopyGuard second;
        const R meanwhile = second.acquire();
        QVERIFY2(meanwhile == R::CopyRunning, qPrintable(second.failure()));
        first.reset();
        const R again = second.acquire();
        QVERIFY2(again == R::Held, qPrintable(second.failure()));
    }

    // The lock and the segment's key file are this user's, in the private
    // guard folder; the shared temporary folder holds neither.
    void guardFilesLiveInThePrivateFolder()
    {
        RunningCopyGuard guard;
        QCOMPARE(guard.acquire(), RunningCopyGuard::Result::Held);
        const QString folder = QDir(tmp->path()).filePath(QStringLiteral("tonvela-%1").arg(::getuid()));
        const QString lock = RunningCopyGuard::lockFilePath(QStringLiteral("JAMKey"));
        const QString key = RunningCopyGuard::segmentKeyPath(QStringLiteral("SystemObject"));
        QCOMPARE(QFileInfo(lock).absolutePath(), folder);
        QCOMPARE(QFileInfo(key).absolutePath(), folder);
        QVERIFY(QFileInfo::exists(lock));
        QVERIFY(QFileInfo::exists(key));
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup |
                                                      QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(QDir(tmp->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
    }

    // Another local user's "JAMKey" semaphore in the shared temporary folder
    // no longer concerns the guard.
    void foreignSemaphoreDoesNotBlock()
    {
        QSystemSemaphore foreign(QStringLiteral("JAMKey"), 1, QSystemSemaphore::Create);
        QVERIFY(foreign.acquire());
        RunningCopyGuard guard;
        QCOMPARE(guard.acquire(), RunningCopyGuard::Result::Held);
        foreign.release();
    }

    // A segment under the guard's key (System V keys come from the key
    // file's inode and can meet) is a copy of ours only when the station's
    // user both made it and owns it: its maker can give it to anybody
    // (IPC_SET). Any other, whether a copy still holds it or it was left
    // behind, and whoever the station runs as (root may attach to and
    // remove any segment), is left as it was; the start goes on, and the
    // guard still keeps a second copy out.
    void aSegmentIsOursOnlyWhenWeMadeAndOwnIt_data()
    {
        QTest::addColumn<bool>("asRoot");   // the station runs as root
        QTest::addColumn<bool>("weMadeIt"); // else another user made it
        QTest::addColumn<bool>("weOwnIt");  // else another user owns it
        QTest::addColumn<bool>("live");     // attached while the station starts
        for (bool asRoot : {true, false}) {
            for (const auto &[weMadeIt, weOwnIt, whose] :
                 {std::make_tuple(false, false, "another user's"),
                  std::make_tuple(false, true, "made by another user and given to us"),
                  std::make_tuple(true, false, "made by us and given to another user")}) {
                for (bool live : {false, true}) {
                    QTest::addRow("%s station, %s, %s", asRoot ? "root's" : "an ordinary user's",
                                  whose, live ? "in use" : "left behind")
                        << asRoot << weMadeIt << weOwnIt << live;
                }
            }
        }
    }
    void aSegmentIsOursOnlyWhenWeMadeAndOwnIt()
    {
        QFETCH(bool, asRoot);
        QFETCH(bool, weMadeIt);
        QFETCH(bool, weOwnIt);
        QFETCH(bool, live);
        const Users users = usersFor(asRoot);
        if (!users.reason.isEmpty())
            QSKIP(qPrintable(users.reason));
        const uid_t maker = weMadeIt ? users.station : users.other;
        const uid_t owner = weOwnIt ? users.station : users.other;
        if (maker != ::geteuid() && ::geteuid() != 0)
            QSKIP("only root can make a segment in another user's name: the system records "
                  "the process that made it");
        StationFolder folder(users.station);
        QVERIFY(folder.isValid());
        QVector<int> planted;
        const QString run = runStation(users.station, 1, [&](key_t key) {
            return plantFor(key, maker, owner, live, &planted);
        });
        QCOMPARE(run, QStringLiteral("held, then a copy runs"));
        QCOMPARE(planted.size(), 1);
        struct shmid_ds after {};
        QVERIFY2(::shmctl(planted.front(), IPC_STAT, &after) == 0, "the other segment was removed");
        QCOMPARE(after.shm_perm.cuid, maker);
        QCOMPARE(after.shm_perm.uid, owner);
        QCOMPARE(after.shm_nattch, shmatt_t(live ? 1 : 0));
    }

    // Segments of other users under several keys: each renewal of the key
    // file gives a key not tried before (a new file often gets the inode
    // the previous one freed, which would swing between two keys), so the
    // start goes on. Each is planted under the key the station is about to
    // try, and the station must still hold every key file it tried, so that
    // whatever the file system hands out, no key can come back.
    void renewalsNeverComeBackToAKeyTried_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::newRow("root's station") << true;
        QTest::newRow("an ordinary user's station") << false;
    }
    void renewalsNeverComeBackToAKeyTried()
    {
        QFETCH(bool, asRoot);
        const Users users = usersFor(asRoot);
        if (!users.reason.isEmpty())
            QSKIP(qPrintable(users.reason));
        // An ordinary user gives its own segments away; root plants them in
        // another user's name.
        const uid_t maker = ::geteuid() == 0 ? users.other : ::geteuid();
        StationFolder folder(users.station);
        QVERIFY(folder.isValid());
        QVector<int> planted;
        const QString run = runStation(users.station, 3, [&](key_t key) {
            return plantFor(key, maker, users.other, false, &planted);
        });
        QCOMPARE(run, QStringLiteral("held, then a copy runs"));
        QCOMPARE(planted.size(), 3);
        for (int id : qAsConst(planted)) {
            struct shmid_ds after {};
            QVERIFY2(::shmctl(id, IPC_STAT, &after) == 0, "another user's segment was removed");
            QCOMPARE(after.shm_perm.uid, users.other);
        }
    }

    // The key comes from the file the key file's name reaches: a link there
    // (or anything but a regular file) is refused with its reason, as the
    // settings files are, and what it names is left alone.
    void aKeyFileThatIsNoRegularFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a file") << "link" << "它是符号链接";
        QTest::newRow("dangling link") << "dangling" << "它是符号链接";
        QTest::newRow("FIFO") << "fifo" << "它不是普通文件";
        QTest::newRow("folder") << "folder" << "它不是普通文件";
    }
    void aKeyFileThatIsNoRegularFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString keyPath = RunningCopyGuard::segmentKeyPath(QStringLiteral("SystemObject"));
        QVERIFY(!keyPath.isEmpty());
        const QByteArray name = QFile::encodeName(keyPath);
        const QString target = tmp->filePath(QStringLiteral("someone's file"));
        QFile named(target);
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.write("kept");
        named.close();
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, keyPath));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(tmp->filePath(QStringLiteral("gone")), keyPath));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(keyPath));
        RunningCopyGuard guard;
        QCOMPARE(guard.acquire(), RunningCopyGuard::Result::Failed);
        QVERIFY(!guard.isHeld());
        QVERIFY2(guard.failure().contains(QDir::toNativeSeparators(keyPath)) &&
                     guard.failure().contains(reason),
                 qPrintable(guard.failure()));
        QVERIFY(!guard.failure().contains(QStringLiteral("软件运行中")));
        QCOMPARE(QFileInfo(keyPath).isSymLink(), kind == QLatin1String("link") ||
                                                     kind == QLatin1String("dangling"));
        QVERIFY(named.open(QIODevice::ReadOnly));
        QCOMPARE(named.readAll(), QByteArray("kept"));
        // Nothing was made under the key of the file the link names. Another
        // program may hold a segment under that key: made by its process, or
        // another user's, which this user may not look at (ours it could).
        const key_t key = ::ftok(QFile::encodeName(target).constData(), 'Q');
        QVERIFY(key != key_t(-1));
        const int id = ::shmget(key, 0, 0);
        struct shmid_ds found {};
        QVERIFY(id < 0 || ::shmctl(id, IPC_STAT, &found) != 0 || found.shm_cpid != ::getpid());
    }

    // Anything but a running copy is reported with its reason.
    void failureIsReportedWithItsReason()
    {
        const QString folder = QDir(tmp->path()).filePath(QStringLiteral("tonvela-%1").arg(::getuid()));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A folder where the lock file belongs cannot be opened as the lock.
        QVERIFY(QDir().mkpath(RunningCopyGuard::lockFilePath(QStringLiteral("JAMKey"))));
        RunningCopyGuard guard;
        QCOMPARE(guard.acquire(), RunningCopyGuard::Result::Failed);
        QVERIFY2(guard.failure().contains(QStringLiteral("JAMKey")), qPrintable(guard.failure()));
        QVERIFY2(guard.failure().contains(QString::fromLocal8Bit(std::strerror(EISDIR))),
                 qPrintable(guard.failure()));
        QVERIFY(!guard.isHeld());
    }

    void splashPlaysItsAnimation()
    {
        NSplashScreen splash(QStringLiteral(":/init.gif"));
        QVERIFY(splash.pixmap().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!splash.pixmap().isNull(), 10000);
        QCOMPARE(splash.pixmap().size(), QSize(480, 270));
    }

    void splashWithoutPictureStaysEmpty()
    {
        NSplashScreen splash(QStringLiteral(":/no-such.gif"));
        splash.show();
        // The splash takes the movie's picture at each tick of its timer;
        // this spy hears a tick after the splash has handled it.
        const QList<QTimer *> timers = splash.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(timers.size(), 1);
        QSignalSpy ticks(timers.front(), &QTimer::timeout);
        for (int tick = 1; tick <= 3; ++tick) {
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= tick, 10000);
            QVERIFY(splash.pixmap().isNull());
        }
    }

private:
    // Who runs the station and who else is on the computer. As root, the
    // station runs as root or as an ordinary user; as an ordinary user, as
    // that user. reason says why a row cannot run.
    struct Users {
        uid_t station = 0;
        uid_t other = 0;
        QString reason;
    };
    static Users usersFor(bool asRoot)
    {
        Users users;
        const uid_t self = ::geteuid();
        if (self == 0) {
            users.station = asRoot ? 0 : 4242;
        } else if (asRoot) {
            users.reason = QStringLiteral("the station runs as root only when the test does");
            return users;
        } else {
            users.station = self;
        }
        users.other = users.station == 65533 ? 65532 : 65533;
        return users;
    }

    // What a child asks this process while it works, one line each way.
    using Ask = std::function<QByteArray(const QByteArray &question)>;

    // Runs work in a child process as user, entirely (no way back to root),
    // and hands back what it wrote. The test's own user stays itself.
    static QByteArray inChild(uid_t user, const std::function<QByteArray()> &work)
    {
        return inChildAsking(user, [&work](const Ask &) { return work(); }, nullptr);
    }
    // The same, and answer answers here what the child asks on its way.
    static QByteArray inChildAsking(uid_t user, const std::function<QByteArray(const Ask &)> &work,
                                    const Ask &answer)
    {
        int up[2];
        int down[2];
        if (::pipe(up) != 0)
            return "no pipe";
        if (::pipe(down) != 0) {
            ::close(up[0]);
            ::close(up[1]);
            return "no pipe";
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const Ask ask = [&](const QByteArray &question) {
                writeAll(up[1], '?' + question + '\n');
                QByteArray reply;
                char c;
                for (ssize_t n; (n = ::read(down[0], &c, 1)) != 0 && c != '\n';) {
                    if (n > 0)
                        reply.append(c);
                    else if (errno != EINTR)
                        break;
                }
                return reply;
            };
            QByteArray out;
            if (user != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                 ::setresuid(user, user, user) != 0))
                out = QByteArray("cannot become user ") + QByteArray::number(user);
            else
                out = work(ask);
            writeAll(up[1], '=' + out);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        // Questions come one at a time, each line starting with '?'; what
        // the work wrote follows '=' up to the end.
        QByteArray in;
        char buffer[512];
        for (ssize_t n; (n = ::read(up[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            in.append(buffer, int(n));
            for (int end; in.startsWith('?') && (end = in.indexOf('\n')) > 0; in.remove(0, end + 1))
                writeAll(down[1], (answer ? answer(in.mid(1, end - 1)) : QByteArray()) + '\n');
        }
        ::close(up[0]);
        ::close(down[1]);
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return child < 0 ? QByteArray("no child") : in.mid(1);
    }
    static void writeAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
    }

    // A temporary folder of the station's user, the TMPDIR of every child;
    // removed with the test's own folder restored.
    class StationFolder {
    public:
        explicit StationFolder(uid_t user)
        {
            saved = qgetenv("TMPDIR");
            char name[] = "/tmp/tvguardXXXXXX";
            if (!::mkdtemp(name))
                return;
            path = QString::fromLocal8Bit(name);
            valid = user == ::geteuid() || ::chown(name, user, user) == 0;
            qputenv("TMPDIR", name);
        }
        ~StationFolder()
        {
            if (!path.isEmpty())
                QDir(path).removeRecursively();
            qputenv("TMPDIR", saved);
        }
        bool isValid() const { return valid; }

    private:
        QString path;
        QByteArray saved;
        bool valid = false;
    };

    // A segment under key made by maker and given to owner (as its maker may
    // do), attached by the test when live; removed when the test ends. What
    // a station asks for: "planted" (its id added to ids), "taken" when
    // another program holds a segment under the key, else why it failed.
    QByteArray plantFor(key_t key, uid_t maker, uid_t owner, bool live, QVector<int> *ids)
    {
        const QByteArray out = inChild(maker, [key, owner]() -> QByteArray {
            const int id = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
            if (id < 0 && errno == EEXIST)
                return "taken";
            struct shmid_ds status {};
            if (id < 0 || ::shmctl(id, IPC_STAT, &status) != 0)
                return QByteArray(std::strerror(errno));
            status.shm_perm.uid = owner;
            status.shm_perm.gid = owner;
            status.shm_perm.mode = 0600;
            if (::shmctl(id, IPC_SET, &status) != 0) {
                const QByteArray why(std::strerror(errno));
                ::shmctl(id, IPC_RMID, nullptr);
                return why;
            }
            return QByteArray::number(id);
        });
        bool ok = false;
        const int id = out.toInt(&ok);
        if (!ok)
            return out;
        plantedIds.append(id);
        // Its maker may attach to it whoever owns it; root to any.
        if (live) {
            void *at = ::shmat(id, nullptr, SHM_RDONLY);
            if (at == reinterpret_cast<void *>(-1))
                return QByteArray("cannot attach: ") + std::strerror(errno);
            attachments.append(at);
        }
        ids->append(id);
        return "planted";
    }

    // The files a process has open, by device and inode.
    static std::set<std::pair<dev_t, ino_t>> filesOpenHere()
    {
        std::set<std::pair<dev_t, ino_t>> files;
        DIR *fds = ::opendir("/proc/self/fd");
        if (!fds)
            return files;
        while (const dirent *entry = ::readdir(fds)) {
            struct stat st;
            if (entry->d_name[0] != '.' && ::fstat(std::atoi(entry->d_name), &st) == 0)
                files.insert({st.st_dev, st.st_ino});
        }
        ::closedir(fds);
        return files;
    }

    // What the first copy of a station tries, seen in its process before each
    // attempt. Under the first plants keys it tries, segments are planted
    // through ask. A key that another program holds a segment under is
    // moved off (the file set aside, held open), as the test cannot plant
    // there and does not judge that program. Each key file tried must stay
    // held while the copy goes on, and no key may come back.
    class KeysTried {
    public:
        KeysTried(int plants, const Ask &ask) : plants(plants), ask(ask) {}
        QByteArray problem;

        void beforeAttempt(const QString &keyPath)
        {
            const QByteArray name = QFile::encodeName(keyPath);
            struct stat st;
            if (!problem.isEmpty())
                return;
            if (::stat(name.constData(), &st) != 0) {
                problem = "no key file before an attempt: " + name;
                return;
            }
            // Tried again without a renewal (the segment went meanwhile).
            if (!tried.isEmpty() && tried.last().device == st.st_dev && tried.last().inode == st.st_ino)
                return;
            checkHeld();
            for (int aside = 0; problem.isEmpty(); ++aside) {
                const key_t key = ::ftok(name.constData(), 'Q');
                for (const Tried &t : qAsConst(tried)) {
                    if (t.key == key)
                        problem = "key " + QByteArray::number(key) + " tried again";
                }
                if (!problem.isEmpty() || ::stat(name.constData(), &st) != 0)
                    return;
                const QByteArray reply = tried.size() < plants ? ask(QByteArray::number(key))
                                         : ::shmget(key, 0, 0) < 0 && errno == ENOENT
                                             ? QByteArray("free")
                                             : QByteArray("taken");
                if (reply != "taken") {
                    if (reply != "planted" && reply != "free")
                        problem = "cannot plant: " + reply;
                    tried.append({st.st_dev, st.st_ino, key});
                    return;
                }
                if (aside == 100 || !setAside(name))
                    problem = "cannot set aside a key file another program's segment takes";
            }
        }

    private:
        struct Tried {
            dev_t device;
            ino_t inode;
            key_t key;
        };
        // A file let go (unlinked and closed) frees its inode for the next
        // file made, and with it its key.
        void checkHeld()
        {
            const auto held = filesOpenHere();
            for (const Tried &t : qAsConst(tried)) {
                if (!held.count({t.device, t.inode}))
                    problem = "the key file of key " + QByteArray::number(t.key) +
                              " was let go while the guard went on: its key can come back";
            }
        }
        bool setAside(const QByteArray &name)
        {
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            const QByteArray fresh = name + ".aside";
            const int made = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (made >= 0)
                ::close(made);
            if (fd < 0 || made < 0 || ::rename(fresh.constData(), name.constData()) != 0)
                return false;
            heldAside.append(fd); // held until the child ends
            return true;
        }

        int plants;
        Ask ask;
        QVector<Tried> tried;
        QVector<int> heldAside;
    };

    // Two copies of the station started one after the other as user, in a
    // child: what each guard found. The first copy's key file is made
    // first; segments are planted here through plantUnder under the first
    // plants keys it tries (see KeysTried).
    QString runStation(uid_t user, int plants, const std::function<QByteArray(key_t)> &plantUnder)
    {
        const auto answer = [&plantUnder](const QByteArray &question) {
            return plantUnder(key_t(question.toLongLong()));
        };
        return QString::fromUtf8(inChildAsking(user, [plants](const Ask &ask) -> QByteArray {
            KeysTried keys(plants, ask);
            using R = RunningCopyGuard::Result;
            QFile keyFile(RunningCopyGuard::segmentKeyPath(QStringLiteral("SystemObject")));
            if (!keyFile.open(QIODevice::WriteOnly))
                return "no key file: " + QFile::encodeName(keyFile.fileName());
            keyFile.close();
            RunningCopyGuard::setBeforeAttemptForTests(
                [&keys](const QString &keyPath) { keys.beforeAttempt(keyPath); });
            RunningCopyGuard first;
            const R started = first.acquire();
            RunningCopyGuard::setBeforeAttemptForTests(nullptr);
            if (!keys.problem.isEmpty())
                return keys.problem;
            if (started == R::CopyRunning)
                return QByteArray("not held: a copy was found running");
            if (started != R::Held)
                return QString(QStringLiteral("not held: ") + first.failure()).toUtf8();
            RunningCopyGuard second;
            const R meanwhile = second.acquire();
            if (meanwhile != R::CopyRunning)
                return QString(QStringLiteral("the second copy was not kept out: ") +
                               second.failure())
                    .toUtf8();
            return QByteArray("held, then a copy runs");
        }, answer));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    // What the planting left, undone after every test.
    QVector<int> plantedIds;
    QVector<void *> attachments;
    QByteArray originalTmp;
    QByteArray originalRuntime;
    QString runtime;
};

QTEST_MAIN(TestGuards)
#include "tst_guards.moc"
