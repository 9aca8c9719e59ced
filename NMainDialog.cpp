/*
 * Runs the main window: it builds the pages, shows one of three in the area below the bars and
 * opens the device and transfer pages in dialogs on demand. Connection, task and print states
 * reach the bars through signals, while requests from elsewhere pass through forwarders that cast
 * a page pointer to its real type and skip the call when the cast gives null. The globals and
 * pages are set up before the bars that read them. The page pointers own their pages, which are
 * deleted by hand in the destructor or in setPage().
 */
#include "NMainDialog.h"
#include "ui_NMainDialog.h"

#include "AudiometerUsePage.h"
#include "settings/NConfigMsg.h"
#include "NUsingHelpPage.h"
#include "OAEDeviceUse.h"
#include "audiometry/NAudiometerTest.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "device/NDeviceMsg.h"
#include "device/NUseDevice.h"
#include "nControls/ButtonText.h"
#include "nControls/PageKeys.h"
#include "nControls/MainWindowWidget.h"
#include "nControls/NDialog.h"
#include "nControls/NMenu.h"
#include "nControls/NMessageBox.h"
#include "reports/NReportStatisticsPage.h"
#include "transfer/NTransmissionMsg.h"
#include "transfer/ReportFiles.h"
#include "users/NModifyESign.h"
#include "users/NModifyPassword.h"
#include "users/NSwitchUserPage.h"
#include "subjects/NSubjectMsg.h"
#include "subjects/NSubjectRecord.h"
#include "subjects/HeldKeys.h"
#include "users/UserAccounts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>

namespace {

// The page buttons are 200 wide, or wider for a longer text (English); the
// status bar buttons as wide as their text. The width is taken in the bold
// face a checked page button shows.
const int pageButtonWidth = 200;
const int pageButtonPadding = 24;
const int statusButtonPadding = 12;

int textWidth(QWidget *button, const QString &text, bool bold)
{
    // A copy of the font is changed, so measuring in bold leaves the button's own font alone.
    QFont font = button->font();
    font.setBold(bold);
    return QFontMetrics(font).horizontalAdvance(text);
}

void fitPageButton(QPushButton *button)
{
    // A text 140 wide needs 140 + 48 = 188 and gets the usual 200; one 170 wide needs 218 and gets
    // that.
    button->setFixedWidth(qMax(pageButtonWidth, textWidth(button, button->text(), true) +
                                                     2 * pageButtonPadding));
}

void fitStatusButton(QPushButton *button)
{
    button->setMinimumWidth(textWidth(button, button->text(), false) + 2 * statusButtonPadding);
    // The maximum is lifted as well, so an upper limit set earlier cannot keep the button narrower
    // than its text.
    button->setMaximumWidth(QWIDGETSIZE_MAX);
}

} // namespace

NMainDialog::NMainDialog(QWidget *parent) : QDialog(parent), ui(new Ui::NMainDialog)
{
    ui->setupUi(this);
    const QString title = tr("通维乐医疗设备管理系统 - ") +
                          AppGlobals::categoryNames.value(AppGlobals::deviceCategory);
    setWindowTitle(title);
    ui->labelTitle->setText(title);
    // This replaces the whole set of window flags. The window then has no system title bar, so
    // leaving and minimising go through the two buttons connected below.
    setWindowFlags(Qt::FramelessWindowHint);
    // With no screen at all the size from the form is kept.
    QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (where)
        resize(where->availableGeometry().size());

    // Set before createPages(), so the main window can already be reached through the globals
    // while the pages are being built.
    AppGlobals::mainWindow = this;
    setMainWindowWidget(this);
    AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
    AppGlobals::exportFilters = exportFilterList();

    // The page pointers must be filled before the calls below: showTransferChannels() asks the
    // transfer page for its channels and on_btnTest_clicked() shows the test page.
    createPages();
    // No upload channel is in use until the transfer page reports one.
    const QList<QWidget *> channelWidgets = {
        ui->labelHL7Info, ui->labelHL7Connect, ui->labelFTPInfo, ui->labelFTPConnect,
        ui->labelDBInfo,  ui->labelDBConnect,  ui->btnTaskList};
    for (QWidget *w : channelWidgets)
        w->hide();
    showTransferChannels();
    ui->framePrintProgress->hide();
    // Fills the table in which showUserName() looks up the login name further down, so it has to
    // come first.
    loadUserNames();

    userMenu = new NMenu(ui->btnUser);
    passwordAction = userMenu->addAction(tr("修改密码"));
    userMenu->addSeparator();
    signatureAction = userMenu->addAction(tr("修改签名"));
    connect(userMenu, &QMenu::triggered, this, &NMainDialog::onMenuTriggered);
    ui->btnUser->setMenu(userMenu);
    showUserName();

    AppGlobals::currentDate = QDate::currentDate();
    AppGlobals::currentTime = QTime::currentTime();
    // Called directly so the window starts as after a click: the test page shown, the other two
    // hidden and the button checked.
    on_btnTest_clicked();
    connect(&clockTimer, &QTimer::timeout, this, &NMainDialog::onTimeout);
    clockTimer.start(1000);
    // This slot is not named in the on_object_signal form that setupUi() connects by itself, so it
    // needs its own connection.
    connect(ui->btnExitApp, &QPushButton::clicked, this, &NMainDialog::onExitApp);
    connect(ui->btnMinSize, &QPushButton::clicked, this, &QWidget::showMinimized);
    setDeviceConnectState(false, false, QString());
    ui->progressBar->setValue(0);
    // The focus goes to a label, so no button holds it when the window opens.
    ui->labelTitle->setFocus(Qt::OtherFocusReason);
}

// The device and transfer pages have no parent while they are not shown in a dialog, so nothing
// else would delete them. The pages inside the window are deleted here too, before the form; each
// leaves its parent's child list as it goes, so none is deleted twice.
NMainDialog::~NMainDialog()
{
    delete devicePage;
    delete subjectPage;
    delete configPage;
    delete testPage;
    // The transfer page ends its worker threads before it goes.
    delete transferPage;
    delete ui;
    // Cleared only while it still points here. A second main window built before this one goes has
    // put itself there, and its entry must stay.
    if (AppGlobals::mainWindow == this) {
        AppGlobals::mainWindow = nullptr;
        setMainWindowWidget(nullptr);
    }
}

// Builds the subject, upload, configuration, device and test pages and wires
// them to each other and to the bars; the test page follows the device kind
// chosen at login.
void NMainDialog::createPages()
{
    auto *subjectMsg = new NSubjectMsg(this);
    // The hooks look at testPage when they are called, not now, so they can be set although the
    // test page is built at the end of this method.
    subjectMsg->setLiveTestHooks(
        [this](QString &subjectId, QString &testNumber) {
            return currentAudiometerTest(subjectId, testNumber);
        },
        [this] { backToSelectSubject(); });
    AppGlobals::subjectMsg = subjectMsg;
    auto *subjectRecord = new NSubjectRecord;
    subjectMsg->setRecordPage(subjectRecord);
    connect(subjectMsg, &NSubjectMsg::signal_openSubjectRecord, subjectRecord,
            &NSubjectRecord::setSubjectInfo);
    // Assigned before createTransferPage(), which hands this pointer to the transfer page.
    subjectPage = subjectMsg;
    createTransferPage();
    configPage = new NConfigMsg(this);
    auto *deviceMsg = new NDeviceMsg;
    connect(deviceMsg, &NDeviceMsg::signal_deviceConnectState, this,
            &NMainDialog::setDeviceConnectState);
    // The device page comes before the test page because both builders below take it or its serial
    // port.
    devicePage = deviceMsg;
    if (AppGlobals::deviceCategory == 'A')
        testPage = buildAudiometerUsePage(this, deviceMsg->serialPort(),
                                          subjectMsg);
    else if (AppGlobals::deviceCategory == 'C')
        testPage = createOAEDeviceUse(deviceMsg, subjectPage, this);
    // Every login chooses a device kind; without one the page stays empty.
    if (!testPage)
        testPage = new QFrame(this);
    transferPage->hide();
    devicePage->hide();
}

void NMainDialog::createTransferPage()
{
    auto *transfer = new NTransmissionMsg;
    transferPage = transfer;
    connect(transfer, &NTransmissionMsg::signal_totalTaskChanged, this,
            &NMainDialog::onTotalTaskChanged);
    connect(transfer, &NTransmissionMsg::signal_printRangeChanged, this,
            &NMainDialog::onPrintRangeChanged);
    connect(transfer, &NTransmissionMsg::signal_printValueChanged, this,
            &NMainDialog::onPrintValueChanged);
    connect(transfer, &NTransmissionMsg::signal_HL7ConnectState, this,
            &NMainDialog::setHL7ConnectState);
    connect(transfer, &NTransmissionMsg::signal_FTPConnectState, this,
            &NMainDialog::setFTPConnectState);
    connect(transfer, &NTransmissionMsg::signal_DBConnectState, this,
            &NMainDialog::setDBConnectState);
    // Relies on subjectPage being set already. Before that the cast would give null and the
    // transfer page would be connected to nothing.
    transfer->connectSubjectPage(qobject_cast<NSubjectMsg *>(subjectPage));
}

// Null when there is no transfer page yet, or when setPage() has put a widget of another type in
// its place. The callers test for it.
NTransmissionMsg *NMainDialog::transmission() const
{
    return qobject_cast<NTransmissionMsg *>(transferPage);
}

// Brings the three channel displays in line with what the transfer page has enabled. It returns
// early without a transfer page and then leaves the widgets as they are.
void NMainDialog::showTransferChannels()
{
    NTransmissionMsg *transfer = transmission();
    if (!transfer)
        return;
    const struct {
        bool used;
        QLabel *info;
        QLabel *state;
        QString tip;
    } channels[] = {
        {transfer->isHL7Enabled(), ui->labelHL7Info, ui->labelHL7Connect, transfer->hl7ToolTip()},
        {transfer->isFTPEnabled(), ui->labelFTPInfo, ui->labelFTPConnect, transfer->ftpToolTip()},
        {transfer->isDBEnabled(), ui->labelDBInfo, ui->labelDBConnect, transfer->dbToolTip()}};
    // A channel counts as not connected until its worker says otherwise.
    bool anyUsed = false;
    for (const auto &c : channels) {
        c.info->setVisible(c.used);
        c.state->setVisible(c.used);
        c.info->setToolTip(plainToolTip(c.tip));
        setStyleProperty(c.state, "Icon", QStringLiteral("connectError"));
        anyUsed = anyUsed || c.used;
    }
    // Starts the task button at 0/0 and fits its width to that text.
    onTotalTaskChanged(0, 0);
    // Without a channel there is nothing to upload and no task list to open;
    // a local folder has no connection to show, but its rows (a folder that
    // is missing or cannot be written) are seen in the task list.
    ui->btnTaskList->setVisible(anyUsed || transfer->isLocalFolderUsed());
}

// Replaces a page and takes ownership of the new one. The old page is deleted first, so newPage
// must not be the page already in that place. Null empties the place, and the methods that use the
// page pointers then skip it.
void NMainDialog::setPage(Page which, QWidget *newPage)
{
    QWidget **slot = nullptr;
    switch (which) {
    case TestPage:
        slot = &testPage;
        break;
    case SubjectPage:
        slot = &subjectPage;
        break;
    case ConfigPage:
        slot = &configPage;
        break;
    case DevicePage:
        slot = &devicePage;
        break;
    case TransferPage:
        slot = &transferPage;
        break;
    }
    // The device and transfer pages are shown only inside dialogs, so they are kept hidden and
    // without a parent in between.
    const bool shownInWindow = which == TestPage || which == SubjectPage || which == ConfigPage;
    // isVisibleTo() tells whether the page would show along with the window, so the answer also
    // holds while the window itself is not on screen.
    const bool wasVisible = *slot && (*slot)->isVisibleTo(this);
    delete *slot;
    *slot = newPage;
    if (!newPage)
        return;
    if (shownInWindow) {
        // setParent() hides a widget, so the visibility is restored after it, once the page also
        // has its place.
        newPage->setParent(this);
        placePages();
        newPage->setVisible(wasVisible);
    } else {
        newPage->setParent(nullptr);
        newPage->hide();
    }
}

QWidget *NMainDialog::page(Page which) const
{
    switch (which) {
    case TestPage:
        return testPage;
    case SubjectPage:
        return subjectPage;
    case ConfigPage:
        return configPage;
    case DevicePage:
        return devicePage;
    case TransferPage:
        return transferPage;
    }
    return nullptr;
}

// Hides the other pages before showing the wanted one, so two never lie over each other in the
// shared area. A page that is already shown is not hidden in between. With null all three end up
// hidden.
void NMainDialog::showOnly(QWidget *shown)
{
    // The tab buttons take no focus: the keys follow the page.
    const PageKeys keys(shown);
    for (QWidget *p : {testPage, subjectPage, configPage})
        if (p && p != shown)
            p->hide();
    if (shown)
        shown->show();
}

// Unchecks the buttons of the other two pages only. Its own button is left to the click slot, so a
// call through setTestPageVisible() does not check it. The other two show methods work the same
// way.
void NMainDialog::showTestPage()
{
    ui->btnSubject->setChecked(false);
    ui->btnMsg->setChecked(false);
    showOnly(testPage);
}

void NMainDialog::showSubjectPage()
{
    ui->btnTest->setChecked(false);
    ui->btnMsg->setChecked(false);
    showOnly(subjectPage);
}

void NMainDialog::showConfigPage()
{
    ui->btnTest->setChecked(false);
    ui->btnSubject->setChecked(false);
    showOnly(configPage);
}

// Hiding acts on this page alone: no other page takes its place and the buttons keep their state.
// The two setters below do the same for their pages.
void NMainDialog::setTestPageVisible(bool visible)
{
    if (visible)
        showTestPage();
    else if (testPage)
        testPage->hide();
}

void NMainDialog::setSubjectPageVisible(bool visible)
{
    if (visible)
        showSubjectPage();
    else if (subjectPage)
        subjectPage->hide();
}

void NMainDialog::setConfigPageVisible(bool visible)
{
    if (visible)
        showConfigPage();
    else if (configPage)
        configPage->hide();
}

void NMainDialog::on_btnTest_clicked()
{
    showTestPage();
    // Set after every click, because a click on a button that is already checked could switch it
    // off while its page stays in view.
    ui->btnTest->setChecked(true);
}

void NMainDialog::on_btnSubject_clicked()
{
    showSubjectPage();
    ui->btnSubject->setChecked(true);
}

void NMainDialog::on_btnMsg_clicked()
{
    showConfigPage();
    ui->btnMsg->setChecked(true);
}

void NMainDialog::loadUserNames()
{
    // Read into a local table first, so a failed load leaves the names already known in place.
    QHash<QString, QString> names;
    if (UserAccounts::loadDisplayNames(names))
        AppGlobals::users = names;
}

void NMainDialog::showUserName()
{
    // A login name missing from the table gives an empty text.
    ui->btnUser->setText(asTypedOnButton(AppGlobals::users.value(AppGlobals::loginName)));
}

// Runs a page made for this one dialog and returns the dialog's result. The page belongs to this
// method from the call on, so callers pass a new one and do not touch it afterwards.
int NMainDialog::runFramed(QWidget *content, const QString &title, bool fullWidth, bool fullHeight)
{
    // setContent takes the page in; a parent given before would make it
    // forget the field it chose for the first key.
    NDialog dialog;
    dialog.setContent(content, title, fullWidth, fullHeight);
    const int result = dialog.exec();
    // Deleted while the dialog still exists, so the page leaves the dialog's child list and is not
    // deleted a second time with it.
    delete content;
    return result;
}

// Lends a lasting page to a dialog and takes it back afterwards, so the page keeps its state and
// connections from one opening to the next.
int NMainDialog::runKeptPage(QWidget *keptPage, const QString &title)
{
    NDialog dialog;
    dialog.setContent(keptPage, title, false, false);
    // The page was hidden explicitly when it was put away, and a page hidden that way does not
    // appear just because its parent does.
    keptPage->show();
    const int result = dialog.exec();
    keptPage->hide();
    // Taken out before the dialog is destroyed at the end of the method; as its child the page
    // would be deleted with it and the kept pointer would dangle.
    keptPage->setParent(nullptr);
    return result;
}

void NMainDialog::onMenuTriggered(QAction *action)
{
    if (action == passwordAction)
        runFramed(new NModifyPassword(AppGlobals::loginName), tr("修改密码"), false, false);
    else if (action == signatureAction)
        runFramed(new NModifyESign(AppGlobals::loginName), tr("修改电子签名"), false, false);
}

void NMainDialog::on_btnSelectDev_clicked()
{
    if (devicePage)
        runKeptPage(devicePage, tr("设备选择"));
}

void NMainDialog::on_btnTaskList_clicked()
{
    if (transferPage)
        runKeptPage(transferPage, tr("上传任务"));
}

void NMainDialog::on_btnSwitchUser_clicked()
{
    // The name on the button is refreshed only after an accepted dialog; a cancelled one changes
    // nothing here.
    if (runFramed(new NSwitchUserPage, tr("切换用户"), false, false) == QDialog::Accepted)
        showUserName();
}

void NMainDialog::on_btnStatistics_clicked()
{
    runFramed(new NReportStatisticsPage, tr("批量操作与统计"), true, true);
}

void NMainDialog::on_btnHelp_clicked()
{
    runFramed(new NUsingHelpPage, tr("帮助文档"), false, true);
}

void NMainDialog::on_btnAbout_clicked()
{
    NDialog dialog;
    // A child of the dialog on the stack, so it is deleted along with it and needs no delete of
    // its own.
    auto *box = new NMessageBox(&dialog, NMessageBox::About, QString());
    dialog.setContent(box, tr("关于"), false, false);
    dialog.exec();
}

void NMainDialog::on_btnUser_clicked()
{
    ui->btnUser->showMenu();
}

void NMainDialog::onTimeout()
{
    // One reading for both, and the date on every tick, so the date follows
    // midnight even when no tick falls on second 0.
    const QDateTime now = QDateTime::currentDateTime();
    AppGlobals::currentTime = now.time();
    AppGlobals::currentDate = now.date();
}

void NMainDialog::onExitApp()
{
    // The quit is queued, so it runs from the event loop after the click has been dealt with.
    if (mayQuit())
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// A test page that holds a test or a diagnosis not yet stored asks first,
// naming what would be lost; every one open must be let go.
bool NMainDialog::mayQuit()
{
    // The search goes through all levels, so it also finds a test page that lies inside the
    // subject page. The first refusal ends the loop and the remaining pages are not asked.
    const QList<NAudiometerTest *> testPages = findChildren<NAudiometerTest *>();
    // isHidden() looks at the page's own flag, not at its parents. A test page on a main page that
    // is switched away therefore still counts and is asked, while one that was itself hidden is
    // passed over.
    for (NAudiometerTest *page : testPages)
        if (!page->isHidden() && !page->mayQuit())
            return false;
    return true;
}

// The window manager's close and any other close of the window end the
// station as the exit button does, and ask as it does.
void NMainDialog::closeEvent(QCloseEvent *event)
{
    if (!mayQuit()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void NMainDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog takes Escape as a rejection, which would put the window away without the question in
    // mayQuit().
    if (HeldKeys::isRepeat(event) || event->key() == Qt::Key_Escape)
        return;
    // No button of the main window answers Return: one that a field passed on
    // must not press whichever button Qt made this window's default.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void NMainDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    for (QFrame *bar : {ui->frameTitle, ui->frameBtn, ui->frameDev})
        bar->resize(w, 40);
    placePages();
    // x is the left edge of the button placed last, and each step moves left by a gap and the next
    // button's width. In a window 1920 wide with both buttons 20 wide, exit goes to 1920 - 11 - 20
    // = 1889 and minimise to 1889 - 8 - 20 = 1861.
    int x = w - 11 - ui->btnExitApp->width();
    ui->btnExitApp->move(x, 10);
    x -= 8 + ui->btnMinSize->width();
    ui->btnMinSize->move(x, 10);
    x -= 15 + ui->btnAbout->width();
    ui->btnAbout->move(x, 10);
    // A hidden help button takes no room, so the statistics button moves up to the about button.
    if (!ui->btnHelp->isHidden()) {
        x -= 12 + ui->btnHelp->width();
        ui->btnHelp->move(x, 10);
    }
    x -= 12 + ui->btnStatistics->width();
    ui->btnStatistics->move(x, 10);
    QRect progress = ui->framePrintProgress->geometry();
    // A QRect's right edge is its last pixel, hence the extra 1. With the statistics button at x =
    // 1500 the frame ends at 1479 and pixels 1480 to 1499 stay free. The left edge does not move,
    // so the frame's width follows the window.
    progress.setRight(x - 20 - 1);
    ui->framePrintProgress->setGeometry(progress);
}

void NMainDialog::placePages()
{
    // Leaves 10 pixels at each side and 130 at the top for the bars: a window of 1920 by 1080
    // gives pages of 1900 by 950. Hidden pages are placed too, so switching to one needs no new
    // layout.
    const QRect area(10, 130, width() - 20, height() - 130);
    for (QWidget *p : {testPage, subjectPage, configPage})
        if (p)
            p->setGeometry(area);
}

void NMainDialog::showEvent(QShowEvent *event)
{
    // Measured once the style sheet has given the buttons their fonts.
    for (QPushButton *page : {ui->btnTest, ui->btnSubject, ui->btnMsg})
        fitPageButton(page);
    for (QPushButton *status : {ui->btnSelectDev, ui->btnTaskList})
        fitStatusButton(status);
    QDialog::showEvent(event);
}

// --- Services for other pages -------------------------------------------
// The forwarders reach the transfer, test and subject pages; a page this
// login has not built (no test page without a device kind) is passed over.

void NMainDialog::reloadPrintCfg()
{
    if (NTransmissionMsg *transfer = transmission())
        transfer->reloadPrintCfg(AppGlobals::deviceCategory);
}

void NMainDialog::reloadDisplaySettings()
{
    // The settings concern both the device-use page and the subject page, so each is told. A test
    // page of another device kind fails the cast and is skipped, while the subject page is still
    // reached. The two reload methods below follow the same pattern.
    if (auto *useDevice = qobject_cast<NUseDevice *>(testPage))
        useDevice->reloadDisplaySettings();
    if (AppGlobals::subjectMsg)
        AppGlobals::subjectMsg->reloadDisplaySettings();
}

void NMainDialog::reloadTestSettings()
{
    if (auto *useDevice = qobject_cast<NUseDevice *>(testPage))
        useDevice->reloadTestSettings();
    if (AppGlobals::subjectMsg)
        AppGlobals::subjectMsg->reloadTestSettings();
}

void NMainDialog::reloadDiagnosticTmpl()
{
    if (auto *useDevice = qobject_cast<NUseDevice *>(testPage))
        useDevice->reloadDiagnosticTmpl();
    if (AppGlobals::subjectMsg)
        AppGlobals::subjectMsg->reloadDiagnosticTmpl();
}

void NMainDialog::backToSelectSubject()
{
    if (auto *useDevice = qobject_cast<NUseDevice *>(testPage))
        useDevice->backToSelectSubject();
}

bool NMainDialog::currentAudiometerTest(QString &subjectId, QString &testNumber)
{
    auto *useDevice = qobject_cast<NUseDevice *>(testPage);
    // Without a device-use page the result is false and both strings stay as the caller passed
    // them.
    return useDevice && useDevice->currentAudiometerTest(subjectId, testNumber);
}

void NMainDialog::addUploadTask(const SubjectInfo &subject, const TestInfo &test)
{
    if (NTransmissionMsg *transfer = transmission())
        transfer->addUploadTask(subject, test);
}

void NMainDialog::addPrintTask(const SubjectInfo &subject, const TestInfo &test)
{
    if (NTransmissionMsg *transfer = transmission())
        transfer->addPrintTask(subject, test);
}

bool NMainDialog::saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                 const QString &path, QString *problem)
{
    // The leading :: selects the free function. Without it the name would mean this method, which
    // would call itself without end.
    return ::saveReportFile(subject, test, path, problem);
}

QString NMainDialog::reportFileName(const SubjectInfo &subject, const TestInfo &test)
{
    NTransmissionMsg *transfer = transmission();
    // An empty name means that no transfer page could be asked; testFileName() answers the same
    // way.
    return transfer ? transfer->reportFileName(subject, test) : QString();
}

QString NMainDialog::testFileName(const TestInfo &test)
{
    NTransmissionMsg *transfer = transmission();
    return transfer ? transfer->testFileName(test) : QString();
}

void NMainDialog::uploadCfgText(char category, int reportIndex, QString &channelsText,
                                QString &fileNameText)
{
    // Both texts keep the caller's values when there is no transfer page, so they should be given
    // sensible contents beforehand.
    if (NTransmissionMsg *transfer = transmission())
        transfer->uploadCfgText(category, reportIndex, channelsText, fileNameText);
}

bool NMainDialog::hasUploadChannel(char category, int reportIndex)
{
    NTransmissionMsg *transfer = transmission();
    return transfer && transfer->hasUploadChannel(category, reportIndex);
}

QAbstractNativeEventFilter *NMainDialog::deviceEventFilter()
{
    // There is no filter to offer, so callers have to cope with null.
    return nullptr;
}

bool NMainDialog::isDeviceConnected()
{
    auto *deviceMsg = qobject_cast<NDeviceMsg *>(devicePage);
    return deviceMsg && deviceMsg->isDeviceConnected();
}

void NMainDialog::setPrintRunning(bool run)
{
    if (NTransmissionMsg *transfer = transmission())
        transfer->setPrintRunning(run);
}

void NMainDialog::setHL7InfoToolTip(const QString &text)
{
    ui->labelHL7Info->setToolTip(plainToolTip(text));
}

void NMainDialog::setFTPInfoToolTip(const QString &text)
{
    ui->labelFTPInfo->setToolTip(plainToolTip(text));
}

void NMainDialog::setDBInfoToolTip(const QString &text)
{
    ui->labelDBInfo->setToolTip(plainToolTip(text));
}

// Shows one of three states. Not in use gives the fixed "not connected" text, whatever the other
// two arguments hold. In use but not connected gives the caller's text with the error icon, and in
// use and connected gives it with the success icon. The device-use page is told first, and for a
// device not in use it gets false and an empty text.
void NMainDialog::setDeviceConnectState(bool inUse, bool connected, const QString &text)
{
    if (auto *useDevice = qobject_cast<NUseDevice *>(testPage))
        useDevice->setConnectState(inUse && connected, inUse ? text : QString());
    if (!inUse) {
        ui->labelConnectState->setText(tr("未连接设备"));
        setStyleProperty(ui->labelConnectIcon, "Icon", QStringLiteral("notConnect"));
        return;
    }
    ui->labelConnectState->setText(text);
    setStyleProperty(ui->labelConnectIcon, "Icon",
                     QString(connected ? "connectSucceed" : "connectError"));
}

namespace {

// Shared by the three upload channels, whose success icon is a different one from the device's. A
// lost connection uses the same error icon that showTransferChannels() sets at the start.
void showChannelState(QLabel *icon, bool connected)
{
    setStyleProperty(icon, "Icon", QString(connected ? "connectSucceedGreen" : "connectError"));
}

} // namespace

void NMainDialog::setHL7ConnectState(bool connected)
{
    showChannelState(ui->labelHL7Connect, connected);
}

void NMainDialog::setFTPConnectState(bool connected)
{
    showChannelState(ui->labelFTPConnect, connected);
}

void NMainDialog::setDBConnectState(bool connected)
{
    showChannelState(ui->labelDBConnect, connected);
}

// taskCount does not include the finished tasks, so the total shown is the sum of both: 3 open and
// 5 finished tasks give "(5/8)".
void NMainDialog::onTotalTaskChanged(int taskCount, int finishCount)
{
    ui->btnTaskList->setText(QStringLiteral("%1(%2/%3)")
                                 .arg(tr("已上传"))
                                 .arg(finishCount)
                                 .arg(taskCount + finishCount));
    // The text grows with the numbers, so the button is measured again after each change.
    fitStatusButton(ui->btnTaskList);
}

void NMainDialog::onPrintRangeChanged(int rangeMax)
{
    // A maximum of 0 signals the end of printing. The frame stays for another 200 ms, so the last
    // count can still be seen before onPrintFinishHide() clears it.
    if (rangeMax == 0) {
        QTimer::singleShot(200, this, &NMainDialog::onPrintFinishHide);
        return;
    }
    ui->progressBar->setMaximum(rangeMax);
    // This signal carries only the maximum, so the current value is read back from the bar.
    // onPrintValueChanged() does the reverse and reads the maximum.
    ui->labelPrintProgress->setText(
        QStringLiteral("%1/%2").arg(ui->progressBar->value()).arg(rangeMax));
    ui->framePrintProgress->show();
}

void NMainDialog::onPrintValueChanged(int value)
{
    ui->progressBar->setValue(value);
    ui->labelPrintProgress->setText(
        QStringLiteral("%1/%2").arg(value).arg(ui->progressBar->maximum()));
}

void NMainDialog::onPrintFinishHide()
{
    ui->framePrintProgress->hide();
    // The value goes to 0 before the maximum does, so it never lies above the range.
    ui->progressBar->setValue(0);
    ui->progressBar->setMaximum(0);
    // A stop still pressed at the end would hold up the next print run. setChecked() does not emit
    // clicked(), so on_btnPrintStop_clicked() is not run and printing has to be released by the
    // explicit call.
    if (ui->btnPrintStop->isChecked()) {
        ui->btnPrintStop->setChecked(false);
        setPrintRunning(true);
    }
}

void NMainDialog::on_btnPrintStop_clicked(bool checked)
{
    // A checked button means stopped, so the state is passed on inverted.
    setPrintRunning(!checked);
}

void NMainDialog::on_btnPrintfCancel_clicked()
{
    if (NTransmissionMsg *transfer = transmission())
        transfer->cancelPrint();
}

// Gathers keys that arrive in quick succession into one code, which Return or Enter completes. The
// result is false only for the key that completes a code, with the code then in lastCode; every
// other key gives true. For example A, 1, 2 and Return within 200 ms leave "A12" in lastCode and
// return false.
bool NMainDialog::collectCodeKey(QKeyEvent *event)
{
    // Repeats of a held key are swallowed, so they neither lengthen the code nor complete it
    // twice.
    if (HeldKeys::isRepeat(event))
        return true;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The time ran out before Return, so what was typed has been dropped already. lastCode was
        // emptied at the first key and stays empty.
        if (codeExpired)
            return true;
        lastCode = codeText;
        codeText.clear();
        return false;
    }
    // The first key of a code opens the 200 ms window. The limit runs from here for the whole code
    // and is not extended by later keys.
    if (codeText.isEmpty()) {
        codeExpired = false;
        lastCode.clear();
        QTimer::singleShot(200, this, &NMainDialog::onGetCodeTimeout);
    }
    codeText += event->text();
    return true;
}

// Ends the window opened by the first key. It also fires after a code that was completed in time;
// codeText is then empty already and lastCode is left alone, so the finished code can still be
// read.
void NMainDialog::onGetCodeTimeout()
{
    codeExpired = true;
    codeText.clear();
}
