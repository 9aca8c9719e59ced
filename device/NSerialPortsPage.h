#pragma once

#include <QFrame>

namespace Ui {
class NSerialPortsPage;
}

// The serial ports of the computer with their USB identities, and the udev
// rule that gives the devices to the USB serial driver. Stands where the
// Windows station starts the device manager and the driver installer; it
// starts no program.
class NSerialPortsPage : public QFrame {
    Q_OBJECT
public:
    enum Tab { PortsTab = 0, RuleTab = 1 };

    explicit NSerialPortsPage(QWidget *parent = nullptr);
    ~NSerialPortsPage() override;

    void showTab(Tab tab);

private slots:
    void on_btnRefresh_clicked();

private:
    void fillPorts();

    Ui::NSerialPortsPage *ui;
};
