#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class NSearchDevice;
class NSerialPort;
class PortMonitor;
class QThread;

// Keeps track of the serial ports that may carry one of the maker's devices
// and has them probed one at a time by NSearchDevice in a worker thread. Ports
// come from the first search, from the port monitor (arrival and removal) and
// from the re-probe timers. It also owns the live link and, when the link
// keeps failing, stops it and has its port probed again.
class NConnectDev : public QObject {
    Q_OBJECT
public:
    // Takes the monitor over; without one it makes the system's default.
    explicit NConnectDev(QObject *parent = nullptr, PortMonitor *monitor = nullptr);
    ~NConnectDev() override;

    void startSearch(char category, bool first);
    void queuePorts(const QStringList &ports);
    void connectDevice(char category, const QString &portName, const QString &sn);
    // Ends the link without probing its port again (the device was deleted).
    void stopLink();
    QString currentComName() const;
    NSerialPort *serialPort() const { return link; }

    QStringList presentPortList() const { return presentPorts; }
    QStringList probeQueue() const { return queue; }

signals:
    void signal_startToSearch(char devCategroy, QString comName);
    void signal_writeSN(char devCategroy, QString comName, QString sn);
    void signal_onSearchDevResult(char devCategroy, QString comName, bool isConnectSucceed,
                                  QString result, QString sn);
    void signal_firstSearchFinish();
    void signal_serialConnectStateChange(bool isSucceed, QString stateStr);
    void signal_StopConnect();
    void signal_comNameDisConnect(QString comName);

public slots:
    void onTimeout();
    void onSearchResult(QString comName, bool isConnectSucceed, QString result, QString sn);

private:
    void enqueueProbe(const QString &port);
    void onPortArrived(const QString &port);
    void onPortRemoved(const QString &port);
    void onLinkStateChanged(bool ok, const QString &text);
    char recordedCategory(const QString &port) const;
    void forgetCategoryUnlessPending(const QString &port);

    NSerialPort *link;
    QTimer reprobeTimer;
    NSearchDevice *searcher;
    QThread *searchThread;
    PortMonitor *monitor;
    bool firstRound = false;
    QStringList presentPorts;
    QStringList firstRoundPorts;
    QStringList queue;
    QHash<QString, char> portCategories;
};
