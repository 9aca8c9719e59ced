#include "LocalPeer.h"
#include "NSplashScreen.h"
#include "RunningCopyGuard.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSystemSemaphore>

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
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

    // A segment another user left under the guard's key (System V keys come
    // from the key file's inode and can meet) is no copy of ours, whether a
    // copy of theirs still holds it or it was left behind, and whoever the
    // station runs as, root included (root may attach to and remove any
    // segment): the start goes on, the segment stays as it was, and the
    // guard still keeps a second copy out.
    void aForeignSegmentUnderTheKeyIsNoCopyOfOurs_data()
    {
        QTest::addColumn<uint>("user");
        QTest::addColumn<bool>("live");
        QTest::newRow("root, segment left behind") << 0u << false;
        QTest::newRow("root, segment in use") << 0u << true;
        QTest::newRow("another user, segment left behind") << 65534u << false;
        QTest::newRow("another user, segment in use") << 65534u << true;
    }
    void aForeignSegmentUnderTheKeyIsNoCopyOfOurs()
    {
        QFETCH(uint, user); // the station runs as this user
        QFETCH(bool, live);
        if (::geteuid() != 0)
            QSKIP("planting a segment owned by another user needs root (shmctl IPC_SET)");
        const uid_t other = 65533; // the one who left the segment
        // A temporary folder the user can reach (the test's own may lie in
        // a folder of root's only).
        char folder[] = "/tmp/tvguardXXXXXX";
        QVERIFY(::mkdtemp(folder));
        // Whatever fails, the test ends as root, without the folder and the
        // planted segment.
        int foreign = -1;
        void *attachment = nullptr;
        const auto restore = qScopeGuard([&] {
            becomeUser(0);
            if (attachment)
                ::shmdt(attachment);
            if (foreign >= 0)
                ::shmctl(foreign, IPC_RMID, nullptr);
            QDir(QString::fromLocal8Bit(folder)).removeRecursively();
            qputenv("TMPDIR", tmp->path().toLocal8Bit());
        });
        QCOMPARE(::chown(folder, user, user), 0);
        qputenv("TMPDIR", folder);
        QVERIFY(becomeUser(user));
        const QString keyPath = RunningCopyGuard::segmentKeyPath(QStringLiteral("SystemObject"));
        QFile keyFile(keyPath);
        const bool made = !keyPath.isEmpty() && keyFile.open(QIODevice::WriteOnly);
        keyFile.close();
        const key_t key = ::ftok(QFile::encodeName(keyPath).constData(), 'Q');
        QVERIFY(becomeUser(0));
        QVERIFY2(made, qPrintable(keyPath));
        QVERIFY(key != key_t(-1));
        foreign = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
        QVERIFY2(foreign >= 0, std::strerror(errno));
        struct shmid_ds owner {};
        QCOMPARE(::shmctl(foreign, IPC_STAT, &owner), 0);
        owner.shm_perm.uid = other;
        owner.shm_perm.gid = other;
        owner.shm_perm.mode = 0600;
        QCOMPARE(::shmctl(foreign, IPC_SET, &owner), 0);
        if (live) {
            attachment = ::shmat(foreign, nullptr, SHM_RDONLY);
            QVERIFY2(attachment != reinterpret_cast<void *>(-1), std::strerror(errno));
        }

        QVERIFY(becomeUser(user));
        using R = RunningCopyGuard::Result;
        auto first = std::make_unique<RunningCopyGuard>();
        const R started = first->acquire();
        const QString why = first->failure();
        RunningCopyGuard second;
        const R meanwhile = second.acquire();
        first.reset();
        QVERIFY(becomeUser(0));
        QVERIFY2(started == R::Held, qPrintable(why));
        QVERIFY2(meanwhile == R::CopyRunning, qPrintable(second.failure()));
        struct shmid_ds after {};
        QVERIFY2(::shmctl(foreign, IPC_STAT, &after) == 0, "the other user's segment was removed");
        QCOMPARE(after.shm_perm.uid, other);
        QCOMPARE(after.shm_nattch, shmatt_t(live ? 1 : 0));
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
    // Runs on as user (root keeps the saved ids, so it can come back).
    static bool becomeUser(uid_t user)
    {
        return user == 0 ? ::setresuid(0, 0, 0) == 0 && ::setresgid(0, 0, 0) == 0
                         : ::setresgid(user, user, 0) == 0 && ::setresuid(user, user, 0) == 0;
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QByteArray originalTmp;
    QByteArray originalRuntime;
    QString runtime;
};

QTEST_MAIN(TestGuards)
#include "tst_guards.moc"
