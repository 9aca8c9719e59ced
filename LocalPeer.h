#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One process-wide id served by at most one process of this user at a time:
// the station's own id, and the ids the installer and uninstaller serve.
// A lock file (released by the system when its owner dies) decides who
// serves the id; the owner also listens on a local socket of the same name
// so that peers can reach it.
class LocalPeer : public QObject {
    Q_OBJECT

public:
    explicit LocalPeer(const QString &appId, QObject *parent = nullptr);
    ~LocalPeer() override;

    // True when another live process serves the id. Otherwise this peer
    // serves it from now on and false is returned.
    bool isClient();

    // Whether another live process serves the id, without serving it here.
    static bool isServedElsewhere(const QString &appId);

    QString applicationId() const { return id; }
    QString socketName() const { return serverName; }

private slots:
    void onNewConnection();

private:
    QString id;
    QString serverName;
    QLockFile lockFile;
    QLocalServer *server;
};
