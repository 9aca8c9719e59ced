#pragma once

#include "../audiometry/ChartTestSupport.h"
#include "../nControls/NControlsTestSupport.h"
#include "device/OAEDataInfo.h"

#include <QImage>
#include <QWidget>

// Records built in tests: sections given by their stored texts, so a test
// reads like the data a screener delivers.
inline OAEDataInfo oaeRecord(const QString &teL, const QString &teR, const QString &dpL,
                             const QString &dpR, const QString &recordId = QStringLiteral("1"))
{
    OAEDataInfo info(QStringList{teL, teR, dpL, dpR, recordId}.join(QStringLiteral("}{")));
    info.recordId = recordId;
    return info;
}

const QString NotTested = QStringLiteral("000000000000");
const QString TEPass = QStringLiteral("2020-01-02 14:00,1|12,20,8|11,18,7|10,17,7|14,18,4|16,22,6|17,23,6");
const QString TERefer = QStringLiteral("2020-01-02 14:05,0|1,2,3|1,2,-3|1,2,35|1,2,0|1,2,12|1,2,30");
const QString DPPass = QStringLiteral("2020-01-02 14:10,1|2,8,6|2,7,9|0,8,8|1,9,10");
const QString DPRefer = QStringLiteral("2020-01-02 14:15,0|4,9,-5|0,9,2|0,7,1|1,8,3");

inline QImage renderWidget(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w->render(&image);
    return image;
}

// Saved for a person to look at; a picture not saved fails the test.
inline QString savePicture(QWidget *w, const QString &name)
{
    return saveTestPicture(renderWidget(w), name);
}
