#pragma once

#include "reportcfg/NReportInfoEditBase.h"
#include "reports/NONIDReportInfo.h"

namespace Ui {
class NONIDReportInfoEdit;
}

// The editor of the information block of the noise-deafness report ([Report_Info_1] of audiometer.ini).
class NONIDReportInfoEdit : public NReportInfoEditBase {
    Q_OBJECT

public:
    explicit NONIDReportInfoEdit(QWidget *parent = nullptr);
    ~NONIDReportInfoEdit() override;

    NONIDReportInfo &block() { return info; }

protected:
    void loadOwnControls() override;
    QString savedText() const override;

private slots:
    void on_btnTestResult_clicked(bool checked);
    void on_editTestResult_textEdited(const QString &text);

private:
    // Built before the form, so the slots the form binds find it.
    NONIDReportInfo info;
    Ui::NONIDReportInfoEdit *ui;
};
