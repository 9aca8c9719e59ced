#pragma once

#include <QFrame>
#include <QString>

namespace Ui {
class NAddDevicePage;
}

// Stores a device that answered on a port under a name derived from its
// model. Shown inside an NDialog, which it accepts once the device is stored
// and rejects on cancel.
class NAddDevicePage : public QFrame {
    Q_OBJECT
public:
    explicit NAddDevicePage(QWidget *parent = nullptr);
    ~NAddDevicePage() override;

    void setFoundDevice(const QString &sn, const QString &comName);
    QString deviceName() const;

private slots:
    void on_editSN_editingFinished();
    void on_editSN_textEdited(const QString &text);
    void on_btnAdd_clicked();
    void on_btnCancel_clicked();

private:
    void showError(const QString &text);
    void clearError();
    void endDialog(bool accepted);

    Ui::NAddDevicePage *ui;
    bool nameSet = false;
};
