#include "LocalPeer.h"

#include "GuardFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/un.h>
#include <unistd.h>

namespace {

// Ids are per user, as two users may each run their own station.
QString serverNameFor(const QString &appId)
{
    return appId + QLatin1Char('-') + QString::number(getuid());
}

// The ids' lock files live in this user's private folder; without one the
// shared temporary folder is the last resort.
QString guardFolder()
{
    const QString folder = privateGuardFolder();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// The socket's whole path must fit in a local socket address (108 bytes on
// Linux): under a long temporary folder it goes to the runtime folder. With
// no private folder short enough, listening fails and the lock alone
// decides who serves the id.
QString socketPathFor(const QString &name)
{
    const auto fits = [&name](const QString &folder) {
        return QFile::encodeName(QDir(folder).filePath(name)).size()
               < int(sizeof(sockaddr_un::sun_path));
    };
    const QString folder = privateGuardFolder(fits);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString lockPathFor(const QString &name)
{
    return QDir(guardFolder()).filePath(name + QStringLiteral(".lock"));
}

// A lock file whose owner cannot be read (empty, or not written by a lock)
// is stale: its maker is given a moment to finish writing it first.
void removeUnreadableLock(const QLockFile &lock, const QString &path)
{
    qint64 pid = 0;
    QString host, app;
    for (int look = 0; look < 2; ++look) {
        if (!QFileInfo::exists(path) || lock.getLockInfo(&pid, &host, &app))
            return;
        if (look == 0)
            QThread::msleep(100);
    }
    QFile::remove(path);
}

} // namespace

LocalPeer::LocalPeer(const QString &appId, QObject *parent)
    : QObject(parent), id(appId), serverName(socketPathFor(serverNameFor(appId))),
      lockFile(lockPathFor(serverNameFor(appId))), server(new QLocalServer(this))
{
    // Only a dead owner makes the lock stale, however long a copy runs.
    lockFile.setStaleLockTime(0);
    connect(server, &QLocalServer::newConnection, this, &LocalPeer::onNewConnection);
}

LocalPeer::~LocalPeer()
{
    server->close();
}

bool LocalPeer::isClient()
{
    if (lockFile.isLocked())
        return false;
    removeUnreadableLock(lockFile, lockPathFor(serverNameFor(id)));
    if (!lockFile.tryLock(0))
        return lockFile.error() == QLockFile::LockFailedError;
    // A copy killed while serving leaves its socket file behind.
    QLocalServer::removeServer(serverName);
    server->listen(serverName);
    return false;
}

bool LocalPeer::isServedElsewhere(const QString &appId)
{
    const QString path = lockPathFor(serverNameFor(appId));
    // No lock file, no holder: asking the lock would create, sync and remove
    // a file on every start for nothing.
    if (!QFileInfo::exists(path))
        return false;
    QLockFile probe(path);
    probe.setStaleLockTime(0);
    removeUnreadableLock(probe, path);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

void LocalPeer::onNewConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
    }
}
