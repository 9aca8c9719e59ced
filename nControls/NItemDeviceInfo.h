#pragma once

#include <QFrame>
#include <QString>

namespace Ui {
class NItemDeviceInfo;
}

// One row of the device page: a stored device (mode 0), a device that
// answered on a port but is not stored (mode 1), or a port whose device was
// not recognised (mode 2). The row only shows; the page acts on its signals.
class NItemDeviceInfo : public QFrame {
    Q_OBJECT
public:
    enum Mode { StoredDevice = 0, FoundDevice = 1, UnknownPort = 2 };

    explicit NItemDeviceInfo(QWidget *parent = nullptr);
    ~NItemDeviceInfo() override;

    void setDeviceInfo(const QString &sn, const QString &name);
    void setAdded(const QString &name);
    void setFoundDevice(const QString &comName, const QString &sn, const QString &text);
    void setUnknownPort(const QString &comName, const QString &text);
    void setConnectState(bool isSucceed, const QString &text, const QString &comName);
    void setSelected(bool selected);

    int mode() const { return itemMode; }
    bool isStoredDevice() const { return itemMode == StoredDevice; }
    QString sn() const { return serial; }
    QString comName() const { return portName; }
    bool isSelected() const { return selected; }
    bool isConnected() const { return connected; }

    void setCheckBoxVisible(bool visible);
    void setChecked(bool checked);
    bool isChecked() const;

    // The deletion question, composed for the language setting.
    static QString removeQuestion(const QString &language, const QString &name, const QString &sn);

signals:
    void signal_itemResize();
    void signal_connectClickedInConnectMode(QString sn, QString comName);
    void signal_deviceAdd(QString sn, QString comName);
    void signal_devRemove(QString sn);
    void signal_devConnectClicked(NItemDeviceInfo *item);

private slots:
    void on_btnConnect_clicked();
    void on_btnAddDevice_clicked();
    void on_btnRemove_clicked();

private:
    void setStateText(const QString &comName, const QString &text);
    void updateButtons();
    void showItemState();

    Ui::NItemDeviceInfo *ui;
    int itemMode = StoredDevice;
    QString portName;
    QString serial;
    bool selected = false;
    bool connected = false;
};
