#pragma once

#include <QFrame>

class NAudiometerCfg;
class NOAECfg;
class NMenu;
class QAction;

namespace Ui {
class NConfigMsg;
}

// The main window's configuration page: a title bar with a back button over
// the configuration page of the device category chosen at login. Building
// it loads the last export folder and type and, through the audiometer
// page, the template caches and the noise-deafness switch.
class NConfigMsg : public QFrame {
    Q_OBJECT
public:
    explicit NConfigMsg(QWidget *parent = nullptr);
    ~NConfigMsg() override;

    NAudiometerCfg *audiometerPage = nullptr;
    NOAECfg *oaePage = nullptr;

private slots:
    void onMenuTriggered(QAction *action);
    void on_btnBack_clicked();
    void on_btnTool_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setTitleBar(bool backVisible, const QString &title);
    void returnToOverview(bool reload);
    void loadLastExport();

    Ui::NConfigMsg *ui;
    NMenu *toolMenu;
    QAction *importAction;
    QAction *exportAction;
};
