#pragma once

#include "reportcfg/NReportInfoEditBase.h"
#include "reports/NOAEReportInfo.h"

namespace Ui {
class NOAEReportInfoEdit;
}

// The editor of the information block of the OAE report ([Report_Info] of oae.ini).
class NOAEReportInfoEdit : public NReportInfoEditBase {
    Q_OBJECT

public:
    explicit NOAEReportInfoEdit(QWidget *parent = nullptr);
    ~NOAEReportInfoEdit() override;

    NOAEReportInfo &block() { return info; }

protected:
    QString savedText() const override;


private:
    // Built before the form, so the slots the form binds find it.
    NOAEReportInfo info;
    Ui::NOAEReportInfoEdit *ui;
};
