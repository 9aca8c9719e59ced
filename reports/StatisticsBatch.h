#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class SubjectInfo;
class TestInfo;

// The batch actions of the statistics page without its widgets: each ticked
// test is read again from the database and handed to the report outputs
// (reportOutputs()), and the ticked rows are saved as a spreadsheet. What
// could not be done is gathered into one summary for the operator.

enum BatchAction { BatchPrint = 0, BatchSave = 1, BatchUpload = 2 };

struct BatchOutcome {
    int handed = 0;
    QStringList missingTests;   // deleted since the query
    QStringList unreadTests;    // the test's or its subject's read failed (told once)
    QStringList unwrittenFiles; // per file not written, its writer's reason (naming it)
    QStringList handEnteredTests; // not uploaded: no device measured them
};

// Asked once with every report file of a batch that exists already; true
// replaces them all.
using ReplaceQuestion = std::function<bool(const QStringList &existingFiles)>;

// The stored test of that number; false when there is none or the read
// failed (readFailed tells which).
bool loadStoredTest(const QString &testNumber, TestInfo &test, bool *readFailed = nullptr);
// The stored subject with its test count, or a default subject when none
// has the id; false when the read failed.
bool loadStoredSubject(const QString &subjectId, SubjectInfo &subject);

// Runs the action over the tests in the given order. A test whose record
// (the test or its subject) could not be read is left out, and the database
// box shows the first failure once for the batch. Report files (BatchSave)
// go into exportDir with the suffix (".pdf", ".jpg", ".xml"), named as
// BatchReportFiles names them, so no report overwrites another. Before any
// is written, the files that exist already are put to the question; without
// one, or when it says no, nothing is written and they are kept.
BatchOutcome runStatisticsBatch(int action, const QStringList &testNumbers,
                                const QString &exportDir, const QString &suffix,
                                const ReplaceQuestion &replaceExisting = {});
// The operator's summary of what was not done; empty when everything was.
QString batchSummary(const BatchOutcome &outcome);

// Writes the ticked rows under the column names as the sheet "Sheet1" of an
// .xls file, replacing the file only when the whole new one is written.
// Returns what the operator should be told: empty when every text was
// written as it was.
QString saveStatisticsSheet(const QString &fileName, const QStringList &names,
                            const QList<QStringList> &rows);
