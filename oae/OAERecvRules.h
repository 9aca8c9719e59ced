#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "device/OAEDataInfo.h"

#include <QDate>
#include <QString>

class QFont;

// The receive page's rules that need no widget: which records it accepts,
// how it shows the screener clock, the texts of its questions and the
// subject, test and file name it hands to the outputs.

// A record without a valid time cannot be given a test number of its own:
// it is refused instead of stored under a number another record may share.
bool isReceivableRecord(const OAEDataInfo &record);

// The screener clock "yyyyMMddhhmm" shown as "yyyy-MM-dd hh:mm"; empty when
// it does not parse.
QString oaeClockDisplayText(const QString &clock);
// Whether the clock is to be shown as wrong: unparsable, or on another date
// than the program's (the time of day is not compared).
bool oaeClockIsOff(const QString &clock, const QDate &programDate);

// The batch deletion question for n checked cached rows while m matched rows
// are listed.
QString oaeDeleteQuestion(const QString &language, int n, int m);

// The device's alias, or its serial number when it has none.
QString oaeDeviceName(const QString &deviceSN);

// The subject of an unmatched record's report: nobody, with a remark that
// names the device and the record id.
SubjectInfo unmatchedRecordSubject(const QString &deviceSN, const QString &recordId);

// The stored-test view a row's record is output with.
TestInfo oaeOutputTest(const OAEDataInfo &record, const QString &deviceSN,
                       const QString &testDoctor, const QString &testDoctorName);

// A record's report file name without folder and suffix. Unmatched records
// are named after the remark of their subject and the test file name.
QString oaeReportFileName(bool matched, const QString &reportFileName, const QString &remark,
                          const QString &testFileName);

// A matched row's subject, "ID,name,sex,age", in width pixels of the font:
// a long given name is cut at its end with "…", so the ID, the family name,
// the sex and the age stay; where even they do not fit, the text is cut at
// its end.
QString matchedSubjectText(const SubjectInfo &subject, const QFont &font, int width);
