#include "LocalPeer.h"
#include "NSplashScreen.h"
#include "RunningCopyGuard.h"

#include <QLocalSocket>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The guards live in the temporary folder; each test gets its own.
class TestGuards : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", tmp->path().toLocal8Bit());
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
        auto first = std::make_unique<RunningCopyGuard>();
        QVERIFY(first->acquire());
        QVERIFY(first->isHeld());
        RunningCopyGuard second;
        QVERIFY(!second.acquire());
        first.reset();
        QVERIFY(second.acquire());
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
    std::unique_ptr<QTemporaryDir> tmp;
};

QTEST_MAIN(TestGuards)
#include "tst_guards.moc"
