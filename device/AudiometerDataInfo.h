#pragma once

#include <QMetaType>

// One status frame of the audiometer: what the operator has set on the device
// and what was just done there. The device repeats its status in every reply,
// so receivers act only on a status that differs from the previous one.
struct AudiometerDataInfo {
    bool isLeft = true;
    bool response = false; // the subject's response signal is on
    int mode = 0;          // 0 air, 1 bone, 2 speech, any other value sound field
    int freqHz = 0;
    int levelDb = 0;
    int maskDb = 0; // -20 means no masking
    int action = 0; // 1 heard, 2 not heard, 3 delete / word passed, 4 clear / word failed

    bool operator==(const AudiometerDataInfo &other) const;
    bool operator!=(const AudiometerDataInfo &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AudiometerDataInfo)
