#pragma once

#include <QFrame>

class QButtonGroup;

namespace Ui {
class NOAEDispCfg;
}

// How the OAE result chart is drawn: bar or line chart, numbers, pass area,
// with a live preview of a sample record; Save writes group Display of the
// category's settings file.
class NOAEDispCfg : public QFrame {
    Q_OBJECT
public:
    explicit NOAEDispCfg(QWidget *parent = nullptr);
    ~NOAEDispCfg() override;

    void reloadSettings();

signals:
    void signal_cfgBack();

private slots:
    void onDispModeChange(int id);
    void on_btnNumberDisp_clicked(bool checked);
    void on_btnThroughAreaDisp_clicked(bool checked);
    void on_btnSave_clicked();

private:
    void loadSettings();
    bool saveSettings(QString *problem);
    void updatePreview();

    Ui::NOAEDispCfg *ui;
    QButtonGroup *chartModeGroup;
};
