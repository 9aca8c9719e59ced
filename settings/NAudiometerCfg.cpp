/*
 * Runs the audiometer configuration page: an overview of summaries with four detail pages laid
 * over it. The load methods fill the overview from the settings file, the database and the main
 * window, for the category in AppGlobals::deviceCategory. A button slot prepares its page and
 * hands it to openSubPage, which hides the overview; backToOverview closes the page, refreshes the
 * summaries and shows the overview again. loadTestSummary also sets AppGlobals::onidEnabled, on
 * which the template rows, upload rows and report selector depend.
 */
#include "settings/NAudiometerCfg.h"
#include "ui_NAudiometerCfg.h"

#include "NMainDialog.h"
#include "audiometry/AudiometerTestGlobals.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/PageKeys.h"
#include "settings/CfgSummaries.h"
#include "settings/NAudiometerDispCfg.h"
#include "settings/NAudiometerTestCfg.h"
#include "reportcfg/NDiagnosticTmplCfg.h"
#include "reportcfg/NReportCfg.h"
#include "storage/SqlHelpers.h"
#include "transfer/PrintCfg.h"

NAudiometerCfg::NAudiometerCfg(QWidget *parent) : QFrame(parent), ui(new Ui::NAudiometerCfg)
{
    ui->setupUi(this);
    if (AppGlobals::isEnglish()) {
        ui->labelONIDTitle->hide();
        ui->labelIsONIDEnable->hide();
        ui->labelAgeShiftTitle->hide();
        ui->labelIsAgeShift->hide();
    }
    reportPage = new NReportCfg(this);
    reportPage->move(0, 0);
    reportPage->resize(size());
    connect(reportPage, &NReportCfg::signal_cfgBack, this, &NAudiometerCfg::signal_cfgBack);
    reportPage->reloadCfg();

    loadDisplaySummary();
    // Runs before onidEnabled is set from the settings; loadTestSummary below refreshes the
    // template row once it is.
    loadTemplateSummary();
    loadPrintSummary();
    loadTestSummary();
    loadUploadSummary();
}

// The pages are children of this frame; deleting them here also takes them off its child list, so
// they are not deleted twice. A page that was never opened is null, which delete accepts.
NAudiometerCfg::~NAudiometerCfg()
{
    delete dispPage;
    delete testPage;
    delete reportPage;
    delete tmplPage;
    delete ui;
}

void NAudiometerCfg::loadDisplaySummary()
{
    SettingsFile file(categoryIniPath(AppGlobals::deviceCategory));
    const auto flag = [&file](const char *key) {
        return file.flag(QStringLiteral("Test/") + QLatin1String(key));
    };
    ui->labelDispMode->setText(CfgSummaries::displayModeText(
        flag("DamageLevel"), flag("BananaLine"), flag("Letter"), flag("Reverse"),
        flag("TableDisp"), flag("TableHead")));
    // The constructor hides this label in English, so there it is left alone. Otherwise one of the
    // two shift options is enough for "yes".
    if (!AppGlobals::isEnglish())
        setStyleProperty(ui->labelIsAgeShift, "Icon",
                         flag("AgeChartShift") || flag("AgeTableShift") ? QStringLiteral("yes")
                                                                        : QStringLiteral("no"));
}

void NAudiometerCfg::loadPrintSummary()
{
    const PrintCfg stored = readPrintGroup(AppGlobals::deviceCategory);
    ui->labelPrinterName->setText(stored.printerName);
    ui->labelPaperName->setText(CfgSummaries::paperName(stored.paperId));
}

void NAudiometerCfg::loadTestSummary()
{
    QString testFreq, ptaFreq;
    bool onid = false;
    {
        SettingsFile file(categoryIniPath(AppGlobals::deviceCategory));
        testFreq = file.text(QStringLiteral("Test/TestFreq"));
        ptaFreq = file.text(QStringLiteral("Test/PTAFreq"));
        onid = file.flag(QStringLiteral("Test/ONIDEnable"));
    }
    // The stored flag alone is not used: onidOffered also gets the language. The rows updated at
    // the end read this global, so it must be set first.
    AppGlobals::onidEnabled = onidOffered(onid, AppGlobals::language);
    ptaFreqText = CfgSummaries::ptaText(ptaFreq);
    ui->labelPTAFreqDisp->setText(ptaFreqText);
    testFreqText = CfgSummaries::testFrequencyText(testFreq);
    ui->labelTestFreqDisp->setText(testFreqText);

    if (!AppGlobals::onidEnabled) {
        if (ui->comboReportSelect->currentIndex() == 1)
            ui->comboReportSelect->setCurrentIndex(0);
        ui->comboReportSelect->hide();
    } else {
        ui->comboReportSelect->show();
    }
    setStyleProperty(ui->labelIsONIDEnable, "Icon",
                     AppGlobals::onidEnabled ? QStringLiteral("yes") : QStringLiteral("no"));
    updateONIDTemplateRow();
    updateONIDUploadRows();
}

// On a failed query the method returns before anything is cleared, so the former lists and counts
// stay. Rows are read by position: the column order of the select must match the value() indices.
void NAudiometerCfg::loadTemplateSummary()
{
    QList<QStringList> rows;
    if (!selectRows(QStringLiteral("sqlite3"),
                    QStringLiteral("select SubType,Seq,TmplTitle,TmplContant,Remark from "
                                   "TDiagnosticTmpl where TestDevCategroy=? order by seq asc"),
                    {QString(QLatin1Char(AppGlobals::deviceCategory))}, 5, rows))
        return;
    AppGlobals::tmplContents.clear();
    AppGlobals::tmplRemarks.clear();
    // Re-counting after the template page must not add the titles twice.
    AppGlobals::pureToneTmplTitles.clear();
    AppGlobals::onidTmplTitles.clear();
    for (const QStringList &row : qAsConst(rows)) {
        // SubType 0 and Seq 3 give the key "0 3". Rows of sub-types other than 0 and 1 enter the
        // two maps but no title list.
        const QString key = row.value(0) + QLatin1Char(' ') + row.value(1);
        AppGlobals::tmplContents.insert(key, row.value(3));
        AppGlobals::tmplRemarks.insert(key, row.value(4));
        if (row.value(0) == QLatin1String("0"))
            AppGlobals::pureToneTmplTitles.append(row.value(2));
        else if (row.value(0) == QLatin1String("1"))
            AppGlobals::onidTmplTitles.append(row.value(2));
    }
    ui->labelPureToneTmplCount->setText(QString::number(AppGlobals::pureToneTmplTitles.size()));
    updateONIDTemplateRow();
}

void NAudiometerCfg::updateONIDTemplateRow()
{
    ui->labelONIDTmplCount->setText(QString::number(AppGlobals::onidTmplTitles.size()));
    ui->labelONIDTmplCount->setVisible(AppGlobals::onidEnabled);
    ui->labelONIDTmplTitle->setVisible(AppGlobals::onidEnabled);
}

void NAudiometerCfg::loadUploadSummary()
{
    // Index 0 is the pure-tone upload, 1 the ONID one. Without a main window both strings stay
    // empty and the "no" marks are chosen.
    for (int index : {0, 1}) {
        QString channels, fileName;
        if (AppGlobals::mainWindow)
            AppGlobals::mainWindow->uploadCfgText(AppGlobals::deviceCategory, index, channels,
                                                  fileName);
        if (index == 0) {
            CfgSummaries::showUploadText(ui->labelPureToneUploadInfo, ui->labelNoPureToneUpload,
                                         channels);
            ui->labelPureToneReportName->setText(fileName);
        } else {
            CfgSummaries::showUploadText(ui->labelONIDUploadInfo, ui->labelNoONIDUpload,
                                         channels);
            ui->labelONIDReportName->setText(fileName);
        }
    }
    // Needed last: showUploadText shows the ONID labels by their text alone, and this hides them
    // again while ONID is off.
    updateONIDUploadRows();
}

void NAudiometerCfg::updateONIDUploadRows()
{
    const bool on = AppGlobals::onidEnabled;
    ui->labelONIDUploadInfoTitle->setVisible(on);
    ui->labelONIDReportNameTitle->setVisible(on);
    ui->labelONIDReportName->setVisible(on);
    // The label's own text serves as the stored state, so loadTestSummary can call this method
    // without fetching the channels again.
    const bool hasText = !ui->labelONIDUploadInfo->text().isEmpty();
    ui->labelONIDUploadInfo->setVisible(on && hasText);
    ui->labelNoONIDUpload->setVisible(on && !hasText);
}

// The caller must have created and prepared the page. It is resized here because a page built
// after the last resizeEvent has not yet been given this frame's size.
void NAudiometerCfg::openSubPage(QWidget *page, const QString &title)
{
    const PageKeys keys(page);
    ui->frameOverview->hide();
    page->move(0, 0);
    page->resize(size());
    page->show();
    page->raise();
    emit signal_configDetailDisp(title);
}

void NAudiometerCfg::on_btnModifyDisp_clicked()
{
    // Built on first use and kept, so the back signal, which is passed on rather than handled
    // here, is connected once.
    if (!dispPage) {
        dispPage = new NAudiometerDispCfg(this);
        connect(dispPage, &NAudiometerDispCfg::signal_cfgBack, this,
                &NAudiometerCfg::signal_cfgBack);
    }
    dispPage->reloadSettings();
    openSubPage(dispPage, tr("显示配置"));
}

void NAudiometerCfg::on_btnModifyONID_clicked()
{
    if (!testPage) {
        testPage = new NAudiometerTestCfg(this);
        connect(testPage, &NAudiometerTestCfg::signal_cfgBack, this,
                &NAudiometerCfg::signal_cfgBack);
    }
    testPage->reloadSettings();
    openSubPage(testPage, tr("测试配置"));
}

void NAudiometerCfg::on_btnModifyReport_clicked()
{
    reportPage->reloadCfg();
    reportPage->setReportSelectVisible(AppGlobals::onidEnabled,
                                       ui->comboReportSelect->currentIndex());
    openSubPage(reportPage, tr("报告打印配置"));
}

void NAudiometerCfg::on_btnModifyTemplate_clicked()
{
    if (!tmplPage)
        tmplPage = new NDiagnosticTmplCfg(this);
    // The noise-deafness switch may have changed since the page was built.
    tmplPage->updateOnidBranch();
    openSubPage(tmplPage, tr("诊断模板配置"));
}

// isHidden is asked instead of isVisible, which would also be false while this whole frame is
// hidden. With reload false the display and test pages are just closed; after the report or
// template page, the preview or the counts are refreshed in either case.
void NAudiometerCfg::backToOverview(bool reload)
{
    const PageKeys keys(ui->frameOverview);
    if (dispPage && !dispPage->isHidden()) {
        dispPage->hide();
        if (reload) {
            loadDisplaySummary();
            if (AppGlobals::mainWindow)
                AppGlobals::mainWindow->reloadDisplaySettings();
        }
    }
    if (testPage && !testPage->isHidden()) {
        testPage->hide();
        if (reload) {
            loadTestSummary();
            if (AppGlobals::mainWindow)
                AppGlobals::mainWindow->reloadTestSettings();
        }
    }
    if (reportPage && !reportPage->isHidden()) {
        reportPage->hide();
        if (reload)
            loadPrintSummary();
        refreshReportPreview();
    }
    if (tmplPage && !tmplPage->isHidden()) {
        tmplPage->hide();
        // The template page keeps the shared lists itself; the counts are
        // read again (without adding the titles twice).
        loadTemplateSummary();
    }
    ui->frameOverview->show();
}

// A hidden selector means ONID is off, so the preview falls back to sub-type 0. Rendering happens
// here and paintEvent just draws previewImage, which is why update must follow.
void NAudiometerCfg::refreshReportPreview()
{
    const int subType = ui->comboReportSelect->isHidden() ? 0 : ui->comboReportSelect->currentIndex();
    previewImage = CfgSummaries::reportPreview(AppGlobals::deviceCategory, subType,
                                               ui->frame->size());
    update();
}

void NAudiometerCfg::on_comboReportSelect_currentIndexChanged(int)
{
    refreshReportPreview();
}

void NAudiometerCfg::paintEvent(QPaintEvent *event)
{
    // The preview's QPainter ends inside paintReportPreview, so the base class can open its own on
    // this widget afterwards.
    if (ui->frameOverview->isVisible())
        CfgSummaries::paintReportPreview(this, ui->frame, previewImage);
    QFrame::paintEvent(event);
}

void NAudiometerCfg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshReportPreview();
}

void NAudiometerCfg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ui->frameOverview->resize(size());
    // Pages not opened yet are null and get their size in openSubPage. The casts give the list one
    // element type.
    for (QWidget *page : {static_cast<QWidget *>(dispPage), static_cast<QWidget *>(testPage),
                          static_cast<QWidget *>(reportPage), static_cast<QWidget *>(tmplPage)})
        if (page)
            page->resize(size());
    // Comes last because the preview is scaled to ui->frame, whose size can follow that of the
    // overview.
    refreshReportPreview();
}
