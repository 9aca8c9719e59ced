#pragma once

#include "common/SubjectInfo.h"
#include "device/OAEDataInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The assignment of one stored OAE record as the receive page keeps it.
struct OAEMatchEntry {
    QString subjectId;
    QString testDoctor;
    QString testDoctorName;
};

// A stored record that belongs to no subject yet, as the page lists it.
struct CachedOAERecord {
    OAEDataInfo record;
    QString deviceSN;
};

// Stored OAE records in TTestDataInfo, without widgets: the cache of
// unassigned records (SubjectId "00000000"), matching and unmatching. Every
// value is bound; serial numbers and ids come from the device, names from
// the operator.
namespace OAERecordStore {

extern const QString UnassignedId; // "00000000"

// The unassigned records of every device of the category, in stored order.
bool loadCached(char category, QList<CachedOAERecord> &records);
// Test number -> assignment of every assigned record of the device.
bool loadMatched(const QString &deviceSN, QHash<QString, OAEMatchEntry> &matched);

struct StoreOutcome {
    int stored = 0;
    QVector<bool> isStored; // per record, in the order given
    QStringList duplicates; // test numbers already stored: the records were not stored again
    QStringList failed;     // test numbers whose insert failed for another reason
};

// Stores each record on its own, unassigned, for the device and category, so
// one record that cannot be stored costs only itself.
StoreOutcome storeRecords(const QList<OAEDataInfo> &records, const QString &deviceSN,
                          char category);

enum class MatchResult { Done, RecordGone, SubjectGone, Failed };

// Assigns the stored record to a subject (doctor and display name written
// with it) and refreshes the subject's summary. Only an unassigned record is
// assigned, only to a stored subject: anything else is reported, not written.
MatchResult assign(const QString &testNumber, const QString &subjectId, const QString &doctor,
                   const QString &doctorName);
// Makes the record unassigned again; only while it still belongs to
// formerSubjectId. The former subject's summary is refreshed.
MatchResult unassign(const QString &testNumber, const QString &formerSubjectId);

// Deletes a cached record; a record assigned meanwhile is kept. True when
// the number is no longer stored.
bool deleteCached(const QString &testNumber);

// The subject with its test count and newest test time; a default subject
// when none has the id. For pages that run without the subject page.
SubjectInfo loadSubject(const QString &subjectId);

// The subject's stored name; false when there is no such subject or the
// query failed.
bool subjectName(const QString &subjectId, QString &name);

} // namespace OAERecordStore
