#pragma once

#include <QFrame>

namespace Ui {
class NReportONIDChartCfg;
}

// Whether the noise-deafness report shows its combined result table and
// that table's remark, previewed live and saved to [Report_ONID] of
// audiometer.ini.
class NReportONIDChartCfg : public QFrame {
    Q_OBJECT

public:
    explicit NReportONIDChartCfg(QWidget *parent = nullptr);
    ~NReportONIDChartCfg() override;

private slots:
    void on_btnTotalTable_clicked(bool checked);
    void on_btnTotalRemark_clicked(bool checked);
    void on_btnSave_clicked();
    void on_btnCancel_clicked();

private:
    Ui::NReportONIDChartCfg *ui;
};
