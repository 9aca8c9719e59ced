#pragma once

#include "reportcfg/NReportInfoEditBase.h"
#include "reports/NAudiometerReportInfo.h"

namespace Ui {
class NAudiometerReportInfoEdit;
}

// The editor of the information block of the pure-tone report ([Report_Info] of audiometer.ini).
class NAudiometerReportInfoEdit : public NReportInfoEditBase {
    Q_OBJECT

public:
    explicit NAudiometerReportInfoEdit(QWidget *parent = nullptr);
    ~NAudiometerReportInfoEdit() override;

    NAudiometerReportInfo &block() { return info; }

protected:
    void loadOwnControls() override;
    QString savedText() const override;

private slots:
    void on_btnTestResult_clicked(bool checked);
    void on_editTestResult_textEdited(const QString &text);
    void on_btnLegend_clicked(bool checked);

private:
    // Built before the form, so the slots the form binds find it.
    NAudiometerReportInfo info;
    Ui::NAudiometerReportInfoEdit *ui;
};
