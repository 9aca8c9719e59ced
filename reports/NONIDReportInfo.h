#pragma once

#include "reports/NReportInfoBase.h"

// The information block of a noise-deafness (ONID) report: the result line
// above the common lines. Its settings are [Report_Info_1] of audiometer.ini.
class NONIDReportInfo : public NReportInfoBase {
    Q_OBJECT

public:
    explicit NONIDReportInfo(QWidget *parent = nullptr);
    ~NONIDReportInfo() override;

    void setTestResultText(const QString &text);
    void setTestResult(bool show, const QString &rename);
    bool testResult(QString &rename) const;

    void setDemoData() override;
    void loadSettings() override;
    bool saveSettings(QString *problem) override;
    void updateLayout() override;

protected:
    int layoutResultText(QRectF firstLine);
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_testResultShow = false;
    QString m_testResultRename;
    QString m_testResultText;
};
