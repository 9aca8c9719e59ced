#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "device/AudiometerDataInfo.h"

#include <QFrame>

class NONIDTest;
class NPureToneTest;
class NSpeechTest;

namespace Ui {
class NAudiometerTest;
}

// The audiometer test page: a live pure-tone test of one subject, a
// noise-deafness evaluation over the subject's stored tests, or a stored
// test viewed, with the subject's data, the diagnosis and the commands to
// store, print, preview, export and upload around the test pages.
class NAudiometerTest : public QFrame {
    Q_OBJECT

public:
    explicit NAudiometerTest(QWidget *parent = nullptr);
    ~NAudiometerTest() override;

    Q_INVOKABLE QString subjectId() const;
    Q_INVOKABLE QString savedTestNumber() const;

    // For the host pages and tests.
    NPureToneTest *pureTonePage() const { return pureToneTest; }
    NONIDTest *onidPage() const { return onidTest; }
    const SubjectInfo &subject() const { return subjectInfo; }
    const TestInfo &test() const { return testInfo; }
    bool isLive() const { return liveTest; }

    void checkSpeechSupport();
    void paintPureToneChart(QPaintDevice *device);
    void finishTest() { on_btnFinish_clicked(); }
    // Whether the page may be left: at once when it holds no test or
    // diagnosis that is not stored, else when the operator goes on past the
    // page's question.
    bool mayLeave();
    // The same when the station is closed, asked in the words of closing.
    bool mayQuit();

signals:
    void signal_back();
    void signal_NextFreqColSpan(int col);
    void signal_testFinish(QString subjectId);

public slots:
    void startPureToneTest(const SubjectInfo &info);
    void startONIDTest(const SubjectInfo &info);
    void viewTest(const SubjectInfo &subject, const TestInfo &test);
    void onAudiometerReturnInfo(const AudiometerDataInfo &data);
    void setConnectState(bool connected, const QString &text);
    void stopLiveTest();
    void updateONIDEntries();
    void reloadTestSettings();
    void reloadDisplaySettings();
    void reloadDiagnosticTmpl();
    void onSubjectModify(const SubjectInfo &info);

    void onGotoONIDTest();
    void onGotoSpeechTest();
    void onONIDFinishEnabled(bool isEnabled);

private slots:
    void on_btnBack_clicked();
    void on_btnFinish_clicked();
    void on_btnPrint_clicked();
    void on_btnPrintPreview_clicked();
    void on_btnExport_clicked();
    void on_btnPureSpeechSwitch_clicked(bool checked);
    void on_comboTmpl_currentIndexChanged(int index);
    void on_editResult_textChanged();
    void on_btnUpdateDiagnosis_clicked();
    void on_btnRestoreDiagnosis_clicked();
    void on_checkONIDRemind_clicked();
    void on_btnUpload_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool mayGo(bool quitting);
    void onUpdateAuxiliaryDiagnosis(const QString &text);
    void clearDiagnosisTexts();
    void setButtonsState(bool saved, bool diagnosisEdited);
    void updateTitle(bool active, bool finished);
    void showTitle();
    void updateSubjectHeader(bool active, bool finished);
    void fillDiagnosticTmpl();
    bool saveTestData(const QString &sn);
    bool isNothingUnsaved() const;
    void updateTestInfoText();
    void loadDataCheckToONID();
    void saveDataCheckToONID();
    void startNewTestInfo(int subType);
    bool chooseDeviceSN(QString *sn);
    bool onidDataComplete();
    int ask(int type, const QString &title, const QString &text, const QString &confirmText);

    Ui::NAudiometerTest *ui;
    NONIDTest *onidTest = nullptr;
    NPureToneTest *pureToneTest = nullptr;
    NSpeechTest *speechTest = nullptr;
    bool connected = false;
    bool liveTest = false;
    bool viewMode = false;
    SubjectInfo subjectInfo;
    TestInfo testInfo;
    QString testInfoText;
    // The page's kind and state, after the subject's name in the title.
    QString titleAfterName;
};
