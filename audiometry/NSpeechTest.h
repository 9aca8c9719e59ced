#pragma once

#include "audiometry/SpeechTestTally.h"

#include <QFrame>

namespace Ui {
class NSpeechTest;
}

// The speech page of the audiometry test page: the link and mode state, the
// level of the last status, passed and failed words, completion, accuracy
// and the speech chart. It stores nothing.
class NSpeechTest : public QFrame {
    Q_OBJECT

public:
    explicit NSpeechTest(QWidget *parent = nullptr);
    ~NSpeechTest() override;

    void onDeviceData(const AudiometerDataInfo &data);
    void setConnectState(bool connected);
    // The word-list length from audiometer.ini /Test/SpeechTotalWords.
    void loadSettings();

    const SpeechTestTally &tally() const { return m_tally; }

private:
    void updateDeviceState();
    void updateSpeechResult(bool wordCounted);
    void updateStatistics();

    Ui::NSpeechTest *ui;
    SpeechTestTally m_tally;
    bool connected = false;
};
