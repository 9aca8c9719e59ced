#include "LocalPeer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// Ids are per user, as two users may each run their own station.
QString serverNameFor(const QString &appId)
{
    return appId + QLatin1Char('-') + QString::number(getuid());
}

QString lockPathFor(const QString &name)
{
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
}

} // namespace

LocalPeer::LocalPeer(const QString &appId, QObject *parent)
    : QObject(parent), id(appId), serverName(serverNameFor(appId)),
      lockFile(lockPathFor(serverName)), server(new QLocalServer(this))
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
    if (!lockFile.tryLock(0))
        return lockFile.error() == QLockFile::LockFailedError;
    // A copy killed while serving leaves its socket file behind.
    QLocalServer::removeServer(serverName);
    server->listen(serverName);
    return false;
}

bool LocalPeer::isServedElsewhere(const QString &appId)
{
    QLockFile probe(lockPathFor(serverNameFor(appId)));
    probe.setStaleLockTime(0);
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
