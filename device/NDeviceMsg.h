#pragma once

#include <QFrame>
#include <QHash>
#include <QString>
#include <QTimer>

class NConnectDev;
class QLabel;
class NItemDeviceInfo;
class NSerialPort;
class PortMonitor;

namespace Ui {
class NDeviceMsg;
}

// The device page: stored devices of the current category, devices that
// answered on a port but are not stored, and ports whose device was not
// recognised. The operator puts a device in use, adds or removes one; a
// stored device that answers while none is in use is put in use by itself.
// The page lives, hidden, as long as the main window and keeps probing.
class NDeviceMsg : public QFrame {
    Q_OBJECT
public:
    // A monitor may be passed in (tests); the page takes it over.
    explicit NDeviceMsg(QWidget *parent = nullptr, PortMonitor *monitor = nullptr);
    ~NDeviceMsg() override;

    NSerialPort *serialPort() const;
    NConnectDev *connectDevice() const { return connectDev; }
    bool isDeviceConnected() const;

signals:
    void signal_startToSearch(QString comName);
    // The title bar's device state; the main window shows it.
    void signal_deviceConnectState(bool inUse, bool connected, QString text);

public slots:
    void onTimeout();
    void onSearchResult(char devCategroy, QString comName, bool isConnectSucceed, QString result,
                        QString sn);
    void onFirshSearchFinish();
    void onItemAddClicked(QString sn, QString comName);
    void onItemConnectClicked(NItemDeviceInfo *item);
    void onItemRemove(QString sn);

private slots:
    void on_btnReInstall_clicked();
    void on_btnDeviceMsg_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onStopConnect();
    void onComNameDisConnect(const QString &comName);
    void onLinkStateChanged(bool isSucceed, const QString &stateStr);
    void loadStoredDevices();
    NItemDeviceInfo *newItem();
    void addStoredDeviceItem(const QString &sn, const QString &name);
    void addFoundDeviceItem(const QString &comName, const QString &sn, const QString &text);
    void addPortItem(const QString &comName, const QString &text);
    void removePortItem(const QString &comName);
    void removeDeviceItem(const QString &sn);
    void dropItem(NItemDeviceInfo *item);
    void clearItems();
    void showSerialPorts(int tab);

    Ui::NDeviceMsg *ui;
    NConnectDev *connectDev;
    void showEmptyHint();

    QTimer searchTimer;
    // Over the empty list: searching, or that no device was found and what to check.
    QLabel *emptyHint = nullptr;
    bool firstSearchDone = false;
    QHash<QString, NItemDeviceInfo *> deviceItems;
    QHash<QString, NItemDeviceInfo *> portItems;
    NItemDeviceInfo *currentItem = nullptr;
    QString linkLabel;
};
