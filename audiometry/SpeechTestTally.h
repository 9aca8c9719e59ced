#pragma once

#include "device/AudiometerDataInfo.h"

#include <QString>

// The word count of a speech test, from the audiometer's statuses: in speech
// mode action 3 is a passed word and action 4 a failed one. The device
// repeats its status in every reply, so an unchanged status counts nothing.
class SpeechTestTally {
public:
    enum class Taken {
        Repeated,  // identical to the last status: nothing to do
        OtherMode, // a pure-tone or sound-field status
        Level,     // speech mode, no word
        Word       // speech mode, a word passed or failed
    };

    Taken take(const AudiometerDataInfo &status);

    const AudiometerDataInfo &lastStatus() const { return m_last; }
    int passCount() const { return m_pass; }
    int failCount() const { return m_fail; }
    int done() const { return m_pass + m_fail; }
    int totalWords() const { return m_totalWords; }
    void setTotalWords(int total) { m_totalWords = total; }
    // Passed words in percent, truncated (2 of 3 is 66); 0 before any word.
    int rate() const;

    QString passText() const;
    QString failText() const;
    QString completionText() const;
    QString rateText() const;

private:
    AudiometerDataInfo m_last;
    int m_pass = 0;
    int m_fail = 0;
    int m_totalWords = 0; // the word list's length is not known until set
};
