#pragma once

#include <QFrame>

namespace Ui {
class NAudiometerDispCfg;
}

// How the pure-tone chart of the test page is drawn: eight switches with a
// live preview of sample data beside them; Save writes audiometer.ini group
// Test.
class NAudiometerDispCfg : public QFrame {
    Q_OBJECT
public:
    explicit NAudiometerDispCfg(QWidget *parent = nullptr);
    ~NAudiometerDispCfg() override;

    void reloadSettings();

signals:
    void signal_cfgBack();

private slots:
    void on_btnDamage_clicked(bool checked);
    void on_btnBanana_clicked(bool checked);
    void on_btnLetter_clicked(bool checked);
    void on_btnReverse_clicked(bool checked);
    void on_btnTableDisp_clicked(bool checked);
    void on_btnTableHead_clicked(bool checked);
    void on_btnSave_clicked();
    void on_btnChartShift_clicked(bool checked);
    void on_btnTableShift_clicked(bool checked);

private:
    void loadSettings();
    bool saveSettings(QString *problem);

    Ui::NAudiometerDispCfg *ui;
};
