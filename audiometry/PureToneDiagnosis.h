#pragma once

#include "audiometry/AudiogramData.h"

#include <QCoreApplication>
#include <QString>

// The settings that steer the auxiliary diagnosis text.
struct PureToneDiagnosisSettings {
    bool showMTWV = false;
    bool showBHFTA = false;
    bool showBSFTA = false;
    bool showHighFreqAvr = false;
    bool showSpeechFreqAvr = false;
    bool noiseCorrected = false; // noise items use age/sex-corrected air levels
    QString ptaFreq;
    QString bonePtaFreq;
};

// The auxiliary diagnosis of a pure-tone test: the air and bone averages of
// both ears with their degree of loss, and the occupational noise-deafness
// indicators computed from air conduction alone. Texts are recomputed on
// every request.
class PureToneDiagnosis {
    // The texts are the pure-tone chart's own.
    Q_DECLARE_TR_FUNCTIONS(NPureToneTestChart)

public:
    static const QString WhoMask;  // 500, 1000, 2000, 4000 Hz
    static const QString AnsiMask; // 500, 1000, 2000 Hz

    PureToneDiagnosis(const AudiogramData *left, const AudiogramData *right);

    void setSettings(const PureToneDiagnosisSettings &settings) { m_settings = settings; }
    const PureToneDiagnosisSettings &settings() const { return m_settings; }

    // language "zh" adds the noise-deafness block.
    QString auxiliaryDiagnosisText(bool ageShiftOn, const QString &language);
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

    double hfaLeft = EmptyLevel;
    double hfaRight = EmptyLevel;
    double sfaLeft = EmptyLevel;
    double sfaRight = EmptyLevel;

    // Labels followed by "Hz" for every '1' of the mask, joined by a blank.
    static QString maskFreqText(const QString &mask);

private:
    const AudiogramData &ear(bool isLeft) const { return isLeft ? *m_left : *m_right; }
    // The air level that a noise indicator may use, or -100 when the point
    // is missing or was not heard.
    int noiseLevel(bool isLeft, int freqIndex) const;
    double noiseAverage(bool isLeft, const int (&freqIndices)[3]) const;
    QString valueText(int average) const;
    QString indicatorText(double value) const;

    const AudiogramData *m_left;
    const AudiogramData *m_right;
    PureToneDiagnosisSettings m_settings;
};
