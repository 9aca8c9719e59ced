#pragma once

#include <QFrame>

class QPushButton;

namespace Ui {
class NReportPureToneChartCfg;
}

// What the chart of the pure-tone report shows: overlays of the audiograms,
// the value table and stretching, previewed live on the report's own chart
// and saved to [Report_PureToneChart] of audiometer.ini.
class NReportPureToneChartCfg : public QFrame {
    Q_OBJECT

public:
    explicit NReportPureToneChartCfg(QWidget *parent = nullptr);
    ~NReportPureToneChartCfg() override;

    // Degree bands need a standard average: the WHO or the ANSI frequencies.
    static bool isStandardPtaFreq(const QString &mask);

private slots:
    void on_btnDamage_clicked(bool checked);
    void on_btnBanana_clicked(bool checked);
    void on_btnLetter_clicked(bool checked);
    void on_btnTableDisp_clicked(bool checked);
    void on_btnTableHead_clicked(bool checked);
    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void on_btnChartShift_clicked(bool checked);
    void on_btnTableShift_clicked(bool checked);

private:
    struct Option {
        const char *key;
        QPushButton *button;
    };
    QList<Option> options() const;
    void loadButtons();

    Ui::NReportPureToneChartCfg *ui;
};
