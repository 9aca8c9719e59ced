#pragma once

#include "reports/NReportInfoBase.h"

// The information block of a pure-tone report: the audiogram legend of both
// ears and the diagnosis line above the common lines. Its settings are
// [Report_Info] of audiometer.ini.
class NAudiometerReportInfo : public NReportInfoBase {
    Q_OBJECT

public:
    explicit NAudiometerReportInfo(QWidget *parent = nullptr);
    ~NAudiometerReportInfo() override;

    void setTestResultText(const QString &text);
    void setLegendShow(bool show);
    bool legendShow() const { return m_legendShow; }
    void setTestResult(bool show, const QString &rename);
    bool testResult(QString &rename) const;

    void setDemoData() override;
    void loadSettings() override;
    bool saveSettings(QString *problem) override;
    void updateLayout() override;

    const QPainterPath *legendFramePath() const { return m_legendFramePath.get(); }

protected:
    int layoutResultText(QRectF firstLine);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<QPainterPath> m_legendFramePath;
    std::unique_ptr<QPainterPath> m_leftEarMarkPath;
    std::unique_ptr<QPainterPath> m_rightEarMarkPath;
    bool m_legendShow = false;
    bool m_testResultShow = false;
    QString m_testResultRename;
    QString m_testResultText;
};
