/*
 * Fills, checks and hands back the transfer settings of one panel per use. A setter loads the
 * fields and calls showPanel(), and the panel's save slot runs its check before it accepts the
 * parent dialog. Endpoint and subject values then stay in the fields for the getters, while upload
 * and file-name settings go to the stored uploadItem, whose refusal keeps the dialog open. The
 * checks stop at the first wrong field, mark it through refuse() and clear old marks when they
 * start.
 */
#include "settings/NNetworkCfg.h"
#include "ui_NNetworkCfg.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/NItemReportUpload.h"
#include "nControls/NLoadingDialog.h"
#include "nControls/NTimedDialog.h"
#include "nControls/threads/NTestConnct.h"
#include "settings/SettingsWrite.h"
#include "settings/TransferInputChecks.h"
#include "transfer/OdbcConnectionString.h"
#include "transfer/SqlIdentifier.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QThread>

namespace {

// Set as the field's own style sheet by refuse(); the checks remove it by setting an empty one.
const char *const kRedBorder = "QLineEdit{border:1px solid red }";

} // namespace

NNetworkCfg::NNetworkCfg(QWidget *parent) : QFrame(parent), ui(new Ui::NNetworkCfg)
{
    // setupUi() also connects the on_<object>_<signal> slots by name, so renaming a widget in the
    // form or a slot here cuts the connection without a compile error.
    ui->setupUi(this);
    additionSaved = false;
    // The encoding row is not offered: reports are always written as the
    // receiving systems read them.
    ui->labelEncoder->hide();
    ui->comboEncoder->hide();
    setStyleProperty(ui->btnBrowse, "Btn", QStringLiteral("green"));
    setStyleProperty(ui->btnAdditionPath, "Icon", QStringLiteral("switch"));
}

NNetworkCfg::~NNetworkCfg()
{
    delete ui;
}

// Leaves one of the four frames visible and shrinks the page to it. The Cancel button is wired
// here to the parent found at this moment, so the page must already sit in its dialog; without a
// QDialog parent Cancel does nothing.
void NNetworkCfg::showPanel(QFrame *panel, int width, int height, QWidget *cancelButton)
{
    for (QFrame *frame : {ui->frameIpCfg, ui->frameUploadCfg, ui->frameReportNameCfg,
                          ui->frameGetSubjectCfg})
        frame->setVisible(frame == panel);
    panel->move(0, 0);
    panel->resize(width, height);
    resize(panel->size());
    // The shown panel's save button answers Return.
    for (QPushButton *save : {ui->btnIpCfgSave, ui->btnUploadCfgSave, ui->btnNameCfgSave,
                              ui->btnSubjectCfgSave})
        save->setDefault(panel->isAncestorOf(save));
    if (auto *button = qobject_cast<QAbstractButton *>(cancelButton)) {
        if (QWidget *frame = parentWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(frame))
                connect(button, &QAbstractButton::clicked, dialog, &QDialog::reject);
        }
    }
}

// The visible frame doubles as the record of which endpoint is edited: isDatabaseVariant() and
// checkEndpoint() read it back. The port row is left out for a database, whose settings carry no
// port.
void NNetworkCfg::showEndpoint(QFrame *variant)
{
    for (QFrame *frame : {ui->frameHL7, ui->frameFTP, ui->frameDB})
        frame->setVisible(frame == variant);
    ui->framePort->setVisible(variant != ui->frameDB);
    showPanel(ui->frameIpCfg, 452, 240, ui->btnIpCfgCancel);
}

bool NNetworkCfg::isDatabaseVariant() const
{
    // isHidden() tells whether the frame itself was hidden. isVisible() would also be false for
    // the chosen frame as long as the dialog is not on screen.
    return !ui->frameDB->isHidden();
}

void NNetworkCfg::setHL7Cfg(const QString &ip, const QString &port, const QString &recvApp,
                            bool sendApp)
{
    showEndpoint(ui->frameHL7);
    ui->editIP->setText(ip);
    ui->editPort->setText(port);
    ui->editRecvApp->setText(recvApp);
    ui->checkSendApp->setChecked(sendApp);
}

void NNetworkCfg::setFTPCfg(const QString &ip, const QString &port, const QString &userName,
                            const QString &password)
{
    showEndpoint(ui->frameFTP);
    ui->editIP->setText(ip);
    ui->editPort->setText(port);
    ui->editFtpUserName->setText(userName);
    ui->editFtpPW->setText(password);
}

void NNetworkCfg::setDBCfg(const QString &ip, const QString &userName, const QString &password,
                           const QString &dbName)
{
    showEndpoint(ui->frameDB);
    ui->editIP->setText(ip);
    ui->editDBUserName->setText(userName);
    ui->editDBPW->setText(password);
    ui->editDBName->setText(dbName);
}

// The getters return the field texts as they stand, checked or not, so the values count once the
// dialog has been accepted.
void NNetworkCfg::getHL7Cfg(QString &ip, QString &port, QString &recvApp, bool &sendApp) const
{
    ip = ui->editIP->text();
    port = ui->editPort->text();
    recvApp = ui->editRecvApp->text();
    sendApp = ui->checkSendApp->isChecked();
}

void NNetworkCfg::getFTPCfg(QString &ip, QString &port, QString &userName,
                            QString &password) const
{
    ip = ui->editIP->text();
    port = ui->editPort->text();
    userName = ui->editFtpUserName->text();
    password = ui->editFtpPW->text();
}

void NNetworkCfg::getDBCfg(QString &ip, QString &userName, QString &password,
                           QString &dbName) const
{
    ip = ui->editIP->text();
    userName = ui->editDBUserName->text();
    password = ui->editDBPW->text();
    dbName = ui->editDBName->text();
}

void NNetworkCfg::refuse(QLabel *errLabel, QLineEdit *field, const QString &text)
{
    // The label explains the refusal and the border shows where it applies; a null field gives the
    // text alone.
    errLabel->setText(text);
    if (field)
        field->setStyleSheet(QLatin1String(kRedBorder));
}

void NNetworkCfg::acceptParent()
{
    // With any other parent, or none, a successful save leaves the page as it is.
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->accept();
}

// Shared by Save and the connection test, so it covers just what both need: the address, the
// instance name of a database, and the port of the other two endpoints.
bool NNetworkCfg::checkAddress()
{
    // Both fields this check may mark lose an earlier mark first.
    ui->labelIpErr->clear();
    ui->editIP->setStyleSheet(QString());
    ui->editPort->setStyleSheet(QString());
    const QString text = ui->editIP->text();
    // A database field may hold a server address followed by an instance name, so the address part
    // is tested alone. For HL7 and FTP the whole text has to be the address.
    const QString address =
        isDatabaseVariant() ? TransferInputChecks::serverAddressPart(text) : text;
    if (!TransferInputChecks::isNumericAddress(address)) {
        refuse(ui->labelIpErr, ui->editIP, tr("IP地址无效"));
        return false;
    }
    // The instance name ends up in the ODBC connection string.
    if (isDatabaseVariant() && text.contains(QLatin1Char('\\'))
        && !TransferInputChecks::isValidInstanceName(TransferInputChecks::instancePart(text))) {
        refuse(ui->labelIpErr, ui->editIP, tr("数据库实例名无效"));
        return false;
    }
    // The port row is hidden for a database, and a complaint about it would point at a field the
    // operator cannot see.
    if (!isDatabaseVariant() && !TransferInputChecks::isValidPort(ui->editPort->text())) {
        refuse(ui->labelIpErr, ui->editPort, tr("端口无效（应为 1 到 65535 的数字）"));
        return false;
    }
    return true;
}

bool NNetworkCfg::checkEndpoint()
{
    // This clears the borders alone; the message label is cleared by checkAddress(), which has to
    // run next. The FTP login fields are not listed because no check marks them.
    for (QLineEdit *edit : {ui->editIP, ui->editPort, ui->editDBName, ui->editDBUserName,
                            ui->editDBPW, ui->editRecvApp})
        edit->setStyleSheet(QString());
    if (!checkAddress())
        return false;
    // HL7 ends a segment with a carriage return, so a line break inside a field would cut the
    // message at that point.
    if (!ui->frameHL7->isHidden() && TransferInputChecks::hasLineBreak(ui->editRecvApp->text())) {
        refuse(ui->labelIpErr, ui->editRecvApp, tr("HL7字段不能包含换行"));
        return false;
    }
    // HL7 and FTP are done here; what follows concerns the database login.
    if (!isDatabaseVariant())
        return true;
    if (ui->editDBName->text().isEmpty()) {
        refuse(ui->labelIpErr, ui->editDBName, tr("表名称不能为空"));
        return false;
    }
    if (ui->editDBUserName->text().isEmpty()) {
        refuse(ui->labelIpErr, ui->editDBUserName, tr("用户名不能为空"));
        return false;
    }
    // The names go into the ODBC connection string: whatever could add an
    // attribute of its own is refused there.
    QString problem;
    // Called for its verdict alone: the built string is dropped and problem tells whether the
    // values were accepted. The border goes to the database name whichever value is at fault, so
    // the text has to name the cause.
    OdbcConnectionString::build({defaultOdbcDriverName(), ui->editIP->text(),
                                 ui->editDBName->text(), ui->editDBUserName->text(),
                                 ui->editDBPW->text()},
                                &problem);
    if (!problem.isEmpty()) {
        refuse(ui->labelIpErr, ui->editDBName, problem);
        return false;
    }
    return true;
}

// Nothing is stored here; the accepted dialog leaves the values to be read with the getter of the
// endpoint.
void NNetworkCfg::on_btnIpCfgSave_clicked()
{
    if (checkEndpoint())
        acceptParent();
}

// Runs the test in a thread of its own while a modal dialog keeps the window alive. The request
// goes to the worker as a signal and the answer comes back the same way, to the dialog and to
// reason. Only the address and port are checked first, so a database test may be started with an
// empty name or user.
void NNetworkCfg::on_btnCheckConnect_clicked()
{
    if (!checkAddress())
        return;

    NLoadingDialog waiting(tr("正在测试连接，请稍候……"), false, this);
    // Neither object gets a parent: one with a parent cannot be moved to another thread, and both
    // are deleted by hand at the end of this method.
    auto *thread = new QThread;
    auto *worker = new NTestConnct;
    worker->setDriverName(testDriverName);
    // A failure's reason is kept here as well, written in the worker's
    // thread and read after that thread has been waited for: the waiting
    // dialog may have been closed (Escape) before the worker answers.
    QString reason;
    // An automatic connection picks its kind when the signal is emitted. With the worker moved to
    // its thread by then, the dialog's slot is queued to the window's thread.
    connect(worker, &NTestConnct::signal_testFinish, &waiting,
            &NLoadingDialog::onConnectTestFinish);
    connect(
        worker, &NTestConnct::signal_testFinish, worker,
        [&reason](bool, const QString &why) { reason = why; }, Qt::DirectConnection);
    worker->moveToThread(thread);
    QMetaObject::Connection request;
    if (isDatabaseVariant()) {
        // Connected before the thread starts and the signal is emitted. The request waits in the
        // worker's queue until its event loop runs, and a quick answer waits in this thread's
        // queue until waiting.exec() handles it.
        request = connect(this, &NNetworkCfg::signal_DBConnectTest, worker,
                          &NTestConnct::DBConnectTest);
        thread->start();
        emit signal_DBConnectTest(ui->editIP->text(), ui->editDBName->text(),
                                  ui->editDBUserName->text(), ui->editDBPW->text());
    } else {
        request = connect(this, &NNetworkCfg::signal_IPConnectTest, worker,
                          &NTestConnct::IPConnectTest);
        thread->start();
        // checkAddress() has already accepted the port text, so toInt() needs no failure test.
        emit signal_IPConnectTest(ui->editIP->text(), ui->editPort->text().toInt());
    }
    const bool accepted = waiting.exec() == QDialog::Accepted;
    disconnect(request);

    // A test the operator walked away from still runs to its end (at most
    // the TCP or login time-out); the thread is always waited for before the
    // worker and the thread go, with the window kept painting meanwhile.
    thread->quit();
    if (thread->isRunning()) {
        QEventLoop loop;
        connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        // Tested again after connecting: if the thread ended in between, its finished signal has
        // already gone, and the loop would wait for a quit that no longer comes.
        if (thread->isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // finished is emitted shortly before the thread has really ended, and deleting a running
    // QThread aborts the program. The wait also makes the worker's write to reason visible here.
    thread->wait();
    delete worker;
    delete thread;

    // Only a success answered while the operator waited counts: a waiting
    // dialog closed first is a failure, whatever came later.
    QString failure = tr("连接失败");
    // The reason is added when the worker has given one, even if it came after the dialog was
    // closed.
    if (!reason.isEmpty())
        failure += tr("：") + reason;
    {
        // The inner block destroys the notice before the icon changes.
        NTimedDialog notice(accepted ? tr("连接成功") : failure, 2, this);
    }
    setStyleProperty(ui->labelConnectIcon, "Icon",
                     accepted ? QStringLiteral("connectSucceed")
                              : QStringLiteral("connectError"));
}

// ---- upload panel ---------------------------------------------------------

QList<QLineEdit *> NNetworkCfg::uploadColumnEdits() const
{
    // The order is the storage order of DBColumns: setUploadItem() and the save slot match names
    // to fields by position, index 0 being the subject number and index 6 the test data. Moving an
    // entry would shift names already stored.
    return {ui->editSubjectNum, ui->editTestNum,   ui->editTestDT,
            ui->editReportType, ui->editTestDev,   ui->editTestDoctor,
            ui->editTestData,   ui->editDialognosis, ui->editUploadDT};
}

QList<QLineEdit *> NNetworkCfg::subjectColumnEdits() const
{
    // The position in this list ties a field to its entry in the columns of setSubjectCfg() and
    // getSubjectCfg(), so the order must stay as it is. The first five are the ones
    // checkSubjectCfg() requires.
    return {ui->editGetSubjectNum, ui->editLastName, ui->editName,     ui->editSex,
            ui->editBirthday,      ui->editPhone,    ui->editAddr,     ui->editIdentity,
            ui->editAllergy,       ui->editRemark,   ui->editCreateDT, ui->editFinishCtrl};
}

// Shows the upload settings of one report kind from a copy of the item's configuration. The item
// is kept so that Save can write back to it.
void NNetworkCfg::setUploadItem(NItemReportUpload *item)
{
    ui->tabWidget->setCurrentIndex(0);
    showPanel(ui->frameUploadCfg, 550, 480, ui->btnUploadCfgCancel);
    uploadItem = item;
    itemCfg = item->uploadCfg();
    // setChecked() does not emit clicked(), so the on_..._clicked slots stay silent while loading.
    // That is why the frame below is enabled by hand, here and for the file and database sections.
    ui->checkHL7Upload->setChecked(itemCfg.HL7Upload);
    ui->frameHL7UploadCfg->setEnabled(itemCfg.HL7Upload);
    ui->editOBR4->setText(itemCfg.OBR4);
    // The slot does not run here, so additionSaved stays false and the stored report type and file
    // choice are left alone. Unticking the button later then has nothing to restore.
    ui->btnAdditionPath->setChecked(itemCfg.Additional);
    // A stored identifier of one or two parts keeps what it has.
    const QStringList parts = itemCfg.OBX5.split(QLatin1Char('&'));
    QLineEdit *obx5[] = {ui->editOBX5_1, ui->editOBX5_2, ui->editOBX5_3};
    // For example, "A&B" fills the first two fields and leaves the third empty.
    for (int i = 0; i < 3; ++i)
        obx5[i]->setText(!itemCfg.OBX5.isEmpty() && i < parts.size() ? parts.at(i) : QString());

    ui->checkFileUpload->setChecked(itemCfg.FileUpload);
    ui->frameFileUploadCfg->setEnabled(itemCfg.FileUpload);
    ui->comboAdditionReportType->setCurrentIndex(itemCfg.AdditionReportType);
    ui->comboTransType->setCurrentIndex(itemCfg.FileUploadType);
    // Called directly because setCurrentIndex() emits nothing when the index is unchanged, such as
    // 0 on a fresh form, and the row would keep its designer state. When the index does change the
    // slot runs twice and swaps the paths twice, so the path is set and otherPath cleared only
    // afterwards.
    on_comboTransType_currentIndexChanged(ui->comboTransType->currentIndex());
    ui->editPath->setText(itemCfg.Path);
    otherPath.clear();

    // The old XML format only exists for the pure-tone report in Chinese;
    // a stored choice of it stays selectable wherever it was made.
    const bool oldXmlOffered = item->category() == 'A' && item->reportIndex() == 0
                               && AppGlobals::language == QLatin1String("zh");
    // The entry has to be appended before the index is set: choosing index 4 in a shorter list
    // would leave the box with no selection.
    if (oldXmlOffered || itemCfg.ReportType == 4)
        ui->comboReportType->addItem(tr("XML旧版测试报告（兼容旧软件）"));
    ui->comboReportType->setCurrentIndex(itemCfg.ReportType);

    ui->checkDBUpload->setChecked(itemCfg.DBUpload);
    ui->frameDBUploadCfg->setEnabled(itemCfg.DBUpload);
    ui->editUploadTableName->setText(itemCfg.DBTableName);
    const QList<QLineEdit *> columns = uploadColumnEdits();
    // value() gives an empty text for a position that a shorter stored list lacks.
    for (int i = 0; i < columns.size(); ++i)
        columns[i]->setText(itemCfg.DBColumns.value(i));
}

void NNetworkCfg::on_checkHL7Upload_clicked(bool checked)
{
    // Either change of the HL7 box unticks the attachment button. No clicked() follows from
    // setChecked(), so on_btnAdditionPath_clicked() does not run and the file section keeps its
    // present choices.
    ui->frameHL7UploadCfg->setEnabled(checked);
    ui->btnAdditionPath->setChecked(false);
}

void NNetworkCfg::on_checkDBUpload_clicked(bool checked)
{
    ui->frameDBUploadCfg->setEnabled(checked);
}

void NNetworkCfg::on_btnAdditionPath_clicked(bool checked)
{
    // An attachment needs the file section, so ticking switches it on and sets report type index 2
    // after noting what was there. With file upload off and type 0, ticking gives on and 2, and
    // unticking returns to off and 0.
    ui->frameOBX5->setEnabled(checked);
    if (checked) {
        additionSaved = true;
        // Both values have to be noted before the lines below overwrite them.
        savedReportType = ui->comboReportType->currentIndex();
        savedFileUpload = ui->checkFileUpload->isChecked();
        ui->checkFileUpload->setChecked(true);
        on_checkFileUpload_clicked(true);
        ui->comboReportType->setCurrentIndex(2);
    } else if (additionSaved) {
        ui->checkFileUpload->setChecked(savedFileUpload);
        on_checkFileUpload_clicked(savedFileUpload);
        ui->comboReportType->setCurrentIndex(savedReportType);
    }
}

void NNetworkCfg::on_checkFileUpload_clicked(bool checked)
{
    ui->frameFileUploadCfg->setEnabled(checked);
    // Without the file section there is nothing to attach, so the attachment is switched off too.
    // The button is unticked before its slot is called: that slot calls back into this one, and
    // the unticked button makes this condition false and ends the recursion.
    if (!checked && ui->checkHL7Upload->isChecked() && ui->btnAdditionPath->isChecked()) {
        ui->btnAdditionPath->setChecked(false);
        on_btnAdditionPath_clicked(false);
    }
}

void NNetworkCfg::on_comboTransType_currentIndexChanged(int index)
{
    // Each transfer type keeps its own path while the operator switches.
    const QString shown = ui->editPath->text();
    // The shown and the kept text change places, which is enough for two types. With "reports" as
    // FTP folder and nothing kept, switching to the local folder shows an empty field, and
    // switching back shows "reports" again.
    ui->editPath->setText(otherPath);
    otherPath = shown;
    if (index == 0) {
        ui->labelTransTitle->setText(tr("FTP目录："));
        ui->editPath->setReadOnly(false);
        ui->btnBrowse->hide();
    } else if (index == 1) {
        ui->labelTransTitle->setText(tr("本地目录："));
        // A local folder can be chosen only with the browse button, which yields an existing
        // folder in native form.
        ui->editPath->setReadOnly(true);
        ui->btnBrowse->show();
    }
}

void NNetworkCfg::on_btnBrowse_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("选择报告保存目录"), ui->editPath->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means the operator cancelled, and the present path stays.
    if (folder.isEmpty())
        return;
    QString path = QDir::toNativeSeparators(folder);
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    ui->editPath->setText(path);
}

// Checks the ticked sections in the order HL7, file, database. Text in an unticked section is not
// examined, though the save slot still stores it.
bool NNetworkCfg::checkUploadCfg()
{
    ui->labelUploadErr->clear();
    // Marks are cleared in all sections, ticked or not, so that a mark does not outlive the
    // unticking of its section.
    QList<QLineEdit *> checked = {ui->editPath, ui->editUploadTableName, ui->editOBR4,
                                  ui->editOBX5_1, ui->editOBX5_2, ui->editOBX5_3};
    checked += uploadColumnEdits();
    for (QLineEdit *edit : checked)
        edit->setStyleSheet(QString());

    if (ui->checkHL7Upload->isChecked()) {
        for (QLineEdit *edit : {ui->editOBR4, ui->editOBX5_1, ui->editOBX5_2, ui->editOBX5_3}) {
            if (TransferInputChecks::hasLineBreak(edit->text())) {
                refuse(ui->labelUploadErr, edit, tr("HL7字段不能包含换行"));
                return false;
            }
        }
    }
    // Only the local folder is required; an empty FTP folder passes.
    if (ui->checkFileUpload->isChecked() && ui->comboTransType->currentIndex() == 1
        && ui->editPath->text().isEmpty()) {
        refuse(ui->labelUploadErr, ui->editPath, tr("本地目录不能为空"));
        return false;
    }
    if (!ui->checkDBUpload->isChecked())
        return true;
    if (ui->editUploadTableName->text().isEmpty()) {
        refuse(ui->labelUploadErr, ui->editUploadTableName, tr("表名称不能为空"));
        return false;
    }
    // Of the nine columns the subject number and the test data are required; the others may stay
    // blank.
    if (ui->editSubjectNum->text().isEmpty()) {
        refuse(ui->labelUploadErr, ui->editSubjectNum, tr("受试者编号项不能为空"));
        return false;
    }
    if (ui->editTestData->text().isEmpty()) {
        refuse(ui->labelUploadErr, ui->editTestData, tr("测试数据项不能为空"));
        return false;
    }
    // Table and column names end up in the statement text.
    QString problem = sqlTableNameProblem(ui->editUploadTableName->text(), tr("表名称"));
    if (!problem.isEmpty()) {
        refuse(ui->labelUploadErr, ui->editUploadTableName, problem);
        return false;
    }
    // SQL parameters can stand for values but not for names, so each column name given has to pass
    // as an identifier. Blank optional columns are skipped.
    for (QLineEdit *edit : uploadColumnEdits()) {
        if (edit->text().isEmpty())
            continue;
        problem = sqlIdentifierProblem(edit->text(), tr("列名"));
        if (!problem.isEmpty()) {
            refuse(ui->labelUploadErr, edit, problem);
            return false;
        }
    }
    return true;
}

void NNetworkCfg::on_btnUploadCfgSave_clicked()
{
    if (!checkUploadCfg())
        return;
    // Built from the fields alone, not from itemCfg: a member added to ReportUploadCfg keeps its
    // default here unless it is both loaded in setUploadItem() and copied below.
    ReportUploadCfg cfg;
    cfg.DBUpload = ui->checkDBUpload->isChecked();
    cfg.HL7Upload = ui->checkHL7Upload->isChecked();
    cfg.OBR4 = ui->editOBR4->text();
    cfg.Additional = ui->btnAdditionPath->isChecked();
    // The arg() call with three texts replaces them in one pass, so a "%2" typed into a field is
    // not expanded. Three empty fields give "&&", which setUploadItem() splits into three empty
    // parts again.
    cfg.OBX5 = QStringLiteral("%1&%2&%3")
                   .arg(ui->editOBX5_1->text(), ui->editOBX5_2->text(), ui->editOBX5_3->text());
    cfg.FileUpload = ui->checkFileUpload->isChecked();
    cfg.FileUploadType = ui->comboTransType->currentIndex();
    cfg.Path = ui->editPath->text();
    cfg.ReportType = ui->comboReportType->currentIndex();
    cfg.AdditionReportType = ui->comboAdditionReportType->currentIndex();
    cfg.DBTableName = ui->editUploadTableName->text();
    // Blank names are appended too, as the position identifies the column.
    for (QLineEdit *edit : uploadColumnEdits())
        cfg.DBColumns.append(edit->text());
    QString problem;
    // When the item refuses the settings, the error is shown and the dialog stays open with the
    // entries kept. Without an item the dialog is simply accepted.
    if (uploadItem && !uploadItem->setUploadCfg(cfg, &problem)) {
        showSaveError(this, problem);
        return;
    }
    acceptParent();
}

// ---- file-name panel ------------------------------------------------------

void NNetworkCfg::setFileNameItem(const QString &fileName, NItemReportUpload *item)
{
    uploadItem = item;
    // Wide enough for the English title, "OAE Test Report Export Filename
    // Configuration", on one line.
    showPanel(ui->frameReportNameCfg, 460, 400, ui->btnNameCfgCancel);
    // The list rather than its items is watched, because a reorder by dragging is noticed in
    // eventFilter().
    ui->listFileName->installEventFilter(this);
    loadFileNameList(fileName);
}

// Turns a stored name such as "3_1_3_x" into list rows. The parts 3 and 1 are kept in that order,
// the second 3 and the x are dropped, and with five labels the rows become 3 and 1 checked, then
// 0, 2 and 4 unchecked.
void NNetworkCfg::loadFileNameList(const QString &fileName)
{
    const QStringList &labels = AppGlobals::reportFileFieldLabels;
    const QStringList parts = fileName.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QList<int> codes;
    // A part that is no code of a field (a hand-edited file) is left out.
    for (const QString &part : parts) {
        bool ok = false;
        const int code = part.toInt(&ok);
        if (ok && code >= 0 && code < labels.size() && !codes.contains(code))
            codes.append(code);
    }
    // Setting a check state would emit itemChanged for each row and rebuild the preview from a
    // half-filled list; it is built once at the end instead.
    const QSignalBlocker blocker(ui->listFileName);
    ui->listFileName->clear();
    auto add = [this, &labels](int code, bool checked) {
        // Passing the list as parent appends the row, so the order of the add() calls is the order
        // on screen.
        auto *item = new QListWidgetItem(labels.at(code), ui->listFileName);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    };
    for (int code : codes)
        add(code, true);
    // The unused fields follow in the order of their codes, so that they can still be ticked.
    for (int code = 0; code < labels.size(); ++code)
        if (!codes.contains(code))
            add(code, false);
    updateFileNamePreview();
}

void NNetworkCfg::updateFileNamePreview()
{
    // The preview joins the labels of the checked rows in list order. It is for the eye and for
    // the empty test on saving; the stored form comes from fileNameFromList().
    QStringList texts;
    for (int i = 0; i < ui->listFileName->count(); ++i) {
        const QListWidgetItem *item = ui->listFileName->item(i);
        if (item->checkState() == Qt::Checked)
            texts.append(item->text());
    }
    ui->editFileName->setText(texts.join(QLatin1Char('_')));
}

QString NNetworkCfg::fileNameFromList() const
{
    // The inverse of loadFileNameList(): rows 3 and 1 checked give "3_1". The code is found again
    // by the row's text, so the labels have to be distinct and must not change while the list is
    // shown; an unknown text would give -1.
    QStringList codes;
    for (int i = 0; i < ui->listFileName->count(); ++i) {
        const QListWidgetItem *item = ui->listFileName->item(i);
        if (item->checkState() == Qt::Checked)
            codes.append(QString::number(AppGlobals::reportFileFieldLabels.indexOf(item->text())));
    }
    return codes.join(QLatin1Char('_'));
}

void NNetworkCfg::on_listFileName_itemChanged(QListWidgetItem *)
{
    // Covers the ticking of a row.
    updateFileNamePreview();
}

bool NNetworkCfg::eventFilter(QObject *watched, QEvent *event)
{
    // A drag that started in the list ends with a ChildRemoved at the list:
    // the preview follows the new order.
    if (watched == ui->listFileName && event->type() == QEvent::ChildRemoved)
        updateFileNamePreview();
    // The event is only observed here and still reaches the list.
    return QFrame::eventFilter(watched, event);
}

void NNetworkCfg::on_btnNameCfgSave_clicked()
{
    ui->labelNameErr->clear();
    ui->editFileName->setStyleSheet(QString());
    // An empty preview means that no row is checked.
    if (ui->editFileName->text().isEmpty()) {
        refuse(ui->labelNameErr, ui->editFileName, tr("文件名格式不能为空"));
        return;
    }
    QString problem;
    // The codes are stored, not the labels shown in the preview.
    if (uploadItem && !uploadItem->setFileName(fileNameFromList(), &problem)) {
        showSaveError(this, problem);
        return;
    }
    acceptParent();
}

// ---- subject source panel -------------------------------------------------

void NNetworkCfg::setSubjectCfg(bool hl7, bool db, const QString &tableName,
                                const QStringList &columns)
{
    // Tall enough for fourteen fields at the style sheet's field height, and
    // no taller: a 1366x768 screen with a task bar shows it whole.
    showPanel(ui->frameGetSubjectCfg, 452, 604, ui->btnSubjectCfgCancel);
    // HL7 wins if both flags are set, and the frame below is enabled by the same rule.
    if (hl7)
        ui->radioHL7GetSubject->setChecked(true);
    else if (db)
        ui->radioDBGetSubject->setChecked(true);
    else
        ui->radioNoGetSubject->setChecked(true);
    // Set by hand because setChecked() does not emit clicked() and the radio slots do not run.
    ui->frameDBSubjectCfg->setEnabled(!hl7 && db);
    ui->editSubjectTableName->setText(tableName);
    const QList<QLineEdit *> edits = subjectColumnEdits();
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(columns.value(i));
}

// Both flags false means that no source is chosen. The table and column names are returned
// whatever the source, so they are not lost while another one is in use.
void NNetworkCfg::getSubjectCfg(bool &hl7, bool &db, QString &tableName,
                                QStringList &columns) const
{
    hl7 = ui->radioHL7GetSubject->isChecked();
    db = ui->radioDBGetSubject->isChecked();
    tableName = ui->editSubjectTableName->text();
    // The list belongs to the caller and may hold old names; appending to those would shift the
    // positions.
    columns.clear();
    for (QLineEdit *edit : subjectColumnEdits())
        columns.append(edit->text());
}

void NNetworkCfg::on_radioNoGetSubject_clicked()
{
    // Disabling the frame leaves its texts in place, so returning to the database source brings
    // them back.
    ui->frameDBSubjectCfg->setEnabled(false);
}

void NNetworkCfg::on_radioHL7GetSubject_clicked()
{
    ui->frameDBSubjectCfg->setEnabled(false);
}

void NNetworkCfg::on_radioDBGetSubject_clicked()
{
    ui->frameDBSubjectCfg->setEnabled(true);
}

// The names matter only when the database is the source; for the other choices the check passes
// after clearing old marks.
bool NNetworkCfg::checkSubjectCfg()
{
    ui->labelGetSubjectErr->clear();
    ui->editSubjectTableName->setStyleSheet(QString());
    for (QLineEdit *edit : subjectColumnEdits())
        edit->setStyleSheet(QString());
    if (!ui->radioDBGetSubject->isChecked())
        return true;
    // The order here is the order in which missing entries are reported. QT_TR_NOOP only marks the
    // texts for translation; tr() below translates the one that is shown.
    const struct {
        QLineEdit *edit;
        const char *message;
    } required[] = {
        {ui->editSubjectTableName, QT_TR_NOOP("表名称不能为空")},
        {ui->editGetSubjectNum, QT_TR_NOOP("受试者编号项不能为空")},
        {ui->editLastName, QT_TR_NOOP("姓氏项不能为空")},
        {ui->editName, QT_TR_NOOP("名称项不能为空")},
        {ui->editSex, QT_TR_NOOP("性别项不能为空")},
        {ui->editBirthday, QT_TR_NOOP("出生日期项不能为空")},
    };
    for (const auto &r : required) {
        if (r.edit->text().isEmpty()) {
            refuse(ui->labelGetSubjectErr, r.edit, tr(r.message));
            return false;
        }
    }
    QString problem = sqlTableNameProblem(ui->editSubjectTableName->text(), tr("表名称"));
    if (!problem.isEmpty()) {
        refuse(ui->labelGetSubjectErr, ui->editSubjectTableName, problem);
        return false;
    }
    // The seven optional columns may be blank and are skipped; a name that is given has to be a
    // valid identifier.
    for (QLineEdit *edit : subjectColumnEdits()) {
        if (edit->text().isEmpty())
            continue;
        problem = sqlIdentifierProblem(edit->text(), tr("列名"));
        if (!problem.isEmpty()) {
            refuse(ui->labelGetSubjectErr, edit, problem);
            return false;
        }
    }
    return true;
}

void NNetworkCfg::on_btnSubjectCfgSave_clicked()
{
    // As with the endpoint, nothing is stored here: the values remain in the fields for
    // getSubjectCfg().
    if (checkSubjectCfg())
        acceptParent();
}
