#pragma once

#include "common/TestInfo.h"
#include "storage/SqlStatement.h"

#include <QString>

// Stored tests in TTestDataInfo, kept in step with the per-subject summary in
// TSubjectTestInfo. TestInfo::insertToDb and TestInfo::deleteFromDb are
// defined here, next to the statements they run.

// Removes one test row without refreshing its subject's summary (the OAE
// receive page keeps its own rows).
bool deleteTestRecordOnly(const QString &testNumber);

// The statements, every value bound.
SqlStatement testInsertStatement(const TestInfo &test);
SqlStatement testDeleteStatement(const QString &testNumber);
// Recomputes the subject's test count and latest test time; writes nothing
// when the subject is not stored.
SqlStatement subjectSummaryRefreshStatement(const QString &subjectId);
