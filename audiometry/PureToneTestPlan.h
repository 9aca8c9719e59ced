#pragma once

#include <QString>

// The test options of the pure-tone page (audiometer.ini [Test]) and the
// frequency the operator tests next after a stored point.
class PureToneTestPlan {
public:
    PureToneTestPlan() = default;
    PureToneTestPlan(bool highFreq, const QString &testFreq, bool reverse = false,
                     bool onidEnabled = false);

    // HighFreq, TestFreq, Reverse and ONIDEnable of [Test]; a missing key
    // reads as off. The noise-deafness evaluation exists only in Chinese.
    static PureToneTestPlan read(const QString &iniPath, const QString &language);

    bool highFreq() const { return m_highFreq; }
    bool reverse() const { return m_reverse; }
    bool onidEnabled() const { return m_onidEnabled; }
    QString testFreq() const { return m_testFreq; }

    // The next selected frequency index after i, wrapping to the start; i
    // itself when no other one is selected. Up to 8000 Hz unless HighFreq.
    int nextTestColumn(int i) const;
    // How many columns the audiometer moves after a point stored at
    // freqIndex. Bone conduction is not tested at 8000 Hz nor at 125 Hz.
    int columnStep(int freqIndex, int mode) const;

private:
    bool isSelected(int index) const;

    bool m_highFreq = false;
    QString m_testFreq;
    bool m_reverse = false;
    bool m_onidEnabled = false;
};
