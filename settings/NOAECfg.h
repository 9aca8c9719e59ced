#pragma once

#include <QFrame>
#include <QImage>

class NOAEDispCfg;
class NReportCfgSlot;

namespace Ui {
class NOAECfg;
}

// The OAE screener's configuration overview: display options, upload
// settings of the OAE report and report printing with a scaled sample
// report; the display and printing pages open over it.
class NOAECfg : public QFrame {
    Q_OBJECT
public:
    explicit NOAECfg(QWidget *parent = nullptr);
    ~NOAECfg() override;

    void backToOverview();
    QImage preview() const { return previewImage; }

signals:
    void signal_configDetailDisp(QString title);
    void signal_cfgBack();

private slots:
    void on_btnModifyDisp_clicked();
    void on_btnModifyReport_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadDisplaySummary();
    void loadPrintSummary();
    void loadUploadSummary();
    void refreshReportPreview();

    Ui::NOAECfg *ui;
    QImage previewImage;
    NOAEDispCfg *dispPage = nullptr;
    NReportCfgSlot *reportPage = nullptr;
};
