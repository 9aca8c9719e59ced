#pragma once

#include "reports/NReportInfoBase.h"

// The information block of an OAE report: only the common lines. Its
// settings are [Report_Info] of oae.ini.
class NOAEReportInfo : public NReportInfoBase {
    Q_OBJECT

public:
    explicit NOAEReportInfo(QWidget *parent = nullptr);
    ~NOAEReportInfo() override;

    void setDemoData() override;
    void loadSettings() override;
    bool saveSettings(QString *problem) override;
    void updateLayout() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
