/*
 * Declares one frame that holds a left and a right NAudiogram, so that callers deal with a pair of
 * ears rather than two separate widgets. Display switches take no ear and so speak for the pair,
 * while point access names its ear with a bool. Manual input and blinking keep one shared state
 * here, with a separate blink flag for each ear. Results leave either as returned texts or through
 * the signals.
 */
#pragma once

#include "audiometry/PureToneDiagnosis.h"
#include "device/AudiometerDataInfo.h"

#include <QFrame>
#include <QTimer>

// A forward declaration is enough because only pointers to NAudiogram and to its members appear
// here. Code that calls through leftChart() or rightChart() has to include the full class itself.
class NAudiogram;
class QGridLayout;

// The two audiograms of a pure-tone view, side by side: display options
// from audiometer.ini, device values, the masking-hint blink, manual mouse
// input and the auxiliary diagnosis text.
class NPureToneTestChart : public QFrame {
    Q_OBJECT

public:
    explicit NPureToneTestChart(QWidget *parent = nullptr);
    ~NPureToneTestChart() override;

    // Hands out the chart's own pointer, so a change made through it bypasses the methods and
    // members of this class.
    NAudiogram *leftChart() const { return m_left; }
    NAudiogram *rightChart() const { return m_right; }

    void loadSettings(bool reportMode, bool keepHeight);
    // The height a report chart needs for both audiograms at their report
    // height, whole scale and table, with the margins around them.
    static int reportHeight();

    void setAgeSex(int age, bool isMale);
    void setRefreshEnabled(bool on);
    void setDeviceLive(bool on);
    void setHighFreq(bool on);
    void setDamageLevelShow(bool on);
    void setBananaLineShow(bool on);
    void setLetterShow(bool on);
    void setTableShow(bool on);
    void setTableHeadShow(bool on);
    void setAgeChartShift(bool on);
    void setAgeTableShift(bool on);
    void setTestFreq(const QString &mask);
    void setPtaFreq(const QString &mask);
    void setBonePtaFreq(const QString &mask);
    void clearAll();

    void setData(const QString &leftText, const QString &rightText);
    QString leftDataText() const;
    QString rightDataText() const;
    // freqIndex is a position in the frequency list, not hertz, as in ONIDTestRecord, where index
    // 4 stands for 1K.
    void setPoint(bool isLeft, int row, int freqIndex, int value, int flag);
    int value(bool isLeft, int row, int freqIndex) const;
    int flag(bool isLeft, int row, int freqIndex) const;

    bool isEmpty() const;
    bool hasAirData() const;
    bool hasBoneData() const;
    bool hasSoundFieldData() const;
    bool hasMclData() const;
    bool hasUclData() const;

    QString auxiliaryDiagnosisText();
    QString airAverageText(bool corrected) const;
    QString boneAverageText() const;
    QString gradeText(int pta) const;
    QString noiseItemsText();
    void computeHighFreqAverages();
    void computeSpeechFreqAverages();
    QString bhftaText() const;
    QString bsftaText() const;
    QString hfaText(bool isLeft) const;
    QString sfaText(bool isLeft) const;
    QString mtwvText(bool isLeft) const;
    const PureToneDiagnosisSettings &diagnosisSettings() const;

    void setReverse(bool reverse);
    void setDemoData();
    void setDeviceData(const AudiometerDataInfo &info, bool updateCursor);
    void setManualInput(bool on);
    void setManualPointKind(int row, int flag);
    void updateBlink(bool checkLeft, bool checkRight);
    // The running timer is itself the blink state, so there is no second flag to keep in step with
    // it.
    bool isBlinking() const { return m_blinkTimer.isActive(); }

signals:
    void signal_mouseLeave();
    void signal_mouseEnter(bool isLeft);
    void signal_updateAuxiliaryDiagnosis(QString str);
    void signal_mouseUpdateFreqDb(bool isUpdateData, QString freqStr, QString dBStr);

public slots:
    void onTimeout();

protected:
    // Qt calls this before the watched object sees the event; returning true keeps the event from
    // it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The setter must be a non-const void member taking exactly one bool; one with a further
    // defaulted argument does not match this pointer type.
    void forEachChart(void (NAudiogram::*setter)(bool), bool on);
    void forEachChart(void (NAudiogram::*setter)(const QString &), const QString &mask);
    void manualPress(NAudiogram *watched, QPoint pos);
    void manualDoubleClick(NAudiogram *watched, QPoint pos);

    QGridLayout *m_innerGrid = nullptr;
    NAudiogram *m_left = nullptr;
    NAudiogram *m_right = nullptr;
    QTimer m_blinkTimer;
    bool m_manualInput = false;
    // Until another kind is chosen, the manual point kind is the air row with flag 1.
    int m_manualRow = RowAir;
    int m_manualFlag = 1;
    bool m_blinkPhase = true;
    bool m_blinkLeft = false;
    bool m_blinkRight = false;
    PureToneDiagnosis m_diagnosis;
};
