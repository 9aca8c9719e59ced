#include "LocalPeer.h"
#include "NSplashScreen.h"
#include "RunningCopyGuard.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSystemSemaphore>

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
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
        const KeyFiles keys = makeKeyFiles(users.station, 0);
        QVERIFY2(keys.key != key_t(-1), qPrintable(keys.error));
        const Planted planted = plant(keys.key, maker, owner, live);
        QVERIFY2(planted.id >= 0, qPrintable(planted.error));

        const QString run = runStation(users.station);
        QCOMPARE(run, QStringLiteral("held, then a copy runs"));
        struct shmid_ds after {};
        QVERIFY2(::shmctl(planted.id, IPC_STAT, &after) == 0, "the other segment was removed");
        QCOMPARE(after.shm_perm.cuid, maker);
        QCOMPARE(after.shm_perm.uid, owner);
        QCOMPARE(after.shm_nattch, shmatt_t(live ? 1 : 0));
    }

    // Segments of other users under several keys: each renewal of the key
    // file gives a key not tried before (a new file often gets the inode
    // the previous one freed, which would swing between two keys), so the
    // start goes on. The next free inodes of the folder are learnt from
    // files made and removed just before.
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
        const KeyFiles keys = makeKeyFiles(users.station, 2);
        QVERIFY2(keys.key != key_t(-1), qPrintable(keys.error));
        QCOMPARE(keys.next.size(), 2);
        std::vector<Planted> planted;
        for (key_t key : QVector<key_t>{keys.key} + keys.next) {
            planted.push_back(plant(key, maker, users.other, false));
            QVERIFY2(planted.back().id >= 0, qPrintable(planted.back().error));
        }

        QCOMPARE(runStation(users.station), QStringLiteral("held, then a copy runs"));
        for (const Planted &p : planted) {
            struct shmid_ds after {};
            QVERIFY2(::shmctl(p.id, IPC_STAT, &after) == 0, "another user's segment was removed");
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
        // Nothing was made under the key of the file the link names.
        const key_t key = ::ftok(QFile::encodeName(target).constData(), 'Q');
        QVERIFY(key != key_t(-1));
        QCOMPARE(::shmget(key, 0, 0), -1);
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
        QTest::qWait(350);
        QVERIFY(splash.pixmap().isNull());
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

    // Runs work in a child process as user, entirely (no way back to root),
    // and hands back what it wrote. The test's own user stays itself.
    static QByteArray inChild(uid_t user, const std::function<QByteArray()> &work)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return "no pipe";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            QByteArray out;
            if (user != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                 ::setresuid(user, user, user) != 0))
                out = QByteArray("cannot become user ") + QByteArray::number(user);
            else
                out = work();
            for (qsizetype done = 0; done < out.size();) {
                const ssize_t n = ::write(pipeEnds[1], out.constData() + done, out.size() - done);
                if (n <= 0)
                    break;
                done += n;
            }
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        QByteArray out;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            out.append(buffer, int(n));
        }
        ::close(pipeEnds[0]);
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return child < 0 ? QByteArray("no child") : out;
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

    // The station's key file, made by its user, with its key; and the keys
    // of the next free inodes of its folder, from files made and removed.
    struct KeyFiles {
        key_t key = key_t(-1);
        QVector<key_t> next;
        QString error;
    };
    static KeyFiles makeKeyFiles(uid_t user, int nextCount)
    {
        const QByteArray out = inChild(user, [nextCount]() -> QByteArray {
            // Other programs' stations (other tests run beside this one) may
            // have left a segment under a key these files give: a file whose
            // key is taken is set aside, still holding its inode, and another
            // made, so that every key planted under is free.
            const auto taken = [](const QString &path) {
                const key_t key = ::ftok(QFile::encodeName(path).constData(), 'Q');
                return key == key_t(-1) || ::shmget(key, 0, 0) >= 0 || errno != ENOENT;
            };
            const QString keyPath = RunningCopyGuard::segmentKeyPath(QStringLiteral("SystemObject"));
            int aside = 0;
            for (;;) {
                QFile keyFile(keyPath);
                if (keyPath.isEmpty() || !keyFile.open(QIODevice::WriteOnly))
                    return QByteArray(QByteArray("no key file: ") + keyPath.toLocal8Bit());
                keyFile.close();
                if (!taken(keyPath))
                    break;
                if (aside == 100 || !QFile::rename(keyPath, keyPath + QStringLiteral(".aside%1").arg(aside++)))
                    return QByteArray("no free key for the key file");
            }
            QByteArray keys = QByteArray::number(::ftok(QFile::encodeName(keyPath).constData(), 'Q'));
            QStringList probes;
            for (int i = 0, free = 0; free < nextCount; ++i) {
                if (i == 100 + nextCount)
                    return QByteArray("no free keys for the probes");
                const QString probePath = keyPath + QStringLiteral(".probe%1").arg(i);
                QFile probe(probePath);
                if (!probe.open(QIODevice::WriteOnly))
                    return QByteArray("no probe file");
                if (taken(probePath))
                    continue;
                probes.append(probePath);
                ++free;
                keys += ' ' + QByteArray::number(::ftok(QFile::encodeName(probePath).constData(), 'Q'));
            }
            for (const QString &probe : probes)
                QFile::remove(probe);
            return keys;
        });
        KeyFiles files;
        bool ok = true;
        const QList<QByteArray> keys = out.split(' ');
        for (const QByteArray &key : keys) {
            const key_t value = key_t(key.toLongLong(&ok));
            if (!ok || value == key_t(-1)) {
                files.error = QString::fromLocal8Bit(out);
                return files;
            }
            if (files.key == key_t(-1))
                files.key = value;
            else
                files.next.append(value);
        }
        return files;
    }

    // A segment under key made by maker and given to owner (as its maker may
    // do), attached by the test when live; removed when the test ends.
    struct Planted {
        int id = -1;
        QString error;
    };
    Planted plant(key_t key, uid_t maker, uid_t owner, bool live)
    {
        const QByteArray out = inChild(maker, [key, owner]() -> QByteArray {
            const int id = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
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
        Planted planted;
        bool ok = false;
        planted.id = out.toInt(&ok);
        if (!ok) {
            planted.id = -1;
            planted.error = QString::fromLocal8Bit(out);
            return planted;
        }
        plantedIds.append(planted.id);
        // Its maker may attach to it whoever owns it; root to any.
        if (live) {
            void *at = ::shmat(planted.id, nullptr, SHM_RDONLY);
            if (at == reinterpret_cast<void *>(-1))
                planted.error = QString::fromLocal8Bit(std::strerror(errno));
            else
                attachments.append(at);
        }
        if (!planted.error.isEmpty())
            planted.id = -1;
        return planted;
    }

    // Two copies of the station started one after the other as user, in a
    // child: what each guard found.
    static QString runStation(uid_t user)
    {
        return QString::fromUtf8(inChild(user, []() -> QByteArray {
            using R = RunningCopyGuard::Result;
            RunningCopyGuard first;
            const R started = first.acquire();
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
        }));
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
