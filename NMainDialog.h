#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QDialog>
#include <QTimer>

class QAbstractNativeEventFilter;
class QAction;
class NMenu;
class NTransmissionMsg;

namespace Ui {
class NMainDialog;
}

// The station's main window: title bar, navigation bar and status bar over
// one of three pages (device use, subjects, configuration). The device page
// and the upload task page are kept without parent and shown in a framed
// dialog on demand. Other pages reach each other through its services.
class NMainDialog : public QDialog {
    Q_OBJECT

public:
    // The window's pages: the test, subject and configuration pages shown
    // in turn below the bars, and the device and upload pages shown in a
    // framed dialog on demand.
    enum Page { TestPage, SubjectPage, ConfigPage, DevicePage, TransferPage };

    explicit NMainDialog(QWidget *parent = nullptr);
    ~NMainDialog() override;

    // Puts another page in place of one the window built, which is deleted.
    // The first three pages become children of the window; the device and
    // upload pages are kept without parent.
    void setPage(Page which, QWidget *page);
    QWidget *page(Page which) const;

    void showTestPage();
    void showSubjectPage();
    void showConfigPage();
    void setTestPageVisible(bool visible);
    void setSubjectPageVisible(bool visible);
    void setConfigPageVisible(bool visible);

    void loadUserNames();

    // Services for the pages of other subsystems.
    void reloadPrintCfg();
    void reloadDisplaySettings();
    void reloadTestSettings();
    void reloadDiagnosticTmpl();
    void backToSelectSubject();
    bool currentAudiometerTest(QString &subjectId, QString &testNumber);
    Q_INVOKABLE void addUploadTask(const SubjectInfo &subject, const TestInfo &test);
    Q_INVOKABLE void addPrintTask(const SubjectInfo &subject, const TestInfo &test);
    Q_INVOKABLE bool saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                    const QString &path, QString *problem);
    Q_INVOKABLE QString reportFileName(const SubjectInfo &subject, const TestInfo &test);
    QString testFileName(const TestInfo &test);
    void uploadCfgText(char category, int reportIndex, QString &channelsText,
                       QString &fileNameText);
    Q_INVOKABLE bool hasUploadChannel(char category, int reportIndex);
    QAbstractNativeEventFilter *deviceEventFilter();
    bool isDeviceConnected();
    void setHL7InfoToolTip(const QString &text);
    void setFTPInfoToolTip(const QString &text);
    void setDBInfoToolTip(const QString &text);

    void setDeviceConnectState(bool inUse, bool connected, const QString &text);
    void setHL7ConnectState(bool connected);
    void setFTPConnectState(bool connected);
    void setDBConnectState(bool connected);

    bool collectCodeKey(QKeyEvent *event);
    QString lastCode;

public slots:
    void onTotalTaskChanged(int taskCount, int finishCount);
    void onPrintRangeChanged(int rangeMax);
    void onPrintValueChanged(int value);

private slots:
    void onTimeout();
    void onPrintFinishHide();
    void onGetCodeTimeout();
    void on_btnTest_clicked();
    void on_btnSubject_clicked();
    void on_btnMsg_clicked();
    void onMenuTriggered(QAction *action);
    void on_btnSelectDev_clicked();
    void on_btnSwitchUser_clicked();
    void on_btnStatistics_clicked();
    void on_btnHelp_clicked();
    void on_btnAbout_clicked();
    void on_btnUser_clicked();
    void on_btnTaskList_clicked();
    void on_btnPrintfCancel_clicked();
    void on_btnPrintStop_clicked(bool checked);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onExitApp();
    bool mayQuit();
    void createTransferPage();
    NTransmissionMsg *transmission() const;
    void showTransferChannels();
    void createPages();
    void showOnly(QWidget *shown);
    void placePages();
    void showUserName();
    int runFramed(QWidget *content, const QString &title, bool fullWidth, bool fullHeight);
    int runKeptPage(QWidget *keptPage, const QString &title);
    void setPrintRunning(bool running);

    Ui::NMainDialog *ui;
    QTimer clockTimer;
    QWidget *devicePage = nullptr;
    QWidget *testPage = nullptr;
    QWidget *subjectPage = nullptr;
    QWidget *configPage = nullptr;
    QWidget *transferPage = nullptr;
    NMenu *userMenu = nullptr;
    QAction *passwordAction = nullptr;
    QAction *signatureAction = nullptr;
    bool codeExpired = false;
    QString codeText;
};
