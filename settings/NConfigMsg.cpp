/*
 * Hosts the configuration page that matches the device category and keeps the title bar in step
 * with it. The constructor creates at most one page, so the other pointer, or both for any other
 * category, stays null and is tested before use. The page reports an opened detail view and the
 * way back through signals, while the back button drives the page through returnToOverview().
 */
#include "settings/NConfigMsg.h"
#include "ui_NConfigMsg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "nControls/NMenu.h"
#include "settings/NAudiometerCfg.h"
#include "settings/NOAECfg.h"

#include <QAction>

NConfigMsg::NConfigMsg(QWidget *parent) : QFrame(parent), ui(new Ui::NConfigMsg)
{
    ui->setupUi(this);
    ui->btnBack->hide();
    ui->btnTool->hide();
    toolMenu = new NMenu(ui->btnTool);
    importAction = new QAction(tr("配置导入"), toolMenu);
    exportAction = new QAction(tr("配置导出"), toolMenu);
    loadLastExport();
    // Import and export of settings are not offered: the actions stay
    // disabled and outside the menu.
    importAction->setEnabled(false);
    exportAction->setEnabled(false);

    if (AppGlobals::deviceCategory == 'A') {
        audiometerPage = new NAudiometerCfg(ui->frame);
        // The page names the detail view it has opened, and the title bar then offers the way
        // back.
        connect(audiometerPage, &NAudiometerCfg::signal_configDetailDisp, this,
                [this](const QString &title) { setTitleBar(true, title); });
        connect(audiometerPage, &NAudiometerCfg::signal_cfgBack, this,
                [this] { returnToOverview(true); });
    } else if (AppGlobals::deviceCategory == 'C') {
        oaePage = new NOAECfg(ui->frame);
        connect(oaePage, &NOAECfg::signal_configDetailDisp, this,
                [this](const QString &title) { setTitleBar(true, title); });
        connect(oaePage, &NOAECfg::signal_cfgBack, this, [this] { returnToOverview(true); });
    }
    connect(toolMenu, &QMenu::triggered, this, &NConfigMsg::onMenuTriggered);
    ui->btnTool->setMenu(toolMenu);
    returnToOverview(false);
}

NConfigMsg::~NConfigMsg()
{
    // Deleting ui frees just the struct of pointers; the widgets themselves go with their parents.
    if (oaePage)
        oaePage->deleteLater();
    delete ui;
}

void NConfigMsg::loadLastExport()
{
    SettingsFile file(categoryIniPath(AppGlobals::deviceCategory));
    AppGlobals::lastExportDir = file.text(QStringLiteral("DataExchange/LastExportDir"));
    AppGlobals::lastExportType = file.text(QStringLiteral("DataExchange/LastExportType"));
}

void NConfigMsg::setTitleBar(bool backVisible, const QString &title)
{
    ui->btnBack->setVisible(backVisible);
    ui->labelTitle->setText(title);
}

void NConfigMsg::returnToOverview(bool reload)
{
    // The flag is false at start and for the back button, true when the audiometer page itself
    // asks to go back; the OAE page takes no flag.
    if (audiometerPage)
        audiometerPage->backToOverview(reload);
    if (oaePage)
        oaePage->backToOverview();
    setTitleBar(false,
                AppGlobals::categoryNames.value(AppGlobals::deviceCategory) + tr(" 配置概况"));
}

void NConfigMsg::on_btnBack_clicked()
{
    returnToOverview(false);
}

void NConfigMsg::on_btnTool_clicked()
{
    ui->btnTool->showMenu();
}

void NConfigMsg::onMenuTriggered(QAction *)
{
    // Neither action is offered (see the constructor).
}

void NConfigMsg::resizeEvent(QResizeEvent *event)
{
    // The page is sized by hand to fill ui->frame; the entry for the uncreated page is null.
    for (QWidget *page : {static_cast<QWidget *>(audiometerPage), static_cast<QWidget *>(oaePage)}) {
        if (page) {
            page->move(0, 0);
            page->resize(ui->frame->size());
        }
    }
    QFrame::resizeEvent(event);
}
