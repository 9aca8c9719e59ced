#pragma once

#include <QFrame>
#include <QImage>

class NAudiometerDispCfg;
class NAudiometerTestCfg;
class NReportCfgSlot;
class NDiagnosticTmplSlot;

namespace Ui {
class NAudiometerCfg;
}

// The audiometer's configuration overview: summaries of the test and
// display options, the diagnosis templates, the report printing with a
// scaled sample report, and the upload settings; each modify button opens
// its sub-page over the overview.
class NAudiometerCfg : public QFrame {
    Q_OBJECT
public:
    explicit NAudiometerCfg(QWidget *parent = nullptr);
    ~NAudiometerCfg() override;

    void backToOverview(bool reload);
    QImage preview() const { return previewImage; }

signals:
    void signal_configDetailDisp(QString title);
    void signal_cfgBack();

private slots:
    void on_btnModifyDisp_clicked();
    void on_btnModifyONID_clicked();
    void on_btnModifyReport_clicked();
    void on_btnModifyTemplate_clicked();
    void on_comboReportSelect_currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadDisplaySummary();
    void loadPrintSummary();
    void loadTestSummary();
    void loadTemplateSummary();
    void loadUploadSummary();
    void updateONIDTemplateRow();
    void updateONIDUploadRows();
    void refreshReportPreview();
    void openSubPage(QWidget *page, const QString &title);

    Ui::NAudiometerCfg *ui;
    QImage previewImage;
    NAudiometerDispCfg *dispPage = nullptr;
    NAudiometerTestCfg *testPage = nullptr;
    NReportCfgSlot *reportPage = nullptr;
    NDiagnosticTmplSlot *tmplPage = nullptr;
    QString testFreqText;
    QString ptaFreqText;
};
