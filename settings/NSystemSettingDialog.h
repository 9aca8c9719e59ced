#pragma once

#include "common/TransferSettings.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

class NItemUserInfo;
class NItemReportUpload;

namespace Ui {
class NSystemSettingDialog;
}

// The built-in administrator's one screen: the display language, the
// operator accounts (password reset, removal), the upload settings of every
// report kind and the transfer channels. Every change is written when it is
// made; "完成" accepts the surrounding frame, after which the station starts
// again with the new settings.
class NSystemSettingDialog : public QDialog {
    Q_OBJECT
public:
    explicit NSystemSettingDialog(QWidget *parent = nullptr);
    ~NSystemSettingDialog() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_comboLanguage_currentIndexChanged(int index);
    void on_tabWidget_currentChanged(int index);
    void on_btnFinish_clicked();
    void on_btnHL7Cfg_clicked();
    void on_btnFTPCfg_clicked();
    void on_btnDBCfg_clicked();
    void on_btnGetSubjectCfg_clicked();

private:
    void removeUser(NItemUserInfo *item);
    void modifyUserPassword(NItemUserInfo *item);
    void editUploadCfg(NItemReportUpload *item);
    void editReportNameCfg(NItemReportUpload *item);

    void loadUsers();
    void addUserItem(const QStringList &row);
    void alignUserItems();
    void loadCfgFiles();
    void loadUploadItems(char category, int reportIndex);
    void alignUploadItems();

    void loadTransferCfg();
    void updateHL7Summary();
    void updateFTPSummary();
    void updateDBSummary();
    void updateSubjectSummary();

    Ui::NSystemSettingDialog *ui;
    QHash<QString, NItemUserInfo *> userItems;

    // The transfer channels as stored; each panel's save updates its part.
    TransferSettings transfer;

    QList<NItemReportUpload *> uploadItems;
    int languageIndex = 0;
};
