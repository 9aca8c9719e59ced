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

// A point the device stored (action 1 or 2) that the audiogram has no cell
// for: a frequency off the audiogram's table or a mode that is no audiogram
// row. Levels are never a reason: the device's own level is kept.
bool isUnplaceablePoint(const AudiometerDataInfo &status);
// What the operator is told about such a point; translated.
QString unplaceablePointText(const AudiometerDataInfo &status);
