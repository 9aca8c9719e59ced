#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Stored texts of noise-deafness evaluations for the result message tests.

// One record of a noise-deafness evaluation: the same thresholds in both
// ears, air and bone, at 500 Hz to 6 kHz; -100 leaves the point out.
inline QString onidRecordText(const QString &number, const QString &time, int age,
                       const QList<int> &air, const QList<int> &bone)
{
    const int freqIndexes[] = {2, 4, 6, 7, 8, 9};
    QStringList points;
    for (int f = 0; f < 6; ++f) {
        if (air.at(f) != -100)
            points << QStringLiteral("0,%1,%2,1").arg(freqIndexes[f]).arg(air.at(f));
        if (bone.at(f) != -100)
            points << QStringLiteral("1,%1,%2,1").arg(freqIndexes[f]).arg(bone.at(f));
    }
    const QString ear = points.join(QLatin1Char('|'));
    return QStringLiteral("%1|%2|0|%3|1|desc)(%4)(%4").arg(number, time).arg(age).arg(ear);
}

// Three tests a week apart, newest first, with moderate high-frequency loss,
// or with normal hearing and no bone conduction measured.
inline QString onidText(bool consistent, bool withoutBone = false)
{
    const QList<int> air = withoutBone ? QList<int>{10, 10, 15, 20, 20, 15}
                                       : QList<int>{30, 30, 35, 55, 60, 60};
    const QList<int> bone = withoutBone ? QList<int>{-100, -100, -100, -100, -100, -100} : QList<int>{25, 25, 30, 50, 55, 55};
    const QList<int> spread = consistent ? QList<int>{0, 5, 0} : QList<int>{0, 40, 80};
    QStringList records;
    for (int i = 0; i < 3; ++i) {
        QList<int> shifted = air;
        for (int &v : shifted)
            if (v != -100)
                v = qMin(120, v + spread.at(i));
        records << onidRecordText(QStringLiteral("T%1").arg(i + 1),
                                  QStringLiteral("2024-03-%1 09:30").arg(22 - 7 * i, 2, 10, QLatin1Char('0')), 25,
                                  shifted, bone);
    }
    return records.join(QStringLiteral("}{"));
}

