#pragma once

#include "audiometry/ONIDTestRecord.h"

#include <QString>
#include <QStringList>

// The stored text of a noise-deafness evaluation: one record per evaluated
// pure-tone test, joined by "}{". A record is
//   testNumber|testTime|modelDigit|age|sex|dataDesc)(leftPoints)(rightPoints
// with the pure-tone test's raw points, so every correction is recomputed
// when a record is read. Widget-free: the transfer workers read it too.
struct ONIDRecordFields {
    QString testNumber;
    QString testTime;
    char modelDigit = 0;
    int age = 0;
    bool isMale = false;
    QString dataDesc;
    QString leftPoints;
    QString rightPoints;

    // "left}{right", the pure-tone test data the record was made from.
    QString pureToneText() const;
};

// One record's text. A record without a model digit writes an empty field.
QString onidRecordText(const ONIDTestRecord &record, const QString &dataDesc,
                       const QString &pureToneText);

// Splits one record's text; parts or fields it lacks read as empty.
ONIDRecordFields parseOnidRecordText(const QString &recordText);

// The record of one record text, numbered with index, thresholds filled.
ONIDTestRecord onidRecordFromText(int index, const QString &recordText);

// The record texts of an evaluation's stored text; empty parts are dropped
// or kept as asked.
QStringList splitOnidDataText(const QString &testData, bool keepEmptyParts);
