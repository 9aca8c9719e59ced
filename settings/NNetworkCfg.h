#pragma once

#include "transfer/ReportUploadCfg.h"

#include <QFrame>
#include <QStringList>

class NItemReportUpload;
class QLineEdit;
class QLabel;
class QListWidgetItem;

namespace Ui {
class NNetworkCfg;
}

// Every transfer setting the administrator edits: one endpoint (HL7
// receiver, FTP server or remote database) with its connection test, the
// upload settings or the export file name of one report kind, or the source
// of subject look-ups. Each use shows one panel inside an NDialog, the
// page's parent: Save validates and accepts that dialog, Cancel rejects it.
class NNetworkCfg : public QFrame {
    Q_OBJECT
public:
    explicit NNetworkCfg(QWidget *parent = nullptr);
    ~NNetworkCfg() override;

    void setHL7Cfg(const QString &ip, const QString &port, const QString &recvApp, bool sendApp);
    void setFTPCfg(const QString &ip, const QString &port, const QString &userName,
                   const QString &password);
    void setDBCfg(const QString &ip, const QString &userName, const QString &password,
                  const QString &dbName);
    void getHL7Cfg(QString &ip, QString &port, QString &recvApp, bool &sendApp) const;
    void getFTPCfg(QString &ip, QString &port, QString &userName, QString &password) const;
    void getDBCfg(QString &ip, QString &userName, QString &password, QString &dbName) const;

    void setUploadItem(NItemReportUpload *item);
    void setFileNameItem(const QString &fileName, NItemReportUpload *item);

    void setSubjectCfg(bool hl7, bool db, const QString &tableName, const QStringList &columns);
    void getSubjectCfg(bool &hl7, bool &db, QString &tableName, QStringList &columns) const;

    bool checkUploadCfg();
    bool checkSubjectCfg();
    void loadFileNameList(const QString &fileName);
    void updateFileNamePreview();
    QString fileNameFromList() const;

    // The ODBC driver the database connection test uses (tests name theirs);
    // empty means the stored setting.
    void setTestDriverName(const QString &name) { testDriverName = name; }

signals:
    void signal_DBConnectTest(QString ip, QString dbName, QString userName, QString pw);
    void signal_IPConnectTest(QString ip, int port);

private slots:
    void on_checkHL7Upload_clicked(bool checked);
    void on_checkFileUpload_clicked(bool checked);
    void on_checkDBUpload_clicked(bool checked);
    void on_comboTransType_currentIndexChanged(int index);
    void on_btnUploadCfgSave_clicked();
    void on_btnIpCfgSave_clicked();
    void on_btnCheckConnect_clicked();
    void on_listFileName_itemChanged(QListWidgetItem *item);
    void on_btnNameCfgSave_clicked();
    void on_btnAdditionPath_clicked(bool checked);
    void on_btnBrowse_clicked();
    void on_btnSubjectCfgSave_clicked();
    void on_radioNoGetSubject_clicked();
    void on_radioHL7GetSubject_clicked();
    void on_radioDBGetSubject_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPanel(QFrame *panel, int width, int height, QWidget *cancelButton);
    void showEndpoint(QFrame *variant);
    bool isDatabaseVariant() const;
    bool checkAddress();
    bool checkEndpoint();
    void acceptParent();
    void refuse(QLabel *errLabel, QLineEdit *field, const QString &text);
    QList<QLineEdit *> uploadColumnEdits() const;
    QList<QLineEdit *> subjectColumnEdits() const;

    Ui::NNetworkCfg *ui;
    NItemReportUpload *uploadItem = nullptr;
    ReportUploadCfg itemCfg;
    bool additionSaved = false;
    int savedReportType = 0;
    bool savedFileUpload = false;
    QString otherPath;
    QString testDriverName;
};
