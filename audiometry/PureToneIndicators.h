#pragma once

#include "device/AudiometerDataInfo.h"

#include <QString>

// The live indicators of the pure-tone page for one audiometer status: the
// tested ear's type, level and ring on one side, the masking noise on the
// other. The chart draws the right ear on the left-hand side unless Reverse
// is on, and the indicators follow it.
struct PureToneIndicators {
    struct Side {
        QString type;
        QString level;
        QString ringIcon;
        bool ringEnabled = false;
    };

    Side leftHand;
    Side rightHand;
    QString freq;
    QString stateBg; // "BG" of the indicator frame
    bool testOnLeftHand = false;
    bool masking = false;

    static PureToneIndicators fromStatus(const AudiometerDataInfo &status, bool reverse);
};

// A status a pure-tone chart can show: a frequency of the audiogram and a
// level on its scale. Others are ignored rather than drawn off the grid.
bool isOnPureToneScale(const AudiometerDataInfo &status);
