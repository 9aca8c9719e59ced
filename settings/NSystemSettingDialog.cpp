/*
 * Gathers the system settings on tabs and writes changes as they are made. The constructor loads
 * accounts, transfer channels and report rows. Each channel is edited along one path: a page is
 * filled from transfer, run in a modal NDialog, read back if accepted and written to the system
 * settings file. transfer and the summary label change only after that write succeeds, so both
 * stay in step with the file. Account and report rows are widgets that signal back with themselves
 * as the argument, and their columns share one width across the rows.
 */
#include "settings/NSystemSettingDialog.h"
#include "ui_NSystemSettingDialog.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/TransferSettings.h"
#include "nControls/TextRoom.h"
#include "nControls/NDialog.h"
#include "nControls/NItemReportUpload.h"
#include "nControls/NItemUserInfo.h"
#include "nControls/NMessageBox.h"
#include "settings/NNetworkCfg.h"
#include "settings/SettingsWrite.h"
#include "users/NModifyPassword.h"
#include "users/UserAccounts.h"

#include <QDir>
#include <QScrollBar>

#include <algorithm>

namespace {

// Both texts are escaped because the label gets HTML: an address typed as "a<b" appears as typed.
// The two go through one arg() call, so a "%2" inside the tag is not taken for the second marker.
QString summaryHtml(const QString &tag, const QString &text)
{
    return QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">[%1]</span>%2"
                          "</p></body></html>")
        .arg(tag.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

NSystemSettingDialog::NSystemSettingDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::NSystemSettingDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    if (AppGlobals::isEnglish()) {
        ui->labelLastUse->setFixedWidth(135);
        ui->labelOptation->setFixedWidth(230);
        ui->labelUpdateOptation->setFixedWidth(230);
    }
    AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
    AppGlobals::exportFilters = exportFilterList();
    // Automatic layout stays off while the rows are added; on_tabWidget_currentChanged turns it on
    // once it has set a panel's width.
    ui->widgetUser->setAutoLayout(false);
    ui->widgetCfg->setAutoLayout(false);

    loadUsers();
    loadTransferCfg();
    loadCfgFiles();
    ui->tabWidget->setCurrentIndex(0);
}

NSystemSettingDialog::~NSystemSettingDialog()
{
    delete ui;
}

void NSystemSettingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The constructor has already selected the first tab, so no change signal can be counted on
    // when the dialog appears. The slot is called by hand to fit the account panel to its scroll
    // area.
    on_tabWidget_currentChanged(0);
}

// ---- users ----------------------------------------------------------------

void NSystemSettingDialog::loadUsers()
{
    QList<QStringList> rows;
    // A failed read returns before the clear below, so AppGlobals::users keeps its former content.
    if (!UserAccounts::accountRows(rows))
        return;
    AppGlobals::users.clear();
    for (const QStringList &row : rows) {
        addUserItem(row);
        // The first column is the key both here and in userItems. value() gives an empty string
        // for a column the row lacks, where at() would be out of range.
        AppGlobals::users.insert(row.value(0), row.value(1));
    }
    alignUserItems();
}

void NSystemSettingDialog::addUserItem(const QStringList &row)
{
    auto *item = new NItemUserInfo(ui->widgetUser);
    connect(item, &NItemUserInfo::signal_itemRemove, this, &NSystemSettingDialog::removeUser);
    connect(item, &NItemUserInfo::signal_itemModifyPassword, this,
            &NSystemSettingDialog::modifyUserPassword);
    item->setUserInfo(row);
    ui->widgetUser->addUserItem(item);
    userItems.insert(row.value(0), item);
}

// Works in two passes, because the widest text is known only after every row has been measured.
// With login texts of 80 and 140, a head label 100 wide and a columnHeadWidth of 90, the rows and
// the head all get 140. The starting values are the least widths.
void NSystemSettingDialog::alignUserItems()
{
    int loginWidth = 30;
    int dispWidth = AppGlobals::language == QLatin1String("zh") ? 60 : 120;
    for (NItemUserInfo *item : qAsConst(userItems)) {
        loginWidth = qMax(loginWidth, item->loginNameTextWidth());
        dispWidth = qMax(dispWidth, item->dispNameTextWidth());
    }
    loginWidth = std::max({loginWidth, ui->labelNumber->width(), columnHeadWidth(ui->labelNumber)});
    dispWidth = std::max({dispWidth, ui->labelName->width(), columnHeadWidth(ui->labelName)});
    for (NItemUserInfo *item : qAsConst(userItems))
        item->setColumnWidths(loginWidth, dispWidth);
    ui->labelNumber->setFixedWidth(loginWidth);
    ui->labelName->setFixedWidth(dispWidth);
}

void NSystemSettingDialog::modifyUserPassword(NItemUserInfo *item)
{
    // A reset sets a new password; the stored one is never loaded or shown.
    NDialog frame(nullptr);
    auto *page = new NModifyPassword(item->loginName(), &frame);
    page->setResetUser();
    frame.setContent(page, tr("修改密码"), false, false);
    frame.exec();
}

void NSystemSettingDialog::removeUser(NItemUserInfo *item)
{
    const QString login = item->loginName();
    const QString disp = item->dispName();
    // The word order differs by language: English names the physician first, Chinese the account.
    // All four parts go through one arg() call, so a "%1" within a name stays as it is.
    const QString text =
        AppGlobals::isEnglish()
            ? QStringLiteral("%1 %2 %3 %4?")
                  .arg(QStringLiteral("Whether to delete the physician "), disp,
                       QStringLiteral(" of the "), login)
            : QStringLiteral("%1 %2 %3 %4?")
                  .arg(QStringLiteral("是否删除账号为 "), login, QStringLiteral(" 的医师 "), disp);
    {
        // The block destroys the question box before the removal starts. Anything but acceptance
        // leaves the account and its row untouched.
        NDialog frame(this);
        auto *box = new NMessageBox(&frame, NMessageBox::Question, text);
        box->setQuestionButtonTexts(tr("删除"), QString());
        frame.setContent(box, tr("删除医师"), false, false);
        if (frame.exec() != QDialog::Accepted)
            return;
    }
    // The login name is bound, and the account's signature file goes with it.
    if (!UserAccounts::removeAccount(login))
        return;
    // Reached only after removeAccount succeeded, so a failed removal keeps the row on screen.
    // take() drops the pointer from userItems, so no later loop over the rows can meet the deleted
    // widget.
    if (NItemUserInfo *row = userItems.take(login)) {
        ui->widgetUser->removeItem(row);
        // This method runs from a signal of this same row, so the row must not be destroyed until
        // control has returned to the event loop.
        row->deleteLater();
    }
    ui->widgetUser->setAutoLayout(true);
}

// ---- tabs, language, finish ----------------------------------------------

void NSystemSettingDialog::on_tabWidget_currentChanged(int index)
{
    QScrollArea *area = nullptr;
    NWidgetPaceItem *content = nullptr;
    if (index == 0) {
        area = ui->scrollAreaUser;
        content = ui->widgetUser;
    } else if (index == 1) {
        area = ui->scrollAreaProcessCfg;
        content = ui->widgetCfg;
    } else {
        return;
    }
    // The panel is kept 10 pixels narrower than its scroll area. With an area of 800 it becomes
    // 790, and the next visit at the same size returns early without a new layout.
    const int width = area->width() - 10;
    if (content->width() == width)
        return;
    content->resize(width, content->height());
    content->setAutoLayout(true);
}

void NSystemSettingDialog::on_comboLanguage_currentIndexChanged(int index)
{
    // A combo box reports -1 when nothing is selected, which must not be stored. An index equal to
    // languageIndex is already the stored one.
    if (index < 0 || index == languageIndex)
        return;
    const bool written = writeSettingsChecked(
        systemIniPath(),
        [index](SettingsFile &s) { s.setValue(QStringLiteral("Display/Language"), index); }, this,
        true);
    if (written) {
        languageIndex = index;
        return;
    }
    // What is shown is what is stored.
    const QSignalBlocker blocker(ui->comboLanguage);
    // languageIndex was not touched by the failed write, so this puts the former choice back.
    ui->comboLanguage->setCurrentIndex(languageIndex);
}

void NSystemSettingDialog::on_btnFinish_clicked()
{
    // The button acts only when the direct parent is a QDialog; with another parent, or none, the
    // cast gives null and nothing happens.
    if (auto *frame = qobject_cast<QDialog *>(parentWidget()))
        frame->accept();
}

// ---- upload rows ----------------------------------------------------------

void NSystemSettingDialog::loadCfgFiles()
{
    // Without the configuration directory no report rows are made.
    const QDir dir(AppGlobals::configDir);
    if (!dir.exists())
        return;
    // A fixed order: the audiometer's reports before the OAE report.
    const QStringList names = dir.entryList({QStringLiteral("*.ini")},
                                            QDir::Files | QDir::NoSymLinks, QDir::Name);
    // Only the presence of a file counts here, not its content. audiometer.ini gives report 0 of
    // category 'A', and report 1 too when the language is Chinese; oae.ini gives report 0 of
    // category 'C'. With both files and Chinese the rows are A0, A1, C0.
    for (const QString &name : names) {
        if (name == QLatin1String("audiometer.ini")) {
            loadUploadItems('A', 0);
            if (AppGlobals::language == QLatin1String("zh"))
                loadUploadItems('A', 1);
        }
    }
    if (names.contains(QStringLiteral("oae.ini")))
        loadUploadItems('C', 0);
    alignUploadItems();
}

void NSystemSettingDialog::loadUploadItems(char category, int reportIndex)
{
    auto *item = new NItemReportUpload(category, reportIndex, ui->widgetCfg);
    connect(item, &NItemReportUpload::signal_editUploadCfg, this,
            &NSystemSettingDialog::editUploadCfg);
    connect(item, &NItemReportUpload::signal_editReportNameCfg, this,
            &NSystemSettingDialog::editReportNameCfg);
    ui->widgetCfg->addReportUploadItem(item);
    // The list is what alignUploadItems goes through, so a row left out of it would keep its own
    // column width.
    uploadItems.append(item);
}

void NSystemSettingDialog::alignUploadItems()
{
    // The head label's present width counts in the maximum, so the column can grow after an edit
    // but does not shrink: once at 200, it stays at 200 when the longest name needs only 150.
    int width = qMax(120, ui->labelExortFileName->width());
    for (NItemReportUpload *item : qAsConst(uploadItems))
        width = qMax(width, item->fileNameTextWidth());
    for (NItemReportUpload *item : qAsConst(uploadItems))
        item->setFileNameWidth(width);
    ui->labelExortFileName->setFixedWidth(width);
}

void NSystemSettingDialog::editUploadCfg(NItemReportUpload *item)
{
    NDialog frame(this);
    auto *page = new NNetworkCfg(&frame);
    page->setUploadItem(item);
    frame.setContent(page, tr("%1上传配置").arg(item->reportName()), false, false);
    frame.exec();
    // The result of exec() is not looked at, so the row is reloaded after a cancel as well.
    item->reloadUploadCfg();
    alignUploadItems();
}

void NSystemSettingDialog::editReportNameCfg(NItemReportUpload *item)
{
    NDialog frame(this);
    auto *page = new NNetworkCfg(&frame);
    page->setFileNameItem(item->fileName(), item);
    frame.setContent(page, tr("%1导出文件名配置").arg(item->reportName()), false, false);
    frame.exec();
    // Reload comes before aligning, because the column width is measured from the name the row now
    // shows.
    item->reloadFileName();
    alignUploadItems();
}

// ---- transfer channels ----------------------------------------------------

void NSystemSettingDialog::loadTransferCfg()
{
    // Opened as Private, like the writes below that pass true as their last argument: this file
    // also holds the FTP and database passwords.
    SettingsFile file(systemIniPath(), SettingsFile::Private);
    // A stored language outside the two offered reads as Chinese; loading
    // writes nothing.
    bool ok = false;
    const int language = file.text(QStringLiteral("Display/Language")).trimmed().toInt(&ok);
    languageIndex = ok && (language == 0 || language == 1) ? language : 0;
    {
        // Filling the box is not a choice by the user, so the slot that stores the language is
        // kept from running.
        const QSignalBlocker blocker(ui->comboLanguage);
        ui->comboLanguage->setCurrentIndex(languageIndex);
    }
    transfer = TransferSettings::read(file);

    // The summaries read transfer, so they come after it has been filled.
    updateSubjectSummary();
    updateHL7Summary();
    updateFTPSummary();
    updateDBSummary();
}

void NSystemSettingDialog::updateHL7Summary()
{
    // Host "srv" and port "80" read as "[HL7]srv:80". With both empty the colon remains.
    ui->labelHL7CfgInfo->setText(
        summaryHtml(QStringLiteral("HL7"), transfer.hl7Ip + QLatin1Char(':') + transfer.hl7Port));
}

void NSystemSettingDialog::updateFTPSummary()
{
    ui->labelFTPCfgInfo->setText(
        summaryHtml(QStringLiteral("FTP"), transfer.ftpIp + QLatin1Char(':') + transfer.ftpPort));
}

void NSystemSettingDialog::updateDBSummary()
{
    // Only the server text is shown, so a change of user, password or database name leaves this
    // label as it was.
    ui->labelDBCfgInfo->setText(summaryHtml(tr("数据库"), transfer.dbIp));
}

void NSystemSettingDialog::updateSubjectSummary()
{
    QStringList sources;
    // Both sources can be on at once and are then joined in this order; with neither, the text
    // says that there is none.
    if (transfer.hl7GetSubject)
        sources.append(tr("HL7"));
    if (transfer.dbGetSubject)
        sources.append(tr("数据库"));
    const QString text = sources.isEmpty() ? tr("无") : sources.join(tr("、"));
    ui->labelGetSubjectInfo->setText(summaryHtml(tr("获取受试者"), text));
}

void NSystemSettingDialog::on_btnHL7Cfg_clicked()
{
    NDialog frame(this);
    auto *page = new NNetworkCfg(&frame);
    page->setHL7Cfg(transfer.hl7Ip, transfer.hl7Port, transfer.hl7RecvName, transfer.hl7Send);
    frame.setContent(page, tr("HL7配置"), false, false);
    if (frame.exec() != QDialog::Accepted)
        return;
    // The fields are read after acceptance but while frame is still in scope, as the page was
    // created for it.
    QString ip, port, recv;
    bool send = false;
    page->getHL7Cfg(ip, port, recv, send);
    // The function is run before writeSettingsChecked returns and is not kept, so it may capture
    // the local values by reference.
    const bool written = writeSettingsChecked(
        systemIniPath(),
        [&](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Transfer"));
            s.setValue(QStringLiteral("HL7IP"), ip);
            s.setValue(QStringLiteral("HL7Port"), port);
            s.setValue(QStringLiteral("HL7RecvName"), recv);
            s.setValue(QStringLiteral("HL7Send"), send ? 1 : 0);
            s.endGroup();
        },
        this, true);
    // The user has already seen the error box by now. transfer keeps the old values, and the next
    // opening of the page starts from them.
    if (!written)
        return;
    transfer.hl7Ip = ip;
    transfer.hl7Port = port;
    transfer.hl7RecvName = recv;
    transfer.hl7Send = send;
    updateHL7Summary();
}

void NSystemSettingDialog::on_btnFTPCfg_clicked()
{
    NDialog frame(this);
    auto *page = new NNetworkCfg(&frame);
    // The page starts with all four current values, the password included, because all four keys
    // are written again on acceptance, even if only one was changed.
    page->setFTPCfg(transfer.ftpIp, transfer.ftpPort, transfer.ftpUserName, transfer.ftpPassword);
    frame.setContent(page, tr("FTP配置"), false, false);
    if (frame.exec() != QDialog::Accepted)
        return;
    QString ip, port, user, password;
    page->getFTPCfg(ip, port, user, password);
    const bool written = writeSettingsChecked(
        systemIniPath(),
        [&](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Transfer"));
            s.setValue(QStringLiteral("FTPIP"), ip);
            s.setValue(QStringLiteral("FTPPort"), port);
            s.setValue(QStringLiteral("FTPUserName"), user);
            s.setValue(QStringLiteral("FTPPW"), password);
            s.endGroup();
        },
        this, true);
    if (!written)
        return;
    // Copied only after the write, so the summary never shows a server that was not stored.
    transfer.ftpIp = ip;
    transfer.ftpPort = port;
    transfer.ftpUserName = user;
    transfer.ftpPassword = password;
    updateFTPSummary();
}

void NSystemSettingDialog::on_btnDBCfg_clicked()
{
    NDialog frame(this);
    auto *page = new NNetworkCfg(&frame);
    // The server goes to the page as one text, just as it is stored under DBIP; this dialog does
    // not split it.
    page->setDBCfg(transfer.dbIp, transfer.dbUserName, transfer.dbPassword, transfer.dbName);
    frame.setContent(page, tr("数据库配置"), false, false);
    if (frame.exec() != QDialog::Accepted)
        return;
    QString ip, user, password, name;
    page->getDBCfg(ip, user, password, name);
    const bool written = writeSettingsChecked(
        systemIniPath(),
        [&](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Transfer"));
            s.setValue(QStringLiteral("DBIP"), ip);
            s.setValue(QStringLiteral("DBUserName"), user);
            s.setValue(QStringLiteral("DBPW"), password);
            s.setValue(QStringLiteral("DBName"), name);
            s.endGroup();
        },
        this, true);
    if (!written)
        return;
    transfer.dbIp = ip;
    transfer.dbUserName = user;
    transfer.dbPassword = password;
    transfer.dbName = name;
    updateDBSummary();
}

void NSystemSettingDialog::on_btnGetSubjectCfg_clicked()
{
    // Framed over the screen, not inside this page: the page is shorter than
    // the fourteen fields.
    NDialog frame;
    auto *page = new NNetworkCfg(&frame);
    page->setSubjectCfg(transfer.hl7GetSubject, transfer.dbGetSubject, transfer.subjectTableName,
                        transfer.subjectColumns);
    frame.setContent(page, tr("获取受试者信息配置"), false, false);
    if (frame.exec() != QDialog::Accepted)
        return;
    bool hl7 = false, db = false;
    QString table;
    QStringList columns;
    page->getSubjectCfg(hl7, db, table, columns);
    const bool written = writeSettingsChecked(
        systemIniPath(),
        [&](SettingsFile &s) {
            s.beginGroup(QStringLiteral("Transfer"));
            s.setValue(QStringLiteral("HL7GetSubject"), hl7 ? 1 : 0);
            s.setValue(QStringLiteral("DBGetSubject"), db ? 1 : 0);
            s.endGroup();
            // The two switches belong to group Transfer, the table and column names to SubjectDB,
            // so the first group is ended before this one begins. Both go into the file in one
            // write and succeed or fail together for the caller.
            s.beginGroup(QStringLiteral("SubjectDB"));
            s.setValue(QStringLiteral("TableName"), table);
            // Column i is stored under key i, so the page's list must keep the order of
            // subjectColumnKeys(). value() writes an empty string where the list is short: with 12
            // keys and 10 columns, keys 10 and 11 are stored empty.
            const QStringList &keys = TransferSettings::subjectColumnKeys();
            for (int i = 0; i < keys.size(); ++i)
                s.setValue(keys.at(i), columns.value(i));
            s.endGroup();
        },
        this, true);
    if (!written)
        return;
    transfer.hl7GetSubject = hl7;
    transfer.dbGetSubject = db;
    transfer.subjectTableName = table;
    transfer.subjectColumns = columns;
    updateSubjectSummary();
}
