/*
 * Shows a summary of the OAE settings for AppGlobals::deviceCategory and opens two edit pages over
 * it. The constructor fills the labels from the settings file, the print settings and the main
 * window, while the sample report image is made later, on show and resize, and drawn in
 * paintEvent. An edit page is built when first opened, laid over the hidden overview and reloaded
 * at each opening. Its signal_cfgBack is passed on as this frame's own signal, and the overview
 * returns when backToOverview is called.
 */
#include "settings/NOAECfg.h"
#include "ui_NOAECfg.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/PageKeys.h"
#include "settings/CfgSummaries.h"
#include "settings/NOAEDispCfg.h"
#include "reportcfg/NReportCfg.h"
#include "transfer/PrintCfg.h"

NOAECfg::NOAECfg(QWidget *parent) : QFrame(parent), ui(new Ui::NOAECfg)
{
    ui->setupUi(this);
    loadDisplaySummary();
    loadPrintSummary();
    loadUploadSummary();
}

NOAECfg::~NOAECfg()
{
    // The pages are children of this frame. Deleting them here takes them out of its child list,
    // so Qt does not delete them a second time; a page that was never opened is null, which delete
    // accepts.
    delete dispPage;
    delete reportPage;
    delete ui;
}

void NOAECfg::loadDisplaySummary()
{
    SettingsFile file(categoryIniPath(AppGlobals::deviceCategory));
    bool ok = false;
    const int mode = file.text(QStringLiteral("Display/ChartMode")).trimmed().toInt(&ok);
    // A chart mode outside the two styles reads as the bar chart, as the
    // chart itself draws it.
    setStyleProperty(ui->labelDispMode, "Icon",
                     ok && mode == 1 ? QStringLiteral("lineChart") : QStringLiteral("histogram"));
    const auto flag = [&file](const char *key) {
        return file.flag(QStringLiteral("Display/") + QLatin1String(key));
    };
    setStyleProperty(ui->labelNumberDisp, "Icon",
                     flag("NumberDisp") ? QStringLiteral("yes") : QStringLiteral("no"));
    setStyleProperty(ui->labelThroughArea, "Icon",
                     flag("ThroughAreaDisp") ? QStringLiteral("yes") : QStringLiteral("no"));
}

void NOAECfg::loadPrintSummary()
{
    const PrintCfg stored = readPrintGroup(AppGlobals::deviceCategory);
    ui->labelPrinterName->setText(stored.printerName);
    ui->labelPaperName->setText(CfgSummaries::paperName(stored.paperId));
}

void NOAECfg::loadUploadSummary()
{
    QString channels, fileName;
    // Without a main window both strings stay empty, and the labels below are still set from them.
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->uploadCfgText(AppGlobals::deviceCategory, 0, channels, fileName);
    CfgSummaries::showUploadText(ui->labelUploadInfo, ui->labelNoUpload, channels);
    ui->labelReportName->setText(fileName);
}

void NOAECfg::on_btnModifyDisp_clicked()
{
    // The page is built and connected once, so later openings do not add a second connection.
    if (!dispPage) {
        dispPage = new NOAEDispCfg(this);
        connect(dispPage, &NOAEDispCfg::signal_cfgBack, this, &NOAECfg::signal_cfgBack);
    }
    const PageKeys keys(dispPage);
    ui->frameOverview->hide();
    // The page keeps its widgets between openings; reloading drops choices that were changed but
    // not saved last time.
    dispPage->reloadSettings();
    dispPage->move(0, 0);
    dispPage->resize(size());
    dispPage->show();
    emit signal_configDetailDisp(tr("显示配置"));
}

void NOAECfg::on_btnModifyReport_clicked()
{
    if (!reportPage) {
        reportPage = new NReportCfg(this);
        connect(reportPage, &NReportCfg::signal_cfgBack, this, &NOAECfg::signal_cfgBack);
    }
    const PageKeys keys(reportPage);
    ui->frameOverview->hide();
    reportPage->reloadCfg();
    reportPage->move(0, 0);
    reportPage->resize(size());
    reportPage->show();
    emit signal_configDetailDisp(tr("报告打印配置"));
}

void NOAECfg::backToOverview()
{
    const PageKeys keys(ui->frameOverview);
    // isHidden() tells whether the page itself was hidden, even while a parent is not on screen,
    // which isVisible() would not.
    if (dispPage && !dispPage->isHidden()) {
        dispPage->hide();
        loadDisplaySummary();
    }
    if (reportPage && !reportPage->isHidden()) {
        reportPage->hide();
        loadPrintSummary();
    }
    ui->frameOverview->show();
    refreshReportPreview();
}

void NOAECfg::refreshReportPreview()
{
    // The image is made for the frame's present size, so it has to be made again after each
    // resize.
    previewImage = CfgSummaries::reportPreview(AppGlobals::deviceCategory, 0, ui->frame->size());
    update();
}

void NOAECfg::paintEvent(QPaintEvent *event)
{
    if (ui->frameOverview->isVisible())
        CfgSummaries::paintReportPreview(this, ui->frame, previewImage);
    QFrame::paintEvent(event);
}

void NOAECfg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ui->frameOverview->resize(size());
    if (dispPage)
        dispPage->resize(size());
    if (reportPage)
        reportPage->resize(size());
    refreshReportPreview();
}

void NOAECfg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshReportPreview();
}
