#pragma once

#include "audiometry/ONIDTestRecord.h"

#include <QList>
#include <QString>

#include <array>

// Records for the evaluation built straight from their four threshold rows
// (left air, left bone, right air, right bone at 500 Hz to 6 kHz).
using OnidRow = std::array<int, 6>;
constexpr OnidRow NoValues = {-100, -100, -100, -100, -100, -100};

inline ONIDTestRecord onidRecord(int index, const QString &time, const OnidRow &leftAir,
                                 const OnidRow &leftBone, const OnidRow &rightAir,
                                 const OnidRow &rightBone)
{
    ONIDTestRecord record;
    record.setTestInfo(index, QStringLiteral("T%1").arg(index), time, '0');
    const OnidRow *rows[] = {&leftAir, &leftBone, &rightAir, &rightBone};
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 6; ++f)
            record.thresholds[r][f] = (*rows[r])[f];
    return record;
}

// The same rows in both ears.
inline ONIDTestRecord onidRecord(int index, const QString &time, const OnidRow &air,
                                 const OnidRow &bone)
{
    return onidRecord(index, time, air, bone, air, bone);
}

// Three tests a week apart, newest first, as the page passes them.
inline QString weekTime(int weeksBack)
{
    return QStringLiteral("2024-03-%1 09:30").arg(22 - 7 * weeksBack, 2, 10, QLatin1Char('0'));
}
