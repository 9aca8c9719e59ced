#pragma once

#include "audiometry/AudiogramData.h"

#include <QString>

// A pure-tone test as it is stored: the two ears' point texts joined into
// the test data, the kinds of points it holds as its description, and
// whether it is complete enough for a noise-deafness evaluation.
class PureToneTestRecord {
public:
    PureToneTestRecord(const QString &leftText, const QString &rightText);

    // "left}{right".
    QString testData() const;
    // "纯音听力测试:" and the kinds present in either ear, e.g.
    // "纯音听力测试:气导,骨导"; empty when neither ear holds a point.
    QString dataDesc() const;

    // The six ONID frequencies need air thresholds in both ears; bone may be
    // left out where both age- and sex-corrected air thresholds are at most
    // 25 dB, and the frequencies must agree on whether both ears lack bone.
    bool hasOnidData(int ageYears, bool isMale) const;

    const AudiogramData &left() const { return m_left; }
    const AudiogramData &right() const { return m_right; }

private:
    QString m_leftText;
    QString m_rightText;
    AudiogramData m_left;
    AudiogramData m_right;
};
