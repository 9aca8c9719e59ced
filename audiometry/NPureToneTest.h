#pragma once

#include "audiometry/PureToneTestPlan.h"
#include "device/AudiometerDataInfo.h"

#include <QButtonGroup>
#include <QFrame>
#include <QPixmap>

class SubjectInfo;
class TestInfo;

namespace Ui {
class NPureToneTest;
}

// The pure-tone page of the audiometry test page: the chart of both ears,
// the live device indicators, manual input with the mouse, the legend and
// the ways on to the noise-deafness evaluation. The audiometry page decides
// when the page is live and hands it the link state and every device status.
class NPureToneTest : public QFrame {
    Q_OBJECT

public:
    explicit NPureToneTest(QWidget *parent = nullptr);
    ~NPureToneTest() override;

    void setConnectState(bool connected);
    void onDeviceData(const AudiometerDataInfo &data);
    void startTest(const SubjectInfo &subject);
    void viewTest(const SubjectInfo &subject, const TestInfo &test);
    // Fills the test's data and description and stores it for the subject.
    bool saveTest(const QString &subjectId, TestInfo &test);
    QString auxiliaryDiagnosisText();
    bool isEmpty() const;
    bool checkONIDData(int ageYears, bool isMale) const;
    void updateONIDButton(bool saved);
    void loadTestSettings();
    void reloadSettings();
    QPixmap chartPixmap();

signals:
    void signal_NextFreqColSpan(int col);
    void signal_updateAuxiliaryDiagnosis(QString str);
    void signal_gotoONIDTest();
    void signal_gotoSpeechTest();

private slots:
    void onManualModeTypeChanged();
    void on_framePureToneChart_signal_mouseEnter(bool isLeft);
    void on_framePureToneChart_signal_mouseLeave();
    void on_framePureToneChart_signal_mouseUpdateFreqDb(bool isUpdateData, QString freqStr,
                                                        QString dBStr);
    void on_tabWidget_tabBarClicked(int index);
    void on_btnFormEntry_clicked();
    void on_btnHide_clicked();
    void on_btnNBN_clicked(bool checked);
    void on_btnONID_clicked();
    void on_btnPureSpeechSwitch_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateDeviceState();
    void processDeviceData();
    void showWarning(const QString &text);
    void updateIndicators();
    void showNBNPanel(bool shownLeft, bool masking);
    void updateTabIndices();
    bool isPanelCollapsed() const;
    void expandPanel();
    void removeManualTab();
    void setSubjectAgeSex(const SubjectInfo &subject, const QString &testDateTime);
    void paintResponseButton(QWidget *button);
    void paintLegend();

    Ui::NPureToneTest *ui;
    QButtonGroup conductionGroup;
    QButtonGroup responseGroup;
    AudiometerDataInfo lastData;
    PureToneTestPlan plan;
    bool connected = false;
    bool mouseOnLeft = true;
    int legendTabIndex = -1;
    int ctrlTabIndex = -1;
    int manualTabIndex = -1;
};
