#pragma once

#include "audiometry/PureToneDiagnosis.h"

#include <QString>

// The display options of the pure-tone chart as audiometer.ini holds them.
// A missing key leaves its option off and its mask empty.
struct PureToneChartSettings {
    bool damageLevel = false;
    bool bananaLine = false;
    bool letter = false;
    bool reverse = false;
    bool tableDisp = false;
    bool tableHead = false;
    bool highFreq = false;
    bool ageChartShift = false;
    bool ageTableShift = false;
    QString testFreq; // TableAllFreq already applied
    int stretching = 0;
    PureToneDiagnosisSettings diagnosis;

    // reportMode reads the report chart's group; english switches the age
    // shifts and the noise-deafness items off whatever the file holds.
    static PureToneChartSettings read(const QString &iniPath, bool reportMode, bool english);
};
